/*
 * Queues outgoing bytes in one string and records their senders twice: as runs in queue order and
 * as a total per sender. Adding and removing update all three together, so the runs and the totals
 * each sum to the string's length.
 */
#include "platform/net/member_queue.h"

#include <algorithm>

namespace platform::net {

namespace {
// What one sender's entry in the count by sender takes: its key and count, and the tree node around
// them.
constexpr std::size_t kSenderEntryBytes = sizeof(std::uint64_t) + sizeof(std::size_t) + 4 * sizeof(void*);
}  // namespace

void MemberQueue::push(const std::string& bytes, std::uint64_t from) {
  if (bytes.empty()) return;
  m_bytes += bytes;
  if (!m_spans.empty() && m_spans.back().from == from) m_spans.back().bytes += bytes.size();
  else m_spans.push_back({from, bytes.size()});
  m_waitingFrom[from] += bytes.size();
}

void MemberQueue::take(std::size_t n) {
  n = std::min(n, m_bytes.size());
  m_bytes.erase(0, n);
  // With runs of 10 bytes from sender 7 and 5 from sender 9, taking 12 drops the first run and
  // leaves 3 in the second.
  while (n > 0 && !m_spans.empty()) {
    Span& span = m_spans.front();
    const std::size_t taken = std::min(n, span.bytes);
    span.bytes -= taken;
    n -= taken;
    auto waiting = m_waitingFrom.find(span.from);
    // A sender whose total reaches zero loses its entry, so heldBytes stops counting it.
    if (waiting != m_waitingFrom.end() && (waiting->second -= taken) == 0) m_waitingFrom.erase(waiting);
    if (span.bytes == 0) m_spans.pop_front();
  }
}

std::size_t MemberQueue::waitingFrom(std::uint64_t from) const {
  auto waiting = m_waitingFrom.find(from);
  return waiting == m_waitingFrom.end() ? 0 : waiting->second;
}

std::size_t MemberQueue::heldBytes() const {
  return m_bytes.size() + m_spans.size() * sizeof(Span) + m_waitingFrom.size() * kSenderEntryBytes;
}

}  // namespace platform::net
