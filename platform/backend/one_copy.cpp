#include "platform/backend/one_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/core/kernel.h"

namespace platform::backend {

bool anotherCopyHoldsLock(const char* name) {
  if (name == nullptr || !platform::crossProcessMutexesEnabled()) return false;
  const std::string path = platform::instanceLockPath(name);
  // The lock file is the mutex's own (CreateMutexA takes the same flock on it): a probe that gets
  // the lock lets it go at once.
  const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (file < 0) return false;
  const bool held = flock(file, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(file);
  return held;
}

}  // namespace platform::backend
