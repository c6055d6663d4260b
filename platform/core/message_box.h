// MessageBoxA and its constants. The box itself is drawn by the user-interface layer, which installs
// itself as the handler; tests install a handler that records and answers.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/win_types.h"

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON1 = 0x0;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;
constexpr UINT MB_APPLMODAL = 0x0;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a box; returns the chosen button's id, or 0 when no box could be shown. A null caption
// shows the system's default caption, kDefaultMessageBoxCaption; an empty one shows none.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
constexpr const char* kDefaultMessageBoxCaption = "エラー";

namespace platform {

using MessageBoxHandler = std::function<int(HWND owner, const char* text, const char* caption, UINT type)>;

// Installs the handler that shows boxes and returns the one it replaces. Without a handler a box is
// written to standard error and answered with its default button.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

// The buttons of a box of this type, left to right.
std::vector<int> messageBoxButtons(UINT type);

// The button a box of this type answers with when nobody chooses: its default button.
int defaultButtonOf(UINT type);

}  // namespace platform
