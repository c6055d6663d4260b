/*
 * Sets up the data folder the readers and writers run in, and keeps message boxes from stopping a
 * run. The constructor makes the folder, copies the sample files and maps, and points the module
 * file name into it last, so no path leads there before the data is in place. The file helpers
 * build on that folder, and the destructor deletes it with its contents.
 */
#include "fuzz/program_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/core/message_box.h"
#include "platform/core/paths.h"

namespace {

// The sample data set as the build lays it out.
const char* const kDataFiles[] = {"land.dat",   "warm.dat",   "weapon.dat", "producttype.dat", "class0.rul",
                                  "class1.rul", "class2.rul", "gcnt.txt",   "anthem.lst"};

}  // namespace

FuzzProgramFolder::FuzzProgramFolder(const char* programName) {
  std::string pattern = (std::filesystem::temp_directory_path() / "krv-fuzz-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temp folder");
  m_path = pattern;
  const std::filesystem::path bin = KRV_BIN_DIR;
  for (const char* name : kDataFiles) std::filesystem::copy_file(bin / name, file(name));
  std::filesystem::create_directories(file("map"));
  std::filesystem::copy(bin / "map", file("map"), std::filesystem::copy_options::recursive);
  platform::setModuleFileNameForTesting(storedFile(programName));
}

FuzzProgramFolder::~FuzzProgramFolder() {
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_path, ignored);
}

std::string FuzzProgramFolder::storedFile(const std::string& name) const { return platform::storedPath(file(name)); }

std::string FuzzProgramFolder::writeFile(const std::string& name, const std::uint8_t* data, std::size_t size) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // A failed open also leaves the stream in a failed state, so one check covers opening and
  // writing.
  if (!out) throw std::runtime_error("cannot write " + file(name));
  return storedFile(name);
}

void silenceMessageBoxes() {
  if (std::getenv("KRV_FUZZ_SHOW_BOXES")) return;  // replaying an input: the boxes go to standard error
  platform::setMessageBoxHandler([](HWND, const char*, const char*, UINT type) { return platform::defaultButtonOf(type); });
}
