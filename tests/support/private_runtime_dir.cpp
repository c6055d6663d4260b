// Every test process gets a runtime folder of its own, so that the programs' one-copy locks of tests
// running side by side (or of a program the developer has open) never meet. Programs a test starts
// inherit it, so a test can still stage a first and a second copy.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/scratch_dir.h"

namespace {

struct PrivateRuntimeDir {
  std::string path;
  PrivateRuntimeDir() {
    path = makeScratchDir("krv-test-run-", true);
    if (!path.empty()) setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
  }
  ~PrivateRuntimeDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

const PrivateRuntimeDir g_runtimeDir;

}  // namespace
