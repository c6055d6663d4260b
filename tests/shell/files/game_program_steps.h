// What the tests that drive the game program through its menus and dialogs share: the program run
// in this process with scripted steps, and acts on the active dialog as a player's clicks would.
#pragma once

#include <functional>
#include <string>

#include "platform/core/win_types.h"

class KRVCMainWindow;

class TempDir;

// Names the program after this test binary (its settings file of its own) and makes the folder the
// player's last save folder, so the shared program folder stays as it is; the folder's stored form.
std::string useSaveFolder(const TempDir& folder);

// Runs the program once, named after this test binary, with the steps given to the main window
// before its message loop.
void runProgram(std::function<void(KRVCMainWindow&)> steps);

HWND active();
HWND item(int id);
bool fileDialogUp();
void press(int id);
// Picks the entry with that text in a combo box of the active dialog, as a click would.
void choose(int id, const char* text);
// A step for runUntil: types the name into the file dialog once it is up and confirms it.
std::function<bool()> fileName(const std::string& name);
// Queues the steps to a new game on the sample map through File → new game, with one person
// (side 0) and two computer sides chosen in the condition settings.
void startSampleGameOfOnePersonAndTwoComputers(KRVCMainWindow* window);
