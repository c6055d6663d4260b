// The editor's open and save dialogs for map and intermediate files (on the shared dialog state),
// with the preview panel, and the open dialog for maps of the sibling formats.
#pragma once

#include <string>

#include "framework/window/window.h"
#include "windows/common/game_file_dialog.h"
#include "world/files/map_file.h"

// The hook of the three dialogs: builds the preview panel and fills it as the selection changes.
UINT_PTR mapFileDialogHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);

// Whether the preview reads a file of this name: the extension's first two letters are those of
// the map and intermediate files ("kr") or of saved games ("rk").
bool isPreviewableName(const std::string& path);

// Keeps the type of the map (2) or intermediate (1) file last opened or saved, which the next
// ﾏｯﾌﾟを開く offers first: that of the path's extension, else the type the dialog listed.
void rememberMapFileType(const std::string& path, int listedType);

class KRVMECDocument;

class KRVMECSeriesMapPreview {
 public:
  // The preview reads with document's tables (the application's document when null).
  explicit KRVMECSeriesMapPreview(qkCWindow* parent, const KRVMECDocument* document = nullptr)
      : m_pParent(parent), m_pDocument(document) {}
  bool run(const std::string& initialFolder);
  // Reads the map information and hexes of a sibling-format file for the preview, on a scratch
  // document of the same tables: the document being edited is never touched. False for a file
  // that is no sibling map or cannot be converted.
  bool readFile(const char* path);
  const KRVCMapData& getPreview() const { return m_preview; }
  const std::string& getPath() const { return m_path; }
  const std::string& getFolder() const { return m_folder; }

 private:
  qkCWindow* m_pParent;
  const KRVMECDocument* m_pDocument;
  std::string m_path;
  std::string m_folder;
  KRVCMapData m_preview;
};
