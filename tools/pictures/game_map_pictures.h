// The sheets the game's map window reads beyond the terrain, building and unit sheets: bridges,
// beaches, the night and dark roads, hex marks, ranges, supply lines, order marks, explosions,
// the background and the order palette pictures.
#pragma once

#include <functional>
#include <string>

#include "canvas.h"

void drawGameMapSheets(const std::function<void(const Canvas&, const std::string&)>& save);
