/*
 * Draws on GDI device contexts and handles how they are obtained and given back. The derived
 * holders get their context from the system and pass it to attach, which stores it and selects the
 * application palette. The bitmap operations copy through short-lived memory contexts and undo
 * their selections before deleting them, because GDI does not delete a bitmap, pen or brush that
 * is still selected. The transparent variants add a monochrome mask that separates the
 * key-coloured pixels from the rest.
 */
#include "framework/gdi/dc.h"

#include <cstring>

#include "framework/gdi/app_palette.h"

namespace {
// Every context the framework makes shows the application's colours in palette mode.
void selectAppPalette(HDC dc) {
  if (!qkCAppPalette::isPaletteMode() || !qkCAppPalette::getPalette()) return;
  // FALSE lets the palette act as the foreground palette when the window is in front. Selecting
  // alone maps no colours; RealizePalette does that, so it has to follow.
  SelectPalette(dc, qkCAppPalette::getPalette(), FALSE);
  RealizePalette(dc);
}

// May return null. A new memory context holds only a one-pixel monochrome bitmap, so callers
// select their own bitmap before copying from or to it.
HDC createMemoryDC(HDC compatibleWith) {
  HDC dc = CreateCompatibleDC(compatibleWith);
  if (dc) selectAppPalette(dc);
  return dc;
}

int widthOf(const RECT& r) { return r.right - r.left; }
int heightOf(const RECT& r) { return r.bottom - r.top; }
}  // namespace

void qkCDC::attach(HDC dc) {
  m_hDC = dc;
  if (dc) selectAppPalette(dc);
}

BOOL qkCDC::drawBitmap(int x, int y, HBITMAP bitmap, const RECT& source) {
  HDC memory = createMemoryDC(m_hDC);
  // GDI allows a bitmap in only one memory context at a time, so the caller's bitmap must not be
  // selected elsewhere during the call.
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(m_hDC, x, y, widthOf(source), heightOf(source), memory, source.left, source.top, SRCCOPY);
  if (previous) SelectObject(memory, previous);
  return DeleteDC(memory);
}

BOOL qkCDC::stretchBitmap(const RECT& destination, HBITMAP bitmap, const RECT& source) {
  HDC memory = createMemoryDC(m_hDC);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  StretchBlt(m_hDC, destination.left, destination.top, widthOf(destination), heightOf(destination), memory, source.left,
             source.top, widthOf(source), heightOf(source), SRCCOPY);
  if (previous) SelectObject(memory, previous);
  return DeleteDC(memory);
}

// Works without a per-pixel test: the mask is combined with the destination by raster operations,
// which leave the old pixel under the key colour and the source pixel elsewhere. The source is
// drawn at its own size.
BOOL qkCDC::drawBitmapTransparent(int x, int y, HBITMAP bitmap, const RECT& source, COLORREF key) {
  int w = widthOf(source), h = heightOf(source);
  HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
  if (!mask) return 0;
  HDC maskDC = createMemoryDC(m_hDC);
  HDC sourceDC = createMemoryDC(m_hDC);
  HGDIOBJ previousMask = SelectObject(maskDC, mask);
  HGDIOBJ previousSource = SelectObject(sourceDC, bitmap);
  // Copying the monochrome mask to a colour context turns its 0 bits into the text colour. Black
  // there makes SRCAND clear the pixels that the bitmap will replace.
  COLORREF previousText = SetTextColor(m_hDC, PALETTERGB(0, 0, 0));
  COLORREF previousBack = SetBkColor(sourceDC, key);
  // Key pixels become 1 in the mask, all others 0.
  BitBlt(maskDC, 0, 0, w, h, sourceDC, source.left, source.top, SRCCOPY);
  // XOR, AND, XOR: with destination 0x0F and source 0x35 the first step gives 0x3A. Under a key
  // pixel the mask keeps 0x3A and the last XOR gives back 0x0F; elsewhere the mask clears it to 0
  // and the XOR gives 0x35. The test compares the whole COLORREF, so RGB(0, 0, 0) takes this route
  // too.
  if (key != PALETTERGB(0, 0, 0)) {
    BitBlt(m_hDC, x, y, w, h, sourceDC, source.left, source.top, SRCINVERT);
    BitBlt(m_hDC, x, y, w, h, maskDC, 0, 0, SRCAND);
    BitBlt(m_hDC, x, y, w, h, sourceDC, source.left, source.top, SRCINVERT);
  } else {
    // A black key needs only two copies: the mask clears the pixels to replace, and OR adds the
    // source, whose black key pixels change nothing.
    BitBlt(m_hDC, x, y, w, h, maskDC, 0, 0, SRCAND);
    BitBlt(m_hDC, x, y, w, h, sourceDC, source.left, source.top, SRCPAINT);
  }
  SetTextColor(m_hDC, previousText);
  SetBkColor(sourceDC, previousBack);
  // The mask has to leave its context before DeleteObject at the end, whose result is the return
  // value.
  if (previousMask) SelectObject(maskDC, previousMask);
  if (previousSource) SelectObject(sourceDC, previousSource);
  DeleteDC(maskDC);
  DeleteDC(sourceDC);
  return DeleteObject(mask);
}

// The mask is made at source size and stretched together with the picture, so both scale alike.
// The source context belongs to the caller: its background colour is changed for the mask and put
// back, and it is not deleted.
void qkCDC::stretchBitmapTransparent(const RECT& destination, HDC source, const RECT& sourceRect, COLORREF key) {
  int w = widthOf(sourceRect), h = heightOf(sourceRect);
  int dw = widthOf(destination), dh = heightOf(destination);
  HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
  if (!mask) return;
  HDC maskDC = createMemoryDC(m_hDC);
  HGDIOBJ previousMask = SelectObject(maskDC, mask);
  COLORREF previousBack = SetBkColor(source, key);
  BitBlt(maskDC, 0, 0, w, h, source, sourceRect.left, sourceRect.top, SRCCOPY);
  // When shrinking, this mode merges dropped pixels into the remaining ones with OR, so white mask
  // pixels win over black ones. It has to be set before the copies below, since both XOR passes
  // must scale the source identically to cancel out.
  int previousMode = SetStretchBltMode(m_hDC, WHITEONBLACK);
  // The mask turns into colour through this context's text and background colours: black for the
  // pixels to replace, white for those to keep.
  COLORREF previousText = SetTextColor(m_hDC, PALETTERGB(0, 0, 0));
  COLORREF previousDestBack = SetBkColor(m_hDC, RGB(255, 255, 255));
  // The same two routes as in drawBitmapTransparent, but here plain RGB black selects the short
  // one.
  if (key == 0) {
    StretchBlt(m_hDC, destination.left, destination.top, dw, dh, maskDC, 0, 0, w, h, SRCAND);
    StretchBlt(m_hDC, destination.left, destination.top, dw, dh, source, sourceRect.left, sourceRect.top, w, h, SRCPAINT);
  } else {
    StretchBlt(m_hDC, destination.left, destination.top, dw, dh, source, sourceRect.left, sourceRect.top, w, h, SRCINVERT);
    StretchBlt(m_hDC, destination.left, destination.top, dw, dh, maskDC, 0, 0, w, h, SRCAND);
    StretchBlt(m_hDC, destination.left, destination.top, dw, dh, source, sourceRect.left, sourceRect.top, w, h, SRCINVERT);
  }
  SetTextColor(m_hDC, previousText);
  SetBkColor(m_hDC, previousDestBack);
  if (previousMode) SetStretchBltMode(m_hDC, previousMode);
  SetBkColor(source, previousBack);
  if (previousMask) SelectObject(maskDC, previousMask);
  DeleteDC(maskDC);
  DeleteObject(mask);
}

void qkCDC::drawEdgeRaised(const RECT& rect) {
  // DrawEdge wants a modifiable rectangle, hence the copy. The right and bottom edges are not
  // widened by one, unlike in frameRect and fillRect.
  RECT r = rect;
  DrawEdge(m_hDC, &r, EDGE_RAISED, BF_RECT);
}

void qkCDC::drawEdgeSunken(const RECT& rect) {
  RECT r = rect;
  DrawEdge(m_hDC, &r, EDGE_SUNKEN, BF_RECT);
}

void qkCDC::drawLine(int x1, int y1, int x2, int y2, COLORREF colour, HPEN pen) {
  // Only a pen made here is deleted below; a pen passed in stays the caller's. The end pixel is
  // set in colour even when the caller's pen has another one.
  HPEN own = pen ? nullptr : CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ previous = SelectObject(m_hDC, pen ? pen : own);
  POINT points[2] = {{x1, y1}, {x2, y2}};
  Polyline(m_hDC, points, 2);
  // The line stops short of its end point; the framework's lines include it.
  SetPixel(m_hDC, x2, y2, colour);
  if (previous) SelectObject(m_hDC, previous);
  if (own) DeleteObject(own);
}

namespace {
// Paints the rectangle, its right and bottom edges included, with a solid brush of the colour,
// selected into the DC while it paints.
void paintRectWithColour(HDC dc, int left, int top, int right, int bottom, COLORREF colour,
                         int (*paint)(HDC, const RECT*, HBRUSH)) {
  // Win32 leaves out the right and bottom edges, so one is added: left 2 and right 5 become 2 and
  // 6, which paints columns 2 to 5.
  RECT r{left, top, right + 1, bottom + 1};
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ previous = SelectObject(dc, brush);
  paint(dc, &r, brush);
  if (previous) SelectObject(dc, previous);
  DeleteObject(brush);
}
}  // namespace

void qkCDC::frameRect(int left, int top, int right, int bottom, COLORREF colour) {
  paintRectWithColour(m_hDC, left, top, right, bottom, colour, FrameRect);
}

void qkCDC::fillRect(int left, int top, int right, int bottom, COLORREF colour) {
  paintRectWithColour(m_hDC, left, top, right, bottom, colour, FillRect);
}

HFONT qkCDC::drawText(int x, int y, const char* text, COLORREF colour, HFONT font) {
  HGDIOBJ previousFont = font ? SelectObject(m_hDC, font) : nullptr;
  COLORREF previousColour = SetTextColor(m_hDC, colour);
  int previousMode = SetBkMode(m_hDC, TRANSPARENT);
  // The length is counted in bytes, as TextOutA expects. Null text draws nothing, yet the settings
  // are still changed and restored.
  if (text) TextOutA(m_hDC, x, y, text, static_cast<int>(std::strlen(text)));
  SetBkMode(m_hDC, previousMode);
  SetTextColor(m_hDC, previousColour);
  if (!font || !previousFont) return nullptr;
  // Restoring the old font hands back the one it replaces, so the result is normally the font
  // passed in.
  return static_cast<HFONT>(SelectObject(m_hDC, previousFont));
}

COLORREF qkCDC::setPixel(int x, int y, COLORREF colour) { return SetPixel(m_hDC, x, y, colour); }

// If GetDC fails, attach stores null and the destructor has nothing to release.
qkCWindowDC::qkCWindowDC(HWND window) : m_hWnd(window) { attach(GetDC(window)); }

qkCWindowDC::~qkCWindowDC() {
  if (m_hDC) ReleaseDC(m_hWnd, m_hDC);
}

// m_paint has to live as long as the object, because EndPaint needs the structure that BeginPaint
// filled.
qkCPaintDC::qkCPaintDC(HWND window) : m_hWnd(window) { attach(BeginPaint(window, &m_paint)); }

qkCPaintDC::~qkCPaintDC() { EndPaint(m_hWnd, &m_paint); }

qkCMemoryDC::qkCMemoryDC(HDC compatibleWith) { attach(CreateCompatibleDC(compatibleWith)); }

// Deleting the context does not delete a bitmap selected into it; that stays with its owner.
qkCMemoryDC::~qkCMemoryDC() {
  if (m_hDC) DeleteDC(m_hDC);
}
