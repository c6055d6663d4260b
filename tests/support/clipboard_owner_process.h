// The test program that holds the X display's CLIPBOARD selection (x11_clipboard_owner), run as a
// process of its own for as long as the object lives.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ClipboardOwnerProcess {
 public:
  // Starts the owner with the options (see x11_clipboard_owner.cpp) on the display that DISPLAY
  // names and waits, up to 20 seconds, until it holds the selection.
  ClipboardOwnerProcess(const std::string& program, const std::vector<std::string>& options);
  // Ends it (SIGTERM) and waits for it.
  ~ClipboardOwnerProcess();
  ClipboardOwnerProcess(const ClipboardOwnerProcess&) = delete;
  ClipboardOwnerProcess& operator=(const ClipboardOwnerProcess&) = delete;

  bool owning() const { return m_owning; }

 private:
  pid_t m_pid = -1;
  bool m_owning = false;
};
