// The INI (profile) reader and writer: the bytes as the game's INI file, whose settings the game
// reads at start and writes back at its end. What it writes must read back as written (a second
// read and write leaves the file as the first left it), and keys it does not hold must survive.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/program_folder.h"
#include "platform/core/profile.h"
#include "world/data/environment.h"

namespace {

// Keys of the file that the held settings do not include.
struct OtherKeys {
  char hostName[256];
  char gate[256];
  int autoSaveInterval;

  explicit OtherKeys(const char* ini) {
    GetPrivateProfileStringA("Environment", "HostName", "-", hostName, sizeof(hostName), ini);
    GetPrivateProfileStringA("Environment", "WINTER_GATE", "-", gate, sizeof(gate), ini);
    autoSaveInterval = readAutoSaveInterval();
  }
  bool operator==(const OtherKeys& o) const {
    return std::strcmp(hostName, o.hostName) == 0 && std::strcmp(gate, o.gate) == 0 &&
           autoSaveInterval == o.autoSaveInterval;
  }
};

// The settings read from the INI file and written back, as the world does over its life.
void readAndWriteBack() {
  KRVCEnvironment settings;
  settings.read();
  settings.write();
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzProgramFolder folder("game");
  const std::string ini = folder.writeFile("game.ini", data, size);
  const OtherKeys othersBefore(ini.c_str());
  readAndWriteBack();
  if (!(OtherKeys(ini.c_str()) == othersBefore)) std::abort();  // writing lost a key it does not hold
  const std::string written = contents(folder.file("game.ini"));
  readAndWriteBack();
  if (contents(folder.file("game.ini")) != written) std::abort();  // a written value read back otherwise
  return 0;
}
