/*
 * Draws a button from up to four bitmaps that it owns. The setters load through loadImage, which
 * reports a failure to the user and returns null, and they replace a stored image only once its
 * successor has loaded. drawItem picks an image from the item's state and adds edges, caption and
 * focus frame where they apply. The images share one m_imageRect, so they are expected to have the
 * same size.
 */
#include "framework/control/bitmap_button.h"

#include "framework/gdi/dc.h"

qkCBitmapButton::qkCBitmapButton(qkCWindow* parent, UINT id, DWORD style) : qkCControl(WC_BUTTONA, parent, id, style) {}

qkCBitmapButton::~qkCBitmapButton() {
  delete m_pNormal;
  delete m_pPressed;
  delete m_pDisabled;
  delete m_pFocus;
}

std::unique_ptr<qkCBitmap> qkCBitmapButton::loadImage(const char* fileName, const RECT* rect) {
  auto image = std::make_unique<qkCBitmap>();
  try {
    if (rect) image->loadFileRect(fileName, *rect);
    else image->loadFile(fileName);
  } catch (qkCError* error) {
    error->report(m_hWnd, nullptr);
    delete error;
    return nullptr;
  }
  return image;
}

// The slot is taken by reference, so the member itself is updated and becomes the owner of the
// released bitmap.
void qkCBitmapButton::replace(qkCBitmap*& slot, std::unique_ptr<qkCBitmap> image) {
  delete slot;
  slot = image.release();
}

void qkCBitmapButton::setImage(const char* fileName) {
  std::unique_ptr<qkCBitmap> image = loadImage(fileName, nullptr);
  if (!image) return;
  SIZE size = image->getSize();
  replace(m_pNormal, std::move(image));
  m_imageRect = RECT{0, 0, size.cx, size.cy};
}

void qkCBitmapButton::setImages(const char* fileName, const RECT& normal, const RECT& pressed, const RECT& disabled) {
  // All three or none, so that a bad sheet never leaves a mixed set.
  std::unique_ptr<qkCBitmap> normalImage = loadImage(fileName, &normal);
  if (!normalImage) return;
  std::unique_ptr<qkCBitmap> pressedImage = loadImage(fileName, &pressed);
  if (!pressedImage) return;
  std::unique_ptr<qkCBitmap> disabledImage = loadImage(fileName, &disabled);
  if (!disabledImage) return;
  replace(m_pNormal, std::move(normalImage));
  replace(m_pPressed, std::move(pressedImage));
  replace(m_pDisabled, std::move(disabledImage));
  // The rectangle is relative to the loaded image, not to the sheet: a normal area from x = 32 to
  // 64 gives 0 to 32. Pressed and disabled images are drawn with this size too.
  m_imageRect = RECT{0, 0, normal.right - normal.left, normal.bottom - normal.top};
}

void qkCBitmapButton::setFocusImage(const char* fileName, const RECT& rect) {
  // m_imageRect is left alone, so the focus image is drawn at the size set with the normal one.
  if (std::unique_ptr<qkCBitmap> image = loadImage(fileName, &rect)) replace(m_pFocus, std::move(image));
}

void qkCBitmapButton::setTransparentColor(COLORREF key) {
  m_keyColour = key;
  m_bTransparent = 1;
}

void qkCBitmapButton::drawImage(HDC dc, qkCBitmap* image, int offset) {
  if (!image) return;
  qkCDC target(dc);
  if (m_bTransparent) target.drawBitmapTransparent(offset, offset, image->getHandle(), m_imageRect, m_keyColour);
  else target.drawBitmap(offset, offset, image->getHandle(), m_imageRect);
}

void qkCBitmapButton::drawItem(DRAWITEMSTRUCT* item) {
  if (!item) return;
  // A latched button looks pressed even while the system does not report it as selected.
  bool selected = (item->itemState & ODS_SELECTED) || m_bLatched;
  bool disabled = (item->itemState & ODS_DISABLED) != 0;
  bool focused = (item->itemState & ODS_FOCUS) != 0;
  HDC dc = item->hDC;
  qkCDC target(dc);
  if (m_pNormal && m_pPressed) {
    // The order sets the priority: pressed, then disabled, then focus. A disabled button without a
    // usable disabled image falls through to the focus or normal one.
    if (selected) drawImage(dc, m_pPressed, 0);
    else if (disabled && m_pDisabled && !m_bNoDisabledImage) drawImage(dc, m_pDisabled, 0);
    else if (focused && m_pFocus) drawImage(dc, m_pFocus, 0);
    else drawImage(dc, m_pNormal, 0);
  } else if (selected) {
    // Without a pressed image, the normal one is shifted one pixel right and down to look pushed
    // in.
    drawImage(dc, m_pNormal, 1);
    target.drawEdgeSunken(item->rcItem);
  } else if (focused && m_pFocus) {
    drawImage(dc, m_pFocus, 0);
  } else {
    drawImage(dc, m_pNormal, 0);
    // A disabled button gets no raised edge and so looks flat.
    if (!disabled) target.drawEdgeRaised(item->rcItem);
  }
  if (m_bCaption) {
    int length = GetWindowTextLengthA(m_hWnd);
    // GetWindowTextA writes a terminator, so the string is one longer for the call and cut back
    // afterwards; an empty caption still has room for it.
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    GetWindowTextA(m_hWnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    auto font = reinterpret_cast<HFONT>(SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    // WM_GETFONT yields null when the control uses the system font; the font already in the device
    // context then stays.
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    COLORREF oldColour = SetTextColor(dc, RGB(255, 255, 255));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT r = item->rcItem;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The device context comes from the caller, so its mode, colour and font are put back as they
    // were found.
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
    if (oldFont) SelectObject(dc, oldFont);
  }
  // A focus image shows the focus by itself; the frame is for buttons without one.
  if (focused && !m_pFocus) target.frameRect(3, 3, m_imageRect.right - 4, m_imageRect.bottom - 4, 0x02404040);
}
