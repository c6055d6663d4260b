// The national anthems that can be chosen for the sides (anthem.lst): a display name and a file each.
#pragma once

#include <string>
#include <vector>

class KRVCAnthemList {
 public:
  // Reads anthem.lst; a missing file leaves both lists empty. Lines with other than two fields are
  // skipped; file names are lower-cased (single-byte letters only).
  void loadAnthems(const char* path);

  // The file of anthem index; beyond the end the last entry; "Japan1.wav" with an empty list.
  void getAnthemFile(int index, std::string& out) const;
  bool isAnthemFile(const std::string& path) const;

  const std::vector<std::string>& names() const { return m_names; }
  const std::vector<std::string>& files() const { return m_files; }

 private:
  std::vector<std::string> m_names;
  std::vector<std::string> m_files;
};

// In place: single-byte A..Z become a..z; double-byte characters are left alone.
void lowerCaseAsciiInPlace(std::string& text);
