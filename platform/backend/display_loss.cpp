/*
 * Swaps Xlib's I/O error handler for one that reports and leaves by _exit.
 */
#include "platform/backend/display_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

namespace platform::backend {

namespace {

int endProcess(Display*) {
  static const char kMessage[] = "The connection to the display was lost; the program ends.\n";
  // Unbuffered, since _exit flushes no stdio; the closing zero byte is left out.
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  _exit(kLostDisplayExitCode);
}

}  // namespace

void endOnLostDisplay() { XSetIOErrorHandler(&endProcess); }

}  // namespace platform::backend
