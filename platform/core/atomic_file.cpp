/*
 * Writes all the data to a temporary file, forces it to disk and closes it before renaming it over
 * the target, so the target's name leads either to the old content or to the complete new content.
 */
#include "platform/core/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

std::string temporaryNameFor(const std::string& hostFile) {
  return hostFile + ".tmp" + std::to_string(::getpid());
}

bool writeFileAtomically(const std::string& hostFile, std::string_view data) {
  std::string temporary = temporaryNameFor(hostFile);
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlink(temporary.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // The close runs even after a failed sync, so the descriptor is released either way; one failure
  // of the two is enough to stop the rename.
  bool synced = ::fsync(fd) == 0;
  bool closed = ::close(fd) == 0;
  if (!synced || !closed || std::rename(temporary.c_str(), hostFile.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
