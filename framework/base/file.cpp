/*
 * Wraps a Win32 file handle so that failed operations throw qkCFileError objects, and builds on it
 * a writer that puts a finished file in place of another. A null m_hFile stands for closed. The
 * replacing writer expects construction, then writes, then commit; a destructor that runs without
 * a successful commit discards the temporary file.
 */
#include "framework/base/file.h"

#include "framework/base/char_buffer.h"
#include "framework/base/error.h"
#include "platform/core/atomic_file.h"
#include "platform/core/files.h"
#include "platform/core/kernel.h"
#include "platform/core/paths.h"

qkCFile::qkCFile(const char* path, int mode) { open(path, mode); }

qkCFile::~qkCFile() {
  if (m_hFile) CloseHandle(m_hFile);
}

void qkCFile::open(const char* path, int mode) {
  m_hFile = nullptr;
  DWORD access = GENERIC_READ;
  DWORD share = FILE_SHARE_READ;
  DWORD creation = OPEN_EXISTING;
  switch (mode) {
    case WriteNew:
      access = GENERIC_WRITE, share = 0, creation = CREATE_ALWAYS;
      break;
    case WriteAlways:
      access = GENERIC_WRITE, share = 0, creation = OPEN_ALWAYS;
      break;
    case ReadWriteAlways:
      access = GENERIC_READ | GENERIC_WRITE, share = 0, creation = OPEN_ALWAYS;
      break;
    default: break;
  }
  HANDLE handle = CreateFileA(path, access, share, nullptr, creation,
                              FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    qkCCharBuffer message(path ? path : "");
    throw new qkCFileError(qkCFileError::Open, &message);
  }
  // Stored only after the check: CreateFileA reports failure as INVALID_HANDLE_VALUE, which is not
  // null, while the rest of the class tests for null.
  m_hFile = handle;
}

DWORD qkCFile::read(void* buffer, DWORD n) {
  DWORD done = 0;
  if (!ReadFile(m_hFile, buffer, n, &done, nullptr)) throw new qkCFileError(qkCFileError::Read, static_cast<const char*>(nullptr));
  return done;
}

DWORD qkCFile::write(const void* buffer, DWORD n) {
  DWORD done = 0;
  // A short write counts as a failure here, whereas read leaves a short count to its caller.
  if (!WriteFile(m_hFile, buffer, n, &done, nullptr) || done != n)
    throw new qkCFileError(qkCFileError::Write, static_cast<const char*>(nullptr));
  return done;
}

DWORD qkCFile::seek(LONG offset, DWORD method) {
  DWORD position = SetFilePointer(m_hFile, offset, nullptr, method);
  // The failure value is also a possible position, 0xFFFFFFFF, so the last error decides which of
  // the two it is.
  if (position == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) {
    // The object gives up its handle: it counts as closed from here on.
    if (m_hFile) CloseHandle(m_hFile);
    m_hFile = nullptr;
    throw new qkCFileError(qkCFileError::Seek, static_cast<const char*>(nullptr));
  }
  return position;
}

DWORD qkCFile::getSize() {
  // A closed file takes the same path as a failed size query: both throw code 5.
  DWORD size = m_hFile ? GetFileSize(m_hFile, nullptr) : INVALID_FILE_SIZE;
  if (size == INVALID_FILE_SIZE) throw new qkCFileError(qkCFileError::Other, static_cast<const char*>(nullptr));
  return size;
}

void qkCFile::close() {
  if (!m_hFile) return;
  if (!CloseHandle(m_hFile)) throw new qkCFileError(qkCFileError::Close, static_cast<const char*>(nullptr));
  m_hFile = nullptr;
}

void qkCFile::readExact(void* buffer, DWORD n) {
  if (read(buffer, n) != n) throw new qkCFileError(qkCFileError::Read, static_cast<const char*>(nullptr));
}

// Moves by 0 from the current place, which yields the position; a failure closes the file as in
// any other seek.
DWORD qkCFile::getPosition() { return seek(0, FILE_CURRENT); }

qkCReplacingFile::qkCReplacingFile(const char* path)
    : m_target(path ? path : ""), m_temporary(platform::storedPath(platform::temporaryNameFor(platform::hostPath(m_target)))) {
  try {
    open(m_temporary.c_str(), WriteNew);
  } catch (qkCError* error) {
    // The player is told of the file they chose, not of the temporary name beside it.
    delete error;
    qkCCharBuffer message(m_target.c_str());
    throw new qkCFileError(qkCFileError::Open, &message);
  }
}

qkCReplacingFile::~qkCReplacingFile() {
  if (m_bCommitted) return;
  // The temporary was opened without sharing, so its handle must be closed before the file can be
  // deleted. Clearing the handle keeps the base destructor from closing it a second time.
  if (m_hFile) CloseHandle(m_hFile);
  m_hFile = nullptr;
  DeleteFileA(m_temporary.c_str());
}

void qkCReplacingFile::commit() {
  bool flushed = m_hFile && FlushFileBuffers(m_hFile);
  // Closing is tried whatever the flush returned, so the handle is released on failure too. Both
  // come before the rename, so that a failed flush or close leaves the target untouched.
  bool closed = m_hFile && CloseHandle(m_hFile);
  m_hFile = nullptr;
  if (!flushed || !closed || !MoveFileExA(m_temporary.c_str(), m_target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(m_temporary.c_str());
    qkCCharBuffer message(m_target.c_str());
    throw new qkCFileError(qkCFileError::Write, &message);
  }
  m_bCommitted = true;
}

bool fileExists(const char* path) {
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(path, &data);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
