// The menu objects: handles, items and their states, menu bars of windows, the system menu and menu
// resources. One lock guards the menus; it is never held while a message is sent.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/core/cp932.h"
#include "platform/core/kernel.h"
#include "platform/core/window_state.h"
#include "platform/ui/menu_internal.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_manager.h"
#include "platform/ui/window_manager_internal.h"

using platform::ui::menu_detail::MenuItem;

namespace {

// Keeps every menu as a record in one process-wide table, and a menu handle is just the number
// under which its record is stored. Items refer to their popups by handle, so a menu tree is a set
// of separate records joined by lookups. The functions take the table's lock, find the item by
// position or command, change or copy it, and release the lock before a bar is redrawn. The lock
// is not recursive, so the helpers that expect it to be held must not call the public menu
// functions. Templates and system menus are turned into ordinary menus through those same public
// functions.
struct Menu {
  bool bar = false;
  bool system = false;
  std::vector<MenuItem> items;
};

// Holds all state shared by the menu functions; everything after the lock may be touched only
// while the lock is held.
struct MenuTable {
  std::mutex lock;
  std::map<std::uintptr_t, Menu> menus;
  // Starts at 1 so that no menu gets the null handle, and only counts up, so the handle of a
  // destroyed menu is not given out again.
  std::uintptr_t next = 1;
  // Holds an entry only for a window whose system menu has been asked for; isSystemCommandEnabled
  // reads a missing entry as nothing having been greyed.
  std::map<HWND, HMENU> systemMenus;
  std::map<std::string, platform::ui::MenuTemplate> templates;
};

MenuTable& table() {
  static MenuTable t;
  return t;
}

std::uintptr_t key(HMENU menu) { return reinterpret_cast<std::uintptr_t>(menu); }

// The caller must hold the lock, and the pointer is good only while it does. Adding or erasing
// other menus leaves it valid, because a std::map keeps its entries in place.
Menu* findLocked(HMENU menu) {
  auto it = table().menus.find(key(menu));
  return it == table().menus.end() ? nullptr : &it->second;
}

HMENU createMenu(bool bar) {
  std::lock_guard guard(table().lock);
  std::uintptr_t id = table().next++;
  // Indexing the map creates the empty record and marks it in the same step.
  table().menus[id].bar = bar;
  return reinterpret_cast<HMENU>(id);
}

// Finds an item by position, or by command anywhere in the menu and its popups (lock held).
struct Found {
  Menu* menu = nullptr;
  std::size_t index = 0;
};
// By position only the given menu is looked at. By command the order decides who wins: the menu's
// own commands, then each popup in depth, then popups whose handle equals the number. Handles are
// small counters, so a command with id 3 in this menu is found before a popup whose handle is 3.
// An empty result has a null menu, which callers must test before using the index.
Found findItemLocked(HMENU handle, UINT item, UINT flags) {
  Menu* menu = findLocked(handle);
  if (!menu) return {};
  // MF_BYCOMMAND is zero and cannot be tested for, so the absence of MF_BYPOSITION means a search
  // by command.
  if (flags & MF_BYPOSITION) return item < menu->items.size() ? Found{menu, item} : Found{};
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItem& entry = menu->items[i];
    // Separators carry id 0, so without this test a search for command 0 would stop at the first
    // one.
    if (!entry.popup && !entry.separator() && entry.id == item) return Found{menu, i};
  }
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    if (!menu->items[i].popup) continue;
    if (Found inner = findItemLocked(menu->items[i].popup, item, flags); inner.menu) return inner;
  }
  // A popup may carry the command id itself (its handle), as callers address submenus that way.
  for (std::size_t i = 0; i < menu->items.size(); ++i)
    if (menu->items[i].popup && key(menu->items[i].popup) == item) return Found{menu, i};
  return {};
}

// Builds the item away from any menu, so that a failure leaves the menus as they were. The lock
// must be held, because the popup handle is looked up in the table. A separator ignores the
// remaining arguments, even when other flags are set with it.
bool makeItem(UINT flags, UINT_PTR newItem, LPCSTR text, MenuItem& out) {
  out = MenuItem{};
  if (flags & MF_SEPARATOR) {
    out.type = MF_SEPARATOR;
    return true;
  }
  out.type = (flags & MF_OWNERDRAW) ? MF_OWNERDRAW : MF_STRING;
  out.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT);
  if (flags & MF_POPUP) {
    out.popup = reinterpret_cast<HMENU>(newItem);
    // A popup has to exist before an item can refer to it, which is why menus are built from the
    // innermost popup outwards.
    if (!findLocked(out.popup)) return false;
  } else {
    out.id = static_cast<UINT>(newItem);
  }
  if (out.ownerDrawn()) {
    // For an owner-drawn item the pointer is kept as a plain value and never read as text, so it
    // may hold any number the caller likes.
    out.data = reinterpret_cast<DWORD_PTR>(text);
  } else if (text) {
    out.text = text;
  }
  return true;
}

// Removes the menu and everything below it; the lock must be held. The popup handles are copied
// out first, because erasing the record frees the item list. Since the record is gone before the
// recursion starts, a popup reached a second time is no longer found and the walk ends there.
void destroyLocked(HMENU handle) {
  auto it = table().menus.find(key(handle));
  if (it == table().menus.end()) return;
  std::vector<HMENU> popups;
  for (const MenuItem& item : it->second.items)
    if (item.popup) popups.push_back(item.popup);
  table().menus.erase(it);
  for (HMENU popup : popups) destroyLocked(popup);
}

// The window whose bar shows the menu, so that a change redraws it.
void redrawBarsShowing(HMENU menu) {
  // The window handles are collected under the window lock and used after its release, because the
  // calls below look up windows and menus themselves. Only top-level windows with a menu count.
  std::vector<HWND> windows;
  {
    auto& s = platform::detail::state();
    std::lock_guard guard(s.lock);
    for (auto& slot : s.slots)
      if (slot.window && slot.window->menu && !slot.window->parent) windows.push_back(slot.window->handle);
  }
  for (HWND w : windows) {
    HMENU bar = GetMenu(w);
    if (bar == menu) {
      DrawMenuBar(w);
      continue;
    }
    // The bar also counts as showing the menu when one of its items opens it, but popups nested
    // deeper are not looked for.
    if (auto items = platform::ui::menu_detail::itemsOf(bar))
      for (const MenuItem& item : *items)
        if (item.popup == menu) DrawMenuBar(w);
  }
}

// Each AppendMenuA takes the menu lock for itself, so this must run without it. Children come
// first in the test: an entry with children becomes a popup whatever its id, and an entry with
// neither children nor text becomes a separator.
HMENU buildFromTemplate(const platform::ui::MenuTemplate& entries, bool bar) {
  HMENU menu = createMenu(bar);
  for (const auto& entry : entries) {
    if (!entry.children.empty()) {
      HMENU popup = buildFromTemplate(entry.children, false);
      AppendMenuA(menu, MF_POPUP | entry.flags, reinterpret_cast<UINT_PTR>(popup), entry.text);
    } else if (!entry.text) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuA(menu, MF_STRING | entry.flags, entry.id, entry.text);
    }
  }
  return menu;
}

// The window's style is read once, here, and decides which commands start out greyed: a window
// without WS_THICKFRAME gets a greyed size command. The lock is taken only at the end, since the
// creating and appending calls lock for themselves.
HMENU makeSystemMenu(HWND window) {
  DWORD style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
  HMENU menu = CreatePopupMenu();
  bool sizable = style & WS_THICKFRAME;
  AppendMenuA(menu, MF_STRING, SC_RESTORE, "元のサイズに戻す(&R)");
  AppendMenuA(menu, MF_STRING, SC_MOVE, "移動(&M)");
  AppendMenuA(menu, MF_STRING | (sizable ? 0 : MF_GRAYED), SC_SIZE, "サイズ変更(&S)");
  AppendMenuA(menu, MF_STRING | ((style & WS_MINIMIZEBOX) ? 0 : MF_GRAYED), SC_MINIMIZE, "最小化(&N)");
  AppendMenuA(menu, MF_STRING | ((style & WS_MAXIMIZEBOX) ? 0 : MF_GRAYED), SC_MAXIMIZE, "最大化(&X)");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, SC_CLOSE, "閉じる(&C)\tAlt+F4");
  std::lock_guard guard(table().lock);
  if (Menu* m = findLocked(menu)) m->system = true;
  return menu;
}

}  // namespace

HMENU CreateMenu() { return createMenu(true); }
HMENU CreatePopupMenu() { return createMenu(false); }

// The menu goes out of the table first and is then cleared from the windows. The two locks are
// held one after the other, never together, so no lock order arises between them here.
BOOL DestroyMenu(HMENU menu) {
  {
    std::lock_guard guard(table().lock);
    if (!findLocked(menu)) return FALSE;
    destroyLocked(menu);
  }
  // Windows that still show it lose their bar.
  auto& s = platform::detail::state();
  std::lock_guard guard(s.lock);
  for (auto& slot : s.slots)
    if (slot.window && slot.window->menu == menu) slot.window->menu = nullptr;
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  std::lock_guard guard(table().lock);
  return findLocked(menu) ? TRUE : FALSE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR newItem, LPCSTR text) {
  // The largest possible position lies past the end of the list, which InsertMenuA takes as a
  // request to append.
  return InsertMenuA(menu, 0xFFFFFFFFu, flags | MF_BYPOSITION, newItem, text);
}

// The index starts at the end of the list and moves only when the position or command is found, so
// in a menu of 3 items position 7 inserts at index 3. By command the new item goes in front of the
// one found, which may be in a nested popup; the target menu then changes to that popup.
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text) {
  {
    std::lock_guard guard(table().lock);
    MenuItem item;
    if (!makeItem(flags, newItem, text, item)) return FALSE;
    Menu* target = findLocked(menu);
    std::size_t index = target ? target->items.size() : 0;
    if (!(flags & MF_BYPOSITION)) {
      Found found = findItemLocked(menu, position, flags);
      if (found.menu) {
        target = found.menu;
        index = found.index;
      }
    } else if (target && position < target->items.size()) {
      index = position;
    }
    if (!target) return FALSE;
    target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
  }
  // Runs after the lock is released, because the redraw reads the menus again through functions
  // that take it.
  redrawBarsShowing(menu);
  return TRUE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text) {
  {
    std::lock_guard guard(table().lock);
    Found found = findItemLocked(menu, position, flags);
    if (!found.menu) return FALSE;
    MenuItem item;
    // The new item is built before the old one is touched, so a popup handle that does not exist
    // leaves the menu unchanged.
    if (!makeItem(flags, newItem, text, item)) return FALSE;
    MenuItem& old = found.menu->items[found.index];
    // Replacing an item destroys the popup it opened, unless the new item carries the same popup,
    // as when only its text changes.
    if (old.popup && old.popup != item.popup) destroyLocked(old.popup);
    old = std::move(item);
  }
  redrawBarsShowing(menu);
  return TRUE;
}

static BOOL removeItem(HMENU menu, UINT position, UINT flags, bool destroyPopup) {
  {
    std::lock_guard guard(table().lock);
    Found found = findItemLocked(menu, position, flags);
    if (!found.menu) return FALSE;
    // Read before the erase, which destroys the item. Without destroyPopup the popup stays in the
    // table and belongs to the caller, who can attach it elsewhere or destroy it.
    HMENU popup = found.menu->items[found.index].popup;
    found.menu->items.erase(found.menu->items.begin() + static_cast<std::ptrdiff_t>(found.index));
    if (destroyPopup && popup) destroyLocked(popup);
  }
  redrawBarsShowing(menu);
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return removeItem(menu, position, flags, false); }
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return removeItem(menu, position, flags, true); }

int GetMenuItemCount(HMENU menu) {
  std::lock_guard guard(table().lock);
  Menu* m = findLocked(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  std::lock_guard guard(table().lock);
  Menu* m = findLocked(menu);
  // The sign is tested before the cast, since a negative position would otherwise turn into a huge
  // index.
  if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return 0xFFFFFFFFu;
  const MenuItem& item = m->items[static_cast<std::size_t>(position)];
  return item.popup ? 0xFFFFFFFFu : item.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  std::lock_guard guard(table().lock);
  Menu* m = findLocked(menu);
  if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return nullptr;
  return m->items[static_cast<std::size_t>(position)].popup;
}

// State and type bits are joined in one value, and a popup adds its item count in bits 8 to 15. A
// greyed popup with 3 items gives 0x0001 | 0x0010 | 0x0300 = 0x0311. Those bits overlap flags such
// as MF_OWNERDRAW, so a caller must test MF_POPUP before reading them.
UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  std::lock_guard guard(table().lock);
  Found found = findItemLocked(menu, item, flags);
  if (!found.menu) return 0xFFFFFFFFu;
  const MenuItem& entry = found.menu->items[found.index];
  UINT state = entry.state | entry.type;
  if (entry.popup) {
    Menu* popup = findLocked(entry.popup);
    state |= MF_POPUP | (popup ? static_cast<UINT>(popup->items.size() & 0xFF) << 8 : 0);
  }
  return state;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int bufferSize, UINT flags) {
  std::lock_guard guard(table().lock);
  Found found = findItemLocked(menu, item, flags);
  if (!found.menu) return 0;
  const std::string& text = found.menu->items[found.index].text;
  // Without a usable buffer the full length is returned, not counting the terminator, so a caller
  // can ask for the size first.
  if (!buffer || bufferSize <= 0) return static_cast<int>(text.size());
  // One byte is held back for the terminator: a buffer of 10 allows a cut at 9 at most.
  std::size_t length = cp932::safeCutLength(text, static_cast<std::size_t>(bufferSize - 1));
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

// Fills only the fields that fMask asks for. MIIM_TYPE asks for both the type and the text, while
// MIIM_FTYPE and MIIM_STRING ask for one each.
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info) {
  if (!info) return FALSE;
  std::lock_guard guard(table().lock);
  Found found = findItemLocked(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!found.menu) return FALSE;
  const MenuItem& entry = found.menu->items[found.index];
  if (info->fMask & MIIM_STATE) info->fState = entry.state;
  if (info->fMask & MIIM_ID) info->wID = entry.id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = entry.popup;
  if (info->fMask & MIIM_DATA) info->dwItemData = entry.data;
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = entry.type;
  if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
    // On entry cch is the buffer size with the terminator, on return the text length without it.
    // The test for zero also keeps the unsigned cch - 1 from wrapping round. With no buffer, cch
    // receives the full length.
    if (info->dwTypeData && info->cch > 0) {
      std::size_t length = cp932::safeCutLength(entry.text, info->cch - 1);
      std::memcpy(info->dwTypeData, entry.text.data(), length);
      info->dwTypeData[length] = '\0';
      info->cch = static_cast<UINT>(length);
    } else {
      info->cch = static_cast<UINT>(entry.text.size());
    }
  }
  return TRUE;
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info) {
  if (!info) return FALSE;
  {
    std::lock_guard guard(table().lock);
    Found found = findItemLocked(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!found.menu) return FALSE;
    MenuItem& entry = found.menu->items[found.index];
    // Checked before the first write, so a call that fails changes nothing.
    if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && !findLocked(info->hSubMenu)) return FALSE;
    if (info->fMask & MIIM_STATE) entry.state = info->fState & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT);
    if (info->fMask & MIIM_ID) entry.id = info->wID;
    // Only the link is replaced; the former popup stays in the table, unlike in ModifyMenuA, which
    // destroys it.
    if (info->fMask & MIIM_SUBMENU) entry.popup = info->hSubMenu;
    if (info->fMask & MIIM_DATA) entry.data = info->dwItemData;
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) entry.type = info->fType & (MF_SEPARATOR | MF_OWNERDRAW);
    // The type has been stored by now, so the test sees the new one: an item turned into text by
    // this call can take its text from it too.
    if ((info->fMask & (MIIM_STRING | MIIM_TYPE)) && !entry.separator() && !entry.ownerDrawn())
      entry.text = info->dwTypeData ? info->dwTypeData : "";
  }
  redrawBarsShowing(menu);
  return TRUE;
}

// The enable argument carries both the new state and the way to search, as MF_BYPOSITION may be
// joined to it. Both inactive bits are replaced and the others kept: state 0x0009 (checked and
// greyed) with MF_ENABLED returns 1 and leaves 0x0008.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  UINT previous;
  {
    std::lock_guard guard(table().lock);
    Found found = findItemLocked(menu, item, enable);
    if (!found.menu) return -1;
    MenuItem& entry = found.menu->items[found.index];
    previous = entry.state & (MF_GRAYED | MF_DISABLED);
    entry.state = (entry.state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  }
  redrawBarsShowing(menu);
  return static_cast<BOOL>(previous);
}

// No bar is redrawn here, because the check mark is drawn only for items in popups.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  std::lock_guard guard(table().lock);
  Found found = findItemLocked(menu, item, check);
  if (!found.menu) return 0xFFFFFFFFu;
  MenuItem& entry = found.menu->items[found.index];
  DWORD previous = entry.state & MF_CHECKED;
  entry.state = (entry.state & ~MF_CHECKED) | (check & MF_CHECKED);
  return previous;
}

// Puts the menu on a top-level window; a child window is refused. A menu that was set before is
// not destroyed and stays with the caller. The window lock ends before SetWindowPos, which sends
// messages to the window, and SWP_FRAMECHANGED makes it work out the frame again now that a bar
// has come or gone.
BOOL SetMenu(HWND window, HMENU menu) {
  if (menu && !IsMenu(menu)) return FALSE;
  {
    auto& s = platform::detail::state();
    std::lock_guard guard(s.lock);
    platform::detail::Window* w = platform::detail::findWindow(window);
    if (!w || w->parent) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    w->menu = menu;
  }
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL DrawMenuBar(HWND window) {
  if (!GetMenu(window)) return FALSE;
  // The bar lies in the frame, which the compositor draws from the menu's state on every frame;
  // the area under it is told to repaint so that a changed height shows at once.
  RECT bar = platform::ui::menu_detail::barAreaOf(window);
  platform::ui::detail::exposeScreenArea(bar, nullptr);
  return TRUE;
}

// Gives the window's copy, building it on the first request. With revert the copy is destroyed and
// null returned, so the next plain request builds a new one from the style the window has then.
HMENU GetSystemMenu(HWND window, BOOL revert) {
  if (!IsWindow(window)) return nullptr;
  HMENU existing = nullptr;
  {
    std::lock_guard guard(table().lock);
    // Menus of windows that are gone are dropped, so a reused handle never finds an old menu.
    for (auto it = table().systemMenus.begin(); it != table().systemMenus.end();) {
      if (!IsWindow(it->first)) {
        destroyLocked(it->second);
        it = table().systemMenus.erase(it);
      } else {
        ++it;
      }
    }
    auto it = table().systemMenus.find(window);
    if (it != table().systemMenus.end()) existing = it->second;
    if (revert && existing) {
      destroyLocked(existing);
      table().systemMenus.erase(it);
      return nullptr;
    }
  }
  if (revert) return nullptr;
  if (existing) return existing;
  // Built without the lock, since makeSystemMenu takes it several times and a second lock on the
  // same thread would hang.
  HMENU menu = makeSystemMenu(window);
  std::lock_guard guard(table().lock);
  table().systemMenus[window] = menu;
  return menu;
}

// Each call builds a new, independent menu, so changes to one loaded menu do not show in another.
// The template arrives as a copy, which leaves the lock free for the calls that build the menu.
HMENU LoadMenuA(HINSTANCE, LPCSTR name) {
  auto entries = platform::ui::findMenuTemplate(name);
  if (!entries) {
    SetLastError(1814);  // no such resource
    return nullptr;
  }
  return buildFromTemplate(*entries, true);
}

namespace platform::ui {

// A second registration under the same key replaces the first. Only the text pointers are copied,
// so the strings must live as long as the template may be used.
void registerMenuTemplate(LPCSTR name, const MenuTemplate& menu) {
  std::lock_guard guard(table().lock);
  table().templates[resourceKey(name)] = menu;
}

std::optional<MenuTemplate> findMenuTemplate(LPCSTR name) {
  std::lock_guard guard(table().lock);
  auto it = table().templates.find(resourceKey(name));
  if (it == table().templates.end()) return std::nullopt;
  return it->second;
}

// A command that the menu does not hold counts as allowed; only a greyed or disabled item refuses
// it.
bool isSystemCommandEnabled(HWND window, WPARAM command) {
  std::lock_guard guard(table().lock);
  auto it = table().systemMenus.find(window);
  if (it == table().systemMenus.end()) return true;  // never changed: everything allowed
  // The low four bits of a system command are not part of its id, so 0xF063 is looked up as 0xF060
  // (SC_CLOSE).
  Found found = findItemLocked(it->second, static_cast<UINT>(command & 0xFFF0), MF_BYCOMMAND);
  return !found.menu || !(found.menu->items[found.index].state & (MF_GRAYED | MF_DISABLED));
}

}  // namespace platform::ui

namespace platform::ui::menu_detail {

// The copy lets a caller lay out, draw or send messages without the lock. It does not follow later
// changes, so it has to be fetched again to see them.
std::optional<std::vector<MenuItem>> itemsOf(HMENU menu) {
  std::lock_guard guard(table().lock);
  Menu* m = findLocked(menu);
  if (!m) return std::nullopt;
  return m->items;
}

bool isSystemMenu(HMENU menu) {
  std::lock_guard guard(table().lock);
  Menu* m = findLocked(menu);
  return m && m->system;
}

// Searches as findItemLocked does, a menu's own commands before its popups, but also notes the way
// there. If item 2 of a bar opens a popup whose item 0 has the id, the result is the popup, 0, the
// bar and 2. A popup's own handle is not matched.
std::optional<CommandPlace> findCommand(HMENU menu, UINT id) {
  std::lock_guard guard(table().lock);
  std::function<std::optional<CommandPlace>(HMENU, HMENU, int)> search =
      [&](HMENU current, HMENU parent, int parentPosition) -> std::optional<CommandPlace> {
    Menu* m = findLocked(current);
    if (!m) return std::nullopt;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
      const MenuItem& item = m->items[i];
      if (!item.popup && !item.separator() && item.id == id)
        return CommandPlace{current, static_cast<int>(i), parent, parentPosition};
    }
    for (std::size_t i = 0; i < m->items.size(); ++i)
      if (m->items[i].popup)
        if (auto found = search(m->items[i].popup, current, static_cast<int>(i))) return found;
    return std::nullopt;
  };
  return search(menu, nullptr, -1);
}

// Returns the character after the first single '&', while a doubled one stands for the sign
// itself. In "A&&B&c\tCtrl+X" the pair is skipped, and 'c' gives 'C'. The search ends at the tab,
// so the shortcut never supplies a key, and an '&' at the very end counts for nothing.
char accessKeyOf(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); i += cp932::charLength(text, i)) {
    if (text[i] == '\t') break;
    if (text[i] != '&' || i + 1 >= text.size()) continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    char c = text[i + 1];
    // A double-byte character cannot be returned in one char, so such an item has no access key.
    if (cp932::isLeadByte(static_cast<unsigned char>(c))) return 0;
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return 0;
}

}  // namespace platform::ui::menu_detail
