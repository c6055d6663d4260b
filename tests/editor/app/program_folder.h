// A program folder for one test of the running editor.
#pragma once

#include <string>

#include "tests/support/temp_dir.h"

// The sample pictures, which the tool windows load from the program's folder, and a settings file
// of its own, so that the flags written there reach no other test.
class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

 private:
  std::string m_previousProgram;
  TempDir m_dir;
};
