// The program folder of one fuzz process: a fresh folder in the temp folder with the sample data set
// copied in, and the running program's file name pointed into it, so that every path the readers
// and writers make (INI file, data files, save folders) lands there. Removed when the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class FuzzProgramFolder {
 public:
  // programName: the file name the program folder's INI file is named after ("game", "mapeditor").
  explicit FuzzProgramFolder(const char* programName);
  ~FuzzProgramFolder();
  FuzzProgramFolder(const FuzzProgramFolder&) = delete;
  FuzzProgramFolder& operator=(const FuzzProgramFolder&) = delete;

  // The host path of a file in the folder, and the same in the stored form the programs use.
  std::string file(const std::string& name) const { return m_path + "/" + name; }
  std::string storedFile(const std::string& name) const;
  // Writes bytes as a file of the folder (replacing it) and returns its stored path.
  std::string writeFile(const std::string& name, const std::uint8_t* data, std::size_t size) const;

 private:
  std::string m_path;
};

// Message boxes are answered with their default button without being shown or printed: a refused
// file shows one for every input. With KRV_FUZZ_SHOW_BOXES set they are printed to standard error.
void silenceMessageBoxes();
