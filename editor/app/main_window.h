// The editor's main window: the hub. It carries the menu, takes every command, owns the map window
// and the tool windows, opens and closes them on request, and relays changes between them by
// posted messages.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "editor/document/document.h"
#include "editor/document/document_host.h"
#include "editor/windows/map/map_window_host.h"
#include "editor/windows/tools/tool_host.h"
#include "framework/window/window.h"

enum KRVMECChildWindow {
  KRVMECChildLandList,
  KRVMECChildLandMoveList,
  KRVMECChildLandAvoidList,
  KRVMECChildTransportList,
  KRVMECChildHq,
  KRVMECChildBuildCnt,
  KRVMECChildTool,
  KRVMECChildLandPalette,
  KRVMECChildTroopPalette,
  KRVMECChildWeaponList,
  KRVMECChildTroopList,
  KRVMECChildLabelList,
  KRVMECChildCount
};

class KRVMECMainWindow;
class KRVMECMapWindow;

// What the main window knows of each tool window: its setting, menu command, open and close
// messages and the tool window's state message (0 none).
struct KRVMECChildSpec {
  const char* iniFlag;
  UINT command;
  UINT openMessage;
  UINT closeMessage;
  UINT toolMessage;
};
const KRVMECChildSpec& getChildSpec(KRVMECChildWindow kind);

// Makes a tool window with the main window as owner and creates it; visible says whether it is
// shown (only the troop palette may start hidden). Each window's file registers its own factory
// with registerChildFactory: that one line wires it in.
using KRVMECChildFactory = qkCWindow* (*)(KRVMECMainWindow& main, bool visible);
using KRVMECWeaponInfoFactory = qkCWindow* (*)(KRVMECMainWindow& main, int weapon, int slot);
// The troop list's column-option window, made together with the troop list.
using KRVMECTroopListOptionFactory = qkCWindow* (*)(KRVMECMainWindow& main, qkCWindow* troopList);
void registerChildFactory(KRVMECChildWindow kind, KRVMECChildFactory factory);
// Makes and creates the map window over the main window's client area; without one (command tests)
// the main window runs with no map view.
using KRVMECMapWindowFactory = KRVMECMapWindow* (*)(KRVMECMainWindow& main);
void registerMapWindowFactory(KRVMECMapWindowFactory factory);
void registerWeaponInfoFactory(KRVMECWeaponInfoFactory factory);
// The map window with the main window as its host, and the troop property dialog's template. The
// window's pictures come from programFolder (the application's program folder when empty).
void registerEditorMapWindow(const std::string& programFolder);
// The troop information and arm change dialogs of the game windows, run for the map window's troop
// menu. Until they are registered those two menu commands do nothing.
using KRVMECTroopInfoRunner = void (*)(KRVMECMainWindow& main, HWND parent, int side, int troop);
using KRVMECArmChangeRunner = bool (*)(KRVMECMainWindow& main, HWND parent, int side, int troop, int currentPack,
                                       int& chosenPack);
void registerTroopDialogRunners(KRVMECTroopInfoRunner troopInfo, KRVMECArmChangeRunner armChange);
void registerTroopListOptionFactory(KRVMECTroopListOptionFactory factory);

class KRVMECMainWindow : public qkCFrameWindow,
                         public KRVMECDocumentHost,
                         public KRVMECMapWindowHost,
                         public KRVMECToolHost {
 public:
  static constexpr const char* kClassName = "KRVREAL_MAINWINDOW_CNAME";
  static constexpr int kMaxWeaponInfoWindows = 2;

  explicit KRVMECMainWindow(KRVMECDocument& document);
  ~KRVMECMainWindow() override;

  void createAndShow();
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  void onInitMenuPopup(HMENU menu, int position);

  void updateTitle();
  void onEditModeChanged() override;
  void onExit();
  // The display's size changed: the map view's display is rebuilt for it.
  void onDisplayChange(int width, int height);

  // Tool windows.
  bool isChildOpen(KRVMECChildWindow kind) const { return m_children[kind] != nullptr; }
  using KRVMECToolHost::isChildOpen;
  qkCWindow* getChild(KRVMECChildWindow kind) const { return m_children[kind]; }
  void showChild(KRVMECChildWindow kind, bool visible = true);
  void closeChild(KRVMECChildWindow kind);
  void toggleChild(KRVMECChildWindow kind);
  KRVMECMapWindow* getMapWindow() const { return m_pMapWindow; }
  qkCWindow* getTroopListOption() const { return m_pTroopListOption; }
  bool isTroopListOptionVisible() override;
  void placeTroopListOption() override;

  // What the tool windows ask of the main window.
  HWND getMainHandle() override { return m_hWnd; }
  HWND getChildHandle(KRVMECChild child) override;
  bool getMapViewArea(KRVMECViewArea& out) override;

  // Weapon detail windows: at most two, each with the lowest free slot number.
  void openWeaponInfo(int weapon);
  void closeWeaponInfo(int slot);
  void setWeaponInfoWeapon(int slot, int weapon);
  struct WeaponInfoEntry {
    qkCWindow* window;
    int slot;
    int weapon;
  };
  const std::vector<WeaponInfoEntry>& getWeaponInfos() const { return m_weaponInfos; }

  // Notices to one child window each; nothing when it is closed.
  void redrawHqMap() override;
  void postHqCell(int col, int row) override;
  void refreshHqWindow() override;
  void notifyBuildingRemoved(int land, int owner) override;
  void notifyBuildingAdded(int land, int owner) override;
  void refreshToolTerrain() override;
  void refreshToolTroop() override;
  void refreshToolCoords() override;
  void postToolCoords(int col, int row) override;
  void refreshToolButtons() override;
  void refreshToolAndTroopListButtons() override;
  void blinkTroop(int side, int troop) override;
  void blinkCell(int col, int row) override;
  void cancelMoveSelection() override;
  void refreshLandPalette() override;
  void refreshTroopList() override;
  void refreshLabelList() override;
  HWND getOwnerWindow() override { return m_hWnd; }

  // The map window's dialogs, run with it as parent.
  bool isMainWindowShown() override;
  bool runLabelDialog(HWND parent, int col, int row) override;
  bool runMissileDialog(HWND parent, int col, int row) override;
  void runTroopInfoDialog(HWND parent, int side, int troop) override;
  bool runArmChangeDialog(HWND parent, int side, int troop, int currentPack, int& chosenPack) override;

  // File commands; onSaveIntermediateAs answers whether it wrote the file.
  void onFileNew();
  void onFileOpen();
  void onOpenSeriesMap();
  void onSaveIntermediate();
  bool onSaveIntermediateAs();
  void onSaveMapFile();
  void onSaveMapFileAs();
  // The save question: true when the caller may go on.
  bool confirmSaveChanges();
  // The notices after the document's map was replaced (new, open, import).
  void announceNewMap(bool withTitle);

  KRVMECDocument& document() { return m_document; }
  // Posts to the tool window when it is open.
  void postToTool(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { postToChild(KRVMECChildTool, message, wParam, lParam); }
  void postToChild(KRVMECChildWindow kind, UINT message, WPARAM wParam, LPARAM lParam);
  void postToMap(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  void postUnderlayPath(const char* path);

 private:
  void closeChildByMessage(KRVMECChildWindow kind, WPARAM byItself);
  void onMapSize();
  void onMapSettings();
  void onProductTypes(int mode);
  void onRenumberTroops();
  void onOpenUnderlay();
  void afterViewChange(UINT toolMessage);
  void afterUndoOrRedo();
  bool saveMapCheckPasses();

  KRVMECDocument& m_document;
  BOOL m_nScreenSaver = TRUE;
  std::array<qkCWindow*, KRVMECChildCount> m_children{};
  KRVMECMapWindow* m_pMapWindow = nullptr;
  qkCWindow* m_pTroopListOption = nullptr;
  std::vector<WeaponInfoEntry> m_weaponInfos;
};
