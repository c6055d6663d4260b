// How a map's label texts and the troops beside them overlap, one rule for the game's and the
// editor's map windows. A label's text reaches over the hexes on either side of its own (a
// capital's "●青の首都" is three hexes wide): the troops of those hexes are drawn again over the
// text, inside its rectangle, so that no label hides a troop next to it. The label's own hex keeps
// its text on top: that is the place the label names.
#pragma once

#include <vector>

#include "platform/core/win_types.h"

struct KRVCLabelCover {
  int offset = 0;  // the hex's column less the label's column; never 0
  RECT area{};     // where that hex's troop is drawn again: the text's rectangle within the hex
};

// The hexes beside the label's own on its row that the text's rectangle (all it draws, outline
// included) reaches, for a label on the hex whose tile's top-left corner is (hexLeft, hexTop).
// Only the upper three quarters of each hex count: the next row's hexes lie over the rest.
std::vector<KRVCLabelCover> hexesUnderLabel(const RECT& text, int hexLeft, int hexTop, int hexSize);
