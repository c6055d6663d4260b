/*
 * Loads a text into memory and takes it apart into lines, comma-separated fields, numbers and key
 * values. Line and field scanning move over a double-byte character as one unit so that it is not
 * split. A CSV row cuts the caller's line in place and keeps pointers into it, so that buffer must
 * outlive the row.
 */
#include "world/data/text_reader.h"

#include <cstdlib>
#include <cstring>

#include "framework/base/char_buffer.h"
#include "framework/base/error.h"
#include "framework/base/file.h"
#include "platform/core/cp932.h"

namespace {
// "○", the yes mark of the data files.
constexpr char kYesMark[] = "○";
}  // namespace

KRVCTextReader::KRVCTextReader(const char* path) {
  qkCFile file(path, qkCFile::ReadExisting);
  DWORD size = file.getSize();
  // The cursor logic works with an int size, so a larger file is refused before the buffer is
  // allocated.
  if (size > 0x7FFFFFFFu) {
    qkCCharBuffer message(path);
    throw new qkCFileError(qkCFileError::Read, &message);
  }
  m_pBuffer.reset(new char[size > 0 ? size : 1]);
  file.readExact(m_pBuffer.get(), size);
  m_nSize = static_cast<int>(size);
}

KRVCTextReader KRVCTextReader::fromBytes(std::string bytes) {
  KRVCTextReader reader;
  reader.m_pBuffer.reset(new char[bytes.size() + 1]);
  std::memcpy(reader.m_pBuffer.get(), bytes.data(), bytes.size());
  reader.m_nSize = static_cast<int>(bytes.size());
  return reader;
}

// Returns the stored length plus the terminator. An empty line and the end of the data both give
// 1, so the end needs a separate test.
int KRVCTextReader::readLine(char* buffer, int size) {
  if (size <= 0) return 0;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(m_pBuffer.get());
  int written = 0;
  bool full = false;  // the line no longer fits: the rest of it is skipped
  while (m_nCursor < m_nSize) {
    unsigned char c = bytes[m_nCursor];
    if (c == 0) {
      ++m_nCursor;
      break;
    }
    if (c == '\n') {
      ++m_nCursor;
      break;
    }
    if (c == '\r' && m_nCursor + 1 < m_nSize && bytes[m_nCursor + 1] == '\n') {
      m_nCursor += 2;
      break;
    }
    // A lead byte travels with the byte after it, unless it is the file's last byte.
    int length = cp932::isLeadByte(c) && m_nCursor + 1 < m_nSize ? 2 : 1;
    // With size 5, "ABC" plus a double-byte character needs 5 of 4 usable bytes. full then also
    // drops later single bytes that would still fit, so the result stays a true beginning of the
    // line.
    if (!full && written + length <= size - 1) {
      std::memcpy(buffer + written, bytes + m_nCursor, length);
      written += length;
    } else {
      full = true;
    }
    m_nCursor += length;
  }
  buffer[written] = '\0';
  return written + 1;
}

// "a,,b" gives three fields, the middle one empty, and an empty line gives one. Fields are
// appended without clearing the vector.
int splitCsvFields(char* line, std::vector<char*>& fields) {
  int count = 0;
  char* start = line;
  char* p = line;
  while (*p != '\0') {
    if (cp932::isLeadByte(static_cast<unsigned char>(*p))) {
      if (p[1] == '\0') break;  // a lone lead byte at the end does not hide the terminator
      p += 2;
    } else if (*p == ',') {
      *p = '\0';
      fields.push_back(start);
      ++count;
      start = ++p;
    } else {
      ++p;
    }
  }
  fields.push_back(start);
  return count + 1;
}

KRVCCsvRow::KRVCCsvRow(char* line) { splitCsvFields(line, m_fields); }

// A missing column reads like an empty one, so number gives 0 and yes gives false for short rows.
const char* KRVCCsvRow::text(int column) const {
  return column >= 0 && column < count() ? m_fields[column] : "";
}

int KRVCCsvRow::number(int column) const { return parseDecimal(text(column)); }

int parseDecimal(const char* text) {
  // strtol rather than atoi: an out-of-range number must not be undefined behaviour.
  long value = std::strtol(text, nullptr, 10);
  // These limits matter where long is wider than int; with a 32-bit long, strtol already stops at
  // the same values.
  if (value > 0x7FFFFFFFL) return 0x7FFFFFFF;
  if (value < -0x7FFFFFFFL - 1) return -0x7FFFFFFF - 1;
  return static_cast<int>(value);
}

bool KRVCCsvRow::yes(int column) const { return std::strcmp(text(column), kYesMark) == 0; }

bool KRVCCsvRow::beginsWithYes(int column) const {
  // Leaving out the terminator makes this a prefix test, so text may follow the mark.
  return std::strncmp(text(column), kYesMark, sizeof kYesMark - 1) == 0;
}

void KRVCCsvRow::copyText(int column, char* out, int size) const { copyFixedText(out, size, text(column)); }

void copyFixedText(char* out, int size, const char* text) {
  if (size <= 0) return;
  // Clears the whole field so that the bytes behind the text are defined.
  std::memset(out, 0, size);
  std::size_t length = cp932::safeCutLength(text, static_cast<std::size_t>(size - 1));
  std::memcpy(out, text, length);
}

// The result points into line and is valid as long as line is: "ZOC=1" with key "ZOC" gives "1".
const char* matchKeyValue(const char* line, const char* key) {
  std::size_t length = std::strlen(key);
  if (std::strncmp(line, key, length) != 0 || line[length] != '=') return nullptr;
  return line + length + 1;
}
