// The game program run headless on the sample data for the tests of its windows: a game of the
// sample map started and paused after its first minute, pictures beside the tests.
#pragma once

#include <functional>
#include <string>

#include "platform/core/win_types.h"
#include "tests/support/step_runner.h"

class KRVCGame;
class KRVCMainWindow;

// Runs the program once; steps get the main window before the message loop (see game_script.h).
// ownData: the program's data folder is ownDataFolder() instead of the build's, for a test whose
// program writes into it (rule sets, production types).
void runGameProgram(std::function<void(KRVCMainWindow&)> steps, bool ownData = false);
// The build's data folder as this process's own (processProgramFolder): files the program writes
// there are seen by no test running beside this one, and the build's folder stays as it was made.
std::string ownDataFolder();
// Steps that start a game of the sample map (setUp, when given, changes the loaded map's game first)
// and wait until its clock stands after the first minute and the computer players rest.
void startSampleGame(KRVCMainWindow& main, std::function<void(KRVCGame*)> setUp = nullptr);
// Steps that end the game unasked and close the program.
void closeGameProgram(KRVCMainWindow& main);
// Steps that open a window of the game through its menu command, first closing it when it came
// back open with the game (the settings remember it; the command toggles it).
void openThroughMenu(KRVCMainWindow& main, int child, UINT command);
std::string testPicturePath(const std::string& name);
// Raises a window that has an option window docked to it (moved away first) and answers how far
// the option window's left edge then stands from the window's right edge.
int optionGapAfterRaising(HWND window, HWND options);
