// The map editor's map-window sheets: road and river connections, mark tiles and layer squares.
#pragma once

#include <functional>
#include <string>

#include "canvas.h"

void drawEditorMapSheets(const std::function<void(const Canvas&, const std::string&)>& save);
