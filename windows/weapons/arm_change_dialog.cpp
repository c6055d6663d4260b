/*
 * Draws a weapon's usable packs as panels on an off-screen canvas and lets the user pick one with
 * latching buttons. Both constructors reduce their input to a weapon index; onInitDialog then
 * settles the starting pack, draws the picture and creates the buttons. A pack button leads to
 * choosePack, which moves the latch and redraws. The troop is not changed here: the caller reads
 * the chosen pack after the dialog ends.
 */
#include "windows/weapons/arm_change_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "framework/control/skin/skin_button.h"
#include "platform/core/paint.h"
#include "platform/ui/window_manager.h"
#include "windows/common/moving_rect.h"
#include "windows/common/text_cells.h"
#include "windows/common/window_templates.h"
#include "windows/weapons/weapon_drawing.h"
#include "world/model/game.h"
#include "windows/common/picture_window.h"

namespace {

constexpr RECT kArmsArea{8, 450, 712, 546};

// The pattern must take two integers, since the value is passed twice to show a full load: 20 with
// "%2d/%2d" gives "20/20".
std::string pairText(const char* pattern, int value) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, value, value);
  return text;
}


// An index outside the weapon table becomes 0, so the later unchecked lookups by m_weapon stay in
// range as long as the table has an entry.
int clampWeapon(int weapon) { return weapon >= 0 && weapon < static_cast<int>(getWindowContext().weapons().size()) ? weapon : 0; }

}  // namespace

KRVCArmChangeDialog::KRVCArmChangeDialog(qkCWindow* owner, const KRVCGame& game, int list, int troop, int initialPack)
    : qkCModalDialog(KRVC_DLG_ARM_CHANGE, owner, nullptr), m_initialPack(initialPack), m_pParent(owner), m_pGame(&game),
      m_canvas("change_bg.bmp"), m_list(list), m_troop(troop) {
  // The optional holds the guard until the dialog object is destroyed; only the game form takes
  // one.
  if (getWindowContext().isGameForm()) m_counted.emplace();
  m_pButtonSheet = loadWindowPicture("change_btn.bmp");
  m_weapon = clampWeapon(game.getTroop(list, troop).m_weapon);
}

KRVCArmChangeDialog::KRVCArmChangeDialog(qkCWindow* owner, int weapon, int initialPack, std::string troopName)
    : qkCModalDialog(KRVC_DLG_ARM_CHANGE, owner, nullptr), m_initialPack(initialPack), m_pParent(owner), m_pGame(nullptr),
      m_canvas("change_bg.bmp"), m_list(-1), m_troop(weapon), m_troopName(std::move(troopName)) {
  if (getWindowContext().isGameForm()) m_counted.emplace();
  m_pButtonSheet = loadWindowPicture("change_btn.bmp");
  m_weapon = clampWeapon(weapon);
}

KRVCArmChangeDialog::~KRVCArmChangeDialog() = default;

int KRVCArmChangeDialog::onInitDialog() {
  placeClientCentred(m_hWnd, 720, 560, m_pParent ? m_pParent->getHandle() : nullptr);
  const KRVCWeapon& weapon = getWindowContext().weapons()[m_weapon];
  // Any pack out of range, not just -1, is replaced by the troop's current pack or the weapon's
  // default.
  if (m_initialPack < 0 || m_initialPack >= KRVC_PACK_COUNT)
    m_initialPack = m_pGame ? m_pGame->getTroop(m_list, m_troop).m_pack : weapon.defaultPack;
  if (m_initialPack >= KRVC_PACK_COUNT) m_initialPack = 0;  // a record's pack outside the four
  // This must be set before draw, which highlights the chosen panel and prints that pack's
  // armament table.
  m_chosenPack = m_initialPack;
  draw();
  // The editor chooses a placed troop's first pack: its own title, and no cancel button (the close
  // box or a right click leave the pack as it was).
  const bool gameForm = getWindowContext().isGameForm();
  std::string title = gameForm ? "武装交換" : "初期武装選択";
  std::string name = m_troopName;
  if (m_pGame) {
    // One byte longer than the stored name and zeroed, so the copy is terminated even when the
    // name fills its field.
    char stored[sizeof(KRVCTroop::m_name) + 1] = {};
    std::memcpy(stored, m_pGame->getTroop(m_list, m_troop).m_name, sizeof(KRVCTroop::m_name));
    name = stored;
  }
  if (m_pGame || !m_troopName.empty()) title += " - " + name;
  SetWindowTextA(m_hWnd, title.c_str());
  new qkCSkinChangeBtn(this, 4, kConfirm, 560, 304);
  if (gameForm) new qkCSkinChangeBtn(this, 5, kCancel, 560, 352);
  for (int p = 0; p < KRVC_PACK_COUNT; ++p) {
    // An unusable pack gets no button but its row stays empty: pack 2 sits at y 104 whether or not
    // pack 1 has a button.
    if (!weapon.isPackUsable(p)) continue;
    auto* button = new qkCSkinChangeBtn(this, p, static_cast<UINT>(kPack0 + p), 560, 8 + 48 * p);
    button->m_bLatched = p == m_chosenPack ? 1 : 0;
  }
  // The key must match the one given to savePlacement on WM_DESTROY.
  settleDialogPlacement(*this, "ArmChange");
  return 1;
}

void KRVCArmChangeDialog::drawPackPanel(HDC dc, int p) const {
  const KRVCWeapon& weapon = getWindowContext().weapons()[m_weapon];
  const KRVCPack& pack = weapon.packs[p];
  // Panels stand two by two: pack 3 has its corner at x 8 + 272 = 280 and y 8 + 200 = 208.
  int x0 = 8 + 272 * (p % 2), y0 = 8 + 200 * (p / 2);
  // The sheet has one 264-pixel column per pack, with the plain panel on top and the chosen look
  // 192 pixels below it.
  if (m_pButtonSheet) copyPiece(dc, m_pButtonSheet->getHandle(), 264 * p, p == m_chosenPack ? 192 : 0, 264, 192, x0, y0);
  for (int i = 0; i < KRVC_SLOT_COUNT; ++i) {
    if (!weapon.hasArmament(i)) continue;
    int y = y0 + 50 + 16 * i;
    SetTextColor(dc, pack.ammunition[i] == 0 ? KRVC_GREY : KRVC_WHITE);
    drawCellText(dc, weapon.getSlotName(i), x0 + 8, y, x0 + 104, y + 12);
    drawCellText(dc, pairText("%2d/%2d", pack.ammunition[i]).c_str(), x0 + 220, y, x0 + 250, y + 12);
    SetTextColor(dc, KRVC_WHITE);
  }
  drawCellText(dc, pairText("%2d/%2d", weapon.strengthPerUnit * weapon.unitsPerTroop).c_str(), x0 + 76, y0 + 132, x0 + 106, y0 + 144);
  drawCellText(dc, pairText("%3d/%3d", pack.fuelCapacity).c_str(), x0 + 184, y0 + 132, x0 + 226, y0 + 144);
  drawCellText(dc, formatNumber("%2d", pack.movePoints).c_str(), x0 + 76, y0 + 152, x0 + 88, y0 + 164);
  // A zero here or in the evasion below is left blank instead of being printed.
  if (pack.fastMovePoints != 0) drawCellText(dc, formatNumber("%2d", pack.fastMovePoints).c_str(), x0 + 212, y0 + 152, x0 + 224, y0 + 164);
  if (pack.evasion != 0) drawCellText(dc, formatNumber("%2d", pack.evasion).c_str(), x0 + 76, y0 + 172, x0 + 88, y0 + 184);
}

void KRVCArmChangeDialog::draw() {
  if (!m_canvas.exists()) return;
  // Only the armament table needs the background back, since its rows change with the pack; the
  // panels are covered anew by their pieces from the sheet.
  m_canvas.restore(&kArmsArea);
  {
    KRVCCanvas::Painter painter(m_canvas);
    const KRVCWeapon& weapon = getWindowContext().weapons()[m_weapon];
    for (int p = 0; p < KRVC_PACK_COUNT; ++p)
      if (weapon.isPackUsable(p)) drawPackPanel(painter.dc(), p);
    const KRVCWindowSheet strips(m_pButtonSheet ? m_pButtonSheet->getHandle() : nullptr);
    // The offset of -80 moves the table up: slot 0's strip starts at y 544 - 80 - 14 = 450, the
    // top of kArmsArea.
    makeWeaponDrawing().drawArmamentTable(painter.dc(), m_chosenPack, m_weapon, strips, 0, 384, -80);
  }
  if (m_hWnd) UpdateWindow(m_hWnd);
}

void KRVCArmChangeDialog::choosePack(int pack) {
  m_chosenPack = pack;
  for (int p = 0; p < KRVC_PACK_COUNT; ++p) {
    // Packs the weapon cannot use were given no button, hence the test before latching.
    if (auto* button = dynamic_cast<qkCSkinButton*>(fromHandle(GetDlgItem(m_hWnd, kPack0 + p)))) {
      button->m_bLatched = p == pack ? 1 : 0;
      InvalidateRect(button->getHandle(), nullptr, FALSE);
    }
  }
  draw();
  // draw only changes the canvas, so the window must be invalidated to show it. The background is
  // not erased, which avoids flicker.
  InvalidateRect(m_hWnd, nullptr, FALSE);
  UpdateWindow(m_hWnd);
}

void KRVCArmChangeDialog::closeWithResult(int result) {
  setResult(result);
  destroy();
}

int KRVCArmChangeDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id >= kPack0 && id < kPack0 + KRVC_PACK_COUNT) {
    choosePack(static_cast<int>(id - kPack0));
    return 1;
  }
  switch (id) {
    // Confirming the pack it started with counts as no change and gives 0, the same as cancelling.
    case kConfirm: closeWithResult(m_chosenPack != m_initialPack ? 1 : 0); return 1;
    case kCancel: closeWithResult(0); return 1;
    // Enter and Escape are swallowed, so neither key confirms or closes the dialog.
    case IDOK:
    case IDCANCEL: return 1;
  }
  return 0;
}

int KRVCArmChangeDialog::onMessage(qkCMessage& msg) {
  if (answerPicturePaint(m_hWnd, msg, m_canvas.handle())) return 1;
  switch (msg.message) {
    // A dragged window stays within reach.
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); break;
    case WM_CLOSE:
    case WM_RBUTTONDOWN: closeWithResult(0); return 1;
    // At this message the window still exists, so its position can still be read.
    case WM_DESTROY: savePlacement("ArmChange"); return 0;
  }
  return qkCModalDialog::onMessage(msg);
}
