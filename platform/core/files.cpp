#include "platform/core/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/cp932.h"
#include "platform/core/kernel.h"
#include "platform/core/paths.h"

namespace {

// File and search handles live in their own table: they are never waited on.
struct FileEntry {
  int fd = -1;
};
struct SearchEntry {
  std::vector<WIN32_FIND_DATAA> found;
  std::size_t next = 0;
};

struct FileTable {
  std::mutex lock;
  std::uintptr_t nextId = 0x40000001;  // odd ids: never equal to a kernel object's handle
  std::vector<std::pair<std::uintptr_t, FileEntry>> files;
  std::vector<std::pair<std::uintptr_t, SearchEntry>> searches;
};
FileTable& fileTable() {
  // Never destroyed: threads may still close files after static destruction has begun.
  static FileTable* t = new FileTable;
  return *t;
}

std::atomic<int> g_failingOperations{0};

bool injectedFailure() {
  int n = g_failingOperations.load();
  while (n > 0) {
    if (g_failingOperations.compare_exchange_weak(n, n - 1)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return true;
    }
  }
  return false;
}

int fdOf(HANDLE handle) {
  auto& t = fileTable();
  std::lock_guard<std::mutex> guard(t.lock);
  for (auto& [id, entry] : t.files)
    if (id == reinterpret_cast<std::uintptr_t>(handle)) return entry.fd;
  return -1;
}

DWORD errorFromErrno(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    default: return ERROR_INVALID_PARAMETER;
  }
}

void fillFindData(const std::string& folder, const std::string& name, WIN32_FIND_DATAA& data) {
  data = WIN32_FIND_DATAA{};
  struct stat info;
  std::string full = folder + name;
  if (::stat(full.c_str(), &info) == 0) {
    data.dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    data.nFileSizeLow = static_cast<DWORD>(info.st_size & 0xFFFFFFFFu);
    data.nFileSizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(info.st_size) >> 32);
  }
  std::string stored = cp932::fromUtf8(name);
  std::size_t n = cp932::safeCutLength(stored, MAX_PATH - 1);
  std::memcpy(data.cFileName, stored.data(), n);
  data.cFileName[n] = 0;
}

// Length of the UTF-8 character that starts at p (1 for a stray byte).
std::size_t characterLength(const char* p, const char* end) {
  const auto lead = static_cast<unsigned char>(*p);
  std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min<std::size_t>(n, static_cast<std::size_t>(end - p));
}

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Matches a UTF-8 name against a search pattern as the file system does: '*' is any run of
// characters, '?' one character, everything else (brackets included) stands for itself, ASCII
// letters without regard to case. One step back per '*' keeps it linear in practice.
bool nameMatches(std::string_view pattern, std::string_view name) {
  const char* p = pattern.data();
  const char* pEnd = p + pattern.size();
  const char* n = name.data();
  const char* nEnd = n + name.size();
  const char* starP = nullptr;
  const char* starN = nullptr;
  while (n < nEnd) {
    if (p < pEnd && *p == '*') {
      starP = ++p;
      starN = n;
      continue;
    }
    if (p < pEnd && *p == '?') {
      ++p;
      n += characterLength(n, nEnd);
      continue;
    }
    if (p < pEnd && foldAscii(*p) == foldAscii(*n)) {
      ++p;
      ++n;
      continue;
    }
    if (!starP) return false;
    // The last '*' takes one more character and the rest is tried again.
    p = starP;
    starN += characterLength(starN, nEnd);
    n = starN;
  }
  while (p < pEnd && *p == '*') ++p;
  return p == pEnd;
}

}  // namespace

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD, SECURITY_ATTRIBUTES*, DWORD creation, DWORD, HANDLE) {
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string host = platform::hostPath(path);
  int flags = 0;
  bool reading = access & GENERIC_READ;
  bool writing = access & GENERIC_WRITE;
  flags = reading && writing ? O_RDWR : writing ? O_WRONLY : O_RDONLY;
  switch (creation) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: break;
  }
  struct stat info;
  if (::stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  int fd = ::open(host.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetLastError(errorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  auto& t = fileTable();
  std::lock_guard<std::mutex> guard(t.lock);
  std::uintptr_t id = t.nextId;
  t.nextId += 2;
  t.files.push_back({id, FileEntry{fd}});
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HANDLE>(id);
}

namespace {

// The descriptor of an open file for an operation on it; -1, with the error set, for a handle that
// is no open file or when a test has made the operation fail.
int descriptorFor(HANDLE file) {
  const int fd = fdOf(file);
  if (fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  return injectedFailure() ? -1 : fd;
}

// Moves size bytes through io (a read or a write of the rest, from the count moved so far), again
// after an interruption, until all have moved or, with zeroEnds, io moves none (the end of the
// file). moved: the count, also when it fails (the error is then set).
template <class Io>
bool moveAllBytes(DWORD size, DWORD& moved, bool zeroEnds, Io io) {
  moved = 0;
  while (moved < size) {
    const ssize_t n = io(moved);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetLastError(errorFromErrno(errno));
      return false;
    }
    if (n == 0 && zeroEnds) break;
    moved += static_cast<DWORD>(n);
  }
  return true;
}

}  // namespace

BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void*) {
  if (read) *read = 0;
  const int fd = descriptorFor(file);
  if (fd < 0) return FALSE;
  DWORD total = 0;
  if (!moveAllBytes(toRead, total, true, [&](DWORD done) { return ::read(fd, static_cast<char*>(buffer) + done, toRead - done); }))
    return FALSE;
  if (read) *read = total;
  return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written, void*) {
  if (written) *written = 0;
  const int fd = descriptorFor(file);
  if (fd < 0) return FALSE;
  DWORD total = 0;
  const bool moved =
      moveAllBytes(toWrite, total, false, [&](DWORD done) { return ::write(fd, static_cast<const char*>(buffer) + done, toWrite - done); });
  if (written) *written = total;
  return moved ? TRUE : FALSE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
  const int fd = descriptorFor(file);
  if (fd < 0) return INVALID_SET_FILE_POINTER;
  off_t offset = distance;
  if (distanceHigh) offset = static_cast<off_t>((static_cast<std::uint64_t>(*distanceHigh) << 32) | static_cast<DWORD>(distance));
  int whence = method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : SEEK_SET;
  off_t result = ::lseek(fd, offset, whence);
  if (result < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(result) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(result & 0xFFFFFFFF);
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
  int fd = fdOf(file);
  struct stat info;
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(info.st_size) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(info.st_size & 0xFFFFFFFF);
}

BOOL SetEndOfFile(HANDLE file) {
  int fd = fdOf(file);
  if (fd < 0) return FALSE;
  off_t pos = ::lseek(fd, 0, SEEK_CUR);
  return pos >= 0 && ::ftruncate(fd, pos) == 0 ? TRUE : FALSE;
}

BOOL FlushFileBuffers(HANDLE file) {
  int fd = fdOf(file);
  return fd >= 0 && ::fsync(fd) == 0 ? TRUE : FALSE;
}

namespace platform {
// Closes a file or search handle; false when the handle is neither.
bool closeFileHandle(HANDLE handle) {
  auto& t = fileTable();
  std::lock_guard<std::mutex> guard(t.lock);
  auto id = reinterpret_cast<std::uintptr_t>(handle);
  for (auto it = t.files.begin(); it != t.files.end(); ++it) {
    if (it->first == id) {
      int fd = it->second.fd;
      t.files.erase(it);
      return ::close(fd) == 0;
    }
  }
  for (auto it = t.searches.begin(); it != t.searches.end(); ++it) {
    if (it->first == id) {
      t.searches.erase(it);
      return true;
    }
  }
  return false;
}
void failNextFileOperations(int n) { g_failingOperations = n; }
}  // namespace platform

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string host = cp932::toUtf8(pattern);
  for (char& c : host)
    if (c == '\\') c = '/';
  std::size_t slash = host.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : host.substr(0, slash + 1);
  std::string namePattern = slash == std::string::npos ? host : host.substr(slash + 1);
  if (!folder.empty()) folder = platform::hostPath(platform::storedPath(folder));
  if (!folder.empty() && folder.back() != '/') folder += '/';

  // A fixed order, the one an NTFS folder gives: "." and ".." first, then by name, letters
  // without regard to case (as capitals), other characters by their code; not the host's order,
  // which changes from disk to disk. Each name's key is made once, not at every comparison.
  struct Listed {
    std::string key, name;
  };
  auto sortKey = [](std::string name) {
    if (name == "." || name == "..") return std::string(name.size(), '\0');
    for (char& c : name)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
  };
  std::vector<Listed> listed;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir) {
    while (dirent* entry = ::readdir(dir))
      if (nameMatches(namePattern, entry->d_name)) listed.push_back({sortKey(entry->d_name), entry->d_name});
    ::closedir(dir);
  }
  std::sort(listed.begin(), listed.end(),
            [](const Listed& a, const Listed& b) { return a.key != b.key ? a.key < b.key : a.name < b.name; });
  SearchEntry search;
  for (const Listed& entry : listed) {
    WIN32_FIND_DATAA found;
    fillFindData(folder, entry.name, found);
    search.found.push_back(found);
  }
  if (search.found.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = search.found[0];
  search.next = 1;
  auto& t = fileTable();
  std::lock_guard<std::mutex> guard(t.lock);
  std::uintptr_t id = t.nextId;
  t.nextId += 2;
  t.searches.push_back({id, std::move(search)});
  return reinterpret_cast<HANDLE>(id);
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
  auto& t = fileTable();
  std::lock_guard<std::mutex> guard(t.lock);
  for (auto& [id, search] : t.searches) {
    if (id != reinterpret_cast<std::uintptr_t>(handle)) continue;
    if (search.next >= search.found.size()) {
      SetLastError(ERROR_NO_MORE_FILES);
      return FALSE;
    }
    *data = search.found[search.next++];
    return TRUE;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

BOOL FindClose(HANDLE search) { return platform::closeFileHandle(search) ? TRUE : FALSE; }

DWORD GetFileAttributesA(LPCSTR path) {
  struct stat info;
  if (!path || ::stat(platform::hostPath(path).c_str(), &info) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

BOOL DeleteFileA(LPCSTR path) {
  if (!path || ::unlink(platform::hostPath(path).c_str()) != 0) {
    SetLastError(errorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, SECURITY_ATTRIBUTES*) {
  if (!path || ::mkdir(platform::hostPath(path).c_str(), 0755) != 0) {
    SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : errorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  if (!from || !to) return FALSE;
  std::string source = platform::hostPath(from);
  std::string target = platform::hostPath(to);
  struct stat info;
  if (!(flags & MOVEFILE_REPLACE_EXISTING) && ::stat(target.c_str(), &info) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (::rename(source.c_str(), target.c_str()) != 0) {
    SetLastError(errorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  HANDLE in = CreateFileA(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return FALSE;
  HANDLE out = CreateFileA(to, GENERIC_WRITE, 0, nullptr, failIfExists ? CREATE_NEW : CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    CloseHandle(in);
    return FALSE;
  }
  char buffer[65536];
  DWORD n = 0;
  BOOL ok = TRUE;
  while (ok && ReadFile(in, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    DWORD written = 0;
    ok = WriteFile(out, buffer, n, &written, nullptr) && written == n;
  }
  CloseHandle(in);
  CloseHandle(out);
  return ok;
}
