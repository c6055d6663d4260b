// The framework's file: a handle with four open modes; every failure throws a qkCFileError.
#pragma once

#include <string>

#include "platform/core/win_types.h"

class qkCFile {
 public:
  // 0 (and any other value): read, existing file; 1: write, always a new empty file;
  // 2: write, opened or created; 3: read and write, opened or created.
  enum Mode { ReadExisting = 0, WriteNew = 1, WriteAlways = 2, ReadWriteAlways = 3 };

  qkCFile() = default;
  qkCFile(const char* path, int mode);
  virtual ~qkCFile();
  qkCFile(const qkCFile&) = delete;
  qkCFile& operator=(const qkCFile&) = delete;

  void open(const char* path, int mode);
  // Returns the number of bytes read; fewer than n at the end of the file is no error.
  virtual DWORD read(void* buffer, DWORD n);
  virtual DWORD write(const void* buffer, DWORD n);
  // method: FILE_BEGIN, FILE_CURRENT or FILE_END; returns the new position.
  virtual DWORD seek(LONG offset, DWORD method);
  DWORD getSize();
  void close();
  bool isOpen() const { return m_hFile != nullptr; }

  // Reads exactly n bytes; a file that ends first throws code 1. For readers of outside data.
  void readExact(void* buffer, DWORD n);
  DWORD getPosition();

 protected:
  HANDLE m_hFile = nullptr;
};

// A file written in place of another: the data goes to a temporary file beside it, which commit()
// renames over the target. Without commit the target stays as it was and the temporary is removed.
class qkCReplacingFile : public qkCFile {
 public:
  explicit qkCReplacingFile(const char* path);
  ~qkCReplacingFile() override;
  // Closes and renames; throws code 2 when the file could not be put in place.
  void commit();

 private:
  std::string m_target;
  std::string m_temporary;
  bool m_bCommitted = false;
};

// True when path (wildcards allowed) names at least one entry and the first one is not a folder.
bool fileExists(const char* path);
