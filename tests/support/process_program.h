// A program folder and program name of this process's own for the programs the tests run. The tests
// of one test program run side by side, each in a process of its own, and a program keeps its
// settings in a file named after itself and writes its saves, autosaves and logs into folders of
// its own folder: under this name each process has all of these to itself, and the build's
// program folder stays as the build made it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

// A folder of this process's own standing for the program folder `folder`: its sub-folders are
// made afresh, its files are links to the real ones (the programs hard links where the file system
// allows, so that a program started from here takes this folder for its own), but for the settings
// files and the contents of the folders the programs write into (save, NetSave, mail), which start
// empty as in a new program folder. Made once per folder and removed with all it holds when the
// process ends; in KRV_TEST_PROCESS_DIR when the test that started this process gave one. An empty
// `folder` stands for an empty program folder.
std::string processProgramFolder(const std::string& folder);

// "<processProgramFolder(folder)>/<name>_<pid>". The settings file beside it ("<name>_<pid>.ini")
// starts absent.
std::string processProgramPath(const std::string& folder, const std::string& name);

// Runs the program with the arguments (argv[0] included) as a process of its own and waits at most
// `allowed` for it to end. Its exit status; 1000 + the signal that ended it; -1 when it had to be
// killed at the end of the time; -2 when it could not be started.
int runProcessWithin(const std::vector<std::string>& arguments, std::chrono::seconds allowed);
