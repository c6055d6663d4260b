/*
 * Stores events in a packed form in which each distinct name is kept once and referred to by
 * number. push looks up or adds both names and writes the packed record; get builds the full event
 * again. An event that does not fit the form goes whole into m_whole, and its packed record then
 * holds just the kWhole marker and the index there. Records lie in blocks of fixed size, so adding
 * more never moves the old ones.
 */
#include "world/model/history_records.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// All the bytes of the field count, even those behind a terminator, so get can return the names
// byte for byte.
std::size_t hashName(const char* name) {
  return std::hash<std::string_view>{}(std::string_view(name, KRVCHistoryRecords::kNameBytes));
}

// The packed record has no place for these bytes; dropping a non-zero one would change the event.
bool hasReservedBytes(const KRVCHistoryEvent& e) {
  return e.reserved1 != 0 || e.reserved9 != 0 || e.reserved13 != 0 || e.reserved89 != 0;
}

}  // namespace

KRVCHistoryRecords::Packed& KRVCHistoryRecords::slot(int i) const {
  return m_blocks[static_cast<std::size_t>(i / kBlockSize)][static_cast<std::size_t>(i % kBlockSize)];
}

void KRVCHistoryRecords::push(const KRVCHistoryEvent& event) {
  // Blocks survive clear, so a new one is needed only when those already there are full.
  if (m_count == capacity()) m_blocks.push_back(std::make_unique<Packed[]>(kBlockSize));
  Packed& p = slot(m_count);
  const std::uint32_t name0 = hasReservedBytes(event) ? kWhole : internName(event.name0);
  // Once the first name has failed, the second is not looked up, which avoids adding a name that
  // no packed record would use.
  const std::uint32_t name1 = name0 == kWhole ? kWhole : internName(event.name1);
  if (name0 == kWhole || name1 == kWhole) {
    p = Packed{};
    p.name0 = kWhole;
    p.name1 = static_cast<std::uint32_t>(m_whole.size());
    m_whole.push_back(event);
  } else {
    p.minute = event.minute;
    p.valueA = event.valueA;
    // The name number fills the low 24 bits and the kind the top 8: name 5 with kind 14 becomes
    // 0x0E000005.
    p.name0 = name0 | static_cast<std::uint32_t>(event.kind) << 24;
    p.name1 = name1 | static_cast<std::uint32_t>(event.sidesInvolved) << 24;
    p.weapon0 = event.weapon0;
    p.weapon1 = event.weapon1;
    p.col = event.col;
    p.row = event.row;
    p.side0 = event.side0;
    p.side1 = event.side1;
  }
  ++m_count;
}

KRVCHistoryEvent KRVCHistoryRecords::get(int i) const {
  const Packed& p = slot(i);
  if (p.name0 == kWhole) return m_whole[p.name1];
  KRVCHistoryEvent e;
  e.kind = static_cast<std::uint8_t>(p.name0 >> 24);
  e.minute = p.minute;
  e.col = p.col;
  e.row = p.row;
  e.side0 = p.side0;
  e.weapon0 = p.weapon0;
  e.side1 = p.side1;
  e.weapon1 = p.weapon1;
  e.valueA = p.valueA;
  e.sidesInvolved = static_cast<std::uint8_t>(p.name1 >> 24);
  std::memcpy(e.name0, m_names[p.name0 & kNameMask].data(), kNameBytes);
  std::memcpy(e.name1, m_names[p.name1 & kNameMask].data(), kNameBytes);
  return e;
}

void KRVCHistoryRecords::clear() {
  m_count = 0;
  m_names.clear();
  // The slots hold positions in m_names, so they must be emptied along with it, or a later lookup
  // would read past its end.
  std::fill(m_nameSlots.begin(), m_nameSlots.end(), 0u);
  m_whole.clear();
}

void KRVCHistoryRecords::swap(KRVCHistoryRecords& other) noexcept {
  m_blocks.swap(other.m_blocks);
  std::swap(m_count, other.m_count);
  m_names.swap(other.m_names);
  m_nameSlots.swap(other.m_nameSlots);
  m_whole.swap(other.m_whole);
}

std::uint32_t KRVCHistoryRecords::internName(const char* name) {
  if (m_nameSlots.empty()) growNameSlots();
  // The slot count starts at 1024 and only doubles, so it stays a power of two and the mask can
  // replace a remainder.
  const std::size_t mask = m_nameSlots.size() - 1;
  for (std::size_t i = hashName(name) & mask;; i = (i + 1) & mask) {
    const std::uint32_t held = m_nameSlots[i];
    // Slots hold the name number plus one, which leaves 0 free to mean empty and to end the
    // search.
    if (held == 0) break;
    if (std::memcmp(m_names[held - 1].data(), name, kNameBytes) == 0) return held - 1;
  }
  // Numbers must stay below kNameMask to fit beside the top byte, so once the table is full a new
  // name sends its event to m_whole.
  if (m_names.size() >= kNameMask) return kWhole;
  const auto number = static_cast<std::uint32_t>(m_names.size());
  std::memcpy(m_names.emplace_back().data(), name, kNameBytes);
  // Kept at most half full, so that a probe ends soon.
  if (m_names.size() * 2 > m_nameSlots.size()) {
    // Growing enters every name again, the new one included, so it must not be placed a second
    // time. With 1024 slots this happens at name 513.
    growNameSlots();
  } else {
    std::size_t i = hashName(name) & mask;
    while (m_nameSlots[i] != 0) i = (i + 1) & mask;
    m_nameSlots[i] = number + 1;
  }
  return number;
}

void KRVCHistoryRecords::growNameSlots() {
  // The old slots are wiped rather than moved, because a name's place depends on the mask; the
  // loop below places each name afresh from m_names.
  m_nameSlots.assign(std::max<std::size_t>(1024, m_nameSlots.size() * 2), 0u);
  const std::size_t mask = m_nameSlots.size() - 1;
  for (std::size_t n = 0; n < m_names.size(); ++n) {
    std::size_t i = hashName(m_names[n].data()) & mask;
    while (m_nameSlots[i] != 0) i = (i + 1) & mask;
    m_nameSlots[i] = static_cast<std::uint32_t>(n + 1);
  }
}
