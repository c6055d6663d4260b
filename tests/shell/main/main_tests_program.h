// The program name the game runs under in this test binary, and so its settings file: this
// process's own, and without settings as each test starts (one test's settings, such as the speed
// it chose, reach no other test run in the same process).
#pragma once

#include <string>

std::string mainTestsProgram();
