// Device-context holders. Each one acquires its context, selects the application palette into it
// in palette mode, and gives the context back in its destructor. The base carries the drawing
// operations of the windows; every operation puts back what it selects.
#pragma once

#include "platform/core/paint.h"
#include "platform/gfx/gdi.h"

class qkCDC {
 public:
  qkCDC() = default;
  explicit qkCDC(HDC dc) { attach(dc); }
  virtual ~qkCDC() = default;
  qkCDC(const qkCDC&) = delete;
  qkCDC& operator=(const qkCDC&) = delete;

  void attach(HDC dc);
  HDC getHandle() const { return m_hDC; }
  operator HDC() const { return m_hDC; }

  // Copies the source rectangle of bitmap to (x, y). Returns the result of deleting the temporary
  // memory context.
  BOOL drawBitmap(int x, int y, HBITMAP bitmap, const RECT& source);
  // Stretches the source rectangle of bitmap over the destination rectangle.
  BOOL stretchBitmap(const RECT& destination, HBITMAP bitmap, const RECT& source);
  // Copies the source rectangle leaving the destination as it is under the key colour's pixels.
  // Returns the result of deleting the mask, 0 when no mask could be made.
  BOOL drawBitmapTransparent(int x, int y, HBITMAP bitmap, const RECT& source, COLORREF key);
  // The same stretched; source is a memory context holding the bitmap.
  void stretchBitmapTransparent(const RECT& destination, HDC source, const RECT& sourceRect, COLORREF key);
  void drawEdgeRaised(const RECT& rect);
  void drawEdgeSunken(const RECT& rect);
  // A line that includes its end point. With no pen a solid one-pixel pen of colour is used.
  void drawLine(int x1, int y1, int x2, int y2, COLORREF colour, HPEN pen = nullptr);
  // Inclusive rectangles: right and bottom are the last column and row drawn.
  void frameRect(int left, int top, int right, int bottom, COLORREF colour);
  void fillRect(int left, int top, int right, int bottom, COLORREF colour);
  // Transparent text in colour; returns the font the restoring selection gave back, or null.
  HFONT drawText(int x, int y, const char* text, COLORREF colour, HFONT font = nullptr);
  COLORREF setPixel(int x, int y, COLORREF colour);

 protected:
  HDC m_hDC = nullptr;
};

// The context of a window from GetDC, given back with ReleaseDC. A null window is the screen.
class qkCWindowDC : public qkCDC {
 public:
  explicit qkCWindowDC(HWND window);
  ~qkCWindowDC() override;

 private:
  HWND m_hWnd;
};

// The context of a window's WM_PAINT from BeginPaint, given back with EndPaint.
class qkCPaintDC : public qkCDC {
 public:
  explicit qkCPaintDC(HWND window);
  ~qkCPaintDC() override;
  const PAINTSTRUCT& paintStruct() const { return m_paint; }

 private:
  HWND m_hWnd;
  PAINTSTRUCT m_paint{};
};

// A memory context compatible with another (null: the screen), deleted with DeleteDC.
class qkCMemoryDC : public qkCDC {
 public:
  explicit qkCMemoryDC(HDC compatibleWith = nullptr);
  ~qkCMemoryDC() override;
};
