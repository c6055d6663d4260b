// The dialog manager: dialogs built from registered templates (resources.h), run modally or
// modeless, their default procedure and their keyboard navigation.
#pragma once

#include "platform/core/message_box.h"
#include "platform/core/message_queue.h"
#include "platform/core/window.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Template styles
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;

// The window values every dialog keeps in its extra bytes.
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = DWLP_MSGRESULT + static_cast<int>(sizeof(LRESULT));
constexpr int DWLP_USER = DWLP_DLGPROC + static_cast<int>(sizeof(DLGPROC));
constexpr int DWL_MSGRESULT = DWLP_MSGRESULT;
constexpr int DWL_DLGPROC = DWLP_DLGPROC;
constexpr int DWL_USER = DWLP_USER;
// Bytes a window class must reserve for DefDlgProcA (the dialog manager keeps one value of its own).
constexpr int DLGWINDOWEXTRA = 4 * static_cast<int>(sizeof(LONG_PTR));

// Messages of dialogs and the answers of WM_GETDLGCODE
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_VKEYTOITEM = 0x002E;
constexpr UINT WM_CHARTOITEM = 0x002F;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_COMPAREITEM = 0x0039;
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

constexpr WORD BN_CLICKED = 0;

// The system class of dialogs; DefDlgProcA is its procedure.
constexpr const char* kDialogClassName = "#32770";

// Runs the dialog modally: the owner (its top-level window) is disabled, the dialog shown, and a
// nested loop runs until EndDialog. Returns the EndDialog value, or -1 when the template is missing
// or the window cannot be created.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM param);
// Creates the dialog and returns at once; shown only when its template has WS_VISIBLE.
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM param);
// Ends a modal dialog: its loop returns result once the current message is done.
BOOL EndDialog(HWND dialog, INT_PTR result);

// Takes every message for the dialog or its controls: Tab and Shift+Tab over tab stops, arrows in a
// group, Enter to the default button (or IDOK), Escape to IDCANCEL, unless the focus control asks
// for the key through WM_GETDLGCODE; everything else is translated and dispatched.
BOOL IsDialogMessageA(HWND dialog, MSG* msg);
// The dialog procedure's answer: nonzero claims the message, with the result in DWLP_MSGRESULT, or
// the value itself for WM_INITDIALOG, WM_CTLCOLOR*, WM_COMPAREITEM, WM_VKEYTOITEM, WM_CHARTOITEM and
// WM_QUERYDRAGICON. Zero leaves the message to the default handling.
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The next (or previous) visible, enabled tab stop after control, wrapping; the first (or last)
// when control is null. Null when the dialog has none.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (or previous) visible, enabled control of control's group, wrapping inside the group.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// Dialog units of the dialog's font to pixels.
BOOL MapDialogRect(HWND dialog, RECT* rect);
// Base units of dialogs without a font of their own: low word horizontal, high word vertical.
LONG GetDialogBaseUnits();

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int bufferSize);

namespace platform::ui {
// Messages whose answer a dialog procedure returns itself instead of through DWL_MSGRESULT.
bool isDirectResultMessage(UINT message);
}  // namespace platform::ui
