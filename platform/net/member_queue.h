// What the hub holds for one member: the bytes still to go out, and who each of them came from, so
// that the hub can tell whose messages make up a long backlog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

namespace platform::net {

class MemberQueue {
 public:
  // from: who the bytes came from (0: the hub itself).
  void push(const std::string& bytes, std::uint64_t from);
  // The first n bytes went out.
  void take(std::size_t n);

  const std::string& bytes() const { return m_bytes; }
  std::size_t size() const { return m_bytes.size(); }
  bool empty() const { return m_bytes.empty(); }
  // How many of the bytes waiting came from this sender.
  std::size_t waitingFrom(std::uint64_t from) const;
  // The memory the queue takes for its member: the bytes and the record of their senders, which
  // grows with every change of sender and so may be larger than the bytes themselves.
  std::size_t heldBytes() const;

 private:
  struct Span {
    std::uint64_t from;
    std::size_t bytes;
  };
  std::string m_bytes;
  std::deque<Span> m_spans;
  std::map<std::uint64_t, std::size_t> m_waitingFrom;
};

}  // namespace platform::net
