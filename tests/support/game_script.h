// Steps shared by the game program's tests in every folder; they run with the shared step runner
// (runInLoop, runUntil, runPosted).
#pragma once

#include <functional>

#include "tests/support/step_runner.h"

class KRVCGame;
class KRVCMainWindow;
// A step for runUntil: skips the opening as a player does (a click on the logo, on the movie, on
// the title) and answers true once the game layout is up. seen is set when an opening was shown.
std::function<bool()> skipOpening(KRVCMainWindow* window, bool& seen);
// The same for a test that does not ask whether an opening was shown.
std::function<bool()> skipOpening(KRVCMainWindow* window);
// A step for runUntil: true while a shown window other than the main window is active, as a
// dialog or window the last step opened from the menu is.
bool windowUpOverMain(KRVCMainWindow* window);
// True once the computer players have ended their pass of the minute: they change the world no more
// until the clock goes on.
bool computerPlayersRest(KRVCMainWindow* window);
// A step for runUntil before a close that must not ask to save: false while the computer players
// still think (the orders they give would make the game unsaved again after it was marked saved,
// and the close would wait on the question), then marks the game saved and answers true.
bool markSavedOnceComputerPlayersRest(KRVCMainWindow* window);
// A step for runUntil that closes the game without the save question: false while the computer
// players still think, then marks the game saved and posts the close.
bool closeOnceComputerPlayersRest(KRVCMainWindow* window);
// For steps that give real input while the clock runs: the run shows no fight scene, explosion on
// the map, income notice or building question of its own. Each takes the keys and the mouse from the main window while it
// is up, so that on a slow machine, where a fight falls between two steps, a key or click meant for
// the main window (the pause among them) would be lost.
void showNoNoticesOfTheRun(KRVCGame* game);
