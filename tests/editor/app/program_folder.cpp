#include "tests/editor/app/program_folder.h"

#include <filesystem>
#include <string>

#include "platform/core/paths.h"

ProgramFolder::ProgramFolder() {
  std::filesystem::create_directory_symlink(std::string(KRV_BIN_DIR) + "/bmp", m_dir.file("bmp"));
  platform::setModuleFileNameForTesting(platform::storedPath(m_dir.file("mapeditor.exe")));
}

ProgramFolder::~ProgramFolder() { platform::setModuleFileNameForTesting(""); }
