// The editor's skinned buttons: the four-state tool buttons (normal, pressed, disabled, disabled and
// pressed) whose pressed look only their window sets, and the label list's column headers.
#pragma once

#include <memory>

#include "framework/control/skin/skin_button.h"

class qkCSkinFourStateButton : public qkCSkinButton {
 public:
  // The sheet holds one column per index with the four pictures in rows 0 to 3.
  qkCSkinFourStateButton(qkCWindow* parent, const char* sheet, int size, int column, UINT id, int x, int y);
  ~qkCSkinFourStateButton() override;

  void drawItem(DRAWITEMSTRUCT* item) override;

  qkCBitmap* m_pDisabledPressed = nullptr;
};

class qkCSkinBtn16x16 : public qkCSkinFourStateButton {
 public:
  qkCSkinBtn16x16(qkCWindow* parent, int column, UINT id, int x, int y)
      : qkCSkinFourStateButton(parent, "btn16x16.bmp", 16, column, id, x, y) {}
};
class qkCSkinBtn20x20 : public qkCSkinFourStateButton {
 public:
  qkCSkinBtn20x20(qkCWindow* parent, int column, UINT id, int x, int y)
      : qkCSkinFourStateButton(parent, "btn20x20.bmp", 20, column, id, x, y) {}
};
class qkCSkinBtn26x26 : public qkCSkinFourStateButton {
 public:
  qkCSkinBtn26x26(qkCWindow* parent, int column, UINT id, int x, int y)
      : qkCSkinFourStateButton(parent, "btn26x26.bmp", 26, column, id, x, y) {}
};

// A header button of the label list: a plain skinned button (it never latches itself) over one
// column of a sheet of the given width, 20 pixels high. The 55-pixel sheet has its own disabled
// row; the others show the pressed picture when disabled.
class KRVMECHeaderButton : public qkCSkinButton {
 public:
  KRVMECHeaderButton(qkCWindow* parent, const char* sheet, int width, int column, UINT id, int x, int y);
  static qkSkinCells cells(const char* sheet, int width, int column);
};
