// Graphics interface of the platform layer: device contexts, GDI objects, bitmaps and DIBs, text
// and palettes, with the names, numbers and semantics the system's code was written against. All
// drawing is done in software on the surfaces of platform/gfx/surface.h.
#pragma once

#include "platform/core/win_types.h"

// ---- Raster operations ----------------------------------------------------------------------
constexpr DWORD SRCCOPY = 0x00CC0020;
// Bits 16 to 23 of a code are its truth table, found by applying the operation to pattern 0xF0,
// source 0xCC and destination 0xAA. Here source OR destination: 0xCC | 0xAA = 0xEE.
constexpr DWORD SRCPAINT = 0x00EE0086;
// Source AND destination, 0xCC & 0xAA = 0x88. A mask drawn with this and a picture then drawn with
// SRCPAINT give a shape with a see-through surround.
constexpr DWORD SRCAND = 0x008800C6;
// Source XOR destination, 0x66; drawing the same source twice brings the destination back.
constexpr DWORD SRCINVERT = 0x00660046;
// Source AND inverted destination: 0xCC & 0x55 = 0x44.
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
// Source AND pattern, 0xCC & 0xF0 = 0xC0; the old destination has no influence.
constexpr DWORD MERGECOPY = 0x00C000CA;
// Inverted source OR destination: 0x33 | 0xAA = 0xBB.
constexpr DWORD MERGEPAINT = 0x00BB0226;
// The table equals the pattern's own 0xF0, so no source is needed. The same holds for PATINVERT,
// DSTINVERT, BLACKNESS and WHITENESS, which makes these the codes that suit PatBlt.
constexpr DWORD PATCOPY = 0x00F00021;
// Pattern OR inverted source OR destination: 0xF0 | 0x33 | 0xAA = 0xFB. Despite its name it does
// need a source.
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// ---- Modes -----------------------------------------------------------------------------------
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
// The top byte is set, so this cannot be mistaken for an RGB colour, whose top byte is zero; white
// is 0x00FFFFFF.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
// The 2 in the top byte marks a palette-matched colour. The low three bytes are those of RGB, so
// comparing with a plain colour needs the top byte masked off.
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))

// ---- Objects -----------------------------------------------------------------------------------
constexpr int WHITE_BRUSH = 0;
// Stock brushes, pens, fonts and the palette share one run of indices for GetStockObject, so the
// number alone decides which kind of object comes back.
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr int DEFAULT_PALETTE = 15;

constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;

constexpr int OBJ_PEN = 1;
constexpr int OBJ_BRUSH = 2;
// Window or screen contexts and memory contexts have separate type numbers, so a test for any
// context has to accept OBJ_MEMDC too.
constexpr int OBJ_DC = 3;
constexpr int OBJ_PAL = 5;
constexpr int OBJ_FONT = 6;
constexpr int OBJ_BITMAP = 7;
constexpr int OBJ_REGION = 8;
constexpr int OBJ_MEMDC = 10;

// All bits set, not null, so a plain null test does not catch it.
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(-1)))

// The width is a POINT, of which x carries the pen width and y goes unused.
struct LOGPEN {
  UINT lopnStyle = 0;
  POINT lopnWidth;
  COLORREF lopnColor = 0;
};
struct LOGBRUSH {
  UINT lbStyle = 0;
  COLORREF lbColor = 0;
  std::uintptr_t lbHatch = 0;
};
// bmWidthBytes is the distance between rows including padding, so walk the rows by it rather than
// by width times depth.
struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;
  WORD bmPlanes = 0;
  WORD bmBitsPixel = 0;
  void* bmBits = nullptr;
};

// ---- Fonts -------------------------------------------------------------------------------------
constexpr int LF_FACESIZE = 32;
constexpr int FW_DONTCARE = 0;
// metricsOf draws the line for bold at 600: 400 and FW_DONTCARE come out regular, 700 bold.
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DEFAULT_PITCH = 0;
// Pitch takes the low bits and family the high half of one byte, so the two are combined with OR:
// FIXED_PITCH | FF_MODERN is 0x31.
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;

// metricsOf takes only height, weight and underline from here. Heights of -12 and 12 both give a
// 12-pixel cell with 6-pixel single-byte characters; 13 rounds up to 7, making double-byte ones 14
// wide. A height of 0 becomes 12.
struct LOGFONTA {
  LONG lfHeight = 0;
  LONG lfWidth = 0;
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = 0;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = 0;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  // Room for 31 bytes and the terminator.
  CHAR lfFaceName[LF_FACESIZE] = {};
};

// Height is ascent plus descent; internal leading is part of the height, external leading is extra
// space between lines.
struct TEXTMETRICA {
  LONG tmHeight = 0;
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
  LONG tmWeight = 0;
  BYTE tmPitchAndFamily = 0;
  BYTE tmCharSet = 0;
};

// ---- DrawText and edges ------------------------------------------------------------------------
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
// Zero, like DT_LEFT, so it cannot be tested with a bit mask: top means that neither DT_VCENTER
// nor DT_BOTTOM is set.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
// Measures instead of drawing and writes the size back into the rectangle.
constexpr UINT DT_CALCRECT = 0x0400;
// Without this an ampersand is taken as the mark that underlines the next character.
constexpr UINT DT_NOPREFIX = 0x0800;
// A line wider than the rectangle is cut at a character and ends with "...".
constexpr UINT DT_END_ELLIPSIS = 0x8000;

constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
// An edge is two lines, with one outer and one inner bit. Raised is 1 | 4 = 5 and sunken 2 | 8 =
// 10; the etched and bump styles mix the two directions, giving 6 and 9.
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_MIDDLE = 0x0800;
// Asks for the rectangle to be shrunk to the area inside the edge, which is why DrawEdge takes it
// non-const.
constexpr UINT BF_ADJUST = 0x2000;

// ---- System colours ----------------------------------------------------------------------------
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
// The 3D names are aliases with equal values, so an alias and its original cannot both be case
// labels in one switch.
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;

// ---- Regions -------------------------------------------------------------------------------------
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
// Copies the first source region; the second plays no part.
constexpr int RGN_COPY = 5;
constexpr int ERROR = 0;
// An empty region is a successful result and not zero, so testing for nonzero tells failure from
// success but does not tell whether anything is left.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// ---- DIBs ----------------------------------------------------------------------------------------
constexpr DWORD BI_RGB = 0;
// The run-length formats have numbers here, but describeDib refuses them.
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
// CreateDIBitmap, CreateDIBSection, SetDIBits and GetDIBits refuse this usage; they accept
// DIB_RGB_COLORS alone.
constexpr UINT DIB_PAL_COLORS = 1;
constexpr DWORD CBM_INIT = 4;

// Blue comes first, the reverse of PALETTEENTRY, so entries cannot be copied between the two byte
// for byte.
struct RGBQUAD {
  BYTE rgbBlue = 0;
  BYTE rgbGreen = 0;
  BYTE rgbRed = 0;
  BYTE rgbReserved = 0;
};
struct BITMAPINFOHEADER {
  DWORD biSize = 0;
  LONG biWidth = 0;
  // Negative for a top-down DIB, whose first stored row is the top one; positive for bottom-up.
  LONG biHeight = 0;
  WORD biPlanes = 0;
  WORD biBitCount = 0;
  DWORD biCompression = 0;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  // At 8 bits or fewer, 0 means a full table of 2 to the power of the depth.
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
// Both sizes are part of the DIB memory layout: the colour table or masks must begin at byte 40,
// and three 4-byte slots must hold three 32-bit masks.
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(RGBQUAD) == 4);
// The header followed by its colour table (or, for BI_BITFIELDS, three colour masks).
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // Declared with one entry but used as the start of a longer table, so the caller allocates the
  // rest: a full 8-bit table takes 40 + 256 * 4 = 1064 bytes.
  RGBQUAD bmiColors[1];
};

// ---- Palettes and device capabilities ----------------------------------------------------------
struct PALETTEENTRY {
  BYTE peRed = 0;
  BYTE peGreen = 0;
  BYTE peBlue = 0;
  BYTE peFlags = 0;
};
struct LOGPALETTE {
  WORD palVersion = 0;
  WORD palNumEntries = 0;
  // The first of palNumEntries entries; the memory must be allocated for all of them.
  PALETTEENTRY palPalEntry[1];
};
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
// The RC_ values are bits within the RASTERCAPS answer, not indices to pass to GetDeviceCaps.
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_STRETCHBLT = 0x0800;

// ---- Device contexts -----------------------------------------------------------------------------
// A null window is the screen: the desktop picture.
HDC GetDC(HWND window);
// Pairs with GetDC, while contexts from CreateCompatibleDC end with DeleteDC.
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Returns the object it replaces. Callers keep that and select it back before deleting their own
// object or the context.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
int GetObjectA(HGDIOBJ object, int size, void* out);
DWORD GetObjectType(HGDIOBJ object);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);
int GetDeviceCaps(HDC dc, int index);

COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

// ---- Pens, brushes, bitmaps ----------------------------------------------------------------------
HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH GetSysColorBrush(int index);
DWORD GetSysColor(int index);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// The context, section and offset are ignored; the memory is the new bitmap's own surface, and
// bits receives its address.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// Rows start..start+count-1 counted from the bottom of the bitmap, as in a bottom-up DIB.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT count, void* bits, BITMAPINFO* info, UINT usage);
// Returns the number of rows covered, cut to the DIB's height, or 0 when the call is refused.
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT count, const void* bits, const BITMAPINFO* info,
              UINT usage);

// ---- Drawing -------------------------------------------------------------------------------------
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int swidth,
                int sheight, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC dc, int x, int y);
BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);

// ---- Regions and clipping ------------------------------------------------------------------------
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, RECT* box);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
// The region is copied; null removes the clipping.
int SelectClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
// The window keeps (and later deletes) the region; a null region removes the shape.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw);
int GetWindowRgn(HWND window, HRGN region);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, RECT* box);

// ---- Text ----------------------------------------------------------------------------------------
HFONT CreateFontIndirectA(const LOGFONTA* font);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR face);
// The length counts bytes, so a double-byte character counts as two.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
int DrawTextA(HDC dc, LPCSTR text, int length, RECT* rect, UINT format);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);

// ---- Palettes ------------------------------------------------------------------------------------
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);
