// The sides' colours as every generated picture shows them: index 0 for no side, then BLUE, RED,
// GREEN, YELLOW, PURPLE, CYAN, ORANGE and MAGENTA, and 9 for an unknown side.
#pragma once

#include "canvas.h"

inline constexpr Rgb kSides[10] = {{198, 198, 198}, {0, 80, 240},  {224, 0, 0},   {0, 160, 80},  {200, 160, 0},
                                   {160, 0, 200},   {0, 200, 240}, {240, 144, 0}, {240, 48, 160}, {198, 198, 198}};
