// Records and counts read from and written to a stream (a file or a memory image) in their stored
// form, each led by the record size that the file gives. Outside data is checked here: a short
// stream, a negative or implausible size or count throws a KRVCFormatError* that says what was
// wrong.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "framework/base/error.h"
#include "framework/base/file.h"
#include "world/data/binary_io.h"
#include "world/model/record_io.h"

// A stored file whose content cannot be used; report() shows the reason.
class KRVCFormatError : public qkCFileError {
 public:
  explicit KRVCFormatError(const std::string& reason) : qkCFileError(Read, static_cast<const char*>(nullptr)), m_reason(reason) {}
  int report(HWND owner, const char* text = nullptr) override { return qkCError::report(owner, m_reason.c_str()); }
  const std::string& getReason() const { return m_reason; }

 private:
  std::string m_reason;
};

[[noreturn]] inline void refuseStoredData(const std::string& reason) { throw new KRVCFormatError(reason); }

// No stored record of this system is larger than this; a larger size marks a damaged file.
constexpr std::int32_t kMaxStoredRecordSize = 4096;

// The size that leads a section; 0 up to kMaxStoredRecordSize.
inline std::int32_t readStoredRecordSize(qkCFile& file, const char* what) {
  const std::int32_t size = readI32(file);
  if (size < 0 || size > kMaxStoredRecordSize) refuseStoredData(std::string(what) + "のレコード長が正しくありません");
  return size;
}

// A count of 0 up to max.
inline std::int32_t readStoredCount(qkCFile& file, std::int32_t max, const char* what) {
  const std::int32_t count = readI32(file);
  if (count < 0 || count > max) refuseStoredData(std::string(what) + "の数が正しくありません");
  return count;
}

// Reads one record stored with storedSize bytes: a shorter record leaves the rest zero, the bytes
// of a longer one beyond this system's record are skipped.
template <class R>
void readStoredRecord(qkCFile& file, std::int32_t storedSize, R& out) {
  KRVCRecordBytes<R> bytes{};
  const std::size_t kept = std::min<std::size_t>(static_cast<std::size_t>(storedSize), bytes.size());
  file.readExact(bytes.data(), static_cast<DWORD>(kept));
  if (static_cast<std::size_t>(storedSize) > kept) {
    std::vector<std::uint8_t> rest(static_cast<std::size_t>(storedSize) - kept);
    file.readExact(rest.data(), static_cast<DWORD>(rest.size()));
  }
  readRecord(out, bytes);
}

// The same for a record already read among others: stored holds its storedSize bytes.
template <class R>
void readStoredRecordBytes(std::span<const std::uint8_t> stored, R& out) {
  KRVCRecordBytes<R> bytes{};
  std::copy_n(stored.begin(), std::min(stored.size(), bytes.size()), bytes.begin());
  readRecord(out, bytes);
}

template <class R>
void writeStoredRecord(qkCFile& file, const R& record) {
  const auto bytes = recordToBytes(record);
  file.write(bytes.data(), static_cast<DWORD>(bytes.size()));
}
