// The desktop's CLIPBOARD selection of an X display (and of a Wayland desktop through XWayland),
// read with the selection protocol: the owner is asked for its TARGETS, then for the data of one
// target, which large transfers send in pieces (INCR). The owner is another program and may be
// hostile or hung: every wait has a time limit and the data a size limit.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::backend {

struct SelectionLimits {
  // Each wait for the owner: its answer to a request, each piece of a transfer.
  std::chrono::milliseconds answer{2000};
  // A whole transfer, however many pieces the owner cuts it into.
  std::chrono::milliseconds whole{10000};
  // The most data taken from the owner; a larger transfer is abandoned.
  std::size_t maxBytes = std::size_t{128} << 20;
};

enum class SelectionStatus {
  Done,
  NoDisplay,  // the display cannot be reached
  NoOwner,    // nobody holds the clipboard
  Refused,    // the owner answered that it cannot give the target
  TimedOut,   // the owner did not answer within the limit
  TooLarge,   // the owner sent, or announced, more than the limit
  Malformed,  // the answer does not follow the protocol
};

// One connection of its own to the display: the window system's own connection belongs to the
// thread that pumps its events, and a transfer must not stop that thread. Opened at the first
// request; calls from several threads take turns.
class X11Selection {
 public:
  // displayName: as in the DISPLAY variable; empty for the variable's value.
  explicit X11Selection(std::string displayName, SelectionLimits limits = {});
  ~X11Selection();
  X11Selection(const X11Selection&) = delete;
  X11Selection& operator=(const X11Selection&) = delete;

  // Which of the targets (MIME types, X atom names) the clipboard's owner offers, in the order
  // asked for. Never names the owner's own atoms to the server: a hostile list cannot raise an X
  // protocol error, which would end the process.
  SelectionStatus offered(const std::vector<std::string>& wanted, std::vector<std::string>& out);
  // The owner's data for the target.
  SelectionStatus read(const std::string& target, std::vector<std::uint8_t>& out);

  // A number that changes whenever the clipboard changes hands (another program or window takes
  // it, or its owner goes away), so that a caller asks the owner again only then. Costs a round
  // trip to the display, never to the owner. Nothing when the display cannot be reached or cannot
  // report the changes.
  std::optional<std::uint64_t> ownerGeneration();

 private:
  struct Connection;
  bool connect();
  // Gives up the window after a request that was abandoned midway.
  SelectionStatus finish(SelectionStatus status);

  std::mutex m_lock;
  std::string m_displayName;
  SelectionLimits m_limits;
  std::unique_ptr<Connection> m_connection;
};

}  // namespace platform::backend
