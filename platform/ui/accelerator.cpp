#include "platform/ui/accelerator.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/window.h"
#include "platform/ui/menu.h"
#include "platform/ui/menu_internal.h"
#include "platform/ui/window_manager.h"

namespace {

struct AcceleratorTables {
  std::mutex lock;
  std::map<std::uintptr_t, std::shared_ptr<const std::vector<ACCEL>>> tables;
  std::uintptr_t next = 1;
};

AcceleratorTables& tables() {
  static AcceleratorTables t;
  return t;
}

HACCEL addTable(std::vector<ACCEL> entries) {
  std::lock_guard guard(tables().lock);
  std::uintptr_t id = tables().next++;
  tables().tables[id] = std::make_shared<const std::vector<ACCEL>>(std::move(entries));
  return reinterpret_cast<HACCEL>(id);
}

std::shared_ptr<const std::vector<ACCEL>> findTable(HACCEL table) {
  std::lock_guard guard(tables().lock);
  auto it = tables().tables.find(reinterpret_cast<std::uintptr_t>(table));
  return it == tables().tables.end() ? nullptr : it->second;
}

bool keyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

bool matches(const ACCEL& entry, const MSG& msg) {
  bool keyMessage = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  bool charMessage = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
  if (entry.fVirt & FVIRTKEY) {
    if (!keyMessage || msg.wParam != entry.key) return false;
    return keyDown(VK_SHIFT) == ((entry.fVirt & FSHIFT) != 0) &&
           keyDown(VK_CONTROL) == ((entry.fVirt & FCONTROL) != 0) &&
           keyDown(VK_MENU) == ((entry.fVirt & FALT) != 0);
  }
  // A character entry: Alt must match, the character carries Shift and Control itself.
  return charMessage && msg.wParam == entry.key && keyDown(VK_MENU) == ((entry.fVirt & FALT) != 0);
}

// An accelerator of a menu command obeys the menu: the owner first brings the menu up to date as
// if it were opened (WM_INITMENU, WM_INITMENUPOPUP of the popup holding the command), and a greyed
// or disabled item makes the key do nothing.
bool commandAllowedByMenu(HWND window, WORD command) {
  HMENU bar = GetMenu(window);
  if (!bar) return true;
  auto place = platform::ui::menu_detail::findCommand(bar, command);
  if (!place) return true;
  SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  if (place->parent)
    SendMessageA(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(place->menu), MAKELPARAM(place->parentPosition, 0));
  UINT state = GetMenuState(bar, command, MF_BYCOMMAND);
  return state != 0xFFFFFFFFu && !(state & (MF_GRAYED | MF_DISABLED));
}

}  // namespace

HACCEL LoadAcceleratorsA(HINSTANCE, LPCSTR name) {
  auto entries = platform::ui::findAcceleratorTable(name);
  return entries ? addTable(std::move(*entries)) : nullptr;
}

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  return addTable(std::vector<ACCEL>(entries, entries + count));
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  std::lock_guard guard(tables().lock);
  return tables().tables.erase(reinterpret_cast<std::uintptr_t>(table)) ? TRUE : FALSE;
}

int TranslateAcceleratorA(HWND window, HACCEL table, const MSG* msg) {
  if (!msg || !IsWindow(window)) return 0;
  auto entries = findTable(table);
  if (!entries) return 0;
  for (const ACCEL& entry : *entries) {
    if (!matches(entry, *msg)) continue;
    // The key is used up either way, so a greyed command's key does not reach the focus window.
    if (commandAllowedByMenu(window, entry.cmd)) SendMessageA(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
    return 1;
  }
  return 0;
}
