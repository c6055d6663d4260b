// Menus: menu bars, popup menus and the system menu, kept and drawn by the layer. A menu is a list
// of items (text, separator, owner-drawn or popup); the tracking loop runs on the calling thread,
// and a chosen command reaches the owner window as a posted WM_COMMAND (WM_SYSCOMMAND for the
// system menu) after the loop has ended and WM_EXITMENULOOP has been sent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/win_types.h"
#include "platform/ui/control_structs.h"

// Item flags of AppendMenuA, InsertMenuA, ModifyMenuA and the state functions.
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MF_SYSMENU = 0x2000;
constexpr UINT MF_RIGHTJUSTIFY = 0x4000;

constexpr UINT MFT_STRING = MF_STRING;
constexpr UINT MFT_OWNERDRAW = MF_OWNERDRAW;
constexpr UINT MFT_SEPARATOR = MF_SEPARATOR;
constexpr UINT MFS_ENABLED = MF_ENABLED;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = MF_CHECKED;
constexpr UINT MFS_HILITE = MF_HILITE;
constexpr UINT MFS_DEFAULT = MF_DEFAULT;

constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_DATA = 0x0020;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_FTYPE = 0x0100;

struct MENUITEMINFOA {
  UINT cbSize = sizeof(MENUITEMINFOA);
  UINT fMask = 0;
  UINT fType = 0;
  UINT fState = 0;
  UINT wID = 0;
  HMENU hSubMenu = nullptr;
  HBITMAP hbmpChecked = nullptr;
  HBITMAP hbmpUnchecked = nullptr;
  DWORD_PTR dwItemData = 0;
  LPSTR dwTypeData = nullptr;
  UINT cch = 0;
};

// TrackPopupMenu flags
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// System commands of the menu loop
constexpr WPARAM SC_MOUSEMENU = 0xF090;
constexpr WPARAM SC_KEYMENU = 0xF100;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its popups; a menu still set on a window is taken off it first.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// newItem is the command id, or the popup's HMENU with MF_POPUP. The text is CP932, with '&'
// before the access key and '\t' before the shortcut shown on the right; with MF_OWNERDRAW it is
// the item data instead.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR newItem, LPCSTR text);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text);
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text);
// RemoveMenu keeps a popup alive; DeleteMenu destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);

int GetMenuItemCount(HMENU menu);
// The command id at a position; 0xFFFFFFFF for a popup or a position that is not there.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// The item's MF_ flags (for a popup the item count in the high byte), or 0xFFFFFFFF when missing.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int bufferSize, UINT flags);
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info);
BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info);
// Search by command looks into popups too. Return the previous state, or -1 when missing.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);

// Sets (or with null takes off) the window's menu bar; the frame is recalculated and redrawn.
BOOL SetMenu(HWND window, HMENU menu);
BOOL DrawMenuBar(HWND window);
// The window's own copy of the system menu (made on first use); revert throws the copy away.
HMENU GetSystemMenu(HWND window, BOOL revert);

// A menu registered in the program's resources; null when there is none.
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name);

// Runs the popup at a screen point until an item is chosen or the menu is dismissed. Returns the
// chosen id with TPM_RETURNCMD (nothing posted), otherwise TRUE when a command was posted to the
// owner and FALSE when none was.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);

namespace platform::ui {

// One entry of a menu resource: an item, a separator (all fields empty) or a popup with children.
struct MenuTemplateItem {
  const char* text = nullptr;
  UINT id = 0;
  UINT flags = 0;  // MF_GRAYED, MF_CHECKED, MF_DISABLED, ...
  std::vector<MenuTemplateItem> children;
};
using MenuTemplate = std::vector<MenuTemplateItem>;

void registerMenuTemplate(LPCSTR name, const MenuTemplate& menu);
std::optional<MenuTemplate> findMenuTemplate(LPCSTR name);

// While a menu loop runs on the calling thread: the screen rectangle of an item of an open popup
// (level 0 is the first popup). For tests and tools that click items.
bool trackedMenuItemRect(int level, int item, RECT* screenRect);

// Whether the system command is allowed by the window's system menu (false when greyed).
bool isSystemCommandEnabled(HWND window, WPARAM command);

}  // namespace platform::ui
