/*
 * Translates between stored CP932 paths and the host's UTF-8 paths, and finds the running
 * program's name. hostPath does the work: it converts the text, then walks the path one component
 * at a time, correcting letter case against the real folders. The module name comes from a test
 * override, if one is set, or from /proc/self/exe, and passes back through storedPath.
 */
#include "platform/core/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "platform/core/cp932.h"

namespace platform {

namespace {

// lstat does not follow links, so a symbolic link counts as existing even when its target is
// missing.
bool exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The entry of folder whose name matches name without regard to ASCII case, or name itself.
std::string matchInFolder(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return name;
  std::string found = name;
  // When several entries differ only in case, the first one the folder lists wins.
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Kept alive through static destruction: a program's globals may still write their settings
// beside the program while they are torn down.
std::mutex& g_moduleLock = *new std::mutex;
std::string& g_moduleOverride = *new std::string;

}  // namespace

std::string hostPath(std::string_view stored) {
  std::string utf8 = cp932::toUtf8(stored);
  for (char& c : utf8)
    if (c == '\\') c = '/';
  // A path that exists as written is returned without reading any folder.
  if (utf8.empty() || exists(utf8)) return utf8;

  std::string result;
  std::size_t pos = 0;
  if (utf8[0] == '/') {
    result = "/";
    pos = 1;
  }
  bool resolving = true;  // stop looking once a folder is missing in every form
  // With "data/save.dat" on disk, "Data\Save.DAT" resolves first to "data", then to
  // "data/save.dat". The result built so far is the folder searched for the next component, so the
  // order from the left matters.
  while (pos <= utf8.size()) {
    std::size_t slash = utf8.find('/', pos);
    if (slash == std::string::npos) slash = utf8.size();
    std::string component = utf8.substr(pos, slash - pos);
    if (!component.empty()) {
      std::string candidate = result + component;
      if (resolving && !exists(candidate) && component != "." && component != "..") {
        std::string folder = result.empty() ? "." : result;
        component = matchInFolder(folder, component);
        candidate = result + component;
        // Nothing below a missing folder can be matched, so the remaining components are copied as
        // written.
        if (!exists(candidate)) resolving = false;
      }
      result = candidate;
      if (slash < utf8.size()) result += '/';
    } else if (slash < utf8.size() && !result.empty() && result.back() != '/') {
      result += '/';
    }
    pos = slash + 1;
  }
  return result;
}

std::string storedPath(std::string_view host) { return cp932::fromUtf8(host); }

std::string shownPath(std::string_view stored) { return storedPath(hostPath(stored)); }

std::string moduleFileName() {
  {
    std::lock_guard<std::mutex> guard(g_moduleLock);
    if (!g_moduleOverride.empty()) return g_moduleOverride;
  }
  char buffer[4096];
  // readlink adds no terminating 0, so the returned length n marks the end of the name.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  return storedPath(std::string_view(buffer, static_cast<std::size_t>(n)));
}

void setModuleFileNameForTesting(std::string_view stored) {
  std::lock_guard<std::mutex> guard(g_moduleLock);
  // An empty name removes the override and brings back the real one.
  g_moduleOverride.assign(stored);
}

}  // namespace platform

DWORD GetModuleFileNameA(HMODULE, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  std::string name = platform::moduleFileName();
  // One byte is kept for the terminating 0. The module handle is not consulted: the name is the
  // program's own.
  std::size_t n = cp932::safeCutLength(name, size - 1);
  std::memcpy(buffer, name.data(), n);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}
