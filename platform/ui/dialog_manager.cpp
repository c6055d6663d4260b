// Creating dialogs from templates, running them modally and the default dialog procedure.
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>

#include "platform/core/paint.h"
#include "platform/ui/desktop.h"
#include "platform/ui/dialog_internal.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_manager.h"

using platform::ui::detail::DialogState;
using platform::ui::detail::ModalRun;

namespace {

// The dialog manager's own value, after DWLP_USER.
constexpr int kStateIndex = DWLP_USER + static_cast<int>(sizeof(LONG_PTR));
// The four values fill the reserved bytes exactly: with 8-byte pointers they start at 0, 8, 16 and
// 24 and end at 32.
static_assert(kStateIndex + static_cast<int>(sizeof(LONG_PTR)) <= DLGWINDOWEXTRA);

// The state of the dialog being created on this thread, taken over by its WM_NCCREATE so that the
// dialog procedure already sees the messages of creation.
thread_local DialogState* t_pendingState = nullptr;

// Every state the manager made and has not released: a value read from a window's extra bytes is
// trusted only when it is one of them, so that another class's bytes are never taken for a state.
std::mutex g_statesLock;
// Guarded by g_statesLock. Only addresses are compared, so even a pointer to a released state can
// be looked up without touching its memory.
std::set<const DialogState*> g_liveStates;

// The caller owns the state until a window adopts it; from then on WM_NCDESTROY releases it.
DialogState* newState() {
  auto* state = new DialogState;
  std::lock_guard guard(g_statesLock);
  g_liveStates.insert(state);
  return state;
}

// Null when the slot is empty or holds a value that is no live state. The lock covers the check
// only, not the later use of the state.
DialogState* stateInSlot(HWND dialog) {
  auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrA(dialog, kStateIndex));
  if (!state) return nullptr;
  std::lock_guard guard(g_statesLock);
  return g_liveStates.count(state) ? state : nullptr;
}

// Called before every dialog is created, so the class exists by the time CreateWindowExA names it;
// call_once keeps it to one registration even with several threads.
void registerDialogClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSA dialogClass;
    dialogClass.style = CS_DBLCLKS | CS_SAVEBITS;
    dialogClass.lpfnWndProc = &DefDlgProcA;
    dialogClass.cbWndExtra = DLGWINDOWEXTRA;
    dialogClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    dialogClass.lpszClassName = kDialogClassName;
    platform::registerSystemClass(dialogClass);
  });
}


// Pixels for 4 horizontal and for 8 vertical dialog units, that is, the average letter width and
// the height of the font.
struct BaseUnits {
  int x = 0;
  int y = 0;
};

// Dialog units are a quarter of the font's average letter width and an eighth of its height.
BaseUnits baseUnitsOf(HFONT font, int fallbackHeight) {
  // Used when the font cannot be measured: letters half as wide as they are high.
  BaseUnits units{fallbackHeight / 2, fallbackHeight};
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return units;
  // Without a font the device context is measured with the one it already has.
  HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRICA metrics;
  SIZE extent;
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  if (GetTextMetricsA(dc, &metrics) && metrics.tmHeight > 0 && GetTextExtentPoint32A(dc, kLetters, 52, &extent) &&
      extent.cx > 0) {
    // The width of 52 letters is divided by 26 and then halved with rounding: 364 pixels give 14,
    // and (14 + 1) / 2 = 7 per letter.
    units.x = static_cast<int>((extent.cx / 26 + 1) / 2);
    units.y = static_cast<int>(metrics.tmHeight);
  }
  // The font must not stay selected in the device context, as its owner may delete it later.
  if (previous) SelectObject(dc, previous);
  DeleteDC(dc);
  return units;
}

// At 96 pixels and 72 points to the inch; the 36 rounds to the nearest pixel. 10 points are 996 /
// 72 = 13 pixels, 11 points are 1092 / 72 = 15.
int pointsToPixels(int points) { return (points * 96 + 36) / 72; }

// Measured at the first call and kept for the rest of the run.
BaseUnits systemBaseUnits() {
  static const BaseUnits units = baseUnitsOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), 16);
  return units;
}

// The far edges are scaled from the sums, not from the sizes, so that neighbours meet without a
// gap. With 7 pixels per 4 units, x 5 and cx 6 give 35 / 4 = 8 to 77 / 4 = 19, and an item
// starting at 11 begins at 19 as well.
RECT toPixels(const BaseUnits& units, short x, short y, short cx, short cy) {
  return RECT{x * units.x / 4, y * units.y / 8, (x + cx) * units.x / 4, (y + cy) * units.y / 8};
}

// Where a top-level dialog goes: its template position from the owner's client area, or centred.
POINT dialogPosition(const platform::ui::DialogTemplate& t, HWND owner, const RECT& pixels, int width, int height) {
  if (t.style & DS_CENTER) {
    RECT area;
    if (owner) {
      // The owner may be a control, so the dialog is centred over its top-level window.
      GetWindowRect(GetAncestor(owner, GA_ROOT), &area);
    } else {
      SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    }
    // A dialog 300 wide in an area from 0 to 800 starts at 250; one wider than the area starts to
    // the left of it.
    return POINT{area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2};
  }
  POINT origin{pixels.left, pixels.top};
  // With DS_ABSALIGN, or with no owner, the template position is already a screen position.
  if (owner && !(t.style & DS_ABSALIGN)) ClientToScreen(owner, &origin);
  return origin;
}

void createItems(HWND dialog, const platform::ui::DialogTemplate& t, const BaseUnits& units, HFONT font,
                 HINSTANCE instance) {
  for (const auto& item : t.items) {
    WNDCLASSA info;
    // Items of classes that do not exist (yet) are left out, as the dialog can live without them.
    if (!item.className || !GetClassInfoA(instance, item.className, &info)) continue;
    RECT r = toPixels(units, item.x, item.y, item.cx, item.cy);
    // For a child window the menu argument carries the control's id, by which GetDlgItem finds it
    // later.
    HWND control = CreateWindowExA(item.exStyle, item.className, item.text, item.style | WS_CHILD, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, dialog,
                                   reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)), instance, nullptr);
    // No redraw is asked for, as the dialog is still hidden while its controls are made.
    if (control && font) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
}

void releaseState(DialogState* state) {
  if (!state) return;
  {
    std::lock_guard guard(g_statesLock);
    // Taken off the list before it is deleted, so that stateInSlot never accepts an address whose
    // memory is gone.
    g_liveStates.erase(state);
  }
  if (state->ownsFont && state->font) DeleteObject(state->font);
  delete state;
}

// Makes the state, then the window, which adopts the state during its creation, then the controls,
// and sends WM_INITDIALOG last. Modal and modeless dialogs share this path; only modal ones pass a
// ModalRun. Null means there is no dialog left, but the procedure may have run and ended it by
// then.
HWND createDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM param,
                  ModalRun* modal) {
  auto found = platform::ui::findDialogTemplate(templateName);
  if (!found) return nullptr;
  const platform::ui::DialogTemplate& t = *found;
  registerDialogClass();

  DialogState* state = newState();
  state->procedure = procedure;
  state->modal = modal;
  BaseUnits units = systemBaseUnits();
  if ((t.style & DS_SETFONT) && t.fontPointSize > 0) {
    int height = pointsToPixels(t.fontPointSize);
    // A negative height asks for the height of the letters without the internal leading.
    state->font = CreateFontA(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, 0, 0,
                              FIXED_PITCH, t.fontFace);
    state->ownsFont = state->font != nullptr;
    // If the font could not be made, the dialog keeps the system font's units and its controls get
    // no WM_SETFONT.
    if (state->font) units = baseUnitsOf(state->font, height);
  }
  state->baseX = units.x;
  state->baseY = units.y;

  // Kept hidden until the controls exist and WM_INITDIALOG is done; the template's own style still
  // tells at the end whether to show it.
  DWORD style = t.style & ~WS_VISIBLE;
  RECT pixels = toPixels(units, t.x, t.y, t.cx, t.cy);
  RECT frame{0, 0, pixels.right - pixels.left, pixels.bottom - pixels.top};
  // The template gives the size of the client area, so the frame is added around it.
  AdjustWindowRectEx(&frame, style, FALSE, t.exStyle);
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  POINT at{pixels.left, pixels.top};
  // A child dialog keeps its position relative to its parent's client area.
  if (!(style & WS_CHILD)) at = dialogPosition(t, owner, pixels, width, height);

  DialogState* raw = state;
  // Must be set before CreateWindowExA, which sends WM_NCCREATE before it returns.
  t_pendingState = raw;
  HWND dialog = CreateWindowExA(t.exStyle, t.className ? t.className : kDialogClassName, t.caption, style, at.x, at.y,
                                width, height, owner, nullptr, instance, nullptr);
  // DefDlgProcA clears the pointer when it adopts the state.
  bool adopted = t_pendingState == nullptr;
  t_pendingState = nullptr;
  if (!dialog) {
    // An adopted state is left alone here, since releasing it is up to WM_NCDESTROY; doing both
    // would delete it twice.
    if (!adopted) releaseState(raw);
    return nullptr;
  }
  if (!adopted) {
    // A template class whose procedure did not pass WM_NCCREATE on: attach the state now.
    if (GetClassLongPtrA(dialog, GCLP_WNDPROC) == 0 ||
        SetWindowLongPtrA(dialog, kStateIndex, reinterpret_cast<LONG_PTR>(raw)) != 0 ||
        GetWindowLongPtrA(dialog, kStateIndex) != reinterpret_cast<LONG_PTR>(raw)) {
      // The window has no free slot for the state. Releasing comes first: the address is then off
      // the live list, so the WM_NCDESTROY that follows finds no state, even if the value was
      // written to the slot.
      releaseState(raw);
      DestroyWindow(dialog);
      return nullptr;
    }
    // The default procedure reads the dialog procedure from this value, not from the state.
    SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));
  }

  if (raw->font) SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(raw->font), FALSE);
  createItems(dialog, t, units, raw->font, instance);
  HWND firstTab = GetNextDlgTabItem(dialog, nullptr, FALSE);
  bool focusDefault = SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), param) != 0;
  // The procedure may destroy the dialog while handling WM_INITDIALOG.
  if (!IsWindow(dialog)) return nullptr;
  if (focusDefault) {
    // The procedure asked for the default focus: the first tab stop as the controls now stand.
    HWND focus = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // Without any tab stop, a control from the group search takes the focus.
    if (!focus) focus = GetNextDlgGroupItem(dialog, nullptr, FALSE);
    if (focus) platform::ui::detail::focusControl(dialog, focus);
  }
  // Modal dialogs are shown by DialogBoxParamA, once it knows they have not ended already.
  if (!modal && (t.style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOWNORMAL);
  return dialog;
}

}  // namespace

namespace platform::ui::detail {

DialogState* dialogStateOf(HWND dialog) { return IsWindow(dialog) ? stateInSlot(dialog) : nullptr; }

}  // namespace platform::ui::detail

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM param) {
  return createDialog(instance, templateName, owner, procedure, param, nullptr);
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM param) {
  HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  // Lives on this stack frame, so the result can still be read after the window and its state are
  // gone.
  ModalRun run;
  platform::ui::ModalLoop loop(root);
  HWND dialog = createDialog(instance, templateName, owner, procedure, param, &run);
  // A procedure that calls EndDialog with 5 and destroys the window during WM_INITDIALOG still
  // makes this return 5; -1 is for a dialog that failed without ending.
  if (!dialog) return run.ended ? run.result : -1;
  // Whatever leaves the loop, a thrown error included, takes the dialog away with it.
  struct DialogGuard {
    HWND dialog;
    ModalRun& run;
    platform::ui::ModalLoop& loop;
    ~DialogGuard() {
      // Cleared first, so that nothing done during the clean-up ends a loop that has already been
      // left.
      run.loop = nullptr;
      // Restored before the dialog is destroyed, so that the owner can take the activation the
      // dialog gives up.
      loop.restoreOwner();
      if (IsWindow(dialog)) {
        // With the link cut, WM_NCDESTROY leaves run as it is.
        if (auto* state = platform::ui::detail::dialogStateOf(dialog)) state->modal = nullptr;
        DestroyWindow(dialog);
      }
    }
  } guard{dialog, run, loop};
  // A dialog ended during WM_INITDIALOG is never shown.
  if (!run.ended) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    run.loop = &loop;
    // Asked again because showing the dialog sends messages, and an EndDialog among them found no
    // loop to stop.
    if (!run.ended) loop.run([dialog](MSG& msg) { return IsDialogMessageA(dialog, &msg) != FALSE; });
  }
  return run.result;
}

// Does not destroy the window. A modal dialog is taken away by DialogBoxParamA after its loop; a
// modeless one is only hidden, and the program must destroy it. False for a window without a
// dialog state.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogState* state = platform::ui::detail::dialogStateOf(dialog);
  if (!state) return FALSE;
  if (ModalRun* run = state->modal) {
    run->ended = true;
    run->result = result;
    // There is no loop yet while the dialog is being created or shown; the ended flag alone tells
    // DialogBoxParamA then.
    if (run->loop) run->loop->end(result);
  } else {
    ShowWindow(dialog, SW_HIDE);
  }
  return TRUE;
}

namespace {

void saveFocus(HWND dialog, DialogState& state) {
  HWND focus = GetFocus();
  // Focus outside the dialog leaves the control saved earlier in place.
  if (focus && IsChild(dialog, focus)) state.savedFocus = focus;
}

// Gives the focus back to the control that had it, else to the first tab stop. False when the
// dialog has no control to take it.
bool restoreFocus(HWND dialog, DialogState& state) {
  HWND focus = state.savedFocus;
  // The saved control may have been destroyed, moved elsewhere or disabled since.
  if (!focus || !IsWindow(focus) || !IsChild(dialog, focus) || !IsWindowEnabled(focus)) {
    focus = GetNextDlgTabItem(dialog, nullptr, FALSE);
  }
  if (!focus) return false;
  SetFocus(focus);
  return true;
}

// Edit fields and list boxes get the window colour, everything else the button face. The brush
// belongs to the system, so the receiver must not delete it.
HBRUSH defaultControlColour(UINT message, HDC dc) {
  bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
  return GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE);
}

// The state may be null, as for a window whose slot was never filled, so each case that uses it
// checks first. Cases that break go on to DefWindowProcA.
LRESULT defaultDialogHandling(HWND dialog, DialogState* state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      // The dialog asks itself, so that its procedure can choose the background brush.
      auto brush = reinterpret_cast<HBRUSH>(SendMessageA(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
      if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
      RECT client;
      GetClientRect(dialog, &client);
      if (dc) FillRect(dc, &client, brush);
      return TRUE;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(defaultControlColour(message, reinterpret_cast<HDC>(wParam)));
    case WM_CLOSE: {
      // The close box is Cancel; a disabled Cancel button refuses it.
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) return 0;
      // Sent even without a Cancel button, then with a null control handle, so the procedure needs
      // only one way to cancel.
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case DM_GETDEFID:
      // The high word marks that there is a default: id 1 answers 0x534B0001, no default answers
      // 0.
      return state && state->defaultId ? MAKELONG(state->defaultId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (state) state->defaultId = static_cast<WORD>(wParam);
      return TRUE;
    case WM_NEXTDLGCTL: {
      HWND target;
      // The low word of lParam chooses what wParam means: a control's handle, or the direction,
      // where nonzero goes backwards.
      if (LOWORD(lParam)) {
        target = reinterpret_cast<HWND>(wParam);
      } else {
        // When the focus is outside the dialog the search starts from null, at the first or last
        // tab stop.
        target = GetNextDlgTabItem(dialog, GetFocus() && IsChild(dialog, GetFocus()) ? GetFocus() : nullptr, wParam != 0);
      }
      if (target && IsChild(dialog, target)) platform::ui::detail::focusControl(dialog, target);
      return 0;
    }
    case WM_ACTIVATE:
      if (!state) break;
      if (LOWORD(wParam) == WA_INACTIVE) {
        saveFocus(dialog, *state);
        return 0;
      }
      if (restoreFocus(dialog, *state)) return 0;
      break;
    case WM_SETFOCUS:
      if (state && restoreFocus(dialog, *state)) return 0;
      break;
    case WM_SHOWWINDOW:
      // Hiding the dialog saves the focus, so that it can return to the same control.
      if (state && !wParam) saveFocus(dialog, *state);
      break;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state ? state->font : nullptr);
    case WM_GETDLGCODE: return 0;
    case WM_NCDESTROY: {
      if (state) {
        // The flag tells this from a normal end, whose result must stay. Here the result was never
        // set, so DialogBoxParamA returns 0.
        if (state->modal && !state->modal->ended) {
          // Destroyed while its loop runs: the loop ends as if cancelled.
          state->modal->ended = true;
          if (state->modal->loop) state->modal->loop->end(state->modal->result);
        }
        SetWindowLongPtrA(dialog, kStateIndex, 0);
        releaseState(state);
      }
      break;
    }
    default: break;
  }
  return DefWindowProcA(dialog, message, wParam, lParam);
}

}  // namespace

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Runs only for a window that has no state yet, while createDialog waits for its state to be
  // adopted.
  if (message == WM_NCCREATE && t_pendingState && !stateInSlot(dialog)) {
    DialogState* state = t_pendingState;
    // The old value must be 0 and the new one must read back; otherwise the class has no usable
    // slot, the state stays pending and createDialog deals with it.
    if (SetWindowLongPtrA(dialog, kStateIndex, reinterpret_cast<LONG_PTR>(state)) == 0 &&
        GetWindowLongPtrA(dialog, kStateIndex) == reinterpret_cast<LONG_PTR>(state)) {
      // Stored before the procedure is read below, so it already receives this WM_NCCREATE.
      SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(state->procedure));
      t_pendingState = nullptr;
    }
  }
  DialogState* state = stateInSlot(dialog);
  auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_DLGPROC));
  if (procedure) {
    // Reset so that a procedure that claims a message without setting a result does not return
    // that of an earlier one.
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
    INT_PTR answer = procedure(dialog, message, wParam, lParam);
    // The default handling runs whatever the procedure answers, as it is what releases the state.
    if (message == WM_NCDESTROY) {
      return defaultDialogHandling(dialog, state, message, wParam, lParam);
    }
    if (answer || platform::ui::isDirectResultMessage(message)) {
      if (platform::ui::isDirectResultMessage(message)) return answer;
      return IsWindow(dialog) ? GetWindowLongPtrA(dialog, DWLP_MSGRESULT) : 0;
    }
    if (!IsWindow(dialog)) return 0;
    // Read again, because the procedure may have changed what the dialog keeps.
    state = stateInSlot(dialog);
  }
  return defaultDialogHandling(dialog, state, message, wParam, lParam);
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  DialogState* state = platform::ui::detail::dialogStateOf(dialog);
  // The units were fixed when the dialog was created. With 8 and 16 pixels, the point (4,8)
  // becomes (8,16).
  if (!state || !rect) return FALSE;
  BaseUnits units{state->baseX, state->baseY};
  *rect = RECT{rect->left * units.x / 4, rect->top * units.y / 8, rect->right * units.x / 4, rect->bottom * units.y / 8};
  return TRUE;
}

LONG GetDialogBaseUnits() {
  BaseUnits units = systemBaseUnits();
  return MAKELONG(units.x, units.y);
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SendMessageA(item, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SetWindowTextA(item, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int bufferSize) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) {
    // A missing control leaves an empty string, so the caller never reads a buffer that was not
    // filled.
    if (buffer && bufferSize > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(item, buffer, bufferSize));
}

namespace platform::ui {

bool isDirectResultMessage(UINT message) {
  switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON: return true;
    default: return false;
  }
}

}  // namespace platform::ui
