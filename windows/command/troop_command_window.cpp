/*
 * Shows a popup near a troop's route end with two pages of buttons, orders (page 0) and stances
 * (page 1), and hands the choice to a relay. After construction, createWindow must run: it creates
 * the window, places it and builds the buttons, whose enabled states are worked out then from the
 * troop, the rules and the weapon tables. onCommand turns a button's id into an order code or a
 * stance number. The interception state is kept in m_bIntercept and goes out with each order.
 * Choosing or cancelling posts to the relay and leaves the window open.
 */
#include "windows/command/troop_command_window.h"

#include "framework/base/error.h"
#include "framework/gdi/dc.h"
#include "platform/core/paint.h"
#include "windows/common/moving_rect.h"
#include "windows/common/shadow_shape.h"
#include "world/model/game.h"

namespace {

// One order button: its column among the button pictures, control id, place and tip. The code is
// both the bit tested in the available-command mask and the number posted. Fast movement shares
// code 1 with waiting, and the fast flag tells the two apart.
struct OrderButton {
  int column;
  UINT id;
  int x, y;
  const char* tip;
  int code;  // -1: the interception toggle
  bool fast;
};
constexpr OrderButton kOrders[] = {
    {0, 1016, 36, 40, "待機", 1, false},      {1, 1018, 60, 40, "高速移動", 1, true},  {2, 1003, 84, 40, "変形", 9, false},
    {3, 1008, 108, 40, "収納", 17, false},    {4, 1000, 36, 76, "攻撃", 5, false},     {5, 1001, 60, 76, "射撃", 6, false},
    {6, 1017, 84, 76, "要撃", 4, false},      {7, 1004, 108, 76, "破壊", 7, false},    {8, 1006, 36, 112, "合流", 14, false},
    {9, 1007, 60, 112, "分散", 15, false},    {11, 1009, 84, 112, "搭載", 16, false},  {10, 1014, 108, 112, "解散", 18, false},
    {12, 1002, 36, 148, "占領", 10, false},   {13, 1005, 60, 148, "修復", 8, false},   {14, 1013, 84, 148, "補給", 11, false},
    {15, 1010, 108, 148, "武装交換", 13, false}, {16, 1028, 36, 172, "迎撃", -1, false}, {17, 1015, 60, 172, "妨害", 21, false},
    {18, 1012, 84, 172, "ﾄｰﾁｶ設営", 19, false}, {19, 1011, 108, 172, "架橋", 20, false},
};
// Ids and tips run in step, and the index is the stance number that is posted, so the three must
// keep one order. The ids themselves are not consecutive: stance 0 has 1025.
constexpr UINT kStanceIds[7] = {1025, 1019, 1020, 1021, 1022, 1023, 1024};
constexpr const char* kStanceTips[7] = {"遊撃", "攻撃重視", "防衛重視", "索敵重視", "破壊重視", "占領重視", "修復重視"};
constexpr UINT kToStances = 1026;
constexpr UINT kToCommands = 1027;
constexpr UINT kInterceptToggle = 1028;
constexpr int kRuleFastMove = 19;

}  // namespace

KRVCTroopCommandWindow::KRVCTroopCommandWindow(qkCWindow* parent, KRVCGame& world, KRVCTroopCommandRelay& relay, int anchorX,
                                               int anchorY, int list, int index, int col, int row, int page,
                                               const std::string& programFolder, int routeCost)
    : qkCWindow(kClassName, parent, 0), m_world(world), m_relay(relay), m_nAnchorX(anchorX), m_nAnchorY(anchorY),
      m_nList(list), m_nIndex(index), m_nCol(col), m_nRow(row), m_nPage(page), m_nRouteCost(routeCost),
      m_programFolder(programFolder) {
  try {
    // The folder is joined without a separator, so it must end in one. The flag is set after
    // loading, so a throw leaves it unset and WM_PAINT fills the page with a plain colour.
    m_commandBackground.loadFile((m_programFolder + "bmp\\com_bg.bmp").c_str());
    m_bCommandBackground = true;
  } catch (qkCError* error) {
    delete error;  // the page is drawn without its picture
  }
  try {
    m_autoBackground.loadFile((m_programFolder + "bmp\\auto_bg.bmp").c_str());
    m_bAutoBackground = true;
  } catch (qkCError* error) {
    delete error;  // the page is drawn without its picture
  }
}

KRVCTroopCommandWindow::~KRVCTroopCommandWindow() {
  m_orderButtons.clear();
  m_stanceButtons.clear();
  // Destroyed in this class's own destructor, while onMessage is still the override that saves the
  // placement on WM_DESTROY. IsWindow covers a handle that has already gone.
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

bool KRVCTroopCommandWindow::createWindow() {
  // Without a class brush Windows paints no background, so WM_PAINT covers the page itself. Class,
  // styles and size must be set before create().
  m_windowClass.hbrBackground = nullptr;
  m_dwStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  m_dwExStyle = WS_EX_TOOLWINDOW;
  m_nWidth = kWidth;
  m_nHeight = kHeight;
  if (!create()) return false;
  SetWindowTextA(m_hWnd, "行動");
  placeWindow();
  createChildren();
  return true;
}

// Near the route end, or where the player last left the window when he keeps it fixed; wholly on
// the work area either way.
void KRVCTroopCommandWindow::placeWindow() {
  POINT at{m_nAnchorX, m_nAnchorY};
  // The anchor is in the parent's client coordinates, the saved placement in screen coordinates,
  // so the conversion comes first.
  if (m_pParent) ClientToScreen(m_pParent->getHandle(), &at);
  if (m_world.environment().TroopCommandFix == 1) {
    // The anchor doubles as the default when no position has been saved yet.
    at.x = readPlacementValue(kClassName, "WindowPosLeft", at.x);
    at.y = readPlacementValue(kClassName, "WindowPosTop", at.y);
  }
  moveInWorkArea(at.x, at.y, kWidth, kHeight, FALSE, 1);
}

void KRVCTroopCommandWindow::createChildren() {
  m_pToolTip = new qkCToolTip(this);
  m_pToolTip->create();
  // No initial delay: the tips appear at once.
  SendMessageA(m_pToolTip->getHandle(), TTM_SETDELAYTIME, TTDT_INITIAL, 0);
  m_toCommands = std::unique_ptr<qkCSkinButton>(::new qkCSkinAutoBtn64x24(this, 0, kToCommands, 8, 6));
  m_toStances = std::unique_ptr<qkCSkinButton>(::new qkCSkinAutoBtn64x24(this, 1, kToStances, 72, 6));
  // The current page's own button is disabled; onCommand swaps the pair on each change.
  EnableWindow(m_toCommands->getHandle(), m_nPage != 0);
  EnableWindow(m_toStances->getHandle(), m_nPage != 1);
  const int mask = m_world.getAvailableCommands(m_nList, m_nIndex, m_nCol, m_nRow);
  const KRVCTroop* t = m_world.findTroop(m_nList, m_nIndex);
  const KRVCGameTables* data = m_world.getGameTables();
  // Null when the troop is gone or its weapon is outside the table; fast movement and interception
  // are then disabled.
  const KRVCWeapon* w = t && data && t->m_weapon < data->weapons.size() ? &data->weapons[t->m_weapon] : nullptr;
  for (const OrderButton& b : kOrders) {
    std::unique_ptr<qkCSkinButton> button(::new qkCSkinComBtn(this, b.column, b.id, b.x, b.y));
    // Code 5 tests bit 32. The sign test must come first, because shifting by the toggle's -1 is
    // undefined.
    bool enabled = b.code >= 0 && (mask & (1 << b.code)) != 0;
    if (b.fast) {
      // Replaces the mask's answer: the rule must be on, the weapon must have fast movement with
      // this pack, and the fuel must cover twice the route, so a route of 30 needs 60.
      enabled = m_world.getRuleValue(kRuleFastMove) == 1 && w && t && w->hasFastMove(t->m_pack) && t &&
                2 * m_nRouteCost <= t->m_fuel;
    }
    if (b.code < 0) {
      bool loaded = false;
      // One armed slot with ammunition in the pack is enough. The tables are asked by weapon and
      // pack, so rounds already fired make no difference.
      for (int s = 0; w && t && s < KRVCTroop::kSlotCount; ++s)
        loaded |= m_world.getTables().hasArmament(t->m_weapon, s) && m_world.getTables().getPackAmmo(t->m_weapon, t->m_pack, s) > 0;
      enabled = w && w->hasColumns27To31() && loaded;
      if (enabled) {
        // The toggle starts from the troop's present state, which orders then carry even if it is
        // never pressed.
        m_bIntercept = m_world.isInterceptOn(m_nList, m_nIndex);
        button->m_bLatched = m_bIntercept ? 1 : 0;
      }
    }
    EnableWindow(button->getHandle(), enabled);
    m_pToolTip->addTool(button->getHandle(), b.tip);
    ShowWindow(button->getHandle(), SW_HIDE);
    m_orderButtons.push_back(std::move(button));
  }
  const int groups = m_world.getCommandGroupMask(m_nList, m_nIndex);
  for (int stance = 0; stance < 7; ++stance) {
    std::unique_ptr<qkCSkinButton> button(::new qkCSkinAutoBtn128x24(this, stance, kStanceIds[stance], 8, 34 + 24 * stance));
    // Stance 0 is open to each troop; the others need their bit, so stance 3 needs 8.
    EnableWindow(button->getHandle(), stance == 0 || (groups & (1 << stance)) != 0);
    m_pToolTip->addTool(button->getHandle(), kStanceTips[stance]);
    ShowWindow(button->getHandle(), SW_HIDE);
    m_stanceButtons.push_back(std::move(button));
  }
  // Both lists must be filled by now: the buttons were created hidden, and showPage may index the
  // stance list.
  showPage(m_nPage);
  setShadowedShape(m_hWnd, kWidth, kHeight);
  ShowWindow(m_hWnd, SW_SHOW);
  SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  UpdateWindow(m_hWnd);
}

void KRVCTroopCommandWindow::showPage(int page) {
  m_nPage = page;
  for (auto& b : m_orderButtons) ShowWindow(b->getHandle(), page == 0 ? SW_SHOW : SW_HIDE);
  for (auto& b : m_stanceButtons) ShowWindow(b->getHandle(), page == 1 ? SW_SHOW : SW_HIDE);
  InvalidateRect(m_hWnd, nullptr, TRUE);
  if (page == 1) {
    const KRVCTroop* t = m_world.findTroop(m_nList, m_nIndex);
    // Focus marks the stance in force, unless the troop is under manual control. The buttons were
    // added in stance order, so the strategy is the index, and the limit of 7 keeps it inside the
    // list.
    if (t && !t->hasFlag(KRVCTroop::ManualControl) && t->m_strategy < 7) SetFocus(m_stanceButtons[t->m_strategy]->getHandle());
  }
}

// Searches both pages, hidden or not, then the two page buttons; an unknown id gives null, which
// isButtonEnabled reports as not enabled.
HWND KRVCTroopCommandWindow::getButton(UINT id) const {
  for (const auto& b : m_orderButtons)
    if (GetDlgCtrlID(b->getHandle()) == static_cast<int>(id)) return b->getHandle();
  for (const auto& b : m_stanceButtons)
    if (GetDlgCtrlID(b->getHandle()) == static_cast<int>(id)) return b->getHandle();
  if (id == kToCommands && m_toCommands) return m_toCommands->getHandle();
  if (id == kToStances && m_toStances) return m_toStances->getHandle();
  return nullptr;
}

bool KRVCTroopCommandWindow::isButtonEnabled(UINT id) const {
  HWND h = getButton(id);
  return h && IsWindowEnabled(h);
}

void KRVCTroopCommandWindow::postCommand(int code, bool fast) { m_relay.postTroopCommand(code, fast, m_bIntercept); }

// The toggle shows its state latched; every later order of the window carries it.
void KRVCTroopCommandWindow::setIntercept(bool on) {
  m_bIntercept = on;
  HWND toggle = getButton(kInterceptToggle);
  if (auto* button = dynamic_cast<qkCSkinButton*>(qkCWindow::fromHandle(toggle))) button->m_bLatched = on ? 1 : 0;
  InvalidateRect(toggle, nullptr, FALSE);
  UpdateWindow(toggle);
}

int KRVCTroopCommandWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  // Each page button acts from the other page alone. Its counterpart is enabled in the same step,
  // so one way back stays open.
  if (id == kToStances && m_nPage == 0) {
    EnableWindow(m_toStances->getHandle(), FALSE);
    EnableWindow(m_toCommands->getHandle(), TRUE);
    showPage(1);
    return 1;
  }
  if (id == kToCommands && m_nPage == 1) {
    EnableWindow(m_toCommands->getHandle(), FALSE);
    EnableWindow(m_toStances->getHandle(), TRUE);
    showPage(0);
    return 1;
  }
  // The toggle posts nothing by itself; the new state travels with the next order.
  if (id == kInterceptToggle) {
    setIntercept(!m_bIntercept);
    return 1;
  }
  for (const OrderButton& b : kOrders)
    if (b.id == id && b.code >= 0) {
      postCommand(b.code, b.fast);
      return 1;
    }
  for (int stance = 0; stance < 7; ++stance)
    if (kStanceIds[stance] == id) {
      m_relay.postAutoMove(stance);
      return 1;
    }
  return qkCWindow::onCommand(msg, id, code);
}

int KRVCTroopCommandWindow::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_PAINT: {
      qkCPaintDC target(m_hWnd);
      const bool commands = m_nPage == 0;
      if (commands ? m_bCommandBackground : m_bAutoBackground) {
        const qkCBitmap& bg = commands ? m_commandBackground : m_autoBackground;
        const SIZE size = bg.getSize();
        target.drawBitmap(0, 0, bg.getHandle(), RECT{0, 0, size.cx, size.cy});
      } else {
        target.fillRect(0, 0, kWidth - 9, kHeight - 9, RGB(48, 56, 72));
      }
      return 1;
    }
    case WM_ERASEBKGND: msg.result = 1; return 1;
    // The whole window counts as caption, so it can be dragged anywhere outside its buttons. Right
    // clicks there therefore arrive as WM_NCRBUTTONDOWN, handled below.
    case WM_NCHITTEST: msg.result = HTCAPTION; return 1;
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); return 0;
    case WM_DESTROY: savePlacement(kClassName); return 0;
    case WM_CLOSE:
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
      m_relay.postTroopCommand(CodeCancel, false, false);
      return 1;
    case WM_PARENTNOTIFY:
      // A right click on a button goes to the button, and Windows tells the parent through this
      // message with the event in the low word. Without it, cancelling would fail over the
      // buttons.
      if ((msg.wParam & 0xFFFF) == WM_RBUTTONDOWN) m_relay.postTroopCommand(CodeCancel, false, false);
      return 1;
    default: return 0;
  }
}
