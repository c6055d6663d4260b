// The command table: what each menu command does and when its item is enabled and checked.
#include <string>

#include "editor/app/main_window.h"
#include "editor/document/messages.h"
#include "editor/app/resources.h"
#include "editor/dialogs/dialog_templates.h"
#include "editor/dialogs/map_settings_dialog.h"
#include "editor/dialogs/small_dialogs.h"
#include "framework/app/application.h"
#include "framework/base/ini_key.h"
#include "platform/backend/clipboard.h"
#include "platform/core/files.h"
#include "platform/core/message_box.h"
#include "platform/core/shell_open.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/menu.h"
#include "windows/products/product_list_dialog.h"
#include "windows/rules/rule_list_dialog.h"
#include "windows/weapons/weapon_list_window.h"
#include "world/data/data_path.h"

namespace {

// Pairs a menu command with the child window it opens or closes. onCommand and onInitMenuPopup
// both walk the table, so one row gives an item its action and its check mark.
struct ToggleCommand {
  UINT id;
  KRVMECChildWindow kind;
};
constexpr ToggleCommand kToggles[] = {
    {ID_TOOL, KRVMECChildTool},           {ID_HQ, KRVMECChildHq},
    {ID_LANDPALETTE, KRVMECChildLandPalette}, {ID_TROOPPALETTE, KRVMECChildTroopPalette},
    {ID_BUILDCNT, KRVMECChildBuildCnt},   {ID_TROOPLIST, KRVMECChildTroopList},
    {ID_WEAPONLIST, KRVMECChildWeaponList}, {ID_LABELLIST, KRVMECChildLabelList},
    {ID_LANDLIST, KRVMECChildLandList},   {ID_LANDMOVELIST, KRVMECChildLandMoveList},
    {ID_AVOIDLIST, KRVMECChildLandAvoidList}, {ID_TRANSPORTLIST, KRVMECChildTransportList},
};

// View settings: the byte in the document's view flags and the tool window's message.
struct ViewFlagCommand {
  UINT id;
  // Index into viewFlags. Index 0 is the zoom, handled apart because its two items each pick a
  // value instead of flipping one.
  int flag;
  UINT toolMessage;
};
constexpr ViewFlagCommand kViewFlags[] = {
    {ID_VIEW_HEXFRAME, 1, WM_ED_TOOL_REFRESH_HEXFRAME},
    {ID_VIEW_TROOPS, 2, WM_ED_TOOL_REFRESH_TROOPVIEW},
    {ID_VIEW_LANDLABELS, 3, WM_ED_TOOL_REFRESH_LANDLABELVIEW},
    {ID_VIEW_WINLABELS, 4, WM_ED_TOOL_REFRESH_WINLABELVIEW},
};

// In this table and the four below, the position of an id is cast straight to the matching
// enumeration, so the order must follow the enumerators. ID_TOOL_BOX, for example, stands at index
// 2 and sets terrainTool to 2.
constexpr UINT kTerrainTools[] = {ID_TOOL_PEN, ID_TOOL_LINE, ID_TOOL_BOX, ID_TOOL_COPY, ID_TOOL_ROAD_DELETE, ID_TOOL_FILL};
constexpr UINT kModes[] = {ID_MODE_TERRAIN, ID_MODE_TROOP, ID_MODE_LABEL};
constexpr UINT kTroopTools[] = {ID_TROOP_PLACE, ID_TROOP_MOVE, ID_TROOP_DELETE};
constexpr UINT kDrawModes[] = {ID_DRAW_UNDERLAY, ID_DRAW_MAP, ID_DRAW_BLEND};
constexpr UINT kPens[] = {ID_PEN_SINGLE, ID_PEN_MEGA};

void enable(HMENU menu, UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); }
// The check mark by command id, keeping the rest of the item's state.
void check(HMENU menu, UINT id, bool on) {
  MENUITEMINFOA info;
  info.fMask = MIIM_STATE;
  if (!GetMenuItemInfoA(menu, id, FALSE, &info)) return;
  info.fState = on ? (info.fState | MFS_CHECKED) : (info.fState & ~MFS_CHECKED);
  SetMenuItemInfoA(menu, id, FALSE, &info);
}
// Gives the position of the id, or -1 when it is absent. As 0 is a valid position, callers test
// for >= 0.
template <std::size_t N>
int indexOf(const UINT (&ids)[N], UINT id) {
  for (std::size_t i = 0; i < N; ++i)
    if (ids[i] == id) return static_cast<int>(i);
  return -1;
}

// An empty name, a missing file and a folder of that name all answer false, which keeps the plain
// save items grey for a map that has no file yet.
bool fileExistsNamed(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return !path.empty() && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// Looks the id up in the tables first and reaches the switch only when none holds it. Document
// state is set before the messages are posted, so it is already new when a child window gets to
// them. Returns 1 when the id was taken, 0 when it is unknown here.
int KRVMECMainWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  KRVMECDocument& doc = m_document;
  const bool idle = doc.pickFlag == 0;
  for (const ToggleCommand& toggle : kToggles) {
    if (toggle.id == id) {
      toggleChild(toggle.kind);
      return 1;
    }
  }
  for (const ViewFlagCommand& view : kViewFlags) {
    if (view.id == id) {
      // A value other than 1 counts as off and turns to 1.
      doc.viewFlags[view.flag] = doc.viewFlags[view.flag] == 1 ? 0 : 1;
      afterViewChange(view.toolMessage);
      return 1;
    }
  }
  if (int tool = indexOf(kTerrainTools, id); tool >= 0) {
    doc.terrainTool = static_cast<KRVMECTerrainTool>(tool);
    postToTool(WM_ED_TOOL_REFRESH_TERRAINTOOL);
    return 1;
  }
  if (int mode = indexOf(kModes, id); mode >= 0) {
    doc.setEditMode(static_cast<KRVMECEditMode>(mode));
    postToTool(WM_ED_TOOL_REFRESH_EDITMODE);
    return 1;
  }
  if (int tool = indexOf(kTroopTools, id); tool >= 0) {
    doc.troopTool = static_cast<KRVMECTroopTool>(tool);
    // Placing or deleting drops a pending move selection; choosing the move tool again leaves it
    // alone.
    if (tool != KRVMECTroopMove) cancelMoveSelection();
    postToTool(WM_ED_TOOL_REFRESH_TROOPTOOL);
    return 1;
  }
  if (int mode = indexOf(kDrawModes, id); mode >= 0) {
    doc.drawMode = static_cast<KRVMECDrawMode>(mode);
    // Unlike the tool choices above, the draw mode alters the picture itself, so the map is
    // refreshed as well.
    postToTool(WM_ED_TOOL_REFRESH_DRAWMODE);
    postToMap(WM_ED_CHILD_REFRESH);
    return 1;
  }
  if (int pen = indexOf(kPens, id); pen >= 0) {
    doc.penSize = static_cast<KRVMECPenSize>(pen);
    postToTool(WM_ED_TOOL_REFRESH_PEN);
    return 1;
  }
  switch (id) {
    case ID_FILE_NEW: onFileNew(); return 1;
    case ID_FILE_OPEN: onFileOpen(); return 1;
    case ID_OPEN_SERIES_MAP: onOpenSeriesMap(); return 1;
    case ID_SAVE_INTERMEDIATE: onSaveIntermediate(); return 1;
    case ID_SAVE_INTERMEDIATE_AS: onSaveIntermediateAs(); return 1;
    case ID_SAVE_MAP: onSaveMapFile(); return 1;
    case ID_SAVE_MAP_AS: onSaveMapFileAs(); return 1;
    case ID_OPEN_UNDERLAY: onOpenUnderlay(); return 1;
    case ID_PASTE_UNDERLAY: postToMap(WM_ED_MAP_PASTE_UNDERLAY); return 1;
    case ID_EXIT: onExit(); return 1;
    case ID_UNDO:
    case ID_REDO:
      // Not while a stroke runs either (Ctrl+Z with the button held): one stroke is one step.
      if (idle && doc.busyFlags == 0) {
        if (id == ID_UNDO) doc.undo();
        else doc.redo();
        afterUndoOrRedo();
      }
      return 1;
    case ID_MAP_SIZE: onMapSize(); return 1;
    case ID_MAP_SETTINGS: onMapSettings(); return 1;
    case ID_RENUMBER_TROOPS: onRenumberTroops(); return 1;
    case ID_MAP_CHECK: {
      KRVMECMapCheckDialog dialog(this);
      dialog.create();
      return 1;
    }
    case ID_VIEW_ZOOM_IN:
    case ID_VIEW_ZOOM_OUT: {
      // 0 is zoomed in and 1 zoomed out. Choosing the zoom already in force ends without a redraw.
      int zoom = id == ID_VIEW_ZOOM_IN ? 0 : 1;
      if (doc.viewFlags[0] == zoom) return 1;
      doc.viewFlags[0] = static_cast<std::uint8_t>(zoom);
      afterViewChange(WM_ED_TOOL_REFRESH_ZOOM);
      refreshHqWindow();
      return 1;
    }
    case ID_RULE_LIST: {
      KRVCRuleListDialog dialog(this, KRVMECTemplateRuleEdit);
      dialog.create();
      return 1;
    }
    case ID_PRODUCT_EDIT:
    case ID_PRODUCT_READ:
    // The distance from ID_PRODUCT_EDIT is the dialog's mode, 0 for editing, so renumbering these
    // ids changes the mode that is passed.
    case ID_PRODUCT_WRITE: onProductTypes(static_cast<int>(id - ID_PRODUCT_EDIT)); return 1;
    case ID_HELP: {
      // Opening is the desktop's; when it cannot be done the user hears of it.
      const std::string help = makeDataPath("help\\index.html");
      if (!openWithDesktop(help.c_str())) MessageBoxA(m_hWnd, desktopOpenFailure(help.c_str()).c_str(), "報告", MB_OK);
      return 1;
    }
    case ID_ABOUT: {
      KRVMECAboutDialog dialog(this);
      dialog.create();
      return 1;
    }
    default:
      return 0;
  }
}

// Sets the whole redraw mask, when there is one, before the refresh is posted, so the map finds
// everything marked when it handles the message.
void KRVMECMainWindow::afterViewChange(UINT toolMessage) {
  if (KRVCHexMask* mask = m_document.getRedrawMask()) mask->setAll();
  postToMap(WM_ED_CHILD_REFRESH);
  postToTool(toolMessage);
}

// Nothing here knows what the step touched, so the map, the lists and the counting windows are all
// refreshed. The map counts as changed even after an undo, since it may now differ from the file.
void KRVMECMainWindow::afterUndoOrRedo() {
  postToMap(WM_ED_CHILD_REFRESH);
  postToChild(KRVMECChildHq, WM_ED_CHILD_REFRESH, 0, 0);
  postToChild(KRVMECChildBuildCnt, WM_ED_CHILD_REFRESH, 0, 0);
  refreshTroopList();
  refreshLabelList();
  m_document.saved = 0;
}

// Acts only on result 1; another answer leaves the windows and the saved flag as they were.
void KRVMECMainWindow::onMapSize() {
  KRVMECMapSizeDialog dialog(this);
  dialog.create();
  if (dialog.getResult() != 1) return;
  postToMap(WM_ED_MAP_NEW_MAP);
  // The Hq window is closed and opened again instead of refreshed, and only if it was open, so
  // that a closed one does not appear.
  if (isChildOpen(KRVMECChildHq)) {
    closeChild(KRVMECChildHq);
    showChild(KRVMECChildHq);
  }
  postToChild(KRVMECChildBuildCnt, WM_ED_CHILD_REFRESH, 0, 0);
  refreshLabelList();
  refreshTroopList();
  m_document.saved = 0;
}

void KRVMECMainWindow::onMapSettings() {
  KRVMECMapSettingsDialog dialog(this);
  dialog.create();
  if (dialog.getResult() != 1) return;
  PostMessageA(m_hWnd, WM_ED_MAIN_UPDATE_TITLE, 0, 0);
  m_document.saved = 0;
  if (KRVCHexMask* mask = m_document.getRedrawMask()) mask->setAll();
  postToMap(WM_ED_CHILD_REFRESH);
  postToChild(KRVMECChildTroopList, WM_ED_TROOPLIST_REBUILD, 0, 0);
  // The building count prints the columns of sides sitting out in a darker grey.
  postToChild(KRVMECChildBuildCnt, WM_ED_CHILD_REFRESH, 0, 0);
}

void KRVMECMainWindow::onProductTypes(int mode) {
  KRVCProductListDialog dialog(this, mode);
  dialog.create();
  // The user production types may have changed: the palette's and the weapon list's choices follow.
  postToChild(KRVMECChildTroopPalette, WM_ED_CHILD_REFRESH, 0, 0);
  // The cast gives null for an empty slot or a window of another type, and the refresh is then
  // skipped.
  if (auto* list = dynamic_cast<KRVCWeaponListWindow*>(m_children[KRVMECChildWeaponList])) list->refresh();
}

void KRVMECMainWindow::onRenumberTroops() {
  qkCApplication* app = qkCApplication::get();
  // The previous cursor is kept so it can be put back after the renumbering; without an
  // application object the work runs with no cursor change.
  HCURSOR previous = app ? app->setWaitCursor() : nullptr;
  m_document.renumberTroops();
  if (app) app->setCursor(previous);
  refreshTroopList();
}

// The start folder is the program's own unless the EbauchePath key replaces it. The folder the
// user picks is not written back here.
void KRVMECMainWindow::onOpenUnderlay() {
  std::string folder;
  qkCApplication* app = qkCApplication::get();
  if (app) app->getModuleDirectory(folder);
  qkCIniKey{"Environment", "EbauchePath"}.readString(folder);
  char file[MAX_PATH] = {};
  OPENFILENAMEA ofn;
  ofn.hwndOwner = m_hWnd;
  // Pairs of shown text and pattern, each ended by a null; the literal's own final null supplies
  // the second one that closes the list.
  ofn.lpstrFilter = "ビットマップ(*.bmp)\0*.bmp\0JPEG(*.jpg;*.jpeg)\0*.jpg;*.jpeg\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = folder.c_str();
  ofn.lpstrTitle = "下絵を開く";
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOTESTFILECREATE;
  if (!GetOpenFileNameA(&ofn)) return;
  // The map window takes the path when it is part of the build; it loads BMP or JPEG itself.
  postUnderlayPath(file);
}

// Sets the items' state when a popup is about to open. A submenu reports its position within its
// own parent, so one position can stand for two popups, and the id of the first item tells them
// apart. Position 0 with ID_TOOL_PEN first is the terrain tools, otherwise the menu with the file
// commands.
void KRVMECMainWindow::onInitMenuPopup(HMENU menu, int position) {
  KRVMECDocument& doc = m_document;
  const bool map = doc.map().present != 0;
  const bool idle = doc.pickFlag == 0;
  const UINT first = GetMenuItemID(menu, 0);
  const KRVMECEditMode mode = doc.getEditMode();
  switch (position) {
    case 0:
      if (first == ID_TOOL_PEN) {
        // The bound is the length of kTerrainTools written out, as are the 2 and 3 in the loops
        // below; a table that grows needs its loop changed too.
        for (int t = 0; t < 6; ++t) check(menu, kTerrainTools[t], doc.terrainTool == t);
      } else {
        for (UINT id : {ID_FILE_NEW, ID_FILE_OPEN, ID_EXIT, ID_RULE_LIST}) enable(menu, id, true);
        for (UINT id : {ID_OPEN_UNDERLAY, ID_SAVE_INTERMEDIATE_AS, ID_SAVE_MAP_AS}) enable(menu, id, map);
        enable(menu, ID_PASTE_UNDERLAY, map && IsClipboardFormatAvailable(CF_BITMAP));
        const bool exists = fileExistsNamed(doc.getFileName());
        // Plain saving needs a file that is on disk and a name of the matching kind; the commands
        // that ask for a name need only a map.
        enable(menu, ID_SAVE_INTERMEDIATE, exists && doc.isIntermediateFileName());
        enable(menu, ID_SAVE_MAP, exists && doc.isMapFileName());
      }
      break;
    case 1:
      if (first == ID_PEN_SINGLE) {
        for (int p = 0; p < 2; ++p) {
          check(menu, kPens[p], doc.penSize == p);
          enable(menu, kPens[p], doc.isTerrainPaintMode());
        }
      } else {
        // Repeats the conditions of onCommand and adds that there is a step to take.
        enable(menu, ID_UNDO, map && doc.canUndo() && idle && doc.busyFlags == 0);
        enable(menu, ID_REDO, map && doc.canRedo() && idle && doc.busyFlags == 0);
        for (UINT id : {ID_MAP_SIZE, ID_RENUMBER_TROOPS, ID_MAP_SETTINGS, ID_MAP_CHECK}) enable(menu, id, map);
        for (int m = 0; m < 3; ++m) {
          enable(menu, kModes[m], map && idle && doc.pasteFlag == 0);
          check(menu, kModes[m], map && mode == m);
        }
      }
      break;
    case 2:
      if (first == ID_TROOP_PLACE) {
        for (int t = 0; t < 3; ++t) {
          enable(menu, kTroopTools[t], idle);
          check(menu, kTroopTools[t], doc.troopTool == t);
        }
      } else {
        for (const ToggleCommand& toggle : kToggles) check(menu, toggle.id, isChildOpen(toggle.kind));
        enable(menu, ID_LANDPALETTE, mode == KRVMECEditTerrain);
        enable(menu, ID_TROOPPALETTE, mode == KRVMECEditTroop);
      }
      break;
    case 3:
      if (first == ID_DRAW_UNDERLAY) {
        for (int d = 0; d < 3; ++d) check(menu, kDrawModes[d], doc.drawMode == d);
      } else {
        for (UINT id : {ID_VIEW_ZOOM_IN, ID_VIEW_ZOOM_OUT, ID_VIEW_HEXFRAME, ID_VIEW_TROOPS, ID_VIEW_LANDLABELS, ID_VIEW_WINLABELS})
          enable(menu, id, map);
        check(menu, ID_VIEW_ZOOM_IN, map && doc.viewFlags[0] == 0);
        check(menu, ID_VIEW_ZOOM_OUT, map && doc.viewFlags[0] == 1);
        for (const ViewFlagCommand& view : kViewFlags) check(menu, view.id, map && doc.viewFlags[view.flag] == 1);
      }
      break;
    case 4: {
      // Works by place in the menu, which also reaches items that open a submenu and so have no
      // command id. The numbers shift if an item is inserted before them.
      auto byPosition = [menu](int item, bool on) {
        EnableMenuItem(menu, static_cast<UINT>(item), MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
      };
      byPosition(0, mode == KRVMECEditTerrain && doc.pasteFlag == 0);
      byPosition(1, mode == KRVMECEditTerrain && doc.pasteFlag == 0);
      byPosition(2, mode == KRVMECEditTroop);
      byPosition(3, mode == KRVMECEditTerrain);
      break;
    }
    default:
      break;
  }
}
