// The troop popup menus of both programs (the map's order menus and the editor's troop menu):
// levels of owner-drawn rows whose item data is the row's item, a carrier's row opening the level
// of its cargo.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/gdi.h"
#include "platform/ui/control_structs.h"
#include "platform/ui/menu.h"

// Appends the level below as the popup of an owner-drawn row for item, and keeps the level's
// object with the others (the level's handle goes with the menu's own).
template <class Menu>
void appendSubmenuRow(HMENU menu, std::uint32_t item, std::unique_ptr<Menu> level, std::vector<std::unique_ptr<Menu>>& levels) {
  AppendMenuA(menu, MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(level->getHandle()),
              reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(item)));
  levels.push_back(std::move(level));
}

// Hands a row of a level below to that level; true when one of them drew it.
template <class Menu>
bool drawInLevels(const std::vector<std::unique_ptr<Menu>>& levels, const DRAWITEMSTRUCT& item) {
  for (const auto& level : levels)
    if (level->drawItem(item)) return true;
  return false;
}

// One row being drawn: white, with black text in the menu's font while the painter lives; then
// the device context as it was, and the row inverted when it is selected.
class KRVCMenuRowPainter {
 public:
  KRVCMenuRowPainter(const DRAWITEMSTRUCT& item, HFONT font, UINT textFlags);
  ~KRVCMenuRowPainter();
  KRVCMenuRowPainter(const KRVCMenuRowPainter&) = delete;
  KRVCMenuRowPainter& operator=(const KRVCMenuRowPainter&) = delete;

  HDC dc() const { return m_item.hDC; }
  // Text between left and right (pixels from the row's left), from 2 to 16 pixels down.
  void text(const char* s, int left, int right) const;
  // The 16 x 16 class icon at the row's left: column icon, row side + 1 of the category picture.
  void icon(HBITMAP category, int icon, int side) const;

 private:
  const DRAWITEMSTRUCT& m_item;
  UINT m_textFlags;
  int m_savedMode;
  COLORREF m_savedColour;
  HGDIOBJ m_savedFont;
};
