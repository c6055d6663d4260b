// The side table: one column per side in two halves of four, drawn over a background picture.
// The side information window and the end-of-game report draw it with these routines; the report
// variant leaves out the anthem row and places the lower half higher.
#pragma once

#include <string>

#include "platform/core/win_types.h"

class KRVCGame;

constexpr int kSideTableHalfOffset = 237;
constexpr int kSideTableReportHalfOffset = 216;

// The column's left edge of side i (cells are 122 wide).
inline int sideTableColumnX(int side) { return 107 + 124 * (side % 4); }

void drawSideTableCaptions(HDC dc, bool report);
// clean: a picture the value cells are restored from first (null none); hideUndisclosed: enemy
// figures are hidden unless the sides' information is public.
void drawSideTableValues(HDC dc, KRVCGame& world, HBITMAP clean, bool hideUndisclosed, bool report);
void drawSideColumn(HDC dc, KRVCGame& world, int side, int x, int halfOffset);
// The player cell of a side by its control: the computer, the local user, or in a network game the
// name of the player who joined with that side.
std::string sidePlayerName(int side, int control);
// The anthem cell's text of an anthem number (empty when it names nothing).
const char* anthemName(const KRVCGame& world, int number);
