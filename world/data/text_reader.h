// Reading the game's text files: the whole-file reader, its line reader and the comma splitter.
#pragma once

#include <memory>
#include <string>
#include <vector>

// Every data loader reads its lines into a buffer of this size.
constexpr int KRVC_LINE_BUFFER_SIZE = 1024;

// A whole text file held in memory. Keeps no file open.
class KRVCTextReader {
 public:
  // Throws the framework's qkCFileError* when the file cannot be opened or read.
  explicit KRVCTextReader(const char* path);
  // A reader over bytes already in memory.
  static KRVCTextReader fromBytes(std::string bytes);
  KRVCTextReader(KRVCTextReader&&) = default;

  // Copies the next line into buffer (always NUL-terminated, never beyond size bytes) and returns
  // the bytes written including the NUL. A line that does not fit is cut at a character boundary
  // and the rest of it is skipped. Callers loop while hasMore().
  int readLine(char* buffer, int size);
  bool hasMore() const { return m_nCursor < m_nSize; }

  int getSize() const { return m_nSize; }
  int getCursor() const { return m_nCursor; }

 private:
  KRVCTextReader() = default;
  std::unique_ptr<char[]> m_pBuffer;
  int m_nSize = 0;
  int m_nCursor = 0;
};

// Splits line in place at commas (a double-byte character is never split) and appends one pointer
// per field; returns the number of fields appended (commas + 1).
int splitCsvFields(char* line, std::vector<char*>& fields);

// The fields of one data-file line, read at fixed column positions. A column beyond the fields
// present reads as empty, so a short line never reads outside itself.
class KRVCCsvRow {
 public:
  explicit KRVCCsvRow(char* line);
  int count() const { return static_cast<int>(m_fields.size()); }
  const char* text(int column) const;
  // The C library's decimal conversion: leading blanks, a sign, digits; anything else gives 0.
  int number(int column) const;
  // Exactly the full-width circle.
  bool yes(int column) const;
  // Begins with the full-width circle.
  bool beginsWithYes(int column) const;
  // Copies the column into a fixed field of size bytes, cut at a character boundary, NUL-terminated.
  void copyText(int column, char* out, int size) const;
  // A line whose first field is empty makes no record.
  bool isSkipped() const { return text(0)[0] == '\0'; }

 private:
  std::vector<char*> m_fields;
};

// Copies text into a fixed field of size bytes, cut at a CP932 character boundary, NUL-padded.
void copyFixedText(char* out, int size, const char* text);

// Reads every line of a text file through the data-file conventions and calls onLine for each.
template <typename OnLine>
void forEachTextLine(KRVCTextReader& reader, OnLine onLine) {
  char line[KRVC_LINE_BUFFER_SIZE];
  while (reader.hasMore()) {
    reader.readLine(line, KRVC_LINE_BUFFER_SIZE);
    onLine(line);
  }
}

// The C library's decimal conversion (blanks, sign, digits; 0 when unreadable), saturated to int.
int parseDecimal(const char* text);

// Matches "key=" at the start of line; returns the text after "=" or null.
const char* matchKeyValue(const char* line, const char* key);
