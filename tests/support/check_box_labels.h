// Check boxes in a group frame as a player reads them: each label whole beside its box, apart from
// the box that follows it on its line, and inside the frame.
#pragma once

#include <string>
#include <vector>

#include "platform/core/win_types.h"

// One line per fault of the boxes (child ids of parent) laid out in the group box frame: a label
// cut short by its own box, a label that runs to within minGap pixels of the next box to its right,
// a label or box that reaches the frame's border. The platform draws a 13-pixel box and the label
// 4 pixels after it.
std::vector<std::string> checkBoxLabelFaults(HWND parent, HWND frame, const std::vector<int>& ids, int minGap = 4);
