// The game's file dialogs: choose a map for a new game, a file to save the game to, or a saved game
// to resume. Below the standard part a preview shows the selected map or saved game: its name,
// size, difficulty, day limit, comment or file information, a thumbnail and the building table.
#pragma once

#include <string>

#include "framework/window/window.h"
#include "world/files/map_file.h"

class KRVCMapPreviewControl;
class KRVCBuildingCountControl;

class KRVCGameFileDialog {
 public:
  // owner: the window that owns the new-game dialog, null for the main window.
  explicit KRVCGameFileDialog(qkCWindow* owner = nullptr, const char* title = nullptr);
  ~KRVCGameFileDialog();
  KRVCGameFileDialog(const KRVCGameFileDialog&) = delete;
  KRVCGameFileDialog& operator=(const KRVCGameFileDialog&) = delete;

  // Each is true when the player confirmed a file; its path and folder are then held.
  bool openNewGame(const std::string& initialFolder, bool network);
  bool saveGame(const std::string& initialFolder, bool network);
  bool loadGame(const std::string& initialFolder, bool network);

  const std::string& getPath() const { return m_path; }
  const std::string& getFolder() const { return m_folder; }

  // What the preview read of the selected file (the map's records, or a saved game's map).
  KRVCMapData m_map;
  std::string m_path;
  std::string m_folder;
  qkCWindow* m_pOwner;
  const char* m_pTitle;

 private:
  bool run(struct OPENFILENAMEA& ofn, bool save);
};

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
