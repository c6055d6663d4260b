/*
 * Collects the visible direct children of a window with their rectangles in its client
 * coordinates, then compares them in pairs. Group boxes are dropped and left-aligned labels are
 * narrowed to their text before the comparison, so neither gives a false overlap.
 */
#include "tests/support/control_overlap.h"

#include <cstring>

#include "platform/controls/controls.h"
#include "platform/gfx/gdi.h"
#include "platform/win32.h"

namespace {

struct Control {
  int id;
  RECT rect;
};

// The button type is a value in the style's low bits and not a flag, so it is masked out and
// compared whole.
bool isGroupBox(HWND window) {
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  return std::strcmp(name, WC_BUTTONA) == 0 && (GetWindowLongPtrA(window, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// A left-aligned text label shows only its text: the rest of its rectangle may lie under a box
// beside it, as dialog layouts often have it.
void trimLabelToText(HWND window, RECT& r) {
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::strcmp(name, WC_STATICA) != 0 || (GetWindowLongPtrA(window, GWL_STYLE) & SS_TYPEMASK) != SS_LEFT) return;
  char text[256] = {};
  int length = GetWindowTextA(window, text, sizeof text);
  HDC dc = GetDC(window);
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SIZE size{};
  // The rectangle only ever shrinks: a label from 10 to 110 with 40 pixels of text ends at 50,
  // while an empty label or one with wider text keeps its right edge.
  if (length > 0 && GetTextExtentPoint32A(dc, text, length, &size) && r.left + size.cx < r.right) r.right = r.left + size.cx;
  if (old) SelectObject(dc, old);
  ReleaseDC(window, dc);
}

std::string describe(const Control& c) {
  return "id " + std::to_string(c.id) + " (" + std::to_string(c.rect.left) + "," + std::to_string(c.rect.top) + "-" +
         std::to_string(c.rect.right) + "," + std::to_string(c.rect.bottom) + ")";
}

}  // namespace

std::vector<std::string> overlappingControls(HWND parent) {
  std::vector<Control> controls;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child) || isGroupBox(child)) continue;
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    trimLabelToText(child, r);
    controls.push_back({GetDlgCtrlID(child), r});
  }
  std::vector<std::string> found;
  for (std::size_t i = 0; i < controls.size(); ++i)
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      RECT both;
      if (IntersectRect(&both, &controls[i].rect, &controls[j].rect))
        found.push_back(describe(controls[i]) + " overlaps " + describe(controls[j]));
    }
  return found;
}
