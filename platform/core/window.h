// Windows: classes, handles, procedures, properties, stored values and relations. A window belongs
// to the thread that creates it; its handle stays unique for the life of the process, so a
// destroyed handle is refused instead of reaching another window. Creation, destruction, placement
// and activation belong to the window manager (platform/ui/window_manager.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/messages.h"
#include "platform/core/win_types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

// Window styles
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

// Class styles
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_GLOBALCLASS = 0x4000;

struct WNDCLASSA {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  LPCSTR lpszMenuName = nullptr;
  LPCSTR lpszClassName = nullptr;
};

struct CREATESTRUCTA {
  LPVOID lpCreateParams = nullptr;
  HINSTANCE hInstance = nullptr;
  HMENU hMenu = nullptr;
  HWND hwndParent = nullptr;
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  LONG style = 0;
  LPCSTR lpszName = nullptr;
  LPCSTR lpszClass = nullptr;
  DWORD dwExStyle = 0;
};

#define MAKEINTATOM(i) (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(i))))

constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_NOT_ENOUGH_QUOTA = 1816;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
constexpr DWORD ERROR_TIMER_NOT_FOUND = 1402;

// A class name is registered once; names compare without regard to case. Returns 0 on failure.
ATOM RegisterClassA(const WNDCLASSA* wndClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
// Finds an application class of that instance (a null instance matches any), or a system class,
// which answers with a null instance.
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* out);
int GetClassNameA(HWND window, LPSTR buffer, int bufferSize);

constexpr int GCLP_MENUNAME = -8;
constexpr int GCLP_HBRBACKGROUND = -10;
constexpr int GCLP_HCURSOR = -12;
constexpr int GCLP_HICON = -14;
constexpr int GCLP_WNDPROC = -24;
constexpr int GCL_STYLE = -26;
// Class values; the window form reads the class of that window.
LONG_PTR GetClassLongPtrA(HWND window, int index);
LONG_PTR SetClassLongPtrA(HWND window, int index, LONG_PTR value);

// False for a null handle and for a destroyed window.
BOOL IsWindow(HWND window);

// Window values
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
constexpr int GWLP_ID = -12;
constexpr int GWL_WNDPROC = GWLP_WNDPROC;
constexpr int GWL_USERDATA = GWLP_USERDATA;
constexpr int GWL_ID = GWLP_ID;
// Non-negative indexes address the class's extra bytes of each window (cbWndExtra).
LONG_PTR GetWindowLongPtrA(HWND window, int index);
// Returns the previous value. Replacing GWLP_WNDPROC subclasses the window; GWL_STYLE and
// GWL_EXSTYLE store the bits only (placement follows with SetWindowPos and SWP_FRAMECHANGED).
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
inline LONG_PTR GetWindowLongA(HWND window, int index) { return GetWindowLongPtrA(window, index); }
inline LONG_PTR SetWindowLongA(HWND window, int index, LONG_PTR value) {
  return SetWindowLongPtrA(window, index, value);
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Named properties; names compare without regard to case, and MAKEINTATOM names are kept apart.
BOOL SetPropA(HWND window, LPCSTR name, HANDLE data);
HANDLE GetPropA(HWND window, LPCSTR name);
HANDLE RemovePropA(HWND window, LPCSTR name);

// Text through WM_SETTEXT / WM_GETTEXT, so that controls may keep their own.
BOOL SetWindowTextA(HWND window, LPCSTR text);
int GetWindowTextA(HWND window, LPSTR buffer, int bufferSize);
int GetWindowTextLengthA(HWND window);

// Relations
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

// The parent of a child window, the owner of a top-level one.
HWND GetParent(HWND window);
// Siblings are in z-order, the topmost first.
HWND GetWindow(HWND window, UINT relation);
HWND GetAncestor(HWND window, UINT flags);
BOOL IsChild(HWND parent, HWND window);
// The first child (in z-order) with that id.
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
// Every descendant, depth first, each list in z-order.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam);
// Every top-level window, in z-order.
BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam);
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);
HMENU GetMenu(HWND window);

// Visible when it and every ancestor carry WS_VISIBLE.
BOOL IsWindowVisible(HWND window);
BOOL IsWindowEnabled(HWND window);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);

// Rectangles: the window rectangle in screen coordinates, the client rectangle from (0, 0).
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
// Maps from one window's client coordinates to another's; a null handle is the screen.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);

// The desktop window stands for the whole screen: its rectangles are the desktop's.
HWND GetDesktopWindow();

namespace platform {

// Registers a class of the platform itself (system controls): found by GetClassInfoA with any
// instance, and it reports a null instance.
ATOM registerSystemClass(const WNDCLASSA& wndClass);

// The shape of a window as rectangles in window coordinates (the layer's form of a window
// region): a window is seen and hit only inside them. Null removes the shape.
bool setWindowShape(HWND window, const std::vector<RECT>* rects);
// False when the window has no shape.
bool getWindowShape(HWND window, std::vector<RECT>& rects);
// True when a screen point lies inside the window's shape (always true for an unshaped window).
bool isInsideWindowShape(HWND window, POINT screenPoint);

// The text the window keeps (as the default window procedure stores it), read without sending a
// message: for the layer's own threads, which must not wait for the window's thread.
std::string storedWindowText(HWND window);

// The first top-level window, in z-order, that the test accepts, or null.
HWND findTopLevelWindow(const std::function<bool(HWND)>& accepts);

}  // namespace platform
