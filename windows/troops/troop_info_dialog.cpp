/*
 * Shows one troop of a list in a modal dialog, painted into an off-screen canvas that answers the
 * window's paint messages. Troop data comes through a source interface, backed either by a running
 * game or by the caller's own object. Moving to another troop sets the pack, then goes through
 * showWeapon, which redraws the canvas, refreshes the buttons and repaints. The weapon on display
 * is kept apart from the troop's record, so another form can be viewed without changing the troop.
 */
#include "windows/troops/troop_info_dialog.h"

#include <cstdio>
#include <cstring>

#include "framework/control/skin/skin_button.h"
#include "platform/core/message_box.h"
#include "platform/core/paint.h"
#include "platform/ui/window_manager.h"
#include "windows/common/moving_rect.h"
#include "windows/common/text_cells.h"
#include "windows/common/window_templates.h"
#include "windows/weapons/weapon_panel.h"
#include "windows/weapons/weapon_drawing.h"
#include "world/model/game.h"
#include "windows/common/picture_window.h"

namespace {

constexpr RECT kMoveArea{18, 430, 436, 498};
// Pixels of a full gauge; a progress of 100 fills all 80.
constexpr int kGaugeWidth = 80;


// The count takes the supply colour and ends at right, where the white "/nn" part begins, so the
// two cells share that edge.
void drawUnits(HDC dc, int units, int perTroop, int left, int right, int slashRight, int top) {
  SetTextColor(dc, supplyColour(units, perTroop));
  drawCellCentred(dc, formatNumber("%2d", units).c_str(), left, top, right, top + 12);
  SetTextColor(dc, KRVC_WHITE);
  drawCellCentred(dc, formatNumber("/%2d", perTroop).c_str(), right, top, slashRight, top + 12);
}

// A record read from a saved game may name a weapon or pack outside the tables; such a troop is
// shown with the first weapon or pack rather than reading past the tables.
int weaponOf(const KRVCTroop& troop) {
  return troop.m_weapon < getWindowContext().weapons().size() ? troop.m_weapon : 0;
}
int packOf(const KRVCTroop& troop) { return troop.m_pack < KRVC_PACK_COUNT ? troop.m_pack : 0; }

}  // namespace

namespace {

// Adapts a game to the source interface. It keeps only a reference, so the game must outlive the
// dialog.
class GameTroops : public KRVCTroopInfoSource {
 public:
  explicit GameTroops(const KRVCGame& game) : m_game(game) {}
  const KRVCTroop& getTroop(int list, int troop) const override { return m_game.getTroop(list, troop); }
  int getTroopCount(int list) const override { return m_game.getTroopCount(list); }
  bool isViewersList(int list) const override {
    // The mask has one bit per country, not per list: country 2 tests bit value 4.
    return (m_game.getGameStatus().m_viewerMask & (1u << KRVCGame::countryOfList(list))) != 0;
  }
  bool isExperienceOn() const override { return m_game.isRuleOn(KRVCGame::kRuleExperience); }
  int getUnits(const KRVCTroop& troop) const override { return troop.getUnits(); }

 private:
  const KRVCGame& m_game;
};

}  // namespace

// m_source is bound to the object m_pOwnedSource holds. Members are initialised in declaration
// order, so m_pOwnedSource has to be declared before m_source.
KRVCTroopInfoDialog::KRVCTroopInfoDialog(qkCWindow* owner, const KRVCGame& game, int list, int troop)
    : qkCModalDialog(KRVC_DLG_TROOP_INFO, owner, nullptr), m_pParent(owner), m_pOwnedSource(std::make_unique<GameTroops>(game)),
      m_source(*m_pOwnedSource), m_canvas("info_butai.bmp"), m_list(list), m_troop(troop) {
  if (getWindowContext().isGameForm()) m_counted.emplace();
  m_weapon = weaponOf(m_source.getTroop(m_list, m_troop));
}

// Here the source belongs to the caller and must live as long as the dialog; m_pOwnedSource stays
// empty.
KRVCTroopInfoDialog::KRVCTroopInfoDialog(qkCWindow* owner, const KRVCTroopInfoSource& source, int list, int troop)
    : qkCModalDialog(KRVC_DLG_TROOP_INFO, owner, nullptr), m_pParent(owner), m_source(source), m_canvas("info_butai.bmp"),
      m_list(list), m_troop(troop) {
  if (getWindowContext().isGameForm()) m_counted.emplace();
  m_weapon = weaponOf(m_source.getTroop(m_list, m_troop));
}

KRVCTroopInfoDialog::~KRVCTroopInfoDialog() = default;

void KRVCTroopInfoDialog::closeWithResult0() {
  setResult(0);
  destroy();
}

// The pack must be set before drawAll reads it, and updateNavigation comes after the panel buttons
// are created because it finds controls by id.
int KRVCTroopInfoDialog::onInitDialog() {
  placeClientCentred(m_hWnd, 720, 640, m_pParent ? m_pParent->getHandle() : nullptr);
  m_pack = packOf(m_source.getTroop(m_list, m_troop));
  drawAll();
  createWeaponPanelButtons(this);
  updateNavigation();
  settleDialogPlacement(*this, "TroopInfo");
  if (!m_canvas.exists()) {
    getWindowContext().showMessageBox(m_hWnd, "メモリが不足しています。ウィンドウを開くことができません。", "注意", MB_OK);
    closeWithResult0();
  } else if (getWindowContext().getOpenDialogCount() > 1) {
    closeWithResult0();  // another counted dialog or box is open
  }
  return 1;
}

bool KRVCTroopInfoDialog::isViewersTroop() const {
  return m_source.isViewersList(m_list);
}

// Rebuilds the whole picture, starting from the restored background so nothing of the previous
// troop remains. The weapon tables use the displayed m_weapon and m_pack, while ammunition,
// strength and fuel come from the troop itself.
void KRVCTroopInfoDialog::drawAll() {
  if (!m_canvas.exists()) return;
  m_canvas.restore(nullptr);
  KRVCCanvas::Painter painter(m_canvas);
  const KRVCTroop& troop = m_source.getTroop(m_list, m_troop);
  KRVCTroopSupply supply;
  for (int i = 0; i < KRVC_SLOT_COUNT; ++i) supply.ammo[i] = troop.m_ammo[i];
  supply.strength = troop.m_strength;
  supply.fuel = troop.m_fuel;
  KRVCWeaponDrawing drawing = makeWeaponDrawing();
  drawing.drawWeaponSummary(painter.dc(), m_weapon, KRVCGame::countryOfList(m_list));
  drawing.drawMoveTable(painter.dc(), m_pack, m_weapon, m_highSpeed != 0);
  drawing.drawPackSupply(painter.dc(), m_pack, m_weapon, &supply);
  drawing.drawArmamentTable(painter.dc(), m_pack, m_weapon, getWindowContext().panelSheet(), 0, 296, 0);
  drawTroopBlock(painter.dc());
  drawCargoBlock(painter.dc());
}

// The unit count is measured against the troop's own weapon, but the domain picture follows
// m_weapon, so it changes when the other form is shown.
void KRVCTroopInfoDialog::drawTroopBlock(HDC dc) const {
  const KRVCTroop& troop = m_source.getTroop(m_list, m_troop);
  const KRVCWeapon& weapon = getWindowContext().weapons()[weaponOf(troop)];
  const KRVCWindowSheet panel = getWindowContext().panelSheet();
  // The extra zero byte ends the text even when the name fills its whole field.
  char name[sizeof troop.m_name + 1] = {};
  std::memcpy(name, troop.m_name, sizeof troop.m_name);
  drawCellText(dc, name, 504, 46, 696, 58);
  // Rank pictures run right to left on the sheet: rank 0 is at x 544, rank 3 at 496.
  panel.copyPiece(dc, (34 - troop.getRank()) * 16, 16, 16, 16, 504, 64);

  char text[32] = "---/---";
  if (m_source.isExperienceOn()) {
    int gained = 0, needed = 0;
    troop.getRankProgressValues(gained, needed);
    std::snprintf(text, sizeof text, "%3d/%3d", gained, needed);
  }
  drawCellCentred(dc, text, 580, 68, 622, 80);
  // Progress is a percentage and the division rounds down: 33 gives 26 filled pixels, and the
  // remaining 54 are drawn from the empty gauge.
  int filled = troop.getRankProgress() * kGaugeWidth / 100;
  panel.copyPiece(dc, 452, 40, filled, 8, 624, 70);
  if (filled < kGaugeWidth) panel.copyPiece(dc, 352, 48, kGaugeWidth - filled, 8, 624 + filled, 70);

  drawUnits(dc, m_source.getUnits(troop), weapon.unitsPerTroop, 484, 496, 514, 90);
  drawCellCentred(dc, formatNumber("%2d", troop.m_fatigue).c_str(), 568, 90, 580, 102);
  panel.copyPiece(dc, troop.m_jammedBy ? 56 : 0, 264, 56, 16, 632, 86);
  std::snprintf(text, sizeof text, "X:%03d,Y:%03d", troop.m_col, troop.m_row);
  drawCellText(dc, text, 508, 112, 586, 124);
  int domain = getWindowContext().weapons()[m_weapon].getDomain();
  // The domain pictures follow the two jamming pictures in the same sheet row: domain 0 starts at
  // x 112, domain 1 at 168.
  panel.copyPiece(dc, 112 + 56 * domain, 264, 56, 16, 632, 108);
}

// Draws nothing for a weapon without a cargo slot. For a list that isn't the viewer's, every slot
// row gets question marks, so not even the number of carried troops shows.
void KRVCTroopInfoDialog::drawCargoBlock(HDC dc) const {
  const KRVCTroop& troop = m_source.getTroop(m_list, m_troop);
  const auto& weapons = getWindowContext().weapons();
  const KRVCWeapon& weapon = weapons[weaponOf(troop)];
  bool carries = false;
  for (std::uint8_t mask : weapon.cargoSlotMasks) carries = carries || mask != 0;
  if (!carries) return;
  if (!isViewersTroop()) {
    for (int row = 0; row < KRVCTroop::kCargoSlots; ++row)
      drawCellText(dc, "？？？？？？？？？？？？？？？？", 476, 160 + 20 * row, 668, 172 + 20 * row);
    return;
  }
  int row = 0;
  for (std::uint16_t cargo : troop.m_cargo) {
    // Cargo entries are troop numbers counted from 1, with 0 for an empty slot: entry 5 is troop
    // index 4, and an entry equal to the count is the last troop.
    if (cargo == 0 || cargo > m_source.getTroopCount(m_list)) continue;  // a bad index shows nothing
    const KRVCTroop& carried = m_source.getTroop(m_list, cargo - 1);
    if (carried.m_weapon >= weapons.size()) continue;
    const KRVCWeapon& carriedWeapon = weapons[carried.m_weapon];
    int iconTop = 156 + 20 * row, textTop = 160 + 20 * row;
    getWindowContext().categorySheet().copyPiece(dc, 16 * carriedWeapon.getIconCode(weapons), 16 * (KRVCGame::countryOfList(m_list) + 1),
                                                 16, 16, 456, iconTop);
    char name[sizeof carried.m_name + 1] = {};
    std::memcpy(name, carried.m_name, sizeof carried.m_name);
    drawCellText(dc, name, 476, textTop, 668, textTop + 12);
    drawUnits(dc, m_source.getUnits(carried), carriedWeapon.unitsPerTroop, 674, 686, 704, textTop);
    // Advances only after a drawn troop, so skipped slots leave no gaps.
    ++row;
  }
}

// Finds the nearest troop in use on each side: with 2, 5 and 9 in use, troop 5 gets 2 and 9. For
// another side's list both stay -1, which hides the buttons and keeps the viewer from paging
// through it.
void KRVCTroopInfoDialog::updateNavigation() {
  m_prevTroop = m_nextTroop = -1;
  if (isViewersTroop()) {
    for (int i = m_troop - 1; i >= 0 && m_prevTroop < 0; --i)
      if (m_source.getTroop(m_list, i).m_inUse) m_prevTroop = i;
    for (int i = m_troop + 1; i < m_source.getTroopCount(m_list) && m_nextTroop < 0; ++i)
      if (m_source.getTroop(m_list, i).m_inUse) m_nextTroop = i;
  }
  ShowWindow(GetDlgItem(m_hWnd, kPrevious), m_prevTroop >= 0 ? SW_SHOW : SW_HIDE);
  ShowWindow(GetDlgItem(m_hWnd, kNext), m_nextTroop >= 0 ? SW_SHOW : SW_HIDE);
  ShowWindow(GetDlgItem(m_hWnd, kBaseForm), getWindowContext().weapons()[m_weapon].transformWeapon != 0 ? SW_SHOW : SW_HIDE);
  // Only the button of the current pack is visible, and it is latched.
  for (int p = 0; p < KRVC_PACK_COUNT; ++p) {
    HWND item = GetDlgItem(m_hWnd, kPack0 + p);
    if (auto* button = dynamic_cast<qkCSkinButton*>(fromHandle(item))) button->m_bLatched = p == m_pack ? 1 : 0;
    ShowWindow(item, p == m_pack ? SW_SHOW : SW_HIDE);
  }
}

// Ignores the -1 that updateNavigation leaves when there is no neighbour. The pack is set first
// because showWeapon draws with it.
void KRVCTroopInfoDialog::showTroop(int troop) {
  if (troop < 0 || troop >= m_source.getTroopCount(m_list)) return;
  m_troop = troop;
  const KRVCTroop& t = m_source.getTroop(m_list, troop);
  m_pack = packOf(t);
  showWeapon(weaponOf(t));
}

// Changes only the displayed weapon. A transformWeapon of 0 arrives here as -1 and is refused.
void KRVCTroopInfoDialog::showWeapon(int weapon) {
  if (weapon < 0 || weapon >= static_cast<int>(getWindowContext().weapons().size())) return;
  m_weapon = weapon;
  drawAll();
  updateNavigation();
  InvalidateRect(m_hWnd, nullptr, FALSE);
  UpdateWindow(m_hWnd);
}

// The choice is kept in m_highSpeed, so later full redraws use the same move table; here just the
// move area is repainted.
void KRVCTroopInfoDialog::setMoveMode(bool highSpeed) {
  m_highSpeed = highSpeed ? 1 : 0;
  showMoveMode(m_hWnd, kNormalMove, kFastMove, m_canvas, kMoveArea, m_pack, m_weapon, highSpeed);
  if (!m_canvas.exists()) return;
  InvalidateRect(m_hWnd, &kMoveArea, FALSE);
  UpdateWindow(m_hWnd);
}

int KRVCTroopInfoDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  switch (id) {
    case kClose: closeWithResult0(); return 1;
    case kPrevious: showTroop(m_prevTroop); return 1;
    case kNext: showTroop(m_nextTroop); return 1;
    // transformWeapon counts from 1, so 8 shows weapon index 7.
    case kBaseForm: showWeapon(getWindowContext().weapons()[m_weapon].transformWeapon - 1); return 1;
    case kNormalMove: setMoveMode(false); return 1;
    case kFastMove: setMoveMode(true); return 1;
    // Enter and Esc send these ids in a dialog; taking them here keeps those keys from closing it.
    case IDOK:
    case IDCANCEL: return 1;
    default: return id >= kPack0 && id < kPack0 + KRVC_PACK_COUNT ? 1 : 0;  // the pack buttons only show
  }
}

int KRVCTroopInfoDialog::onMessage(qkCMessage& msg) {
  if (answerPicturePaint(m_hWnd, msg, m_canvas.handle())) return 1;
  switch (msg.message) {
    // A dragged window stays within reach.
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); break;
    // A hollow brush leaves the canvas picture visible behind static controls.
    case WM_CTLCOLORSTATIC: msg.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)); return 1;
    case WM_CLOSE:
    case WM_RBUTTONDOWN: closeWithResult0(); return 1;
    // A right click on a child control reaches the dialog as this notification, with the mouse
    // message in the low word, so it closes the dialog just as a click on the background does.
    case WM_PARENTNOTIFY:
      if (LOWORD(msg.wParam) == WM_RBUTTONDOWN) {
        closeWithResult0();
        return 1;
      }
      break;
    // The window still exists at this point, so its placement can be saved.
    case WM_DESTROY: savePlacement("TroopInfo"); return 0;
  }
  return qkCModalDialog::onMessage(msg);
}
