/*
 * Connects window objects to system controls and filters what those controls receive. A control
 * first tries to bind to the item with its id in the parent's window, and createInRect creates a
 * window only when that binding fails. Once it is bound, its messages pass through onMessage,
 * where 1 means the message was dealt with here and 0 lets it go on. The edit puts its character
 * filter in front of the common key and focus handling. The list view and tooltip methods are
 * wrappers that send control messages, so they need the window to exist first.
 */
#include "framework/control/control.h"

#include "platform/core/cp932.h"

qkCControl::qkCControl(const char* className, qkCWindow* parent, UINT id, DWORD style) : qkCWindow(className, parent, id) {
  m_dwStyle = WS_CHILD | WS_VISIBLE | style;
  attachToDialogItem();
}

// Calling this again is harmless, since a bound control returns at once. False only means there is
// no parent window or item yet; createInRect then tries again.
bool qkCControl::attachToDialogItem() {
  if (m_hWnd) return true;
  if (!m_pParent || !m_pParent->getHandle()) return false;
  HWND item = GetDlgItem(m_pParent->getHandle(), static_cast<int>(m_nId));
  if (!item) return false;
  attach(item, false);
  return true;
}

bool qkCControl::createInRect(int x, int y, int width, int height) { return createInRectWithText(nullptr, x, y, width, height); }

bool qkCControl::createInRectWithText(const char* text, int x, int y, int width, int height) {
  m_x = x;
  m_y = y;
  m_nWidth = width;
  m_nHeight = height;
  // A dialog item that is found keeps its own place and text: the rectangle stored above and the
  // text are used only when create() has to make the window.
  if (attachToDialogItem()) return true;
  m_pszWindowName = text;
  bool created = create();
  // The text is the caller's and is lent for the length of create(), so the pointer is cleared and
  // cannot outlive the caller's buffer.
  m_pszWindowName = nullptr;
  return created;
}

// The receiver is looked up from the window's actual parent, not from m_pParent, and the notice is
// posted, so the parent handles it after the current message is done.
void qkCControl::postNotice(UINT message, WPARAM wParam, LPARAM lParam) {
  qkCWindow* parent = qkCWindow::fromHandle(GetParent(m_hWnd));
  if (parent && parent->getHandle()) PostMessageA(parent->getHandle(), message, wParam, lParam);
}

int qkCControl::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_KEYDOWN: {
      int key = static_cast<int>(msg.wParam);
      if (key == VK_RETURN && m_bEnterClicks) {
        PostMessageA(m_hWnd, BM_CLICK, 0, 0);
        return 1;
      }
      qkCWindow* target = nullptr;
      // The high bit of GetAsyncKeyState says Shift is down now, which turns Tab backwards. At an
      // end of the chain target stays null and the key goes on to the notices below.
      if (key == VK_TAB) target = (GetAsyncKeyState(VK_SHIFT) & 0x8000) ? m_pPrevControl : m_pNextControl;
      else if (key == VK_DOWN) target = m_pNextControl;
      else if (key == VK_UP) target = m_pPrevControl;
      if (target) {
        SetFocus(target->getHandle());
        return 1;
      }
      // The general key notice comes first: with both flags set, Escape is posted as
      // WM_CONTROL_KEYDOWN and not as WM_CONTROL_ESCAPE.
      if (m_bKeyNotice) postNotice(WM_CONTROL_KEYDOWN, msg.wParam, msg.lParam);
      else if (m_bEscapeNotice && key == VK_ESCAPE) postNotice(WM_CONTROL_ESCAPE, msg.wParam, msg.lParam);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (m_bFocusNotice)
        postNotice(msg.message == WM_SETFOCUS ? WM_CONTROL_SETFOCUS : WM_CONTROL_KILLFOCUS, msg.wParam, reinterpret_cast<LPARAM>(this));
      return 0;
    case WM_MOUSEMOVE:
      // The focus test keeps repeated mouse moves from setting the focus again.
      if (m_bFocusOnHover && GetFocus() != m_hWnd) SetFocus(m_hWnd);
      return 0;
    default: return 0;
  }
}

qkCEdit::qkCEdit(qkCWindow* parent, UINT id, DWORD style, DWORD exStyle) : qkCControl(WC_EDITA, parent, id, style) {
  m_dwExStyle = exStyle;
}

// Null removes the list. An empty allowed list refuses each character it is asked about, while an
// empty forbidden list refuses none.
void qkCEdit::setAllowedChars(const char* text) { m_pszAllowed = text ? std::make_unique<std::string>(text) : nullptr; }
void qkCEdit::setForbiddenChars(const char* text) { m_pszForbidden = text ? std::make_unique<std::string>(text) : nullptr; }

namespace {
// Whether list holds the character, walking the list a whole character at a time.
bool listHolds(const std::string& list, const std::string& character) {
  // Stepping by whole characters stops false matches inside a pair: in a list holding the bytes 83
  // 5C, a typed 5C is compared with the two-byte character, fails, and the walk moves past both
  // bytes.
  for (std::size_t at = 0; at < list.size(); at += cp932::charLength(list, at))
    if (list.compare(at, cp932::charLength(list, at), character) == 0) return true;
  return false;
}
}  // namespace

// Both lists must agree, so a character found in both is refused.
bool qkCEdit::accepts(const std::string& character) const {
  if (m_pszAllowed && !listHolds(*m_pszAllowed, character)) return false;
  if (m_pszForbidden && listHolds(*m_pszForbidden, character)) return false;
  return true;
}

int qkCEdit::onMessage(qkCMessage& msg) {
  if (msg.message != WM_CHAR) return qkCControl::onMessage(msg);
  auto code = static_cast<unsigned char>(msg.wParam & 0xFF);
  // A double-byte character comes as a lead byte and then a trail byte; it is judged whole, so that
  // a trail byte that looks like a listed single-byte character neither splits nor passes it.
  if (m_pendingLead) {
    std::string character{static_cast<char>(m_pendingLead), static_cast<char>(code)};
    unsigned char lead = m_pendingLead;
    // Cleared before the verdict, so a refused pair leaves nothing behind to join with the next
    // byte typed.
    m_pendingLead = 0;
    if (!accepts(character)) return 1;
    // The lead byte was held back when it came, so it is handed straight to the control's earlier
    // procedure; sending it as a message would bring it back here. The trail byte follows by
    // returning 0.
    if (m_pfnPreviousProc) CallWindowProcA(m_pfnPreviousProc, m_hWnd, WM_CHAR, lead, msg.lParam);
    return 0;
  }
  // Backspace (8), Tab (9) and Enter (13) are in this range, so an allowed list need not name
  // them.
  if (code <= 19) return 0;
  if (cp932::isLeadByte(code)) {
    m_pendingLead = code;
    return 1;
  }
  return accepts(std::string(1, static_cast<char>(code))) ? 0 : 1;
}

int qkCListView::insertColumn(int index, const char* text, int width) {
  LVCOLUMNA column;
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM | (text ? LVCF_TEXT : 0);
  column.fmt = LVCFMT_LEFT;
  column.cx = width;
  column.pszText = const_cast<LPSTR>(text);
  column.iSubItem = index;
  return static_cast<int>(SendMessageA(m_hWnd, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)));
}

// Column 0 inserts a new row and the other columns fill in an existing one, so a row's column 0
// has to be set first. The data value is stored only with column 0.
void qkCListView::setItem(int row, int subItem, const char* text, LPARAM data) {
  LVITEMA item;
  item.iItem = row;
  item.iSubItem = subItem;
  item.pszText = const_cast<LPSTR>(text);
  if (subItem == 0) {
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.lParam = data;
    SendMessageA(m_hWnd, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  } else {
    item.mask = LVIF_TEXT;
    SendMessageA(m_hWnd, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
}

// Falls back to the first child window when none has the header class, and gives null when there
// are no children.
HWND qkCListView::getHeader() {
  if (HWND header = findChildByClass(WC_HEADERA)) return header;
  std::vector<HWND> children;
  getChildWindows(children);
  return children.empty() ? nullptr : children.front();
}

void qkCListView::setHeaderFont(HFONT font) {
  if (HWND header = getHeader()) SendMessageA(header, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
}

qkCToolTip::qkCToolTip(qkCWindow* owner) : qkCWindow(TOOLTIPS_CLASSA, owner, 0), m_pOwner(owner) {
  m_dwStyle = TTS_ALWAYSTIP;
}

LRESULT qkCToolTip::addTool(HWND tool, const char* text) {
  TOOLINFOA info;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = m_pOwner ? m_pOwner->getHandle() : nullptr;
  info.uId = reinterpret_cast<UINT_PTR>(tool);
  info.lpszText = const_cast<LPSTR>(text);
  return SendMessageA(m_hWnd, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

LRESULT qkCToolTip::addToolRect(UINT_PTR id, const RECT& rect, const char* text) {
  TOOLINFOA info;
  info.hwnd = m_pOwner ? m_pOwner->getHandle() : nullptr;
  info.uId = id;
  info.rect = rect;
  info.lpszText = const_cast<LPSTR>(text);
  return SendMessageA(m_hWnd, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

void qkCToolTip::deleteAllTools() {
  TOOLINFOA info;
  // Index 0 is asked for each time because deleting a tool moves the next one into its place; the
  // loop ends when none is left.
  while (SendMessageA(m_hWnd, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&info))) {
    SendMessageA(m_hWnd, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    info = TOOLINFOA{};
  }
}
