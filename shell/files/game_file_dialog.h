// The game's file dialogs (on the shared dialog state): choose a map for a new game, a file to save
// the game to, or a saved game to resume. Below the standard part a preview shows the selected map or saved game: its name,
// size, difficulty, day limit, comment or file information, a thumbnail and the building table.
#pragma once

#include <string>

#include "platform/core/win_types.h"
#include "windows/common/game_file_dialog.h"

class DPlay;

// The session whose events the dialogs hear while one is open (null: none).
void setFileDialogSession(DPlay* session);

// The hook of the three dialogs: builds the preview area and follows the selection.
UINT_PTR gameFileDialogHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);

// Clears the preview area of a file dialog's child window.
void resetFileDialogPreview(HWND hook);

// Whether the preview tries a file of this name: outside network mode a map (kr*) or a saved game
// (rk*), in network mode a network saved game (rkn) or a map (kr*); the extension has 3 letters.
bool isGameFileName(const std::string& path, bool network);

// The file-information text of a saved game: its date and time of writing and its game time (the
// clock cut to the last minute of the day limit).
std::string formatSavedGameInfo(int year, int month, int day, int hour, int minute, int second, int clock, int dayLimit);
