/*
 * Composes each popup as one bitmap that the window then shows. Constructors load the picture and
 * work out the figures; onInitDialog sizes the window, draws into the picture and arms a timer
 * where the popup has one; onMessage turns ticks and clicks into a close or the next bar step. The
 * order matters for the building notices, whose bar values are set by the derived constructors and
 * read only when the dialog opens. A picture that failed to load is skipped by the drawing code,
 * and the popup still opens and closes as usual.
 */
#include "shell/notices/notice_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/base/error.h"
#include "framework/control/skin/skin_button.h"
#include "framework/gdi/dc.h"
#include "platform/core/paint.h"
#include "platform/core/timer.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/window_manager.h"
#include "windows/common/moving_rect.h"
#include "windows/common/picture_window.h"
#include "windows/common/text_cells.h"
#include "windows/common/window_templates.h"
#include "world/data/data_path.h"
#include "world/model/game.h"

namespace {

// Timer ids belong to a window, so the event popup and the building notices can both use
// kCloseTimer without a clash.
enum Timer { kCloseTimer = 1, kBarTimer = 2 };
constexpr int kIncomeSound = 17;

// The picture or a piece of it; a picture that cannot be read leaves the popup without it.
std::unique_ptr<qkCBitmap> loadPicture(const char* name, const RECT* piece) {
  auto bitmap = std::make_unique<qkCBitmap>();
  try {
    const std::string path = makeDataPath(name, KRVCDataFolderBitmap);
    if (piece) bitmap->loadFileRect(path.c_str(), *piece);
    else bitmap->loadFile(path.c_str());
  } catch (qkCError* error) {
    // Errors are thrown by pointer, so the handler that swallows one has to delete it. Callers get
    // null and must test for it before drawing.
    delete error;
    return nullptr;
  }
  return bitmap;
}

// Null when the tables are absent or the index is outside them; the callers then fall back to a
// maximum of 1 and the default band.
const KRVCLand* landOf(const KRVCGame& world, int index) {
  const KRVCGameTables* tables = world.getGameTables();
  if (tables == nullptr || index < 0 || index >= static_cast<int>(tables->lands.size())) return nullptr;
  return &tables->lands[static_cast<std::size_t>(index)];
}

}  // namespace

// Kind 4 shares row 0 with kind 0, so later kinds sit one row up (kind 9 gives row 8), except kind
// 12, which keeps row 12. Kinds outside 0 to 12 give row 1.
int occupationBandOf(int kind) {
  static constexpr int kRows[13] = {0, 1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10, 12};
  return kind >= 0 && kind <= 12 ? kRows[kind] : 1;
}

// Differs from the occupation rows in two ways: kind 12 uses row 11, and a category below
// KRVCLandCapital gives row 1 whatever the kind.
int destructionBandOf(int kind, int category) {
  static constexpr int kRows[13] = {0, 1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11};
  if (category < KRVCLandCapital) return 1;
  return kind >= 0 && kind <= 12 ? kRows[kind] : 1;
}

// --- The common popup.

KRVCNoticePopup::KRVCNoticePopup(qkCWindow* parent)
    : qkCModalDialog(KRVC_DLG_EMPTY_POPUP, parent, nullptr), m_pParentWindow(parent) {}

KRVCNoticePopup::~KRVCNoticePopup() = default;

void KRVCNoticePopup::placeCentred(int width, int height) {
  RECT frame{0, 0, width, height};
  // The size asked for is the client area, so the window is enlarged by whatever frame its current
  // styles have. A frameless 284 by 56 popup over a 1024 by 768 client at the screen origin lands
  // at (370, 356).
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_EXSTYLE)));
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  RECT client{0, 0, 0, 0};
  POINT origin{0, 0};
  if (m_pParentWindow && m_pParentWindow->getHandle()) {
    GetClientRect(m_pParentWindow->getHandle(), &client);
    ClientToScreen(m_pParentWindow->getHandle(), &origin);
  }
  moveInWorkArea(origin.x + (client.right - w) / 2, origin.y + (client.bottom - h) / 2, w, h, FALSE, 1);
}

// The result is stored before destroy, so it is already in place when the window goes.
void KRVCNoticePopup::close(int result) {
  setResult(result);
  destroy();
}

// Draws into the picture itself, not the window, so the text stays for every later paint and
// nothing erases it. The old bitmap and font are selected back before the DC ends, leaving the
// picture free to be selected elsewhere.
void KRVCNoticePopup::drawText(const char* text, int left, int top, int right, int bottom, HFONT font, UINT align) {
  if (!m_pPicture) return;
  qkCMemoryDC dc;
  HGDIOBJ old = SelectObject(dc, m_pPicture->getHandle());
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, KRVC_WHITE);
  drawCellText(dc, text, left, top, right, bottom, align);
  SelectObject(dc, oldFont);
  SelectObject(dc, old);
}

int KRVCNoticePopup::onMessage(qkCMessage& msg) {
  if (answerPicturePaint(m_hWnd, msg, picture())) return 1;
  switch (msg.message) {
    // For WM_MOVING, lParam points at the drag rectangle, and changing it in place is what limits
    // the move.
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); return 1;
    case WM_ACTIVATEAPP: return 1;
  }
  return qkCModalDialog::onMessage(msg);
}

// --- The event popup.

KRVCEventNotice::KRVCEventNotice(qkCWindow* parent, KRVCGame& world, int kind, int list, int index)
    : KRVCNoticePopup(parent), m_world(world), m_nKind(kind), m_nList(list), m_nIndex(index) {
  m_pPicture = loadPicture("event_s.bmp", nullptr);
}

int KRVCEventNotice::onInitDialog() {
  placeCentred(284, 56);
  // The troop may no longer be found; the popup then shows its sentence without weapon picture or
  // name.
  const KRVCTroop* troop = m_world.findTroop(m_nList, m_nIndex);
  if (m_pPicture && troop) {
    qkCMemoryDC dc;
    HGDIOBJ old = SelectObject(dc, m_pPicture->getHandle());
    m_world.drawWeaponPicture(dc, 12, 12, KRVCGame::countryOfList(m_nList), troop->m_weapon, true);
    SelectObject(dc, old);
  }
  HFONT font = getWindowContext().font14();
  if (m_nKind == 0) drawText("燃料切れで墜落しました。", 48, 14, 216, 28, font);
  else drawText("誤射が発生しました。", 46, 14, 286, 28, font);
  if (troop) drawText(troop->m_name, 48, 29, 272, 43, font);
  SetTimer(m_hWnd, kCloseTimer, 3000, nullptr);
  return 1;
}

int KRVCEventNotice::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_TIMER:
      if (msg.wParam == kCloseTimer) close(1);
      return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: close(1); return 1;
    case WM_CLOSE: close(0); return 1;
    case WM_DESTROY: KillTimer(m_hWnd, kCloseTimer); return 0;
  }
  return KRVCNoticePopup::onMessage(msg);
}

// --- The income report.

KRVCIncomeDialog::KRVCIncomeDialog(qkCWindow* parent, KRVCGame& world, int side, int income)
    : KRVCNoticePopup(parent), m_world(world), m_nSide(side), m_nIncome(income) {
  // Only the left 264 columns are the report's face; the same sheet holds the bar strips for the
  // building notices from column 264 on.
  const RECT piece{0, 0, 264, 168};
  m_pPicture = loadPicture("income.bmp", &piece);
}

int KRVCIncomeDialog::onInitDialog() {
  placeCentred(264, 168);
  HFONT font = getWindowContext().font12();
  char text[32];
  std::snprintf(text, sizeof text, "%d", m_nIncome);
  drawText(text, 216, 12, 252, 24, font, DT_RIGHT);
  // A side outside the country range gets the income figure alone, as there is no country record
  // to read.
  if (m_nSide >= 0 && m_nSide < KRVCGame::kCountries) {
    const KRVCCountry& side = m_world.getCountry(m_nSide);
    std::snprintf(text, sizeof text, "%d", side.m_money);
    drawText(text, 192, 36, 252, 48, font, DT_RIGHT);
    // With rule 9 off the market index is replaced by dashes.
    if (m_world.isRuleOn(9)) std::snprintf(text, sizeof text, "%d%%", side.m_marketIndex);
    else std::snprintf(text, sizeof text, "--");
    drawText(text, 228, 60, 252, 72, font, DT_RIGHT);
  }
  new qkCSkinIncomeButton(this, 0, 1000, 144, 128);
  getWindowContext().playSoundEffect(kIncomeSound);
  return 1;
}

int KRVCIncomeDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  // 1000 is the number given to the income button in onInitDialog, so pressing it ends the report
  // just as Enter does.
  if (id == IDOK || id == 1000) {
    close(1);
    return 1;
  }
  if (id == IDCANCEL) {
    close(0);
    return 1;
  }
  return 0;
}

int KRVCIncomeDialog::onMessage(qkCMessage& msg) {
  // The face answers as a caption (so it drags), which turns a right click on it into a caption click.
  if (isFaceRightClick(msg)) {
    close(0);
    return 1;
  }
  switch (msg.message) {
    case WM_CLOSE:
    case WM_RBUTTONDOWN: close(0); return 1;
    case WM_NCHITTEST:
      msg.result = HTCAPTION;
      // A dialog procedure passes its hit-test answer through DWLP_MSGRESULT; the returned 1 only
      // says that the message was handled.
      SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, HTCAPTION);
      return 1;
  }
  return KRVCNoticePopup::onMessage(msg);
}

// --- The building notices.

KRVCNoticeDialog::KRVCNoticeDialog(qkCWindow* parent, const char* sheet, int band) : KRVCNoticePopup(parent) {
  // Bands are 168 pixels tall and stacked downwards: band 3 covers rows 504 to 672.
  const RECT piece{0, 168 * band, 224, 168 * band + 168};
  m_pPicture = loadPicture(sheet, &piece);
  // The empty bar is cut from the top band whichever band is shown. It is kept apart because
  // paintBar draws over that area of the picture and needs a clean copy to wipe it.
  const RECT bar{88, 151, 216, 161};
  m_pBarBackground = loadPicture(sheet, &bar);
  m_pBarSheet = loadPicture("income.bmp", nullptr);
}

int KRVCNoticeDialog::onInitDialog() {
  placeCentred(224, 168);
  drawPicture();
  startTimers();
  return 1;
}

void KRVCNoticeDialog::drawPicture() { paintBar(m_nBefore); }

// Records the value even without a picture, so getShownValue keeps following the bar. The
// background goes down first; otherwise a shrinking bar would leave its longer predecessor
// visible.
void KRVCNoticeDialog::paintBar(int value) {
  m_nShown = value;
  if (!m_pPicture) return;
  if (m_pBarBackground) m_pPicture->copyFrom(88, 151, m_pBarBackground->getHandle(), RECT{0, 0, 128, 10});
  // The full bar is 128 pixels: 30 of 100 gives 38 after integer division. The clamp keeps values
  // beyond the maximum inside the bar, and a bar that does not animate is drawn full.
  const int width = m_bAnimated ? 128 * std::clamp(value, 0, m_nMaximum) / std::max(m_nMaximum, 1) : 128;
  if (m_pBarSheet && width > 0) m_pPicture->copyFrom(88, 151, m_pBarSheet->getHandle(), RECT{264, m_nBarRow, 264 + width, m_nBarRow + 10});
}

void KRVCNoticeDialog::startTimers() {
  // With nothing to animate, the three seconds start at once. Otherwise drawBar arms the close
  // timer when the bar arrives, so just one of the two flags is set at a time.
  if (!m_bAnimated || m_nBefore == m_nAfter) {
    SetTimer(m_hWnd, kCloseTimer, 3000, nullptr);
    m_bCloseTimer = 1;
  } else {
    SetTimer(m_hWnd, kBarTimer, 40, nullptr);
    m_bBarTimer = 1;
  }
}

// Counts from the starting value, not the shown one, and stops at the target: from 80 to 77 the
// steps give 79, 78, 77.
int KRVCNoticeDialog::nextBarValue() const {
  const int step = m_nStep + 1;
  return m_nAfter > m_nBefore ? std::min(m_nBefore + step, m_nAfter) : std::max(m_nBefore - step, m_nAfter);
}

void KRVCNoticeDialog::drawBar(BYTE toEnd) {
  int value;
  if (toEnd) {
    // Jumping to the end also sets the step count to the full distance, as if each step had run.
    m_nStep = std::abs(m_nAfter - m_nBefore);
    value = m_nAfter;
  } else {
    // The value is taken before the count rises, because nextBarValue already adds one to m_nStep.
    value = nextBarValue();
    ++m_nStep;
  }
  paintBar(value);
  RECT bar{88, 151, 216, 161};
  InvalidateRect(m_hWnd, &bar, FALSE);
  UpdateWindow(m_hWnd);
  if (value == m_nAfter) {
    KillTimer(m_hWnd, kBarTimer);
    m_bBarTimer = 0;
    SetTimer(m_hWnd, kCloseTimer, 3000, nullptr);
    m_bCloseTimer = 1;
  }
}

int KRVCNoticeDialog::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_TIMER:
      // A tick already queued when the bar timer was killed can still arrive; the flag makes it
      // harmless.
      if (msg.wParam == kBarTimer && m_bBarTimer) drawBar(0);
      else if (msg.wParam == kCloseTimer) close(1);
      return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // A click while the bar runs only finishes it; a further click closes the notice.
      if (m_bCloseTimer) close(1);
      else if (m_bBarTimer) drawBar(1);
      return 1;
    case WM_CLOSE: close(0); return 1;
    case WM_DESTROY:
      if (m_bCloseTimer) KillTimer(m_hWnd, kCloseTimer);
      if (m_bBarTimer) KillTimer(m_hWnd, kBarTimer);
      return 0;
  }
  return KRVCNoticePopup::onMessage(msg);
}

namespace {

int landKind(const KRVCLand* land) { return land ? land->pictureKind : -1; }
int landCategory(const KRVCLand* land) { return land ? land->category : 0; }

}  // namespace

KRVCOccupationNotice::KRVCOccupationNotice(qkCWindow* parent, const KRVCGame& world, const KRVCBuilding& after,
                                           const KRVCBuilding& before, int newOwner)
    : KRVCNoticeDialog(parent, "occupation.bmp", occupationBandOf(landKind(landOf(world, after.m_land)))) {
  const KRVCLand* land = landOf(world, after.m_land);
  // At least 1, so an unknown land cannot cause a division by zero.
  m_nMaximum = std::max(land ? land->occupationStrength : 1, 1);
  m_nBefore = before.m_occupation;
  m_nAfter = after.m_occupation;
  // Colour strips are 10 pixels high from row 64: owner 2 uses row 84. The owner before the event
  // decides the colour.
  m_nBarRow = 64 + 10 * before.m_owner;
  // Without the occupation-durability rule the bar stands full in the new owner's colour.
  if (!world.isRuleOn(5)) {
    m_bAnimated = false;
    m_nBefore = m_nAfter = m_nMaximum;
    // newOwner counts from 0 while m_owner counts from 1, hence the added one: newOwner 2 gives
    // row 94.
    m_nBarRow = 64 + 10 * (newOwner + 1);
  }
}

KRVCDestructionNotice::KRVCDestructionNotice(qkCWindow* parent, const KRVCGame& world, const KRVCBuilding& after,
                                             const KRVCBuilding& before, int repairMode)
    : KRVCNoticeDialog(parent, repairMode ? "repair.bmp" : "destruction.bmp",
                       destructionBandOf(landKind(landOf(world, after.m_land)), landCategory(landOf(world, after.m_land)))) {
  const KRVCLand* land = landOf(world, after.m_land);
  const int maximum = std::max(land ? land->durability : 1, 1);
  m_nMaximum = 100;
  // Works in percent, so the run's length does not depend on the land's durability: 45 to 30 of 60
  // becomes 75 to 50, 25 steps or one second. Rounding can hide a small change: 200 and 199 of 300
  // both give 66, and the bar stands still.
  m_nBefore = 100 * before.m_durability / maximum;
  m_nAfter = 100 * after.m_durability / maximum;
  m_nBarRow = 64 + 10 * before.m_owner;
}

KRVCPillboxDestructionNotice::KRVCPillboxDestructionNotice(qkCWindow* parent, const KRVCGame& world, const KRVCPillbox& after,
                                                           const KRVCPillbox& before)
    : KRVCNoticeDialog(parent, "destruction.bmp", 13) {
  const KRVCGameTables* tables = world.getGameTables();
  // The limit comes from the land entry that the tables name for pillboxes; band and bar row are
  // fixed.
  const KRVCLand* land = tables ? landOf(world, tables->specialLands.pillbox) : nullptr;
  const int maximum = std::max(land ? land->durability : 1, 1);
  m_nMaximum = 100;
  m_nBefore = 100 * before.m_durability / maximum;
  m_nAfter = 100 * after.m_durability / maximum;
  m_nBarRow = 64;
}
