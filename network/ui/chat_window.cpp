/*
 * Shows chat lines and notices in an owner-drawn list and sends the player's typed lines to ticked
 * participants. A posted line arrives in onMessage as a heap record, which addLine turns into a
 * Line kept in m_lines; a typed line passes through sendChatMessage to the network thread and to
 * the same addLine. The list box holds no text, so its item indexes must keep step with m_lines.
 * piecesOf and layOutRows serve both measuring and drawing, which keeps item heights and painted
 * rows equal. Recipients are held as a bit mask by slot, while boxes and marks are numbered by
 * slot before play and by side during it.
 */
#include "network/ui/chat_window.h"

#include <algorithm>
#include <cstring>

#include "framework/control/control.h"
#include "network/dplay.h"
#include "network/net_thread.h"
#include "network/ui/chat_line_record.h"
#include "network/ui/net_dialog_common.h"
#include "platform/controls/controls.h"
#include "platform/core/cp932.h"
#include "platform/core/paint.h"
#include "platform/core/message_queue.h"
#include "platform/core/timer.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/control_structs.h"
#include "platform/ui/desktop.h"
#include "platform/ui/window_manager.h"
#include "windows/common/moving_rect.h"
#include "windows/common/text_cells.h"
#include "windows/common/window_context.h"
#include "world/model/game.h"

namespace {

// WM_TIMER is acted on for this id alone; other timer ids get 0 back from onMessage.
constexpr UINT_PTR kTimerId = 1;
// The chat messages of the main window's relays.
constexpr UINT kAddLine = 1129, kUpdateMembers = 1130, kRemoveMember = 1131, kRepaintLog = 1132,
               kRepaintMembers = 1133, kMarkPlayers = 1134, kMarkSides = 1135;
// Goes the other way from the messages above: this window posts it to its owner on WM_CLOSE.
constexpr UINT kMainHideChat = 1185;

// Indexed by side, 0 to 7. There is no bounds check here, so the code that looks a colour up has
// to rule out other values first.
constexpr COLORREF kSideColours[8] = {RGB(0, 80, 240), RGB(224, 0, 0),   RGB(0, 160, 80),  RGB(200, 160, 0),
                                      RGB(160, 0, 200), RGB(0, 200, 240), RGB(240, 144, 0), RGB(240, 48, 160)};
constexpr COLORREF kNoticeRed = RGB(224, 0, 0);

// Halves each channel to darken a side's colour for lines sent to some: RGB(200, 160, 0) becomes
// RGB(100, 80, 0).
COLORREF half(COLORREF c) { return RGB(GetRValue(c) / 2, GetGValue(c) / 2, GetBValue(c) / 2); }

// Lead bytes of code page 932. The bytes 0xA0 to 0xDF between the two ranges stand alone,
// half-width katakana among them. The parameter is unsigned because a plain char may be signed,
// and 0x81 would then compare as a negative number.
bool isLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// One run of a line as it is drawn: the mark before the name, a name, a separator or the text.
struct Piece {
  // The role decides the colour in drawLine; Plain takes the line's base colour, red for a notice
  // and black otherwise.
  enum Role { Plain, SenderName, Separator, RecipientName };
  std::string text;
  Role role = Plain;
  int slot = -1;  // the recipient's slot for a recipient name
};

// The runs of a line: "<" and the name for a line to all or a notice, ">>" and the recipients for
// an own line to some, the sender's name for a received line to some; then the line's text.
std::vector<Piece> piecesOf(const KRVCChatWindow::Line& line) {
  using W = KRVCChatWindow;
  // The punctuation after the names is already at the front of line.text, put there by addLine, so
  // the two must be changed together. With the text "hi", a line to all from Aki reads "<Aki>:hi",
  // an own line to two reads ">>Aki,Ben:hi", and a received line to some reads "Aki>>:hi".
  std::vector<Piece> pieces;
  const bool toSome = (line.flags & W::kToSome) != 0;
  if (!toSome || (line.flags & W::kNotice)) {
    // A notice without a player has an empty name and gets no bracket, so its text stands alone.
    if (line.player) pieces.push_back({"<"});
    pieces.push_back({line.name, Piece::SenderName});
  } else if (line.flags & W::kWithRecipients) {
    pieces.push_back({">>"});
    for (std::size_t i = 0; i < line.recipients.size(); ++i) {
      if (i) pieces.push_back({",", Piece::Separator});
      pieces.push_back({line.recipients[i].second, Piece::RecipientName, line.recipients[i].first});
    }
  } else {
    pieces.push_back({line.name, Piece::SenderName});
  }
  pieces.push_back({line.text});
  return pieces;
}

// Lays the characters of the runs out in rows of 64 bytes, where a double-byte character never
// starts in a row's last byte; visit(piece, offset, width, startsRow) sees each character. Answers
// the number of rows (at least one): what is measured is what is drawn.
template <class Visit>
int layOutRows(const std::vector<Piece>& pieces, Visit visit) {
  // The count of used bytes carries over from one run to the next, so a name and the text after it
  // share a row. Rows are measured in bytes and not in pixels, which makes the row count
  // independent of the font.
  int rows = 1, used = 0;
  for (const Piece& piece : pieces) {
    for (std::size_t i = 0; i < piece.text.size();) {
      // A lead byte that ends its run counts as one byte; taking two would read past the run's
      // text.
      const std::size_t width = isLead(static_cast<unsigned char>(piece.text[i])) && i + 1 < piece.text.size() ? 2 : 1;
      // With 62 bytes used, a double-byte character still fits (64); with 63 used it would reach
      // 65, so it opens the next row and the last byte stays empty.
      const bool startsRow = used + static_cast<int>(width) > KRVCChatWindow::kRowBytes;
      if (startsRow) {
        ++rows;
        used = 0;
      }
      // Called before the width is added, so that startsRow tells the visitor to move to the new
      // row before it draws this character.
      visit(piece, i, width, startsRow);
      used += static_cast<int>(width);
      i += width;
    }
  }
  return rows;
}

}  // namespace

// The style, size and position members are filled in first, since create() builds the window from
// them. The children need the window's handle, and showMembers reads the ticks of the children,
// which fixes the order of the calls below.
KRVCChatWindow::KRVCChatWindow(qkCWindow* owner, DPlay& session, std::function<void()> ring)
    : qkCWindow(kClassName, nullptr, 0), m_session(session), m_ring(std::move(ring)) {
  m_pszWindowName = "チャット";
  m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  m_dwExStyle = WS_EX_TOOLWINDOW;
  windowClass().hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  // The client area is to be 430 by 190; AdjustWindowRectEx adds the caption and borders for these
  // styles, so the styles must be set before it.
  RECT frame{0, 0, 430, 190};
  AdjustWindowRectEx(&frame, m_dwStyle, FALSE, m_dwExStyle);
  m_nWidth = frame.right - frame.left;
  m_nHeight = frame.bottom - frame.top;
  // Until the player has moved it, the window opens at the top right of the main window's client
  // area, left of the map's vertical scroll bar along its right edge: the screen's corner would
  // cover the main window's caption and menu bar, and the client area's top left the connection
  // dialog, which is up there as the window opens.
  POINT first{0, 0};
  if (HWND main = owner ? owner->getHandle() : nullptr) {
    RECT client{};
    GetClientRect(main, &client);
    // A client area 1000 wide, a scroll bar of 17 and a window of 440 give 543. In a narrower main
    // window the result is held at 0, the client area's left edge, before it is turned into screen
    // coordinates.
    first.x = std::max(0, static_cast<int>(client.right) - GetSystemMetrics(SM_CXVSCROLL) - m_nWidth);
    ClientToScreen(main, &first);
  }
  m_x = readPlacementValue(kClassName, "WindowPosLeft", first.x);
  m_y = readPlacementValue(kClassName, "WindowPosTop", first.y);
  m_pParent = owner;
  create();
  createChildren();
  showMembers(kUpdateMembers);
  SetFocus(item(kInput));
  show(SW_SHOW);
  BringWindowToTop(m_hWnd);
  UpdateWindow(m_hWnd);
  // Fires every 500 ms and drives refreshMarkLooks; WM_DESTROY stops it.
  m_nTimer = SetTimer(m_hWnd, kTimerId, 500, nullptr);
}

KRVCChatWindow::~KRVCChatWindow() = default;

void KRVCChatWindow::createChildren() {
  HFONT font = getWindowContext().font12();
  // For a child window the menu argument carries the control's id, which item() later uses to find
  // it again.
  auto add = [&](const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h) {
    HWND control = CreateWindowExA(0, cls, text, WS_CHILD | style, x, y, w, h, m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    return control;
  };
  add(WC_LISTBOXA, "", WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT, kLog, 8, 9, 410, 99);
  // Boxes and marks start hidden and disabled, in pairs 38 pixels apart. showMembers reveals the
  // pairs that stand for a participant and enables those of the others.
  for (int i = 0; i < 8; ++i) {
    HWND box = add(WC_BUTTONA, "", BS_AUTOCHECKBOX | WS_DISABLED, kFirstBox + i, 8 + 38 * i, 116, 14, 18);
    // Ticked from the start, so the first showMembers puts all the other participants into the
    // recipient mask.
    SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
    add(WC_BUTTONA, "", BS_OWNERDRAW | WS_DISABLED, kFirstMark + i, 22 + 38 * i, 117, 18, 14);
  }
  HWND beep = add(WC_BUTTONA, "着信音", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, kBeep, 320, 116, 60, 18);
  // Without a game the box stays unticked, and the ring stays silent until the player ticks it.
  if (KRVCGame* game = m_session.getWorld()) SendMessageA(beep, BM_SETCHECK, game->environment().ChatBeep ? BST_CHECKED : BST_UNCHECKED, 0);
  // The limit of 256 bytes agrees with the buffer in sendChatMessage and with the cut in addLine.
  SendMessageA(add(WC_EDITA, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kInput, 8, 140, 390, 18), EM_LIMITTEXT, 256, 0);
  // A line field takes Enter as nothing: bound to a control object it tells this window of its keys,
  // so that Enter sends. The object goes with the field.
  (new qkCEdit(this, kInput, 0))->m_bKeyNotice = 1;
  // Disabled while the field is empty; the EN_CHANGE case in onCommand switches it.
  add(WC_BUTTONA, "↑", WS_VISIBLE | WS_DISABLED | WS_TABSTOP | BS_DEFPUSHBUTTON, kSend, 400, 140, 18, 18);
}

void KRVCChatWindow::show(int command) {
  ShowWindow(m_hWnd, command);
  m_bShown = command != SW_HIDE;
}

// A box number is not a slot number once play has begun, so translate it here before touching the
// recipient mask or the table. If slot 5 plays side 2, box 2 answers 5 and its mask bit is 0x20.
// The phase is read on each call, so the same box can stand for another slot after the game
// starts.
int KRVCChatWindow::slotOfBox(int box) const {
  KRVCNetPlayerTable& table = m_session.table();
  if (table.phase.load() < NETPHASE_PLAYING) return table.slotAt(box)->isUsed() ? box : -1;
  const KRVCNetPlayerTable::Slot* slot = table.findSideSlot(box);
  return slot ? slot->slotNumber.load() : -1;
}

// Rebuilds the boxes and the recipient mask from the player table. The two mark messages start
// afresh with all pairs hidden and all boxes ticked; kUpdateMembers keeps the ticks the player has
// set.
void KRVCChatWindow::showMembers(UINT message) {
  KRVCNetPlayerTable& table = m_session.table();
  const bool marks = message == kMarkPlayers || message == kMarkSides;
  if (marks) {
    for (int i = 0; i < 8; ++i) {
      ShowWindow(item(kFirstBox + i), SW_HIDE);
      ShowWindow(item(kFirstMark + i), SW_HIDE);
      SendMessageA(item(kFirstBox + i), BM_SETCHECK, BST_CHECKED, 0);
    }
    m_bSideMarks = message == kMarkSides;
  } else if (message == kMarkPlayers) {
    m_bSideMarks = false;
  }
  // Built anew from the ticks, so no bit of a former participant is carried over. With the local
  // player in slot 0 and ticked boxes for slots 1 and 3, the mask becomes 0x0A.
  m_recipientMask = 0;
  const DPID local = table.localId.load();
  for (int box = 0; box < 8; ++box) {
    const int slot = slotOfBox(box);
    // A box without a participant is passed over and not hidden here; kRemoveMember and the mark
    // messages do the hiding.
    if (slot < 0) continue;
    ShowWindow(item(kFirstBox + box), SW_SHOW);
    ShowWindow(item(kFirstMark + box), SW_SHOW);
    const bool own = table.slotAt(slot)->playerId.load() == local;
    // The local player's own pair is shown but cannot be clicked, and his slot is left out of the
    // mask.
    EnableWindow(item(kFirstBox + box), !own);
    EnableWindow(item(kFirstMark + box), !own);
    if (own) continue;
    const bool checked = SendMessageA(item(kFirstBox + box), BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (marks || checked) m_recipientMask |= static_cast<std::uint16_t>(1u << slot);
  }
  // The names in the log take their colours from the marks and the table, so earlier lines need
  // painting again too.
  InvalidateRect(item(kLog), nullptr, FALSE);
  for (int i = 0; i < 8; ++i) InvalidateRect(item(kFirstMark + i), nullptr, FALSE);
}

void KRVCChatWindow::sendChatMessage() {
  char text[260] = {};
  // The count of 257 includes the closing zero, which leaves 256 bytes of text.
  GetDlgItemTextA(m_hWnd, kInput, text, 257);
  SetDlgItemTextA(m_hWnd, kInput, "");
  // The field has been cleared by now, so input that is refused here is dropped as well.
  if (text[0] == 0 || text[0] == '\r') return;
  KRVCNetPlayerTable& table = m_session.table();
  bool some = false;
  for (int box = 0; box < 8; ++box) {
    const int slot = slotOfBox(box);
    // The local player has no say in whether the line goes to all; an unticked box of any other
    // participant makes it a line to some.
    if (slot < 0 || table.slotAt(slot)->playerId.load() == table.localId.load()) continue;
    if (SendMessageA(item(kFirstBox + box), BM_GETCHECK, 0, 0) != BST_CHECKED) some = true;
  }
  // Bit 15 marks a line that leaves somebody out. With others in slots 1, 2 and 3 and the box of
  // slot 2 unticked, the mask is 0x0A and 0x800A is sent; with all ticked it is 0x000E.
  const std::uint16_t mask = static_cast<std::uint16_t>(m_recipientMask | (some ? 0x8000 : 0));
  if (auto thread = m_session.shareThread()) thread->sendChat(mask, text);
  // The sender's own window shows the line at once, whether or not there was a network thread to
  // send it.
  addLine(table.localId.load(), text, some ? (kToSome | kWithRecipients) : 0);
}

int KRVCChatWindow::rowsOf(const Line& line) {
  return layOutRows(piecesOf(line), [](const Piece&, std::size_t, std::size_t, bool) {});
}

// Runs for own lines, received lines and notices alike: it builds the Line, adds it to the list
// and writes it to the network log. Both flags kToSome and kWithRecipients together mean an own
// line to some.
void KRVCChatWindow::addLine(DPID player, const std::string& message, std::uint8_t flags) {
  KRVCNetPlayerTable& table = m_session.table();
  std::string prefix;
  const bool own = (flags & kToSome) && (flags & kWithRecipients);
  if (own) {
    prefix = ":";
    // Taken from the current ticks, not from an argument, so an own line must be added before the
    // recipients change.
    m_lastOwnMask = static_cast<std::uint8_t>(m_recipientMask & 0xFF);
  } else if (flags & kToSome) {
    prefix = ">>:";
  } else if (flags & kNotice) {
    prefix = player ? ">" : "";
  } else {
    prefix = ">:";
  }
  Line line;
  line.player = player;
  if (player) table.getPlayerName(player, line.name);
  // At most 256 bytes, never half a double-byte character.
  const std::string cut = cp932::truncate(message, 256);
  line.text = prefix + cut;
  line.flags = flags;
  if (own) {
    for (int slot = 0; slot < 8; ++slot) {
      // Names are taken in slot order and stop at six.
      if (!(m_lastOwnMask & (1u << slot)) || line.recipients.size() >= 6) continue;
      std::string name;
      table.getSlotName(slot, name);
      // Names are stored with the line, so it still reads the same after a participant has left or
      // the slot has a new player.
      line.recipients.emplace_back(slot, name);
    }
  }
  HWND log = item(kLog);
  // The oldest line leaves the deque and the list box together; dropping it from just one would
  // make each item draw its neighbour's text.
  if (static_cast<int>(m_lines.size()) >= kMaxLines) {
    m_lines.pop_front();
    SendMessageA(log, LB_DELETESTRING, 0, 0);
  }
  // Must come before LB_ADDSTRING: the list box may ask for the new item's height while adding it,
  // and WM_MEASUREITEM looks the line up in m_lines.
  m_lines.push_back(line);
  const LRESULT at = SendMessageA(log, LB_ADDSTRING, 0, 0);
  // A line of 130 single-byte characters, marks and name included, takes three rows and so 36
  // pixels.
  SendMessageA(log, LB_SETITEMHEIGHT, static_cast<WPARAM>(at), kRowHeight * rowsOf(line));
  // Scrolls to the new line.
  SendMessageA(log, LB_SETTOPINDEX, static_cast<WPARAM>(at), 0);
  InvalidateRect(log, nullptr, FALSE);
  // Every line shown goes to the network log too.
  std::string logged;
  if (own) {
    logged = ">>";
    for (std::size_t i = 0; i < line.recipients.size(); ++i) logged += (i ? "," : "") + line.recipients[i].second;
    logged += ":";
  } else if (flags & kToSome) {
    logged = line.name;
  } else if (player) {
    logged = "<" + line.name;
  }
  m_session.writeNetLog(logged + line.text, false);
}

void KRVCChatWindow::drawLine(const DRAWITEMSTRUCT& d) {
  // Also catches the item number -1, which a list box sends for an empty list and which is a huge
  // value as an unsigned number.
  if (d.itemID >= m_lines.size()) return;
  const Line& line = m_lines[d.itemID];
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  RECT area = d.rcItem;
  FillRect(d.hDC, &area, white);
  DeleteObject(white);
  const bool notice = (line.flags & kNotice) != 0;
  const COLORREF base = notice ? kNoticeRed : RGB(0, 0, 0);
  const bool toSome = (line.flags & kToSome) != 0;
  KRVCNetPlayerTable& table = m_session.table();
  KRVCGame* game = m_session.getWorld();
  // Black unless side marks are on, a network game runs and the sender still has a slot with a
  // side from 0 to 7. A line to some takes the darker half of the side's colour.
  auto senderColour = [&] {
    if (notice) return kNoticeRed;
    const KRVCNetPlayerTable::Slot* slot = table.findSlot(line.player);
    if (!m_bSideMarks || !game || !game->isNetworkGame() || !slot || slot->side.load() >= 8) return RGB(0, 0, 0);
    const COLORREF c = kSideColours[slot->side.load()];
    return toSome ? half(c) : c;
  };
  // Before play the slot number itself picks the colour; during play the side of the slot's player
  // does.
  auto recipientColour = [&](int slot) {
    if (!m_bSideMarks) return RGB(0, 0, 0);
    const KRVCNetPlayerTable::Slot* s = table.slotAt(slot);
    const int side = table.phase.load() == NETPHASE_PLAYING && s ? s->side.load() : slot;
    return side >= 0 && side < 8 ? half(kSideColours[side]) : RGB(0, 0, 0);
  };
  auto colourOf = [&](const Piece& piece) {
    switch (piece.role) {
      case Piece::SenderName: return senderColour();
      case Piece::Separator: return RGB(0, 0, 0);
      case Piece::RecipientName: return recipientColour(piece.slot);
      default: return base;
    }
  };
  SelectObject(d.hDC, getWindowContext().font12());
  SetBkMode(d.hDC, TRANSPARENT);
  int x = d.rcItem.left + 1, y = d.rcItem.top + 1;
  // Characters are drawn one at a time, each moving x on by its measured width, so a row can break
  // at any character and each run can have its own colour. The third row starts 24 pixels below
  // the first.
  layOutRows(piecesOf(line), [&](const Piece& piece, std::size_t at, std::size_t width, bool startsRow) {
    if (startsRow) {
      x = d.rcItem.left + 1;
      y += kRowHeight;
    }
    SetTextColor(d.hDC, colourOf(piece));
    TextOutA(d.hDC, x, y, piece.text.c_str() + at, static_cast<int>(width));
    SIZE size{};
    GetTextExtentPoint32A(d.hDC, piece.text.c_str() + at, static_cast<int>(width), &size);
    x += size.cx;
  });
}

// Compares each mark with the look last remembered and repaints only those that differ, so the
// timer does not make the marks flicker.
void KRVCChatWindow::refreshMarkLooks() {
  KRVCGame* game = m_session.getWorld();
  const std::uint16_t holding = game ? game->getNetHoldMask() : 0;
  const KRVCNetPlayerTable& table = m_session.table();
  for (int box = 0; box < 8; ++box) {
    const int slot = slotOfBox(box);
    if (slot < 0) continue;
    const int side = table.slotAt(slot)->side.load();
    // The hold mask has one bit per side: 0x04 means side 2 holds the game. The test for a side
    // below 8 leaves out players without a side.
    const bool held = side < 8 && (holding >> side & 1) != 0;
    if (held == m_holdingLook[static_cast<std::size_t>(box)]) continue;
    m_holdingLook[static_cast<std::size_t>(box)] = held;
    InvalidateRect(item(kFirstMark + box), nullptr, FALSE);
  }
}

void KRVCChatWindow::drawMark(const DRAWITEMSTRUCT& d) {
  // WM_DRAWITEM passes on only the ids of the eight marks, so box lies in 0 to 7 and can index the
  // colours.
  const int box = static_cast<int>(d.CtlID) - kFirstMark;
  // Pressed while the participant takes part, raised (normal) while his side holds the game.
  const bool holding = showsHolding(box);
  RECT r = d.rcItem;
  // Player marks use an empty sheet and so fall through to the numbered mark drawn below, as do
  // side marks whose sheet cannot be read.
  const KRVCWindowSheet sheet = m_bSideMarks ? getWindowContext().sideMarkSheet() : KRVCWindowSheet();
  if (sheet.canRead()) {
    // The sides' marks: the pressed look in row 0, the normal look in row 1.
    sheet.copyPiece(d.hDC, 18 * box, holding ? 14 : 0, 18, 14, r.left, r.top);
    return;
  }
  HBRUSH fill = CreateSolidBrush(m_bSideMarks ? kSideColours[box] : RGB(255, 255, 255));
  FillRect(d.hDC, &r, fill);
  DeleteObject(fill);
  DrawEdge(d.hDC, &r, holding ? EDGE_RAISED : EDGE_SUNKEN, BF_RECT);
  if (!m_bSideMarks) {
    // Twelve bytes hold any 32-bit number with its sign and closing zero; the marks count from 1,
    // so box 0 shows "1".
    char number[12];
    std::snprintf(number, sizeof number, "%d", box + 1);
    SelectObject(d.hDC, getWindowContext().font12());
    SetBkMode(d.hDC, TRANSPARENT);
    SetTextColor(d.hDC, RGB(0, 0, 0));
    DrawTextA(d.hDC, number, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

int KRVCChatWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  const int n = static_cast<int>(id);
  if (n >= kFirstBox && n < kFirstBox + 8) {
    const int slot = slotOfBox(n - kFirstBox);
    if (slot < 0) return 1;
    // An automatic check box has already changed its tick when the click is reported, so this
    // reads the new state.
    const bool on = SendMessageA(item(n), BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (on) m_recipientMask |= static_cast<std::uint16_t>(1u << slot);
    else m_recipientMask &= static_cast<std::uint16_t>(~(1u << slot));
    return 1;
  }
  // A click on a mark works as a click on its box. BM_SETCHECK reports no click of its own, so the
  // box's branch is called directly to bring the recipient mask in line.
  if (n >= kFirstMark && n < kFirstMark + 8) {
    HWND box = item(kFirstBox + n - kFirstMark);
    const bool on = SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    SendMessageA(box, BM_SETCHECK, on ? BST_UNCHECKED : BST_CHECKED, 0);
    return onCommand(msg, static_cast<UINT>(kFirstBox + n - kFirstMark), BN_CLICKED);
  }
  switch (n) {
    case kSend:
    case IDOK: sendChatMessage(); return 1;
    case kInput:
      // Clearing the field in sendChatMessage counts as a change too, and disables the button
      // again.
      if (code == EN_CHANGE) EnableWindow(item(kSend), GetWindowTextLengthA(item(kInput)) > 0);
      return 1;
    case kBeep:
      if (KRVCGame* game = m_session.getWorld())
        game->environment().ChatBeep = SendMessageA(item(kBeep), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
      return 1;
    default: return 0;
  }
}

int KRVCChatWindow::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case kAddLine: {
      // The message owns its record. addLine copies the text, after which the record is freed
      // here; the sender must not touch it once it is posted.
      auto* record = reinterpret_cast<KRVCChatLineRecord*>(msg.lParam);
      if (record == nullptr) return 1;
      addLine(static_cast<DPID>(msg.wParam), record->text, record->flag);
      delete record;
      const bool beep = SendMessageA(item(kBeep), BM_GETCHECK, 0, 0) == BST_CHECKED;
      // Rings only when the player may have missed the line: the window is hidden or another one
      // is active.
      if (beep && (!IsWindowVisible(m_hWnd) || GetActiveWindow() != m_hWnd) && m_ring) m_ring();
      return 1;
    }
    case kUpdateMembers:
    case kMarkPlayers:
    case kMarkSides: showMembers(msg.message); return 1;
    case kRemoveMember: {
      // wParam is a box number, not a slot, and is turned into a slot before the mask bit is
      // cleared.
      const int box = static_cast<int>(msg.wParam);
      if (box < 0 || box >= 8) return 1;
      const int slot = slotOfBox(box);
      ShowWindow(item(kFirstBox + box), SW_HIDE);
      ShowWindow(item(kFirstMark + box), SW_HIDE);
      if (slot >= 0) m_recipientMask &= static_cast<std::uint16_t>(~(1u << slot));
      InvalidateRect(item(kLog), nullptr, FALSE);
      return 1;
    }
    case WM_TIMER:
      if (msg.wParam != kTimerId) return 0;
      refreshMarkLooks();
      return 1;
    case kRepaintLog: InvalidateRect(item(kLog), nullptr, FALSE); return 1;
    case kRepaintMembers:
      for (int i = 0; i < 8; ++i) InvalidateRect(item(kFirstMark + i), nullptr, FALSE);
      return 1;
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(msg.lParam);
      // An item without a line keeps the height the list box proposed.
      if (m && m->itemID < m_lines.size()) m->itemHeight = static_cast<UINT>(kRowHeight * rowsOf(m_lines[m->itemID]));
      msg.result = 1;
      return 1;
    }
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(msg.lParam);
      if (d == nullptr) return 0;
      if (d->CtlID == kLog) drawLine(*d);
      else if (d->CtlID >= kFirstMark && d->CtlID < kFirstMark + 8) drawMark(*d);
      msg.result = 1;
      return 1;
    }
    case WM_KEYDOWN: return 0;
    case WM_CONTROL_KEYDOWN:
      // These key notices come from the edit object bound to the input field in createChildren.
      if (msg.wParam == VK_RETURN) sendChatMessage();
      return 1;
    case WM_CLOSE:
      // Closing hides the window; the network dialog's box follows.
      uncheckNetDialogChatBox();
      // The window does not hide itself here but leaves that to the owner; it stays alive, and its
      // lines with it.
      if (HWND owner = m_pParent ? m_pParent->getHandle() : nullptr) PostMessageA(owner, kMainHideChat, 0, 0);
      return 1;
    case WM_SETFOCUS: InvalidateRect(item(kLog), nullptr, FALSE); return 0;
    // WM_MOVING hands over the proposed rectangle by pointer, and changing it in place changes
    // where the window goes.
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); return 1;
    case WM_DESTROY: {
      // Lines still on their way would be lost with their records: free them.
      MSG pending;
      // The same message number as both ends of the range takes out only chat lines and leaves the
      // window's other messages queued.
      while (PeekMessageA(&pending, m_hWnd, kAddLine, kAddLine, PM_REMOVE)) {
        delete reinterpret_cast<KRVCChatLineRecord*>(pending.lParam);
      }
      // Stored under the class name that the constructor reads the position back with.
      savePlacement(kClassName);
      if (m_nTimer) KillTimer(m_hWnd, kTimerId);
      m_nTimer = 0;
      return 0;
    }
    default: return 0;
  }
}
