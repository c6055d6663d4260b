#include "tests/editor/app/program_folder.h"

#include <filesystem>
#include <string>

#include "platform/core/paths.h"

ProgramFolder::ProgramFolder() : m_previousProgram(platform::moduleFileName()) {
  std::filesystem::create_directory_symlink(std::string(KRV_BIN_DIR) + "/bmp", m_dir.file("bmp"));
  platform::setModuleFileNameForTesting(platform::storedPath(m_dir.file("mapeditor.exe")));
}

// The name the test program gave itself (its settings file of its own) comes back, not the real one.
ProgramFolder::~ProgramFolder() { platform::setModuleFileNameForTesting(m_previousProgram); }
