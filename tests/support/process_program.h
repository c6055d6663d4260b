// A program name of this process's own for the programs the tests run. The tests of one test
// program run side by side, each in a process of its own, and a program keeps its settings in a
// file named after itself: under this name each process has a settings file of its own.
#pragma once

#include <chrono>
#include <string>
#include <vector>

// "<folder>/<name>_<pid>". The settings file beside it ("<name>_<pid>.ini") starts absent, as a
// number the system hands out again may find one left behind, and is removed when the process ends.
std::string processProgramPath(const std::string& folder, const std::string& name);

// Runs the program with the arguments (argv[0] included) as a process of its own and waits at most
// `allowed` for it to end. Its exit status; 1000 + the signal that ended it; -1 when it had to be
// killed at the end of the time; -2 when it could not be started.
int runProcessWithin(const std::vector<std::string>& arguments, std::chrono::seconds allowed);
