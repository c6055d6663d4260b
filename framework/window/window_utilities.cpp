// Fitting windows into the work area, their placement in the settings file and child lookups.
#include <cstring>
#include <string>

#include "framework/base/ini_key.h"
#include "framework/window/window.h"
#include "platform/ui/desktop.h"

// Right and bottom of the work area are exclusive: the last usable column is R - 1. A mode other
// than 1 to 3 moves the window without fitting it, and the size stays as given in every mode.
int qkCWindow::moveInWorkArea(int x, int y, int width, int height, BOOL repaint, int mode) {
  RECT area;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  const int L = area.left, T = area.top, R = area.right, B = area.bottom;
  int moved = 0;
  // Every correction counts, also one that lands where the window already was.
  auto set = [&moved](int& value, int to) {
    moved = 1;
    value = to;
  };
  switch (mode) {
    case 1:
      if (x < L) set(x, L);
      if (y < T) set(y, T);
      // In an area from 0 to 1024, x 900 with width 300 becomes 724. With width 1200 the result
      // would be -176, so the left edge wins and the window sticks out on the right.
      if (x + width > R) set(x, R - width < L ? L : R - width);
      if (y + height > B) set(y, B - height < T ? T : B - height);
      break;
    case 2:
      // Only the top-left corner has to lie inside: in the same area x 1500 becomes 1023, leaving
      // one column visible.
      if (x < L) set(x, L);
      else if (x >= R) set(x, R - 1);
      if (y < T) set(y, T);
      else if (y >= B) set(y, B - 1);
      break;
    case 3: {
      // The far corners are tested at width - 1 and height - 1, the window's last pixels. One
      // corner inside is enough to leave the position alone; a window larger than the area, with
      // all four outside, goes to the top left.
      auto inside = [&](int cx, int cy) { return L <= cx && cx < R && T <= cy && cy < B; };
      if (!inside(x, y) && !inside(x + width - 1, y) && !inside(x, y + height - 1) &&
          !inside(x + width - 1, y + height - 1)) {
        set(x, L);
        set(y, T);
      }
      break;
    }
    default: break;
  }
  MoveWindow(m_hWnd, x, y, width, height, repaint);
  return moved;
}

namespace {
std::string keyOf(const char* name, const char* suffix) { return std::string(name ? name : "") + suffix; }

int readPlacementKey(const char* name, const char* suffix, bool& missing) {
  std::string key = keyOf(name, suffix);
  // -1 serves as the mark for an absent key, so a stored -1 counts as absent too. The flag is set
  // but not cleared here, which lets one variable gather the outcome of several reads.
  int value = qkCIniKey{"WindowInfo", key.c_str()}.readInt(-1);
  if (value == -1) missing = true;
  return value;
}

void writePlacementKey(const char* name, const char* suffix, int value) {
  std::string key = keyOf(name, suffix);
  qkCIniKey{"WindowInfo", key.c_str()}.writeInt(value);
}
}  // namespace

int qkCWindow::readPlacementValue(const char* name, const char* suffix, int fallback) {
  // The temporary key string lives until the end of the whole expression, so its characters stay
  // valid during the read.
  return qkCIniKey{"WindowInfo", keyOf(name, suffix).c_str()}.readInt(fallback);
}

void qkCWindow::savePlacement(const char* name) {
  WINDOWPLACEMENT placement;
  if (!GetWindowPlacement(m_hWnd, &placement)) return;
  writePlacementKey(name, "WindowZoomed", placement.showCmd == SW_SHOWMAXIMIZED ? 1 : 0);
  writePlacementKey(name, "WindowIconic", placement.showCmd == SW_SHOWMINIMIZED ? 1 : 0);
  // The normal position is the one the window returns to, so a maximised or minimised window still
  // saves its ordinary rectangle. Edges are stored, not sizes.
  writePlacementKey(name, "WindowPosLeft", placement.rcNormalPosition.left);
  writePlacementKey(name, "WindowPosTop", placement.rcNormalPosition.top);
  writePlacementKey(name, "WindowPosRight", placement.rcNormalPosition.right);
  writePlacementKey(name, "WindowPosBottom", placement.rcNormalPosition.bottom);
}

void qkCWindow::restorePlacement(const char* name, bool withSize, bool show) {
  WINDOWPLACEMENT placement;
  GetWindowPlacement(m_hWnd, &placement);
  placement.showCmd = SW_SHOWNORMAL;
  bool missing = false;
  if (readPlacementKey(name, "WindowZoomed", missing) == 1) placement.showCmd = SW_SHOWMAXIMIZED;
  // Read after the zoomed key, so minimised wins if both are 1.
  if (readPlacementKey(name, "WindowIconic", missing) == 1) placement.showCmd = SW_SHOWMINIMIZED;
  RECT& r = placement.rcNormalPosition;
  r.left = readPlacementKey(name, "WindowPosLeft", missing);
  r.top = readPlacementKey(name, "WindowPosTop", missing);
  if (withSize) {
    r.right = readPlacementKey(name, "WindowPosRight", missing);
    r.bottom = readPlacementKey(name, "WindowPosBottom", missing);
  } else {
    RECT current;
    GetWindowRect(m_hWnd, &current);
    // The stored corner is combined with the present size: left 100 and a window 400 wide give
    // right 500. The keys for right and bottom are not read, so their absence does not count.
    r.right = r.left + (current.right - current.left);
    r.bottom = r.top + (current.bottom - current.top);
  }
  // All or nothing: one absent key among those read discards the whole stored placement, and the
  // window is only shown or hidden where it is.
  if (!missing) {
    if (!show) placement.showCmd = SW_HIDE;
    SetWindowPlacement(m_hWnd, &placement);
  } else {
    ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE);
  }
}

void qkCWindow::getChildWindows(std::vector<HWND>& out) {
  // The enumeration also descends into children of children. Handles are appended; whatever out
  // held before stays.
  EnumChildWindows(
      m_hWnd,
      [](HWND child, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
}

HWND qkCWindow::findChildByClass(const std::string& className) {
  // The search state lives on the stack, so two searches never share it.
  struct Search {
    const std::string* name;
    HWND found;
  } search{&className, nullptr};
  EnumChildWindows(
      m_hWnd,
      [](HWND child, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        char buffer[256];
        int length = GetClassNameA(child, buffer, sizeof buffer);
        // The lengths are compared first, so memcmp stays within both texts. The match is exact,
        // upper and lower case included, and the first window found ends the search.
        if (length >= 0 && s->name->size() == static_cast<std::size_t>(length) &&
            std::memcmp(buffer, s->name->data(), static_cast<std::size_t>(length)) == 0) {
          s->found = child;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}
