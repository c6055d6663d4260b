// The file commands: new, open, import, and the two ways of saving, each under the current name or
// a chosen one, with the save question before the map is replaced.
#include <cstdio>
#include <string>

#include "editor/app/file_dialogs.h"
#include "editor/app/main_window.h"
#include "editor/document/messages.h"
#include "editor/dialogs/small_dialogs.h"
#include "framework/app/application.h"
#include "framework/base/ini_key.h"
#include "world/data/data_path.h"

namespace {

qkCIniKey environmentKey(const char* key) { return qkCIniKey{"Environment", key}; }

// The program folder's "map\" folder, where the game lists its maps, with the key's folder read over it.
std::string mapFolderOr(const char* key) {
  std::string folder;
  makeDataPath(folder, "", KRVCDataFolderMap);
  environmentKey(key).readString(folder);
  return toStoredSeparators(folder);
}

std::string defaultMapFolder() { return mapFolderOr("TmpPath"); }

bool endsWith(const std::string& text, const char* ending) {
  std::string tail(ending);
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The base name of a path: between the last separator and the last dot.
std::string baseName(const std::string& path) {
  std::size_t start = path.find_last_of("\\/");
  start = start == std::string::npos ? 0 : start + 1;
  std::size_t dot = path.rfind('.');
  return path.substr(start, dot == std::string::npos || dot < start ? std::string::npos : dot - start);
}

// Asks before the file is written under the other kind's extension; false when the user said No.
bool askExtension(HWND owner, std::string& path, const char* extension, const char* question) {
  if (endsWith(path, extension)) return true;
  char text[512];
  std::snprintf(text, sizeof text, question, baseName(path).c_str());
  if (MessageBoxA(owner, text, "確認", MB_YESNO) != IDYES) return false;
  if (path.size() >= 3) path.replace(path.size() - 3, 3, extension);
  return true;
}

}  // namespace

bool KRVMECMainWindow::confirmSaveChanges() {
  if (!m_document.map().present || m_document.saved) return true;
  KRVMECSaveConfirmDialog dialog(this);
  dialog.create();
  switch (dialog.getResult()) {
    case IDYES: return onSaveIntermediateAs();
    case IDCANCEL: return false;
    default: return true;
  }
}

void KRVMECMainWindow::announceNewMap(bool withTitle) {
  postToMap(WM_ED_MAP_NEW_MAP);
  postToChild(KRVMECChildHq, WM_ED_HQ_RELAYOUT, 0, 0);
  postToChild(KRVMECChildBuildCnt, WM_ED_CHILD_REFRESH, 0, 0);
  postToChild(KRVMECChildTroopPalette, WM_ED_TROOPPAL_NEW_MAP, 0, 0);
  postToChild(KRVMECChildTroopList, WM_ED_TROOPLIST_NEW_MAP, 0, 0);
  refreshLabelList();
  if (withTitle) PostMessageA(m_hWnd, WM_ED_MAIN_UPDATE_TITLE, 0, 0);
}

void KRVMECMainWindow::onFileNew() {
  if (!confirmSaveChanges()) return;
  m_document.newMap();
  m_document.setFileName(std::string());
  announceNewMap(true);
  m_document.saved = 1;
}

void KRVMECMainWindow::onFileOpen() {
  if (!confirmSaveChanges()) return;
  KRVCGameFileDialog dialog(this);
  if (!dialog.runOpenMap(defaultMapFolder(), true, false)) return;
  environmentKey("TmpPath").writeString(dialog.getFolder().c_str());
  // A file the document refuses leaves the map as it was, so the name and flag stay too.
  if (!m_document.openMap(dialog.getPath().c_str())) return;
  m_document.setFileName(dialog.getPath());
  PostMessageA(m_hWnd, WM_ED_MAIN_UPDATE_TITLE, 0, 0);
  // A map file counts as unsaved work: leaving it asks to keep an intermediate file.
  m_document.saved = endsWith(dialog.getPath(), "t") ? 1 : 0;
  announceNewMap(false);
  // An intermediate file names its sides' production types only by number: a user type missing
  // from this program folder leaves a side without one. Said as the map check says it.
  std::vector<KRVMECMapCheckItem> missing;
  m_document.checkProductTypes(missing);
  if (!missing.empty()) MessageBoxA(m_hWnd, formatMapCheckText(m_document, missing).c_str(), "注意", MB_OK | MB_ICONEXCLAMATION);
}

bool KRVMECMainWindow::onSaveIntermediateAs() {
  KRVCGameFileDialog dialog(this);
  if (!dialog.runSaveIntermediate(defaultMapFolder())) return false;
  environmentKey("TmpPath").writeString(dialog.getFolder().c_str());
  if (!m_document.saveIntermediate(dialog.getPath().c_str())) return false;
  rememberMapFileType(dialog.getPath(), 1);
  PostMessageA(m_hWnd, WM_ED_MAIN_UPDATE_TITLE, 0, 0);
  m_document.saved = 1;
  return true;
}

void KRVMECMainWindow::onSaveIntermediate() {
  std::string path = m_document.getFileName();
  if (path.empty()) return;
  if (!askExtension(m_hWnd, path, "krt", "中間ファイル %s.krt として保存しますか？")) return;
  if (!m_document.saveIntermediate(path.c_str())) return;
  rememberMapFileType(path, 1);
  PostMessageA(m_hWnd, WM_ED_MAIN_UPDATE_TITLE, 0, 0);
  m_document.saved = 1;
}

bool KRVMECMainWindow::saveMapCheckPasses() {
  std::vector<KRVMECMapCheckItem> items;
  m_document.checkMap(items);
  if (!items.empty()) {
    KRVMECMapCheckDialog dialog(this);
    dialog.create();
    return false;
  }
  m_document.normalizeCells();
  return true;
}

void KRVMECMainWindow::onSaveMapFile() {
  if (!saveMapCheckPasses()) return;
  std::string path = m_document.getFileName();
  if (path.empty()) return;
  if (!askExtension(m_hWnd, path, "krm", "マップファイル %s.krm として保存しますか？")) return;
  if (!m_document.saveMap(path.c_str())) return;
  rememberMapFileType(path, 2);
  PostMessageA(m_hWnd, WM_ED_MAIN_UPDATE_TITLE, 0, 0);
  m_document.saved = 1;
}

void KRVMECMainWindow::onSaveMapFileAs() {
  if (!saveMapCheckPasses()) return;
  // The game lists the maps of its "map\" folder: a map maker who never chose a folder saves there.
  KRVCGameFileDialog dialog(this);
  if (!dialog.runSaveMapFile(mapFolderOr("MapPath"))) return;
  environmentKey("MapPath").writeString(dialog.getFolder().c_str());
  if (!m_document.saveMap(dialog.getPath().c_str())) return;
  rememberMapFileType(dialog.getPath(), 2);
  PostMessageA(m_hWnd, WM_ED_MAIN_UPDATE_TITLE, 0, 0);
}

void KRVMECMainWindow::onOpenSeriesMap() {
  if (!confirmSaveChanges()) return;
  std::string folder;
  if (qkCApplication* app = qkCApplication::get()) app->getModuleDirectory(folder);
  folder = toStoredSeparators(folder);  // stored as the other folders are
  environmentKey("OtherPath").readString(folder);
  KRVMECSeriesMapPreview dialog(this, &m_document);
  if (!dialog.run(folder)) return;
  environmentKey("OtherPath").writeString(dialog.getFolder().c_str());
  // The checked import: a file it refuses leaves the map, its name and its flag as they were.
  if (!m_document.importSeriesMapFile(dialog.getPath().c_str())) return;
  announceNewMap(true);
  m_document.saved = 0;
}

