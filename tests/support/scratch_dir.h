// Fresh folders of a test process. A test that starts copies of its own test program as processes
// (and may kill them) hands each a folder of its own in KRV_TEST_PROCESS_DIR and removes it itself:
// what such a process makes goes there, so that nothing is left behind when it is killed. Other
// processes make their folders in TMPDIR (else /tmp).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

constexpr const char* kGivenProcessDirVariable = "KRV_TEST_PROCESS_DIR";

// A new folder "<base>/<prefix>XXXXXX" (mode 0700); empty when none could be made. forSockets: a
// folder for socket files, whose paths are short: TMPDIR, which may be long, is passed over.
inline std::string makeScratchDir(const std::string& prefix, bool forSockets = false) {
  std::string base = "/tmp";
  if (const char* given = getenv(kGivenProcessDirVariable); given && *given) {
    base = given;
    std::error_code ignored;
    std::filesystem::create_directories(base, ignored);
  } else if (const char* tmp = getenv("TMPDIR"); tmp && *tmp && !forSockets) {
    base = tmp;
  }
  std::string pattern = base + "/" + prefix + "XXXXXX";
  if (mkdtemp(pattern.data()) != nullptr) return pattern;
  // A TMPDIR that does not exist: the system's folder still serves.
  pattern = "/tmp/" + prefix + "XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}
