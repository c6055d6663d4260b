// The state of the file dialogs of both programs: the chosen path and folder, the owner, and the
// map the preview read of the selection. The game's operations (new game, save, load) are built in
// shell/files, the editor's (open map, save map file, save intermediate file) in editor/app.
#pragma once

#include <string>

#include "framework/window/window.h"
#include "platform/ui/file_dialog.h"
#include "world/files/map_file.h"

class KRVCGameFileDialog {
 public:
  // owner: the window that owns the dialog, null for the main window.
  explicit KRVCGameFileDialog(qkCWindow* owner = nullptr, const char* title = nullptr);
  ~KRVCGameFileDialog();
  KRVCGameFileDialog(const KRVCGameFileDialog&) = delete;
  KRVCGameFileDialog& operator=(const KRVCGameFileDialog&) = delete;

  // One dialog at a time: the preview hook reaches the state through this (null when none).
  static KRVCGameFileDialog* current();

  // The game's dialogs: each is true when the player confirmed a file; its path and folder are then held.
  bool openNewGame(const std::string& initialFolder, bool network);
  bool saveGame(const std::string& initialFolder, bool network);
  bool loadGame(const std::string& initialFolder, bool network);

  // The editor's dialogs, likewise.
  bool runOpenMap(const std::string& initialFolder, bool mapMode, bool networkMode);
  bool runSaveMapFile(const std::string& initialFolder);
  bool runSaveIntermediate(const std::string& initialFolder);

  const std::string& getPath() const { return m_path; }
  const std::string& getFolder() const { return m_folder; }
  const KRVCMapData& getPreview() const { return m_map; }

  // Runs the dialog as this state's (see runFilePreviewDialog); keeps the path and its folder.
  bool runWithPreview(OPENFILENAMEA& ofn, bool save, LPOFNHOOKPROC hook, const char* childTemplate);

  // What the preview read of the selected file (the map's records, or a saved game's map).
  KRVCMapData m_map;
  std::string m_path;
  std::string m_folder;
  qkCWindow* m_pOwner;
  const char* m_pTitle;
};

// Runs the system's open or save dialog with a preview hook and its child template (the caller
// fills title, filters, owner, folder and its own flags). Confirmed: true, with the chosen file
// and its folder (the characters before the file name). The preview panel is released afterwards.
bool runFilePreviewDialog(OPENFILENAMEA& ofn, bool save, LPOFNHOOKPROC hook, const char* childTemplate, std::string& path,
                          std::string& folder);
