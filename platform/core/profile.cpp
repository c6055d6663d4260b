/*
 * Reads and edits INI files as a list of text lines. A read loads the lines, looks up the key in
 * its section and returns the value or the default; a write loads them, changes the list in place
 * and writes the whole file back atomically. File names go through hostPath, so stored paths in
 * any letter case reach the same file. One lock covers each load together with its lookup or
 * rewrite.
 */
#include "platform/core/profile.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/atomic_file.h"
#include "platform/core/cp932.h"
#include "platform/core/paths.h"

namespace {

// One lock for every profile file: read-modify-write must not interleave between threads.
std::mutex g_profileLock;

// Splits at LF and drops one CR before it, so both kinds of line end read alike. A final line end
// adds no empty line: "a\r\nb\r\n" gives two lines. A file that cannot be opened gives an empty
// list.
std::vector<std::string> readLines(const std::string& hostFile, bool& exists) {
  std::ifstream in(hostFile, std::ios::binary);
  exists = static_cast<bool>(in);
  std::vector<std::string> lines;
  if (!in) return lines;
  std::stringstream content;
  content << in.rdbuf();
  std::string all = content.str();
  std::size_t pos = 0;
  while (pos < all.size()) {
    std::size_t end = all.find('\n', pos);
    std::string line = all.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return lines;
}

std::string trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Section name of a "[name]" line, or false.
bool sectionOf(const std::string& line, std::string& name) {
  std::string t = trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  // The first "]" ends the name and the rest of the line is ignored: "[Video] main" names the
  // section "Video".
  std::size_t close = t.find(']');
  if (close == std::string::npos) return false;
  name = trim(t.substr(1, close - 1));
  return true;
}

// Key and value of a "key=value" line, or false.
bool entryOf(const std::string& line, std::string& key, std::string& value) {
  // Splits at the first "=", so "args=a=b" has the value "a=b". Comment lines get no special
  // treatment: ";size=1" is an entry whose key is ";size", which does not match "size".
  std::size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = trim(line.substr(0, eq));
  value = trim(line.substr(eq + 1));
  return true;
}

bool sameName(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

// The first matching key wins. A section that appears more than once is searched at each
// appearance, since every header sets inSection afresh. On failure, value is left untouched.
bool lookUp(const std::vector<std::string>& lines, const char* section, const char* key, std::string& value) {
  bool inSection = false;
  for (const auto& line : lines) {
    std::string name, k, v;
    if (sectionOf(line, name)) {
      inSection = sameName(name, section);
      continue;
    }
    if (inSection && entryOf(line, k, v) && sameName(k, key)) {
      // Values written with surrounding quotes are read without them.
      if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        v = v.substr(1, v.size() - 2);
      value = v;
      return true;
    }
  }
  return false;
}

DWORD copyOut(const std::string& text, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  // The returned count leaves out the terminating 0, for which one byte of size is reserved.
  std::size_t n = cp932::safeCutLength(text, size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName) {
  std::lock_guard<std::mutex> guard(g_profileLock);
  std::string fallback = defaultValue ? trim(defaultValue) : std::string();
  // A missing section, key or file name gives the trimmed default instead of an error.
  if (!section || !key || !fileName) return copyOut(fallback, buffer, size);
  bool exists = false;
  auto lines = readLines(platform::hostPath(fileName), exists);
  std::string value;
  if (!lookUp(lines, section, key, value)) value = fallback;
  return copyOut(value, buffer, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  std::lock_guard<std::mutex> guard(g_profileLock);
  if (!section || !key || !fileName) return static_cast<UINT>(defaultValue);
  bool exists = false;
  auto lines = readLines(platform::hostPath(fileName), exists);
  std::string value;
  if (!lookUp(lines, section, key, value)) return static_cast<UINT>(defaultValue);
  // A value that does not start with a number reads as 0.
  return static_cast<UINT>(static_cast<INT>(std::strtol(value.c_str(), nullptr, 10)));
}

// A file that does not exist starts as an empty list, so writing a value creates it with the
// header and the one entry.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (!section || !fileName) return FALSE;
  std::lock_guard<std::mutex> guard(g_profileLock);
  std::string host = platform::hostPath(fileName);
  bool exists = false;
  auto lines = readLines(host, exists);

  // Find the section's header and the end of its body (the next header or the end of the file).
  int header = -1;
  std::size_t bodyEnd = lines.size();
  // For the lines "[A]", "x=1", "", "[B]" and section A, header is 0 and bodyEnd is 3. The first
  // matching section is the one edited.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string name;
    if (!sectionOf(lines[i], name)) continue;
    if (header >= 0) {
      bodyEnd = i;
      break;
    }
    if (sameName(name, section)) header = static_cast<int>(i);
  }

  if (!key) {
    // Removes the header and the body up to the next header, including blank lines and comments
    // between them.
    if (header >= 0) lines.erase(lines.begin() + header, lines.begin() + bodyEnd);
  } else if (header < 0) {
    // Removing a key from a section that is not there changes nothing in the list.
    if (value) {
      lines.push_back(std::string("[") + section + "]");
      lines.push_back(std::string(key) + "=" + value);
    }
  } else {
    bool done = false;
    // Insert after the last non-empty line of the section, so blank separators stay between sections.
    std::size_t insertAt = header + 1;
    for (std::size_t i = header + 1; i < bodyEnd; ++i) {
      std::string k, v;
      // In the example above this stops at 2, so a new key lands between "x=1" and the blank line.
      if (!trim(lines[i]).empty()) insertAt = i + 1;
      if (entryOf(lines[i], k, v) && sameName(k, key)) {
        // The key keeps the spelling it has in the file.
        if (value)
          lines[i] = k + "=" + value;
        else
          lines.erase(lines.begin() + i);
        done = true;
        // Must leave the loop here: after an erase, bodyEnd no longer fits the shortened list.
        // Later duplicates of the key stay as they are.
        break;
      }
    }
    if (!done && value) lines.insert(lines.begin() + insertAt, std::string(key) + "=" + value);
  }

  std::string text;
  // readLines took the line ends off, so each line gets CR LF here, including those that ended in
  // a bare LF.
  for (const auto& line : lines) text += line + "\r\n";
  return platform::writeFileAtomically(host, text) ? TRUE : FALSE;
}
