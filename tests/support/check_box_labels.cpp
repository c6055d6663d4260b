/*
 * Measures check boxes against their own labels, the frame and one another, and words each failure
 * as a line. A first pass turns the ids into boxes with rectangles in the parent's client
 * coordinates and a computed end of the label's ink. The second pass needs that full list, since
 * it looks for each box's neighbour among all the others. An id without a window gives a fault at
 * once and takes no part in the second pass.
 */
#include "tests/support/check_box_labels.h"

#include "platform/gfx/gdi.h"
#include "platform/win32.h"

namespace {

constexpr int kLabelStart = 13 + 4;
// The etched frame line is 2 pixels; a label closer than 2 more to it reads as touching it.
constexpr int kFrameLine = 2;
constexpr int kFrameClearance = 2;

struct Box {
  int id;
  std::string label;
  RECT rect;       // in the parent's client coordinates
  int labelRight;  // where the label's ink ends
};

RECT rectInParent(HWND parent, HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  ScreenToClient(parent, &corners[0]);
  ScreenToClient(parent, &corners[1]);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// A fresh DC does not carry the control's font, so that font is selected for the measuring and the
// old one put back before the release.
int labelWidth(HWND box, const std::string& label) {
  HDC dc = GetDC(box);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(box, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, label.c_str(), static_cast<int>(label.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(box, dc);
  return size.cx;
}

}  // namespace

std::vector<std::string> checkBoxLabelFaults(HWND parent, HWND frame, const std::vector<int>& ids, int minGap) {
  std::vector<std::string> faults;
  std::vector<Box> boxes;
  for (int id : ids) {
    HWND window = GetDlgItem(parent, id);
    if (!window) {
      faults.push_back("no box " + std::to_string(id));
      continue;
    }
    char text[64] = {};
    GetWindowTextA(window, text, sizeof text);
    Box b{id, text, rectInParent(parent, window), 0};
    // A box at left 10 with a label 40 pixels wide has its ink end at 10 + 17 + 40 = 67.
    b.labelRight = b.rect.left + kLabelStart + labelWidth(window, b.label);
    boxes.push_back(b);
  }
  const RECT outer = rectInParent(parent, frame);
  for (const Box& b : boxes) {
    if (b.labelRight > b.rect.right) faults.push_back(b.label + " is cut by its box");
    // A box's rectangle is painted whole: over the frame's line, it cuts the line.
    if (b.rect.left < outer.left + kFrameLine || b.rect.right > outer.right - kFrameLine || b.rect.bottom > outer.bottom - kFrameLine ||
        b.labelRight > outer.right - kFrameLine - kFrameClearance)
      faults.push_back(b.label + " reaches the frame's border");
    const Box* next = nullptr;
    for (const Box& o : boxes) {
      const bool sameLine = o.rect.top < b.rect.bottom && b.rect.top < o.rect.bottom;
      if (&o != &b && sameLine && o.rect.left > b.rect.left && (!next || o.rect.left < next->rect.left)) next = &o;
    }
    // The gap is negative when the label runs over the next box.
    if (next && next->rect.left - b.labelRight < minGap)
      faults.push_back(b.label + " touches the box of " + next->label + " (" + std::to_string(next->rect.left - b.labelRight) + " pixels apart)");
  }
  return faults;
}
