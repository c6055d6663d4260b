// The map window's popup menus and the commands they carry. Menu objects live only until the menu
// loop ends; the chosen command arrives afterwards (it is posted), so the commands use only the
// remembered cell, troop and kind and the document's menu target list.
#include <cstring>

#include "editor/windows/map/map_window.h"
#include "editor/windows/map/troop_property_dialog.h"
#include "platform/core/message_box.h"
#include "platform/core/window.h"
#include "platform/ui/menu.h"

// The category handle is null until openTroopMenu has managed to load the picture, so whoever
// takes the context must cope without icons.
KRVMECTroopMenuContext KRVMECMapWindow::menuContext(KRVCPoint cell, KRVMECTroopMenuKind kind) const {
  KRVMECTroopMenuContext context;
  context.doc = &m_doc;
  context.cell = cell;
  context.kind = kind;
  context.firstCommand = kMapMenuTargetFirst;
  context.font = m_regularFont.getHandle();
  context.category = m_pCategory ? m_pCategory->getHandle() : nullptr;
  return context;
}

// Opens the list menu for a cell. The menu object, the cell and the kind are all stored before the
// menu runs: WM_MEASUREITEM and WM_DRAWITEM need m_pTroopMenu while it is open, and onMenuTarget
// reads the cell and kind once an item is chosen.
void KRVMECMapWindow::openTroopMenu(KRVCPoint c, KRVMECTroopMenuKind kind, const std::vector<std::uint32_t>& leading,
                                    const std::vector<std::uint32_t>& items) {
  if (!m_pCategory) {
    // The icons are a nicety of the menu: without the picture the items show their texts only.
    auto picture = std::make_unique<qkCBitmap>();
    // A failed load leaves m_pCategory null, so the next opening tries again. The error is thrown
    // as a pointer and has to be deleted here.
    try {
      picture->loadFile((m_programFolder + "bmp\\category.bmp").c_str());
      m_pCategory = std::move(picture);
    } catch (qkCError* e) {
      delete e;
    }
  }
  m_doc.clearMenuTargets();
  m_pTroopMenu = std::make_unique<KRVMECTroopMenu>(menuContext(c, kind), leading, items);
  m_troopMenuCell = c;
  m_troopMenuKind = kind;
  runMenuAt(m_pTroopMenu->getHandle(), c);
}

// Picks the shortest way to a troop. An empty cell opens nothing, and a single troop that carries
// nobody, with nothing stored in the cell, goes straight to its command menu. In the other cases a
// list comes first, led by one entry for the cell itself if it stores troops.
void KRVMECMapWindow::openSelectionMenu(KRVCPoint c) {
  const std::vector<KRVMECTroopRef> troops = layerTroops(c);
  const std::vector<KRVMECTroopRef> stored = m_doc.collectStoredTroops(c.x, c.y);
  if (troops.empty() && stored.empty()) return;
  if (stored.empty() && troops.size() == 1 && !m_doc.troop(troops[0].side, troops[0].slot).hasFlag(KRVCTroop::Carrying)) {
    showTroopCommandMenu(troops[0].side, troops[0].slot);
    return;
  }
  std::vector<std::uint32_t> items;
  if (!stored.empty()) items.push_back(menuTarget(kMenuItemCell, cellItemIndex(c.x, c.y)));
  for (const KRVMECTroopRef& r : troops) items.push_back(menuTarget(r.side, r.slot));
  openTroopMenu(c, KRVMECTroopMenuSelect, {}, items);
}

// Remembers the troop for onCommand and opens its menu at the troop's own cell. The range check
// comes before m_commandTroop is set, because the command handlers index the document with it
// unchecked.
void KRVMECMapWindow::showTroopCommandMenu(int side, int troop) {
  if (side < 0 || side >= kEditorSides || troop < 0 || troop >= KRVMECDocument::kTroopSlots) return;
  m_commandTroop = {side, troop};
  const KRVCTroop& t = m_doc.troop(side, troop);
  const KRVCWeapon* w = m_doc.weapon(t.m_weapon);
  // A troop whose weapon is not found still gets its menu, with the arms and transform entries
  // greyed.
  const bool severalPacks = w && w->hasSeveralPacks();
  const bool transforms = w && w->transformWeapon != 0;
  if (m_hCommandMenu) DestroyMenu(m_hCommandMenu);
  m_hCommandMenu = CreatePopupMenu();
  AppendMenuA(m_hCommandMenu, MF_STRING, kCmdTroopProperty, "プロパティ");
  AppendMenuA(m_hCommandMenu, MF_STRING, kCmdTroopInfo, "詳細");
  AppendMenuA(m_hCommandMenu, MF_STRING | (severalPacks ? 0 : MF_GRAYED), kCmdTroopArms, "武装交換");
  AppendMenuA(m_hCommandMenu, MF_STRING | (transforms ? 0 : MF_GRAYED), kCmdTroopTransform, "変形");
  AppendMenuA(m_hCommandMenu, MF_STRING, kCmdTroopDelete, "削除");
  runMenuAt(m_hCommandMenu, KRVCPoint{t.m_col, t.m_row});
}

// hexToPixel gives the upper left corner of the cell's box, so half a cell is added to reach the
// centre: a box at (64,48) with size 32 gives (80,64). TrackPopupMenu wants screen coordinates,
// hence the conversion.
void KRVMECMapWindow::runMenuAt(HMENU menu, KRVCPoint cell) {
  const int s = hexSize();
  const KRVCPoint box = geometry().hexToPixel(cell.x, cell.y);
  POINT p{box.x + s / 2, box.y + s / 2};
  ClientToScreen(m_hWnd, &p);
  trackPopupMenu(menu, p);
}

void KRVMECMapWindow::trackPopupMenu(HMENU menu, POINT screen) {
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr);
}

// Runs on WM_EXITMENULOOP. The time is kept so that the click which closed the menu can be ignored
// in WM_LBUTTONDOWN. Each handle is nulled as it is destroyed, since WM_RBUTTONDOWN takes a
// non-null one for an open menu and the destructor would destroy it a second time.
void KRVMECMapWindow::endMenus() {
  m_menuCloseTime = currentTime();
  m_bMenuClosedOnce = true;
  m_pTroopMenu.reset();
  for (HMENU* m : {&m_hCommandMenu, &m_hLabelMenu, &m_hTerrainMenu})
    if (*m) DestroyMenu(std::exchange(*m, nullptr));
  present();
}

// Returns 1 with a zero result for the ids it knows and 0 for the rest. Ids from
// kMapMenuTargetFirst on are positions in the document's target list, so the first one becomes
// position 0.
int KRVMECMapWindow::onCommand(qkCMessage& msg, UINT id, UINT) {
  const KRVMECTroopRef t = m_commandTroop;
  if (id >= kMapMenuTargetFirst && id <= kMapMenuTargetLast) {
    onMenuTarget(static_cast<int>(id - kMapMenuTargetFirst));
  } else if (id == kCmdTroopProperty) {
    showTroopProperties();
  } else if (id == kCmdTroopDelete) {
    confirmDeleteTroop(t.side, t.slot);
  } else if (id == kCmdTroopInfo) {
    m_host.runTroopInfoDialog(m_hWnd, t.side, t.slot);
  } else if (id == kCmdTroopArms) {
    changeArms();
  } else if (id == kCmdTroopTransform) {
    transformTroop();
  } else if (id == kCmdLabelProperty) {
    if (m_host.runLabelDialog(m_hWnd, m_labelMenuCell.x, m_labelMenuCell.y)) {
      redrawRow(m_labelMenuCell.y);
      m_host.refreshLabelList();
    }
  } else if (id == kCmdLabelDelete) {
    deleteLabelAtMenuCell();
  } else if (id == kCmdTerrainProperty) {
    m_host.runMissileDialog(m_hWnd, m_terrainMenuCell.x, m_terrainMenuCell.y);
  } else {
    return 0;
  }
  msg.result = 0;
  return 1;
}

void KRVMECMapWindow::onMenuTarget(int position) {
  int code = 0, index = 0;
  m_doc.getMenuTarget(position, code, index);
  // The code is either a side, with the index as a troop slot, or one of the special item kinds.
  // Only a pair that passes this test may be used to index troops.
  const bool troop = code >= 0 && code < kEditorSides && index >= 0 && index < KRVMECDocument::kTroopSlots;
  switch (m_troopMenuKind) {
    case KRVMECTroopMenuPlace:
      if (code == kMenuItemPlaceHere) placeTroopAt(m_troopMenuCell, false);
      else if (code == kMenuItemStore) placeTroopAt(m_troopMenuCell, true);
      else if (code == kMenuItemEmbark && index >= 0 && index < KRVMECDocument::kTroopSlots) embark(index);
      break;
    case KRVMECTroopMenuSelect:
      if (troop) showTroopCommandMenu(code, index);
      break;
    case KRVMECTroopMenuDelete:
      if (troop) confirmDeleteTroop(code, index);
      break;
  }
}

// Adds a new troop of the palette's side and weapon and loads it into the carrier at the menu
// cell. The caller has already checked the carrier's slot range.
void KRVMECMapWindow::embark(int carrier) {
  const int side = m_doc.troopPaletteSide, weapon = m_doc.troopPaletteWeapon;
  const KRVCPoint c = m_troopMenuCell;
  if (m_doc.countPlacedTroops(side) >= m_doc.getTroopLimit(side) || m_doc.getNextTroopIndex(side) >= KRVMECDocument::kTroopSlots) {
    showBox("選択陣営の配置部隊数が最大に達しています。", "警告", MB_OK);
    return;
  }
  const int next = m_doc.getNextTroopIndex(side);
  // The history is emptied and both slots are recorded before anything changes, so the undo below
  // can take back the newcomer and the carrier together.
  m_doc.clearHistory();
  m_doc.pushTroopUndo(c.x, c.y, side, next);
  m_doc.pushTroopUndo(c.x, c.y, side, carrier);
  const int added = m_doc.addTroop(side, weapon);
  if (added < 0) return;
  KRVCTroop& newcomer = m_doc.troop(side, added);
  newcomer.m_col = static_cast<std::uint8_t>(c.x);
  newcomer.m_row = static_cast<std::uint8_t>(c.y);
  if (!m_doc.addCarried(m_doc.troop(side, carrier), side, added)) {
    // The carrier had no room after all: nothing may be left half-made.
    m_doc.undo();
    m_doc.clearHistory();
    return;
  }
  newcomer.m_flags = static_cast<std::uint16_t>(newcomer.m_flags | KRVCTroop::Carried);
  newcomer.m_inUse = 1;
  // The carrier is stored one higher than its slot: slot 0 is written as 1.
  newcomer.m_carrier = static_cast<std::uint16_t>(carrier + 1);
  m_doc.saved = 0;
  m_redrawQueue.clear();
  queueCell(c);
  flushRedraw();
  m_host.refreshTroopList();
}

// Asks first, then lets the document do the change. A refusal is reported and nothing is redrawn.
void KRVMECMapWindow::transformTroop() {
  const KRVMECTroopRef r = m_commandTroop;
  if (showBox("変形を行います。\nよろしいですか？", "確認", MB_YESNO) != IDYES) return;
  const KRVCTroop& t = m_doc.troop(r.side, r.slot);
  if (!m_doc.transformTroop(r.side, r.slot)) {
    showBox("変形後の部隊を配置する場所に他の部隊がいるため、変形できません。", "注意", MB_OK);
    return;
  }
  // t refers to the slot itself, so this reads the position as it stands after the transform.
  const KRVCPoint c{t.m_col, t.m_row};
  m_redrawQueue.clear();
  queueCell(c);
  flushRedraw();
  m_host.postToolCoords(c.x, c.y);
  m_host.refreshTroopList();
}

void KRVMECMapWindow::changeArms() {
  const KRVMECTroopRef r = m_commandTroop;
  KRVCTroop& t = m_doc.troop(r.side, r.slot);
  // Starts as the current pack, so a dialog that leaves it untouched changes nothing. Only a
  // different pack within range is stored and marks the document unsaved.
  int chosen = t.m_pack;
  if (m_host.runArmChangeDialog(m_hWnd, r.side, r.slot, t.m_pack, chosen) && chosen >= 0 && chosen < KRVC_PACK_COUNT &&
      chosen != t.m_pack) {
    m_doc.setTroopPack(t, chosen);
    m_doc.saved = 0;
  }
}

void KRVMECMapWindow::showTroopProperties() {
  const KRVMECTroopRef r = m_commandTroop;
  const KRVCTroop& t = m_doc.troop(r.side, r.slot);
  const int s = hexSize();
  const KRVCPoint box = geometry().hexToPixel(t.m_col, t.m_row);
  // The dialog is placed from the lower right corner of the troop's box, which leaves the troop
  // itself uncovered.
  KRVMECTroopPropertyDialog dialog(this, m_doc, r.side, r.slot, box.x + s, box.y + s);
  dialog.create();
  if (dialog.getResult() != 1) return;
  // The whole row is redrawn rather than the cell, and the lists follow only after the dialog has
  // returned 1.
  redrawRow(t.m_row);
  m_host.refreshTroopList();
  m_host.refreshToolCoords();
}

void KRVMECMapWindow::deleteLabelAtMenuCell() {
  const KRVCPoint c = m_labelMenuCell;
  // The cell was remembered when the menu opened, so it is tested again before the document is
  // asked to delete anything.
  if (!onMap(c)) return;
  if (showBox("ラベルを削除します。\nよろしいですか？", "削除確認", MB_YESNO) != IDYES) return;
  m_doc.deleteLabel(c.x, c.y);
  redrawRow(c.y);
  m_host.refreshLabelList();
}
