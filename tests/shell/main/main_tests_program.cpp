/*
 * Builds the test program's path and hands that same path to the settings reset during static
 * initialization.
 */
#include "tests/shell/main/main_tests_program.h"

#include "tests/support/process_program.h"
#include "tests/support/process_settings.h"

std::string mainTestsProgram() { return processProgramPath(KRV_BIN_DIR, "shell_main_tests"); }

namespace {
// Initialized only for the call's effect; nothing reads the flag.
[[maybe_unused]] const bool g_freshSettingsEachTest = startEachTestWithoutSettings(mainTestsProgram());
}  // namespace
