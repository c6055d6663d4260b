// The editor's start-up: the document, one editor at a time, the screen check, the accelerators,
// the main window and the message loop.
#pragma once

#include <functional>
#include <string>

class KRVMECMainWindow;

struct KRVMECStartOptions {
  // Where the data files are; the program folder when empty.
  std::string dataFolder;
  // Runs once the main window shows the first map, before the message loop (tests and tools).
  std::function<void(KRVMECMainWindow&)> afterStart;
};

// The whole start-up and the message loop; returns when the loop ends or start-up gave up.
void runEditor(const KRVMECStartOptions& options);

// Before any window: when another copy of the editor holds its one-copy lock, that copy is asked to
// bring its window forward and true is answered; this copy then ends.
bool handOverToRunningEditor();
