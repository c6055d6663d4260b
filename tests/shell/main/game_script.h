// The game's tests run their steps with the shared step runner (runInLoop, runUntil, runPosted).
#pragma once

#include <functional>

#include "tests/support/step_runner.h"

class KRVCMainWindow;
// A step for runUntil: skips the opening as a player does (a click on the logo, on the movie, on
// the title) and answers true once the game layout is up. seen is set when an opening was shown.
std::function<bool()> skipOpening(KRVCMainWindow* window, bool& seen);
