// Labels on the generated button, header and row sheets, drawn with the platform's own text
// rendering (the font the programs use), so that the sheets read as the windows' labels.
#pragma once

#include "canvas.h"

// Draws the CP932 text centred in the rectangle with the colour, in the programs' gothic font of
// the given pixel height; the anti-aliased edge is blended into what the canvas holds.
void drawSheetLabel(Canvas& c, int x, int y, int w, int h, const char* text, Rgb colour, int fontHeight = 12);
