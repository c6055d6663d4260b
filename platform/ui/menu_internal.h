// What the menu files share: the item records, the layout of bars and popups, and the drawing that
// the frame painter and the popup windows both use.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/menu.h"

namespace platform::ui::menu_detail {

struct MenuItem {
  UINT type = MF_STRING;  // MF_STRING, MF_SEPARATOR or MF_OWNERDRAW
  UINT state = 0;         // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_DEFAULT
  UINT id = 0;
  HMENU popup = nullptr;
  std::string text;  // CP932, '&' marks the access key, '\t' starts the shortcut
  DWORD_PTR data = 0;

  bool separator() const { return type & MF_SEPARATOR; }
  bool ownerDrawn() const { return type & MF_OWNERDRAW; }
  bool inactive() const { return state & (MF_GRAYED | MF_DISABLED); }
  bool selectable() const { return !separator(); }
};

// A copy of the items of a menu; nothing when the handle is not a menu.
std::optional<std::vector<MenuItem>> itemsOf(HMENU menu);
bool isSystemMenu(HMENU menu);
// The popup that holds the command (searching nested popups), and the item's position in it.
struct CommandPlace {
  HMENU menu = nullptr;
  int position = -1;
  HMENU parent = nullptr;     // the menu that holds `menu` as a popup; null at the top
  int parentPosition = -1;
};
std::optional<CommandPlace> findCommand(HMENU menu, UINT id);

// The access key of an item text (upper-cased single byte), or 0.
char accessKeyOf(const std::string& text);

// Layout and drawing. Popups lay out in their own client coordinates; the bar in the given area.
constexpr int kPopupBorder = 3;
constexpr int kSeparatorHeight = 8;
constexpr int kTextItemHeight = 18;

struct ItemBox {
  RECT rect;  // client coordinates of the popup, or screen coordinates for the bar
};
// Sizes the items of a popup (owner-drawn ones through WM_MEASUREITEM to owner). Returns the item
// rectangles and the client size of the popup.
std::vector<RECT> layoutPopup(const std::vector<MenuItem>& items, HWND owner, SIZE& size);
std::vector<RECT> layoutBar(const std::vector<MenuItem>& items, const RECT& barArea);
// Draws a popup's items (highlighted: index or -1), owner-drawn ones through WM_DRAWITEM to owner.
void drawPopup(HDC dc, HMENU menu, const std::vector<MenuItem>& items, const std::vector<RECT>& boxes, const SIZE& size,
               int highlighted, HWND owner);
// The menu bar of a window into a DC whose coordinates are screen coordinates.
void drawBar(HDC dc, HWND window, const RECT& barArea);

// The bar item the tracking loop shows highlighted on a window (-1 when none).
int barHighlightOf(HWND window);
void setBarHighlight(HWND window, int index);

// Runs the menu loop of a window's bar (or of its system menu when system is true); startItem is
// the bar item to open (-1: select the first item without opening it, for the keyboard). A popup
// opened by its access key (byKeyboard) shows its first item chosen.
void trackBar(HWND window, int startItem, bool openPopup, bool system, bool byKeyboard = false);
// Ends the open menu loops (on any thread) of every window other than the newly active top-level
// window (null: none), as a desktop does when the activation moves away from a menu's window.
void cancelMenusOnActivation(HWND active);
// The bar area of a window in screen coordinates (empty when it has no bar).
RECT barAreaOf(HWND window);
// The bar item at a screen point, or -1.
int barItemAt(HWND window, POINT screenPoint);

}  // namespace platform::ui::menu_detail
