// For a test program whose tests run the program under the test program's own name: each test
// process then keeps the settings in a file of its own, "<test program>_<pid>.ini" in an empty
// program folder of its own (see processProgramFolder), instead of one file that all the processes
// running side by side share. Call it from a static
// initialiser of the test program; it registers a test environment that names the program so.
#pragma once

#include <string>

bool useProcessSettingsFile();

// Removes the settings file of the program named (its path without ".ini") as every test starts,
// so that each test begins without settings as it does when ctest runs it in a process of its
// own. Tests run one after another in one process (a whole test program, --gtest_repeat) would
// otherwise begin with what the test before left, such as a folder that went with that test's
// temporary folder. Call it from a static initialiser of the test program.
bool startEachTestWithoutSettings(const std::string& program);
