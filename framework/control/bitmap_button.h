// An owner-drawn button that shows one of up to four images (normal, pressed, disabled, focus) by
// its state; the base of the skinned buttons.
#pragma once

#include <memory>

#include "framework/control/control.h"
#include "framework/gdi/bitmap.h"

class qkCBitmapButton : public qkCControl {
 public:
  qkCBitmapButton(qkCWindow* parent, UINT id, DWORD style);
  ~qkCBitmapButton() override;

  // A file that cannot be read is reported with the error's own box; the images stay as they were.
  void setImage(const char* fileName);
  void setImages(const char* fileName, const RECT& normal, const RECT& pressed, const RECT& disabled);
  void setFocusImage(const char* fileName, const RECT& rect);
  void setTransparentColor(COLORREF key);

  void drawItem(DRAWITEMSTRUCT* item) override;

  qkCBitmap* m_pNormal = nullptr;
  qkCBitmap* m_pPressed = nullptr;
  qkCBitmap* m_pDisabled = nullptr;
  qkCBitmap* m_pFocus = nullptr;
  COLORREF m_keyColour = 0;
  BYTE m_bTransparent = 0;
  BYTE m_bLatched = 0;
  BYTE m_bNoDisabledImage = 0;
  BYTE m_bCaption = 0;
  RECT m_imageRect{};

 protected:
  // The bitmap of the file (whole, or cut at rect), or null after reporting why not.
  std::unique_ptr<qkCBitmap> loadImage(const char* fileName, const RECT* rect);
  static void replace(qkCBitmap*& slot, std::unique_ptr<qkCBitmap> image);
  void drawImage(HDC dc, qkCBitmap* image, int offset);
};
