// "Edit": single-line and multi-line text fields over CP932 text. The caret, the selection and every
// deletion step over whole characters (a double-byte character is never split), the limit counts
// bytes, and a lead byte typed alone waits for its trail byte.
#include <algorithm>
#include <vector>

#include "platform/backend/host_clipboard.h"
#include "platform/controls/control_base.h"
#include "platform/controls/registration.h"
#include "platform/core/cp932.h"
#include "platform/core/rect.h"

namespace platform::controls::detail {
namespace {

// A window message enters through handle, which either answers it directly or passes it to the
// key, mouse, scroll and clipboard helpers. The text is one byte string, and caret and anchor are
// byte offsets into it with the selection between them. Edits run through insert or
// eraseSelection, which only alter the text and report whether they did; the caller then calls
// changed once to scroll, repaint and notify the parent. Shown lines are derived from the text on
// demand by lines, and hit testing, caret movement, scrolling and painting all build on that list.
constexpr std::size_t kDefaultLimit = 30000;
constexpr std::size_t kNoLimit = 0x7FFFFFFE;
constexpr int kMargin = 2;

class Edit : public ControlBase {
 public:
  Edit(HWND window, const CREATESTRUCTA& create) : ControlBase(window) {
    // The initial text is set without notifications and without applying the limit. normalised
    // asks for the window style, so the base class must already hold the window.
    if (create.lpszName) m_text = normalised(create.lpszName);
  }

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_NCCREATE: return TRUE;
      // Reports the background as erased because paint fills the whole client area itself; erasing
      // here as well would only add flicker.
      case WM_ERASEBKGND: return 1;
      case WM_GETDLGCODE: return dialogCode(reinterpret_cast<const MSG*>(lParam));
      case WM_SETTEXT:
        m_text = normalised(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
        // The old offsets may lie past the end of the new text or inside one of its characters, so
        // caret, anchor and scroll state are reset before changed uses them.
        m_caret = m_anchor = 0;
        m_firstLine = 0;
        m_scrollX = 0;
        changed();
        // changed sets the modified flag, so it is cleared afterwards: text set by the program
        // does not count as an edit by the user.
        m_modified = false;
        return TRUE;
      case WM_GETTEXT: {
        if (!lParam || wParam == 0) return 0;
        // wParam counts the terminating zero, so one byte is kept back for it. With a buffer of 4
        // at most 3 bytes are copied, and only 2 if the third would be half of a double-byte
        // character.
        std::size_t n = cp932::safeCutLength(m_text, static_cast<std::size_t>(wParam) - 1);
        auto* out = reinterpret_cast<char*>(lParam);
        std::copy_n(m_text.data(), n, out);
        out[n] = '\0';
        return static_cast<LRESULT>(n);
      }
      case WM_GETTEXTLENGTH: return static_cast<LRESULT>(m_text.size());
      case WM_CHAR: onChar(static_cast<unsigned char>(wParam & 0xFF)); return 0;
      case WM_KEYDOWN: onKey(static_cast<int>(wParam)); return 0;
      case WM_LBUTTONDOWN:
        SetFocus(window());
        SetCapture(window());
        // With the mouse captured, moves outside the window still arrive and extend the selection.
        // positionAt clamps the row to existing lines, and moveCaret scrolls the text along.
        m_dragging = true;
        moveCaret(positionAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), (wParam & MK_SHIFT) != 0);
        return 0;
      case WM_LBUTTONDBLCLK: {
        // The word under the pointer, as every desktop's text fields select it.
        SetFocus(window());
        // A password's words are not shown: it is taken whole.
        const auto [start, end] = (style() & ES_PASSWORD) ? std::make_pair(std::size_t{0}, m_text.size())
                                                          : wordAround(positionAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        // The anchor is set first because moveCaret with extend leaves it alone; the selection
        // then runs from start to end with the caret at its end.
        m_anchor = start;
        moveCaret(end, true);
        return 0;
      }
      case WM_MOUSEMOVE:
        if (m_dragging && GetCapture() == window()) moveCaret(positionAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), true);
        return 0;
      case WM_LBUTTONUP:
        // The capture check avoids releasing a capture that another window has taken in the
        // meantime.
        if (m_dragging && GetCapture() == window()) ReleaseCapture();
        m_dragging = false;
        return 0;
      case WM_CAPTURECHANGED: m_dragging = false; return 0;
      case WM_SETFOCUS:
        redraw();
        command(EN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        // A lead byte still waiting is dropped, so that it cannot pair with an unrelated byte
        // typed after the focus returns.
        m_pendingLead = 0;
        redraw();
        command(EN_KILLFOCUS);
        return 0;
      case WM_VSCROLL: onVScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam))); return 0;
      case WM_SIZE: updateScrollBar(); return ControlBase::handle(message, wParam, lParam);
      case EM_GETSEL: {
        auto [start, end] = selection();
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        // The return value has 16 bits for each offset, so larger ones are capped at 0xFFFF; the
        // full values go out through the two pointers, either of which may be null.
        return MAKELONG(std::min<std::size_t>(start, 0xFFFF), std::min<std::size_t>(end, 0xFFFF));
      }
      case EM_SETSEL: setSelection(static_cast<int>(static_cast<INT_PTR>(wParam)), static_cast<int>(lParam)); return 0;
      case EM_REPLACESEL: {
        std::string text = lParam ? normalised(reinterpret_cast<LPCSTR>(lParam)) : std::string();
        // Replacing the selection is a command from the program, so it works on a read-only field
        // too and skips the digits-only test. A null text acts as an empty one and just deletes
        // the selection.
        if (insert(text, false)) changed();
        return 0;
      }
      case EM_LIMITTEXT:
        // Zero means practically unlimited. Text already longer than a new limit is left as it is;
        // the limit only takes effect at the next insert.
        m_limit = wParam ? static_cast<std::size_t>(wParam) : kNoLimit;
        return 0;
      case EM_GETLIMITTEXT: return static_cast<LRESULT>(m_limit);
      case EM_SETREADONLY:
        // The read-only state lives in the window style alone, where readOnly reads it, so there
        // is no member to keep in step. The redraw is needed because paint picks another
        // background for it.
        SetWindowLongPtrA(window(), GWL_STYLE, static_cast<LONG_PTR>(wParam ? style() | ES_READONLY : style() & ~ES_READONLY));
        redraw();
        return TRUE;
      case EM_GETMODIFY: return m_modified ? TRUE : FALSE;
      case EM_SETMODIFY: m_modified = wParam != 0; return 0;
      case EM_GETLINECOUNT: return static_cast<LRESULT>(lines().size());
      case EM_LINEINDEX: {
        const std::vector<Line>& all = lines();
        INT_PTR line = static_cast<INT_PTR>(wParam);
        // A negative index asks for the line that holds the caret; an index past the last line
        // gives -1.
        if (line < 0) line = static_cast<INT_PTR>(lineOf(m_caret));
        return line < static_cast<INT_PTR>(all.size()) ? static_cast<LRESULT>(all[static_cast<std::size_t>(line)].start) : -1;
      }
      case EM_LINEFROMCHAR: {
        INT_PTR at = static_cast<INT_PTR>(wParam);
        return static_cast<LRESULT>(lineOf(at < 0 ? m_caret : std::min(static_cast<std::size_t>(at), m_text.size())));
      }
      case EM_GETFIRSTVISIBLELINE: return static_cast<LRESULT>(m_firstLine);
      case EM_SCROLLCARET: scrollToCaret(); redraw(); return TRUE;
      case EM_GETRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = textArea();
        return 0;
      case WM_COPY: copy(); return 0;
      case WM_CUT:
        if (readOnly()) return 0;
        copy();
        if (eraseSelection()) changed();
        return 0;
      case WM_CLEAR:
        if (!readOnly() && eraseSelection()) changed();
        return 0;
      case WM_PASTE: paste(); return 0;
      default: return ControlBase::handle(message, wParam, lParam);
    }
  }

 private:
  bool multiline() const { return (style() & ES_MULTILINE) != 0; }
  bool readOnly() const { return (style() & ES_READONLY) != 0; }

  // A single-line edit keeps its text on one line: it ends at the first line break.
  std::string normalised(const char* text) const {
    std::string s(text);
    if (!multiline()) s = s.substr(0, s.find_first_of("\r\n"));
    return s;
  }

  LRESULT dialogCode(const MSG* msg) const {
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    // Enter is claimed only by a multi-line edit with ES_WANTRETURN, and only when the dialog asks
    // about that very key press. Otherwise the dialog keeps it for its default button.
    if (multiline() && msg && msg->message == WM_KEYDOWN && msg->wParam == static_cast<WPARAM>(VK_RETURN) &&
        (style() & ES_WANTRETURN))
      code |= DLGC_WANTMESSAGE;
    return code;
  }

  // The caret may lie before or after the anchor, depending on the direction of selecting; callers
  // get the offsets in text order, equal when nothing is selected.
  std::pair<std::size_t, std::size_t> selection() const { return {std::min(m_caret, m_anchor), std::max(m_caret, m_anchor)}; }

  // ---- Character steps ---------------------------------------------------------------------

  std::size_t nextPos(std::size_t pos) const {
    if (pos >= m_text.size()) return m_text.size();
    // A line break counts as one step, so the caret never stops between its two bytes and one
    // Delete removes both. compare shortens its range at the end of the text, so no extra length
    // test is needed.
    if (m_text.compare(pos, 2, "\r\n") == 0) return pos + 2;
    return pos + cp932::charLength(m_text, pos);
  }
  std::size_t previousPos(std::size_t pos) const {
    if (pos == 0) return 0;
    if (pos >= 2 && m_text.compare(pos - 2, 2, "\r\n") == 0) return pos - 2;
    return cp932::previousCharStart(m_text, pos);
  }
  // The nearest character boundary at or before pos.
  std::size_t snap(std::size_t pos) const {
    pos = std::min(pos, m_text.size());
    std::size_t at = 0;
    while (at < pos) {
      std::size_t next = nextPos(at);
      if (next > pos) break;
      at = next;
    }
    return at;
  }

  // The kind of character a word is made of: a word is a run of one kind. Spaces (with the
  // full-width space) and line breaks are one kind, letters and digits another, each script of
  // Japanese one more, and other signs the last.
  enum class CharKind { Space, Word, HalfKana, FullWord, Hiragana, Katakana, Kanji, Sign };
  // pos must be a character boundary before the end of the text, since the byte there is read
  // without a check.
  CharKind kindAt(std::size_t pos) const {
    const unsigned char c = static_cast<unsigned char>(m_text[pos]);
    if (cp932::charLength(m_text, pos) == 2) {
      const unsigned code = c << 8 | static_cast<unsigned char>(m_text[pos + 1]);
      if (code == 0x8140) return CharKind::Space;
      if (code >= 0x824F && code <= 0x829A) return CharKind::FullWord;
      if (code >= 0x829F && code <= 0x82F1) return CharKind::Hiragana;
      // 0x815B lies outside the katakana range but counts with it, so a word that contains it is
      // not split there.
      if ((code >= 0x8340 && code <= 0x8396) || code == 0x815B) return CharKind::Katakana;
      if (code >= 0x889F) return CharKind::Kanji;
      return CharKind::Sign;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return CharKind::Space;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return CharKind::Word;
    if (c >= 0xA6 && c <= 0xDF) return CharKind::HalfKana;
    return CharKind::Sign;
  }

  // The word at pos: the run of characters of the kind of the one at pos (of the one before it at
  // the end of a line), within its line.
  std::pair<std::size_t, std::size_t> wordAround(std::size_t pos) const {
    // The line is copied, not referenced, because lines returns its shared cache. In "foo bar",
    // position 5 gives 4 to 7, and position 3, the space, gives 3 to 4. An empty line gives an
    // empty range.
    const Line line = lines()[lineOf(pos)];
    if (line.start == line.end) return {pos, pos};
    // There is no character of this line at its end, so the one before it decides the kind.
    if (pos >= line.end) pos = previousPos(line.end);
    const CharKind kind = kindAt(pos);
    std::size_t start = pos, end = nextPos(pos);
    while (start > line.start && kindAt(previousPos(start)) == kind) start = previousPos(start);
    while (end < line.end && kindAt(end) == kind) end = nextPos(end);
    return {start, end};
  }

  // ---- Lines -------------------------------------------------------------------------------

  // A shown line: its text runs from start to end (a line break after it is not part of it).
  struct Line {
    std::size_t start;
    std::size_t end;
  };

  // A multi-line edit without horizontal scrolling wraps its text at the right edge, as a reader
  // expects of a comment box; the lines are kept until the text, the width or the font change.
  bool wraps() const { return multiline() && !(style() & ES_AUTOHSCROLL); }

  // Returns the cached list, rebuilding it when text, wrap width or font differ from those it was
  // built for, so edits need not invalidate it by hand. The list always holds at least one line,
  // even for empty text. The reference is good only until the next rebuild; copy it if the text
  // may change meanwhile.
  const std::vector<Line>& lines() const {
    const int room = wraps() ? textArea().right - textArea().left : 0;
    if (m_linesValid && m_linesText == m_text && m_linesRoom == room && m_linesFont == font()) return m_lines;
    m_lines.clear();
    if (!multiline()) {
      m_lines.push_back({0, m_text.size()});
    } else {
      std::size_t start = 0;
      for (;;) {
        // For "ab\r\ncd" this gives 0 to 2 and 4 to 6. A text ending in a break gets a last empty
        // line: "ab\r\n" gives 0 to 2 and 4 to 4, so the caret has a line to stand on.
        std::size_t end = m_text.find("\r\n", start);
        if (end == std::string::npos) end = m_text.size();
        if (room > 0) wrapLine(start, end, room);
        else m_lines.push_back({start, end});
        if (end == m_text.size()) break;
        start = end + 2;
      }
    }
    m_linesText = m_text;
    m_linesRoom = room;
    m_linesFont = font();
    m_linesValid = true;
    return m_lines;
  }

  // Splits the text between two line breaks into lines no wider than room. A line breaks after a
  // space or beside a double-byte character, else before the character that does not fit; a space
  // may hang past the edge.
  void wrapLine(std::size_t start, std::size_t end, int room) const {
    HDC dc = GetDC(window());
    {
      FontScope scope(dc, font());
      std::size_t lineStart = start, lastBreak = std::string::npos, pos = start;
      while (pos < end) {
        std::size_t next = nextPos(pos);
        bool space = m_text[pos] == ' ';
        // The test pos > lineStart puts at least one character on each line even if it is wider
        // than room; without it the loop would never advance.
        if (!space && pos > lineStart && textWidth(dc, m_text.substr(lineStart, next - lineStart)) > room) {
          // With room for five equal-width characters, "abc defg" overflows at "e". The last break
          // is after the space, so the line is 0 to 4 and measuring starts again at 4, giving 4 to
          // 8.
          std::size_t cut = lastBreak != std::string::npos ? lastBreak : pos;
          m_lines.push_back({lineStart, cut});
          lineStart = pos = cut;
          lastBreak = std::string::npos;
          continue;
        }
        // Records the offset after this character as a place to break: after a space, after a
        // double-byte character, or before one that follows.
        if (space || next - pos == 2 || (next < end && cp932::charLength(m_text, next) == 2)) lastBreak = next;
        pos = next;
      }
      m_lines.push_back({lineStart, end});
    }
    ReleaseDC(window(), dc);
  }

  std::size_t lineOf(std::size_t pos) const {
    const std::vector<Line>& all = lines();
    // Finds the first line starting after pos and steps back one. The first line starts at 0, so
    // stepping back never leaves the list. An offset shared by two wrapped lines belongs to the
    // later one.
    auto after = std::upper_bound(all.begin(), all.end(), pos, [](std::size_t p, const Line& l) { return p < l.start; });
    return static_cast<std::size_t>(after - all.begin()) - 1;
  }

  // ---- Geometry ----------------------------------------------------------------------------

  // A multi-line edit keeps a pixel above and below its lines and sets them a font height apart, so
  // that a box made for n lines of its font shows all n.
  RECT textArea() const {
    RECT r = client();
    InflateRect(&r, -kMargin, multiline() ? -1 : 0);
    return r;
  }
  // At least one, so that paging still moves and scrollToCaret still works in a box lower than a
  // single line.
  int visibleLines() const { return std::max<int>(1, static_cast<int>((textArea().bottom - textArea().top) / rowHeight())); }
  int rowHeight() const { return lineHeight(); }

  // Runs f with a device context that has the control's font selected, and releases it afterwards.
  // The result is stored in a variable first, so f must return a value; callers without one return
  // 0.
  template <class F>
  auto withDC(F f) const {
    HDC dc = GetDC(window());
    FontScope scope(dc, font());
    auto result = f(dc);
    ReleaseDC(window(), dc);
    return result;
  }

  // The x of the line's text start inside the client area (alignment and horizontal scroll).
  int lineOrigin(HDC dc, std::size_t start) const {
    RECT area = textArea();
    if (multiline()) return area.left;
    int width = textWidth(dc, m_text);
    int room = area.right - area.left;
    // Alignment holds only while the text fits. Once it is wider than the area, it starts at the
    // left edge and follows the horizontal scroll, or the caret could move out of sight.
    if ((style() & ES_RIGHT) && width < room) return area.right - width;
    if ((style() & ES_CENTER) && width < room) return area.left + (room - width) / 2;
    return area.left - m_scrollX;
  }

  int caretX(HDC dc, std::size_t pos) const {
    std::size_t start = lines()[lineOf(pos)].start;
    return lineOrigin(dc, start) + textWidth(dc, m_text.substr(start, pos - start));
  }

  // Always returns a character boundary. Points above or below the text are clamped to a shown
  // line that exists, and a point right of a line gives its end.
  std::size_t positionAt(int x, int y) const {
    return withDC([&](HDC dc) {
      const std::vector<Line>& all = lines();
      int row = multiline() ? (y - textArea().top) / rowHeight() + static_cast<int>(m_firstLine) : 0;
      row = std::clamp(row, 0, static_cast<int>(all.size()) - 1);
      const auto [start, end] = all[static_cast<std::size_t>(row)];
      int origin = lineOrigin(dc, start);
      std::size_t pos = start;
      while (pos < end) {
        std::size_t next = nextPos(pos);
        int left = origin + textWidth(dc, m_text.substr(start, pos - start));
        int right = origin + textWidth(dc, m_text.substr(start, next - start));
        // The middle of a character decides the side: for one from 0 to 10, x = 4 gives the
        // position before it and x = 5 goes on past it.
        if (x < (left + right) / 2) break;
        pos = next;
      }
      return pos;
    });
  }

  void scrollToCaret() {
    if (multiline()) {
      std::size_t line = lineOf(m_caret);
      std::size_t visible = static_cast<std::size_t>(visibleLines());
      if (line < m_firstLine) m_firstLine = line;
      if (line >= m_firstLine + visible) m_firstLine = line - visible + 1;
      updateScrollBar();
      return;
    }
    withDC([&](HDC dc) {
      RECT area = textArea();
      int room = area.right - area.left;
      int x = textWidth(dc, m_text.substr(0, m_caret));
      // Keeps one pixel for the caret bar. With a room of 100 and the caret at 250, the scroll
      // becomes 151 and the caret stands at 99.
      if (x - m_scrollX > room - 1) m_scrollX = x - room + 1;
      // Moving left past the edge scrolls a third of the room further, so that some text before
      // the caret shows and the next steps need no scrolling. With a room of 100 and the caret at
      // 120, the scroll becomes 87.
      if (x < m_scrollX) m_scrollX = std::max(0, x - room / 3);
      return 0;
    });
  }

  void updateScrollBar() {
    if (!multiline() || !(style() & WS_VSCROLL)) return;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // The range includes its last value, so 20 lines run from 0 to 19.
    info.nMax = static_cast<int>(lines().size()) - 1;
    info.nPage = static_cast<UINT>(visibleLines());
    info.nPos = static_cast<int>(m_firstLine);
    SetScrollInfo(window(), SB_VERT, &info, TRUE);
  }

  void onVScroll(WORD code, short thumb) {
    int count = static_cast<int>(lines().size());
    int page = visibleLines();
    int first = static_cast<int>(m_firstLine);
    switch (code) {
      case SB_LINEUP: --first; break;
      case SB_LINEDOWN: ++first; break;
      case SB_PAGEUP: first -= page; break;
      case SB_PAGEDOWN: first += page; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: first = thumb; break;
      case SB_TOP: first = 0; break;
      case SB_BOTTOM: first = count; break;
      default: return;
    }
    // The last page stays full: with 20 lines and a page of 6, the first line goes no further than
    // 14, which is also where SB_BOTTOM ends up. The inner max keeps the upper bound from dropping
    // below zero when all lines fit.
    m_firstLine = static_cast<std::size_t>(std::clamp(first, 0, std::max(0, count - page)));
    updateScrollBar();
    redraw();
  }

  // ---- Editing -----------------------------------------------------------------------------

  void moveCaret(std::size_t pos, bool extend) {
    m_caret = pos;
    if (!extend) m_anchor = pos;
    scrollToCaret();
    redraw();
  }

  void setSelection(int start, int end) {
    // A negative start drops the selection where the caret is, and a negative end means the end of
    // the text, so 0 and -1 select everything. The caret goes to end even when end lies before
    // start.
    if (start < 0) {
      m_anchor = m_caret;
    } else {
      std::size_t size = m_text.size();
      m_anchor = snap(std::min(static_cast<std::size_t>(start), size));
      m_caret = snap(end < 0 ? size : std::min(static_cast<std::size_t>(end), size));
    }
    scrollToCaret();
    redraw();
  }

  bool eraseSelection() {
    auto [start, end] = selection();
    if (start == end) return false;
    m_text.erase(start, end - start);
    m_caret = m_anchor = start;
    return true;
  }

  // Replaces the selection with text, cut to the room the limit leaves. typed applies the filters
  // of typed text (digits only, letter case). Returns whether the text changed.
  bool insert(std::string text, bool typed) {
    if (typed && (style() & ES_NUMBER)) {
      // One byte that is not a digit refuses the whole text, so pasting "12a" into a number field
      // changes nothing, not even the selection.
      for (unsigned char c : text)
        if (c < '0' || c > '9') return false;
    }
    if (style() & (ES_UPPERCASE | ES_LOWERCASE)) {
      // Steps by character because a trail byte may have the value of a letter, such as 0x61, and
      // changing it would turn the character into another. This conversion applies to untyped text
      // as well.
      for (std::size_t i = 0; i < text.size(); i += cp932::charLength(text, i)) {
        char& c = text[i];
        if (style() & ES_UPPERCASE) c = static_cast<char>((c >= 'a' && c <= 'z') ? c - 32 : c);
        else c = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
      }
    }
    auto [start, end] = selection();
    // The selected bytes count as free, since they are about to go: with a limit of 10, a full
    // field and 3 bytes selected, 7 are kept and 3 may come in.
    std::size_t kept = m_text.size() - (end - start);
    std::size_t room = kept >= m_limit ? 0 : m_limit - kept;
    if (text.size() > room) {
      text = cp932::truncate(text, room);
      command(EN_MAXTEXT);
      // Returns before the selection is erased, so when nothing fits the user does not lose the
      // selected text for nothing.
      if (text.empty()) return false;
    }
    bool erased = eraseSelection();
    if (text.empty()) return erased;
    m_text.insert(m_caret, text);
    m_caret += text.size();
    m_anchor = m_caret;
    return true;
  }

  void changed() {
    // Set before the notifications, so that a parent asking EM_GETMODIFY while handling them
    // already sees the change.
    m_modified = true;
    scrollToCaret();
    redraw();
    command(EN_UPDATE);
    // The parent may destroy the window while it handles EN_UPDATE, so the window is checked
    // before the second notification.
    if (IsWindow(window())) command(EN_CHANGE);
  }

  void onChar(unsigned char c) {
    // This comes before the control keys, so the byte after a lead byte is always taken as its
    // trail. If it cannot be one, both bytes are dropped. The pair is inserted in one call, so the
    // limit takes it whole or not at all.
    if (m_pendingLead) {
      char pair[3] = {static_cast<char>(m_pendingLead), static_cast<char>(c), 0};
      m_pendingLead = 0;
      if (c >= 0x40 && c != 0x7F && !readOnly() && insert(pair, true)) changed();
      return;
    }
    switch (c) {
      case 1:  // Ctrl+A: the whole text, so that what is typed next replaces it
        m_anchor = 0;
        moveCaret(m_text.size(), true);
        return;
      case 3: copy(); return;
      case 22: paste(); return;
      // Goes through the WM_CUT message, which makes the read-only test itself.
      case 24: SendMessageA(window(), WM_CUT, 0, 0); return;
      case 8:
        if (readOnly()) return;
        // With nothing selected, the character before the caret becomes the selection. At the
        // start of the text both offsets stay 0, so nothing is erased and no notification is sent.
        if (m_caret == m_anchor) m_anchor = previousPos(m_caret);
        if (eraseSelection()) changed();
        return;
      case 13:
        // Inserted as untyped text, because the digits-only test would refuse the line break.
        if (multiline() && !readOnly() && insert("\r\n", false)) changed();
        return;
      default: break;
    }
    if (c < 0x20 || readOnly()) return;
    if (cp932::isLeadByte(c)) {
      m_pendingLead = c;
      return;
    }
    char one[2] = {static_cast<char>(c), 0};
    if (insert(one, true)) changed();
  }

  void onKey(int key) {
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    auto [start, end] = selection();
    switch (key) {
      // Without Shift, an existing selection collapses to its left edge instead of the caret
      // stepping; the right arrow does the same with the right edge.
      case VK_LEFT: moveCaret(!shift && start != end ? start : previousPos(m_caret), shift); return;
      case VK_RIGHT: moveCaret(!shift && start != end ? end : nextPos(m_caret), shift); return;
      case VK_HOME: moveCaret(lines()[lineOf(m_caret)].start, shift); return;
      case VK_END: moveCaret(lines()[lineOf(m_caret)].end, shift); return;
      case VK_UP:
      case VK_DOWN: {
        if (!multiline()) return;
        std::size_t line = lineOf(m_caret);
        if ((key == VK_UP && line == 0) || (key == VK_DOWN && line + 1 >= lines().size())) return;
        int x = withDC([&](HDC dc) { return caretX(dc, m_caret); });
        std::size_t target = key == VK_UP ? line - 1 : line + 1;
        int y = textArea().top + (static_cast<int>(target) - static_cast<int>(m_firstLine)) * rowHeight();
        moveCaret(positionAt(x, y), shift);
        return;
      }
      case VK_DELETE:
        if (readOnly()) return;
        // Like Backspace, this selects the next character and erases it; at the end of the text
        // the selection stays empty.
        if (start == end) m_anchor = nextPos(m_caret);
        if (eraseSelection()) changed();
        return;
      default: return;
    }
  }

  void copy() {
    auto [start, end] = selection();
    if (start != end && !(style() & ES_PASSWORD)) platform::backend::setHostClipboardText(m_text.substr(start, end - start));
  }

  void paste() {
    if (readOnly()) return;
    std::optional<std::string> clip = platform::backend::hostClipboardText();
    if (!clip) return;
    std::string text = *clip;
    text = text.substr(0, text.find('\0'));
    // Unlike the limit, which cuts silently into the tail, a line break ends the pasted text of a
    // single-line edit: "12\r\n34" gives "12". This runs before insert, so a number field accepts
    // that case.
    if (!multiline()) text = text.substr(0, text.find_first_of("\r\n"));
    if (insert(text, true)) changed();
  }

  // ---- Painting ----------------------------------------------------------------------------

  void paint(HDC dc) override {
    RECT r = client();
    bool plain = readOnly() || !enabled();
    HBRUSH brush = colourBrush(dc, plain ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, plain ? COLOR_BTNFACE : COLOR_WINDOW);
    FillRect(dc, &r, brush);
    RECT area = textArea();
    HRGN clip = CreateRectRgn(area.left, r.top, area.right, r.bottom);
    SelectClipRgn(dc, clip);
    // Read after colourBrush has had the device context, so that a text colour set there is used
    // for the unselected runs.
    COLORREF textColour = GetTextColor(dc);
    auto [selStart, selEnd] = selection();
    bool showSelection = focused() || (style() & ES_NOHIDESEL);
    const std::vector<Line> shown = lines();
    int height = rowHeight();
    int top = multiline() ? area.top : (r.bottom - height) / 2;
    for (std::size_t line = multiline() ? m_firstLine : 0; line < shown.size(); ++line) {
      int y = top + (static_cast<int>(line) - static_cast<int>(multiline() ? m_firstLine : 0)) * height;
      if (y >= r.bottom) break;
      const auto [start, end] = shown[line];
      int x = lineOrigin(dc, start);
      // Three runs: before, inside and after the selection.
      std::size_t cuts[4] = {start, std::clamp(selStart, start, end), std::clamp(selEnd, start, end), end};
      for (int run = 0; run < 3; ++run) {
        std::string piece = m_text.substr(cuts[run], cuts[run + 1] - cuts[run]);
        int width = textWidth(dc, piece);
        bool selected = run == 1 && showSelection && !piece.empty();
        if (selected) fillRect(dc, RECT{x, y, x + width, y + height}, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColour);
        drawText(dc, piece, RECT{x, y, x + width + 1, y + height}, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        x += width;
      }
    }
    if (focused()) {
      std::size_t line = lineOf(m_caret);
      int y = top + (static_cast<int>(line) - static_cast<int>(multiline() ? m_firstLine : 0)) * height;
      int x = caretX(dc, m_caret);
      fillRect(dc, RECT{x, y, x + 1, y + height}, GetSysColor(COLOR_WINDOWTEXT));
    }
    // The region is deselected before it is deleted, and the caller gets its device context back
    // without the clip.
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
  }

  std::string m_text;
  // The moving end of the selection; m_anchor is the fixed end. Both are byte offsets no greater
  // than the text size, and every change to m_text has to set them again.
  std::size_t m_caret = 0;
  std::size_t m_anchor = 0;
  std::size_t m_limit = kDefaultLimit;
  std::size_t m_firstLine = 0;
  // Horizontal scroll in pixels, used only by a single-line edit; a multi-line one scrolls by
  // whole lines through m_firstLine.
  int m_scrollX = 0;
  // The lead byte waiting for its trail, or 0 for none; it is not part of m_text until the pair is
  // complete.
  unsigned char m_pendingLead = 0;
  bool m_modified = false;
  bool m_dragging = false;
  // The line cache with the text, width and font it was built for. It is mutable because const
  // queries such as lineOf rebuild it; a room of 0 stands for no wrapping.
  mutable std::vector<Line> m_lines;
  mutable std::string m_linesText;
  mutable int m_linesRoom = 0;
  mutable HFONT m_linesFont = nullptr;
  mutable bool m_linesValid = false;
};

}  // namespace

// Without CS_DBLCLKS the system would send a second WM_LBUTTONDOWN instead of WM_LBUTTONDBLCLK,
// and selecting a word would never happen.
void registerEdit() { registerControlClass(WC_EDITA, &controlProc<Edit>, CS_DBLCLKS); }

}  // namespace platform::controls::detail
