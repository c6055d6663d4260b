/*
 * Shows two troops side by side and shifts units between private copies of their records, to join
 * two troops or divide one. The base class paints an off-screen canvas: drawFirst puts in what
 * stays the same, drawStrips restores and repaints what changes. An arrow button goes through
 * onCommand to the derived moveLeft or moveRight, which changes strengths and button states; when
 * it returns true the strips are drawn again. The result is 1 for OK and 0 for a cancel.
 */
#include "windows/merge/merge_split_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/gdi/bitmap.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/window_manager.h"
#include "windows/common/moving_rect.h"
#include "windows/common/window_context.h"
#include "world/data/names.h"
#include "world/model/game.h"
#include "windows/common/picture_window.h"

namespace {

void drawText(HDC dc, const char* text, RECT r, UINT format = DT_LEFT) {
  DrawTextA(dc, text, -1, &r, format | DT_SINGLELINE | DT_NOPREFIX);
}

// The name is a fixed array that may be full to its last byte with no closing zero, so the length
// is bounded by the array size.
std::string nameOf(const KRVCTroop& t) { return std::string(t.m_name, strnlen(t.m_name, sizeof t.m_name)); }

HWND makeButton(HWND parent, const char* text, UINT id, int x, int y, int w, int h, HFONT font) {
  HWND b = CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  if (b && font) SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  return b;
}

}  // namespace

// Counts the dialog as open for as long as the object lives; the destructor takes the count back.
// Derived constructors fill m_left and m_right, which onInitDialog then draws.
KRVCMergeSplitDialog::KRVCMergeSplitDialog(qkCWindow* parent, KRVCGame& game, int list, const char* caption)
    : qkCModalDialog(KRVC_DLG_MERGE, parent, nullptr), m_pParent(parent), m_game(game), m_nList(list), m_caption(caption),
      m_canvas("merge.bmp") {
  m_game.addOpenDialog(1);
}

KRVCMergeSplitDialog::~KRVCMergeSplitDialog() { m_game.addOpenDialog(-1); }

// The strength of one unit, by the left copy's weapon for both sides. The floor of 1 keeps a zero
// table entry from giving moves that change no strength.
int KRVCMergeSplitDialog::perUnit() const { return std::max(m_game.getTables().getStrengthPerUnit(m_left.m_weapon), 1); }

void KRVCMergeSplitDialog::enable(UINT id, bool on) {
  if (HWND h = GetDlgItem(m_hWnd, static_cast<int>(id))) EnableWindow(h, on ? TRUE : FALSE);
}

bool KRVCMergeSplitDialog::isEnabled(UINT id) const {
  HWND h = GetDlgItem(m_hWnd, static_cast<int>(id));
  return h && IsWindowEnabled(h);
}

// The buttons are made here, so a derived onInitDialog has to call this before it enables or
// disables one.
int KRVCMergeSplitDialog::onInitDialog() {
  SetWindowTextA(m_hWnd, m_caption);
  placeClientCentred(m_hWnd, 438, 127, m_pParent ? m_pParent->getHandle() : nullptr);
  drawFirst();
  drawStrips();
  // The game's own UI fonts: they outlive the dialog, which then makes none of its own to free.
  HFONT ui14 = getWindowContext().font14();
  HFONT ui12 = getWindowContext().font12();
  makeButton(m_hWnd, "OK", kOk, 234, 95, 96, 24, ui14);
  makeButton(m_hWnd, "ｷｬﾝｾﾙ", kCancel, 334, 95, 96, 24, ui14);
  makeButton(m_hWnd, "<<", kLeft, 174, 70, 20, 20, ui12);
  makeButton(m_hWnd, ">>", kRight, 244, 70, 20, 20, ui12);
  settleDialogPlacement(*this, "Merge");
  return 1;
}

// Draws outside the three rectangles that drawStrips restores, so one call per dialog is enough;
// anything added inside them would vanish at the first move.
void KRVCMergeSplitDialog::drawFirst() {
  if (!m_canvas.exists()) return;
  KRVCCanvas::Painter painter(m_canvas);
  HDC dc = painter.dc();
  SetTextColor(dc, RGB(0, 0, 0));
  const int side = KRVCGame::countryOfList(m_nList);
  m_game.drawWeaponPicture(dc, 8, 8, side, m_left.m_weapon, false);
  m_game.drawWeaponPicture(dc, 398, 8, side, m_left.m_weapon, false);
  drawText(dc, nameOf(m_left).c_str(), RECT{8, 42, 200, 54});
  drawText(dc, nameOf(m_right).c_str(), RECT{238, 42, 430, 54});
  const char* weapon = m_game.getTables().getWeaponName(m_left.m_weapon);
  drawText(dc, weapon, RECT{8, 56, 200, 68});
  drawText(dc, weapon, RECT{238, 56, 430, 68});
}

// Without the restore, icons of units that have moved away would remain. Each icon strip is 160
// pixels wide, room for ten icons of 16, which matches the limit of ten units in the merge moves.
void KRVCMergeSplitDialog::drawStrips() {
  if (!m_canvas.exists()) return;
  const RECT leftStrip{8, 72, 168, 88}, rightStrip{270, 72, 430, 88}, values{72, 8, 390, 39};
  m_canvas.restore(&leftStrip);
  m_canvas.restore(&rightStrip);
  m_canvas.restore(&values);
  {
    KRVCCanvas::Painter painter(m_canvas);
    HDC dc = painter.dc();
    SetTextColor(dc, RGB(0, 0, 0));
    const int side = KRVCGame::countryOfList(m_nList);
    if (auto icons = loadWindowPicture("category.bmp")) {
      int icon = 0;
      if (const KRVCGameTables* data = m_game.getGameTables(); data && m_left.m_weapon < data->weapons.size())
        icon = data->weapons[m_left.m_weapon].getIconCode(data->weapons);
      HDC memory = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(memory, icons->getHandle());
      const int l = m_left.getUnits(), r = m_right.getUnits();
      // The left icons grow from the left edge, the right ones end at 430: three of them start at
      // 430 - 48 = 382.
      for (int i = 0; i < l; ++i) BitBlt(dc, 8 + 16 * i, 72, 16, 16, memory, 16 * icon, 16 * (side + 1), SRCCOPY);
      for (int i = 0; i < r; ++i) BitBlt(dc, 430 - 16 * r + 16 * i, 72, 16, 16, memory, 16 * icon, 16 * (side + 1), SRCCOPY);
      // The sheet has to leave the memory DC before the bitmap is freed at the end of this block,
      // since GDI does not delete a selected bitmap.
      SelectObject(memory, old);
      DeleteDC(memory);
    }
    for (int k = 0; k < 2; ++k) {
      const KRVCTroop& t = k == 0 ? m_left : m_right;
      const int b = k == 0 ? 72 : 286;
      RECT box{b, 10, b + 16, 22};
      FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      drawText(dc, getRankLetter(t.getRank()), RECT{b, 9, b + 16, 22}, DT_CENTER);
      const int p = std::clamp(t.getRankProgress(), 0, 100);
      HBRUSH colour = CreateSolidBrush(getCountryColor(m_nList % 100 + 1).toColorRef());
      // Progress is drawn as bars of 6 pixels at a pitch of 8, the last one shortened: 47 gives
      // four full bars and one of 6 * 7 / 10 = 4 pixels.
      const int bars = p / 10;
      for (int i = 0; i < bars; ++i) {
        RECT bar{b + 25 + 8 * i, 10, b + 25 + 8 * i + 6, 20};
        FillRect(dc, &bar, colour);
      }
      if (p % 10 > 0) {
        RECT bar{b + 25 + 8 * bars, 10, b + 25 + 8 * bars + 6 * (p % 10) / 10, 20};
        FillRect(dc, &bar, colour);
      }
      DeleteObject(colour);
      char text[16];
      std::snprintf(text, sizeof text, "%3d", t.m_fuel);
      drawText(dc, text, RECT{b, 27, b + 22, 39}, DT_CENTER);
      std::snprintf(text, sizeof text, "%3d", t.m_fatigue);
      drawText(dc, text, RECT{b + 57, 27, b + 79, 39}, DT_CENTER);
    }
  }
  if (m_hWnd) {
    InvalidateRect(m_hWnd, nullptr, FALSE);
    UpdateWindow(m_hWnd);
  }
}

int KRVCMergeSplitDialog::onMessage(qkCMessage& msg) {
  if (answerPicturePaint(m_hWnd, msg, m_canvas.handle())) return 1;
  switch (msg.message) {
    case WM_CLOSE:
    case WM_RBUTTONDOWN:
      setResult(0);
      destroy();
      return 1;
    // A dragged dialog stays within reach.
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); return 0;
    // The same key as in onInitDialog, so merge and split share one remembered place.
    case WM_DESTROY: savePlacement("Merge"); return 0;
    default: return 0;
  }
}

int KRVCMergeSplitDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  switch (id) {
    case kOk: setResult(1); destroy(); return 1;
    case kCancel: setResult(0); destroy(); return 1;
    case kLeft: if (moveLeft()) drawStrips(); return 1;
    case kRight: if (moveRight()) drawStrips(); return 1;
    default: return qkCModalDialog::onCommand(msg, id, code);
  }
}

// ---- Merge -----------------------------------------------------------------------------------------

KRVCMergeDialog::KRVCMergeDialog(qkCWindow* parent, KRVCGame& game, int list, int leftIndex, int rightIndex, int routeCost)
    : KRVCMergeSplitDialog(parent, game, list, "合流") {
  m_left = game.getTroop(list, leftIndex);
  m_right = game.getTroop(list, rightIndex);
  // The cost comes off before the starting values are taken, so average works with the fuel left
  // on arrival. It stops at 0 rather than wrap round in 16 bits.
  m_left.m_fuel = static_cast<std::uint16_t>(std::max(m_left.m_fuel - routeCost, 0));
  const KRVCTroop* copies[2] = {&m_left, &m_right};
  for (int k = 0; k < 2; ++k) {
    m_initialUnits[k] = copies[k]->getUnits();
    m_initialFuel[k] = copies[k]->m_fuel;
    m_initialExperience[k] = copies[k]->m_experience;
    m_initialFatigue[k] = copies[k]->m_fatigue;
  }
}

int KRVCMergeDialog::onInitDialog() {
  KRVCMergeSplitDialog::onInitDialog();
  enable(kOk, false);
  enable(kLeft, false);
  return 1;
}

// Weights each side's starting value by its units now on the right: 4 units with fuel 50 joined by
// 2 with fuel 80 give (200 + 160) / 6 = 60. Starting from the first values, not the last result,
// keeps rounding from adding up and restores the exact figures when the moved units return.
void KRVCMergeDialog::average() {
  const int u0 = m_initialUnits[1], u = m_right.getUnits(), m = u - u0;
  if (u <= 0) return;
  m_right.m_fuel = static_cast<std::uint16_t>((m_initialFuel[1] * u0 + m_initialFuel[0] * m) / u);
  m_right.m_experience = static_cast<std::uint16_t>((m_initialExperience[1] * u0 + m_initialExperience[0] * m) / u);
  m_right.m_fatigue = static_cast<std::uint16_t>((m_initialFatigue[1] * u0 + m_initialFatigue[0] * m) / u);
}

bool KRVCMergeDialog::moveRight() {
  if (m_right.getUnits() >= 10 || m_left.getUnits() == 0) return false;
  const int per = perUnit();
  if (m_left.m_strength <= per) {
    // The last, partial unit counts whole on the right; its own strength is kept for a way back.
    m_nStash = m_left.m_strength;
    m_left.m_strength = 0;
  } else {
    m_left.m_strength = static_cast<std::uint8_t>(m_left.m_strength - per);
  }
  m_right.m_strength = static_cast<std::uint8_t>(m_right.m_strength + per);
  average();
  enable(kOk, true);
  enable(kLeft, true);
  enable(kRight, m_right.getUnits() < 10 && m_left.getUnits() > 0);
  return true;
}

bool KRVCMergeDialog::moveLeft() {
  // Only units that came over can go back; the right troop's starting units stay.
  if (m_left.getUnits() >= 10 || m_right.getUnits() <= m_initialUnits[1]) return false;
  const int per = perUnit();
  // An empty left troop gets its stashed strength, not a full unit. With 10 per unit, 25 goes to
  // 15, 5, 0 and back to 5, 15, 25; adding 10 at the first step would end at 30.
  if (m_left.m_strength == 0) m_left.m_strength = static_cast<std::uint8_t>(m_nStash);
  else m_left.m_strength = static_cast<std::uint8_t>(m_left.m_strength + per);
  m_right.m_strength = static_cast<std::uint8_t>(m_right.m_strength - per);
  average();
  enable(kOk, m_left.getUnits() != m_initialUnits[0]);
  enable(kLeft, m_right.getUnits() != m_initialUnits[1]);
  enable(kRight, true);
  return true;
}

// ---- Split -----------------------------------------------------------------------------------------

KRVCSplitDialog::KRVCSplitDialog(qkCWindow* parent, KRVCGame& game, int list, int index, int routeCost)
    : KRVCMergeSplitDialog(parent, game, list, "分散") {
  m_left = game.getTroop(list, index);
  m_left.m_fuel = static_cast<std::uint16_t>(std::max(m_left.m_fuel - routeCost, 0));
  // Copied after the route cost is taken off, so both parts carry the lower fuel; the right one
  // then pays one more.
  m_right = m_left;
  m_right.m_fuel = static_cast<std::uint16_t>(std::max(m_right.m_fuel - 1, 0));
  // Half the units, rounded up, go right: 5 units of 10 with 47 strength in all move (5 + 1) / 2 *
  // 10 = 30 and leave 17. The cap keeps a partial unit from taking the left below zero, which
  // would wrap in its byte.
  const int moved = std::min<int>((m_left.getUnits() + 1) / 2 * perUnit(), m_left.m_strength);
  m_right.m_strength = static_cast<std::uint8_t>(moved);
  m_left.m_strength = static_cast<std::uint8_t>(m_left.m_strength - moved);
}

// The constructor has already divided the troop, so OK is enabled from the start, unlike in a
// merge.
int KRVCSplitDialog::onInitDialog() {
  KRVCMergeSplitDialog::onInitDialog();
  if (m_left.getUnits() <= 1) enable(kRight, false);
  if (m_right.getUnits() <= 1) enable(kLeft, false);
  return 1;
}

// One unit has to stay on the giving side. No ten-unit limit is checked, since both copies
// together hold just the strength of the one troop.
bool KRVCSplitDialog::moveRight() {
  if (m_left.getUnits() <= 1) return false;
  const int per = perUnit();
  m_left.m_strength = static_cast<std::uint8_t>(m_left.m_strength - per);
  m_right.m_strength = static_cast<std::uint8_t>(m_right.m_strength + per);
  enable(kLeft, true);
  enable(kRight, m_left.getUnits() > 1);
  return true;
}

bool KRVCSplitDialog::moveLeft() {
  if (m_right.getUnits() <= 1) return false;
  const int per = perUnit();
  m_left.m_strength = static_cast<std::uint8_t>(m_left.m_strength + per);
  m_right.m_strength = static_cast<std::uint8_t>(m_right.m_strength - per);
  enable(kLeft, m_right.getUnits() > 1);
  enable(kRight, true);
  return true;
}
