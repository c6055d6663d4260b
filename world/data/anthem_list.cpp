/*
 * Loads pairs of display name and file name into two parallel lists, then answers lookups by index
 * or by exact file name.
 */
#include "world/data/anthem_list.h"

#include <vector>

#include "framework/base/file.h"
#include "platform/core/cp932.h"
#include "world/data/text_reader.h"

void lowerCaseAsciiInPlace(std::string& text) {
  // Steps by whole characters because the second byte of a CP932 character can fall in the A..Z
  // range.
  for (std::size_t i = 0; i < text.size(); i += cp932::charLength(text, i))
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
}

void KRVCAnthemList::loadAnthems(const char* path) {
  m_names.clear();
  m_files.clear();
  if (!fileExists(path)) return;
  KRVCTextReader reader(path);
  forEachTextLine(reader, [this](char* line) {
    std::vector<char*> fields;
    // The count is tested before either list grows, so names and files keep matching indices.
    if (splitCsvFields(line, fields) != 2) return;
    m_names.emplace_back(fields[0]);
    std::string file = fields[1];
    lowerCaseAsciiInPlace(file);
    m_files.push_back(std::move(file));
  });
}

void KRVCAnthemList::getAnthemFile(int index, std::string& out) const {
  if (m_files.empty()) {
    out = "Japan1.wav";
    return;
  }
  // A negative index also takes the last entry: with 3 files, both -1 and 5 give entry 2.
  out = index >= 0 && index < static_cast<int>(m_files.size()) ? m_files[index] : m_files.back();
}

bool KRVCAnthemList::isAnthemFile(const std::string& path) const {
  for (const std::string& file : m_files)
    if (file == path) return true;
  return false;
}
