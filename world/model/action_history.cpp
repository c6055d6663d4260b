#include "world/model/action_history.h"

#include "world/model/record_stream.h"

void KRVCActionHistory::save(qkCFile& file) const {
  writeI32(file, static_cast<std::int32_t>(recordFileSize<KRVCHistoryEvent>()));
  writeI32(file, getCount());
  for (const auto& event : m_events) writeStoredRecord(file, event);
}

void KRVCActionHistory::load(qkCFile& file) {
  const std::int32_t size = readStoredRecordSize(file, "履歴");
  const std::int32_t count = readStoredCount(file, kMaxEvents, "履歴");
  // Grown as records arrive, so a count that the file cannot back up allocates nothing large.
  std::vector<KRVCHistoryEvent> events;
  for (std::int32_t i = 0; i < count; ++i) readStoredRecord(file, size, events.emplace_back());
  m_events = std::move(events);
}
