// What the shared game windows need of the program that carries them: the data tables, the fonts
// and picture sheets, the weapon-list order, the open-dialog count and the main window's answers.
// The game builds it on its world, the map editor on its document; the windows reach it through
// getWindowContext().
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "framework/gdi/bitmap.h"
#include "framework/gdi/font.h"
#include "platform/core/win_types.h"
#include "windows/common/floating_windows.h"
#include "windows/weapons/weapon_list_state.h"
#include "world/data/game_tables.h"
#include "world/model/weapon_picture.h"

// A picture sheet as the windows draw from it. The shared sheets of the bitmap folder are drawn by
// windows of the game thread and of the interface thread, and a bitmap can be selected into one
// device context at a time: each piece of them is drawn under the sheets' lock, and their bitmaps
// are never handed out. A window's own bitmap, which no other thread draws, is drawn directly.
// Either may be missing: its pieces are then left out.
class KRVCWindowSheet {
 public:
  KRVCWindowSheet() = default;
  KRVCWindowSheet(KRVCUnitSheets& sheets, std::string path) : m_pShared(&sheets), m_path(std::move(path)) {}
  explicit KRVCWindowSheet(HBITMAP own) : m_own(own) {}

  // Copies the piece (sx, sy, w, h) of the sheet to (x, y), black being transparent or not.
  void copyPiece(HDC dc, int sx, int sy, int w, int h, int x, int y) const;
  void copyPieceTransparent(HDC dc, int sx, int sy, int w, int h, int x, int y) const;
  bool canRead() const;

 private:
  void draw(HDC dc, int sx, int sy, int w, int h, int x, int y, bool transparent) const;

  KRVCUnitSheets* m_pShared = nullptr;
  std::string m_path;
  HBITMAP m_own = nullptr;
};

class KRVCWindowContext {
 public:
  // openDialogs: the world's open-dialog count, into which the game counts its open dialogs and
  // message boxes; null for the editor, which counts none.
  KRVCWindowContext(KRVCGameTables& tables, std::atomic<std::int32_t>* openDialogs);
  virtual ~KRVCWindowContext();
  KRVCWindowContext(const KRVCWindowContext&) = delete;
  KRVCWindowContext& operator=(const KRVCWindowContext&) = delete;

  KRVCGameTables& tables() { return m_tables; }
  const std::vector<KRVCWeapon>& weapons() const { return m_tables.weapons; }
  const std::vector<KRVCLand>& lands() const { return m_tables.lands; }
  KRVCProductLibrary& products() { return m_tables.products; }
  KRVCRuleSets& ruleSets() { return m_tables.ruleSets; }
  bool isGameForm() const { return m_pOpenDialogs != nullptr; }

  // The open-dialog count of the game; the editor's form keeps none.
  void addOpenDialog(int delta);
  int getOpenDialogCount() const { return m_pOpenDialogs ? m_pOpenDialogs->load() : 0; }
  // A message box, counted as an open dialog while it is shown in the game.
  int showMessageBox(HWND owner, const char* text, const char* caption, UINT type);

  // The main window's side of the weapon detail windows; the program's main window supplies them.
  virtual void openWeaponInfo(int weapon) {}
  virtual void closeWeaponInfo(int slot) {}
  virtual void updateWeaponInfoSlot(int slot, int weapon) {}
  virtual void closeRuleInfo() {}
  virtual void closeWeaponList() {}
  // kind: KRVCLandWindowKind.
  virtual void closeLandWindow(int kind) {}
  // Whether the terrain tables float as windows owned by the main window instead of sitting inside
  // it: where other floating windows may cover the main window, a table must open over them.
  virtual bool terrainTablesFloat() const { return false; }
  // A floating window's request to the main window (none in the editor). It is posted, so that no
  // window is destroyed while one of its handlers runs.
  virtual void askMain(KRVCMainRequest request) {}
  // The game's floating windows (kind: KRVCGameChild): whether the main window holds one open.
  virtual bool isGameChildOpen(int kind) const { return false; }
  // Whether this program can make that floating window at all.
  virtual bool hasGameChild(int kind) const { return false; }
  // A sound effect by its number on the main window's engines (none in the editor).
  virtual void playSoundEffect(int number) {}
  // The troop list shows the troops' new state.
  virtual void refreshTroopList() {}
  // The troop list's companion option window, and a troop shown on the map and in the panel.
  virtual bool hasTroopListOption() const { return false; }
  virtual bool isTroopListOptionVisible() const { return false; }
  virtual void dockTroopListOption() {}
  virtual bool hasHistoryOption() const { return false; }
  virtual bool isHistoryOptionVisible() const { return false; }
  virtual void dockHistoryOption() {}
  virtual void showTroopEverywhere(int list, int troop) {}
  // The panel shows its troop again (after a rename).
  virtual void refreshPanelTroop() {}
  virtual bool isDeveloperMode() const { return false; }

  // Writes rule set index to its rule file; a failure is shown in the error's own box.
  bool saveRuleSet(int index);
  // Writes productutype.dat; a failure is shown in the error's own box.
  bool saveUserProductTypes();

  // The weapon windows' order and filter, kept for the run.
  KRVCWeaponListState& weaponList() { return m_weaponList; }
  // The production type of a filter value (0 none, else type id + 1), or null.
  const KRVCProductType* filterType(int filter) const;

  HFONT font12();
  HFONT font14();
  // category.bmp and panel_btn.bmp of the bitmap folder.
  KRVCWindowSheet categorySheet();
  KRVCWindowSheet panelSheet();
  // cmark18_14.bmp: the sides' marks.
  KRVCWindowSheet sideMarkSheet();
  // land16_build.bmp (buildings: a row per owner) or land16_base.bmp.
  KRVCWindowSheet terrainSheet16(bool buildings);
  // How many picture sheets have been read from disk.
  int getSheetLoadCount() const { return m_sheets.getLoadCount(); }
  // The program's "bmp\\" folder; the map editor's data may stand in a folder of their own.
  virtual std::string bitmapPath(const char* fileName) const;

 private:
  KRVCWindowSheet sheet(const char* fileName);

  KRVCGameTables& m_tables;
  std::atomic<std::int32_t>* m_pOpenDialogs;
  KRVCWeaponListState m_weaponList;
  qkCFont m_font12;
  qkCFont m_font14;
  // The picture sheets, each read at its first use by whichever thread draws first.
  KRVCUnitSheets m_sheets;
};

// The context of the running program; the windows must not be made while none is set.
KRVCWindowContext& getWindowContext();
void setWindowContext(KRVCWindowContext* context);

// Raises the open-dialog count for the life of a dialog object.
class KRVCOpenDialogGuard {
 public:
  KRVCOpenDialogGuard() { getWindowContext().addOpenDialog(1); }
  ~KRVCOpenDialogGuard() { getWindowContext().addOpenDialog(-1); }
  KRVCOpenDialogGuard(const KRVCOpenDialogGuard&) = delete;
  KRVCOpenDialogGuard& operator=(const KRVCOpenDialogGuard&) = delete;
};
