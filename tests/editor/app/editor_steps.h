// Steps and fixtures shared by the tests of the running editor.
#pragma once

#include <string>

#include "platform/core/win_types.h"

class KRVMECDocument;
class TempDir;

// A control with the id anywhere below the window (the file dialogs' preview panel is a child dialog).
HWND descendant(HWND window, int id);
// Makes the pen's terrain a plain one (not a road or river) other than `land`; its index, or -1.
int plainTerrainOtherThan(KRVMECDocument& doc, int land);
// A small sibling map in the text format, 南の島 of 3 x 2 hexes, written as south.txt into the
// folder, which the settings then name as the sibling map dialog's folder.
void writeSouthIslandTextMap(const TempDir& folder);
