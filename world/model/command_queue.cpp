#include "world/model/command_queue.h"

#include "world/model/record_stream.h"

void KRVCCommandQueue::clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto& list : m_lists) list.clear();
  m_selector = 0;
}

void KRVCCommandQueue::replaceWith(KRVCCommandQueue& other) {
  std::scoped_lock guard(m_lock, other.m_lock);
  m_lists = std::move(other.m_lists);
  for (auto& list : other.m_lists) list.clear();
  m_selector = other.m_selector;
  other.m_selector = 0;
}

void KRVCCommandQueue::appendTo(int list, int side, int troop, const KRVCTroopCommand& order) {
  std::lock_guard<std::mutex> guard(m_lock);
  KRVCQueuedCommand entry;
  entry.side = static_cast<std::uint16_t>(side);
  entry.troop = static_cast<std::uint16_t>(troop);
  entry.order = order;
  m_lists[list].push_back(entry);
}

const KRVCTroopCommand* KRVCCommandQueue::findPlayerCommand(int side, int troop) const {
  const auto& list = m_lists[PlayerList];
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->side == side && it->troop == troop) return &it->order;
  }
  return nullptr;
}

int KRVCCommandQueue::totalCount() const {
  int n = 0;
  for (const auto& list : m_lists) n += static_cast<int>(list.size());
  return n;
}

void KRVCCommandQueue::save(qkCFile& file) const {
  std::lock_guard<std::mutex> guard(m_lock);
  writeI32(file, static_cast<std::int32_t>(recordFileSize<KRVCQueuedCommand>()));
  for (const auto& list : m_lists) {
    writeI32(file, static_cast<std::int32_t>(list.size()));
    for (const auto& entry : list) writeStoredRecord(file, entry);
  }
  writeU16(file, static_cast<std::uint16_t>(m_selector));
}

void KRVCCommandQueue::load(qkCFile& file) {
  const std::int32_t size = readStoredRecordSize(file, "命令");
  std::array<std::vector<KRVCQueuedCommand>, kLists> lists;
  for (auto& list : lists) {
    const std::int32_t count = readStoredCount(file, kMaxSavedEntries, "命令");
    for (std::int32_t i = 0; i < count; ++i) readStoredRecord(file, size, list.emplace_back());
  }
  std::uint8_t selector[2];
  file.readExact(selector, 2);
  std::lock_guard<std::mutex> guard(m_lock);
  m_lists = std::move(lists);
  m_selector = static_cast<std::int16_t>(selector[0] | selector[1] << 8);
}
