// Finds the visible child controls of a window that cover one another, as a player would see them
// drawn over each other. Group boxes frame other controls and are left out.
#pragma once

#include <string>
#include <vector>

#include "platform/core/win_types.h"

// One line per overlapping pair: "id A (x,y-x,y) overlaps id B (x,y-x,y)" in window coordinates.
std::vector<std::string> overlappingControls(HWND parent);
