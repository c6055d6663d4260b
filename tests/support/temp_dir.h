// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <string>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  // Host path of the folder, ending in "/".
  const std::string& path() const { return m_path; }
  std::string file(const std::string& name) const { return m_path + name; }

  static void writeFile(const std::string& path, const std::string& bytes);
  static std::string readFile(const std::string& path);

 private:
  std::string m_path;
};
