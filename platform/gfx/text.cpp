// Fonts and text output on CP932 strings.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/cp932.h"
#include "platform/gfx/font_engine.h"
#include "platform/gfx/raster.h"

using namespace platform::gfx;

namespace {

// Measures and draws CP932 text in a DC's current font, and creates the font objects. Text is
// walked a character at a time, a one-byte character advancing by the half width and a two-byte
// one by the full width; drawing, extents, line breaking and ellipses share this measure, so they
// agree. DrawTextA splits text into lines, strips their prefixes, shortens them if asked, and
// hands each to drawRun, which TextOutA calls directly. Positions stay logical until drawRun
// converts them to device pixels.
struct Char {
  unsigned code;
  std::size_t bytes;
};

// pos must lie inside text. The lead byte becomes the high byte of the code, so 0x82 0xA0 gives
// 0x82A0.
Char charAt(std::string_view text, std::size_t pos) {
  std::size_t n = cp932::charLength(text, pos);
  unsigned code = static_cast<unsigned char>(text[pos]);
  if (n == 2) code = (code << 8) | static_cast<unsigned char>(text[pos + 1]);
  return Char{code, n};
}

// With a half width of 8 and a full width of 16, one single-byte and one double-byte character
// measure 24.
int widthOf(const FontMetrics& m, std::string_view text) {
  int width = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    Char c = charAt(text, pos);
    width += c.bytes == 2 ? m.fullWidth : m.halfWidth;
    pos += c.bytes;
  }
  return width;
}

FontMetrics currentMetrics(DcObject* d) { return metricsOf(d->state.font ? d->state.font->logFont : stockFont()->logFont); }

// Clips r in place and returns false if nothing is left. Edges that only touch do not overlap:
// 0..10 against 10..20 leaves 10..10. r is changed even then, so callers loop over copies of their
// rectangles.
bool intersect(RECT& r, const RECT& c) {
  r.left = std::max(r.left, c.left);
  r.top = std::max(r.top, c.top);
  r.right = std::min(r.right, c.right);
  r.bottom = std::min(r.bottom, c.bottom);
  return r.left < r.right && r.top < r.bottom;
}

// Draws text with its cell's top-left corner at the logical point (x, y), inside the DC's drawable
// area and, when given, the device rectangle limit. underlineAt: byte offset of a character to
// underline (a '&' prefix), or npos.
void drawRun(DcObject* d, int x, int y, std::string_view text, const RECT* limit,
             std::size_t underlineAt = std::string_view::npos) {
  Surface* s = d->surface();
  if (!s) return;
  FontMetrics m = currentMetrics(d);
  std::vector<RECT> area = d->drawableArea().rects();
  if (limit) {
    std::vector<RECT> cut;
    for (RECT r : area)
      if (intersect(r, *limit)) cut.push_back(r);
    area.swap(cut);
  }
  if (area.empty()) return;
  POINT origin = toDevice(d, x, y);
  int width = widthOf(m, text);
  // The background of the whole run is filled before any glyph, so a glyph reaching past its cell
  // is not painted over by its neighbour's background.
  if (d->state.bkMode == OPAQUE) {
    std::uint32_t bk = storedRgb(*s, d->state.bkColor);
    for (RECT r : area)
      if (intersect(r, RECT{origin.x, origin.y, origin.x + width, origin.y + m.height})) s->fillRgb(r, bk);
  }
  std::uint32_t ink = storedRgb(*s, d->state.textColor);
  bool mono = s->format() == PixelFormat::Mono1;
  bool direct = s->format() == PixelFormat::Xrgb32;
  // Nothing here checks bounds: px and py must already be clipped to a rectangle of area.
  auto put = [&](int px, int py) {
    if (direct) s->row32(py)[px] = ink;
    else if (mono) s->setIndex(px, py, ink ? 1 : 0);
    else s->setRgb(px, py, ink);
  };
  int cellX = origin.x;
  for (std::size_t pos = 0; pos < text.size();) {
    Char c = charAt(text, pos);
    int advance = c.bytes == 2 ? m.fullWidth : m.halfWidth;
    // A character without a glyph draws no ink but still takes its advance and its underline.
    if (const Glyph* g = glyphOf(m, c.code)) {
      RECT box{cellX + g->left, origin.y + g->top, cellX + g->left + g->width, origin.y + g->top + g->rows};
      for (RECT r : area) {
        if (!intersect(r, box)) continue;
        for (int py = r.top; py < r.bottom; ++py) {
          // The ink has one byte per pixel. Taking box.left off here lets the row be indexed by
          // device x: with a width of 8 and box at (100, 50), pixel (103, 52) reads byte 2 * 8 + 3
          // = 19.
          const std::uint8_t* inkRow = g->ink.data() + std::size_t(py - box.top) * g->width - box.left;
          for (int px = r.left; px < r.right; ++px)
            if (inkRow[px]) put(px, py);
        }
      }
    }
    // The line is one pixel high and spans the full advance, so the underlines of neighbouring
    // characters join up.
    if (m.underline || pos == underlineAt) {
      RECT line{cellX, origin.y + m.ascent + 1, cellX + advance, origin.y + m.ascent + 2};
      for (RECT r : area)
        if (intersect(r, line)) s->fillRgb(r, ink);
    }
    cellX += advance;
    pos += c.bytes;
  }
}

// One line of DrawText: the text shown and the offset of the character a '&' marks.
struct Line {
  std::string text;
  // Counts bytes in the stripped text, not in the raw one, because drawRun compares it with its
  // own position.
  std::size_t underline = std::string::npos;
};

// "A&&B&C" becomes "A&BC" with underline 3. If several characters are marked, the last one wins.
Line stripPrefixes(std::string_view raw, bool keep) {
  Line line;
  for (std::size_t pos = 0; pos < raw.size();) {
    Char c = charAt(raw, pos);
    if (!keep && c.bytes == 1 && raw[pos] == '&') {
      if (pos + 1 < raw.size() && raw[pos + 1] == '&') {
        line.text.push_back('&');
        pos += 2;
        continue;
      }
      // A single '&' at the very end is dropped and marks nothing.
      if (pos + 1 < raw.size()) line.underline = line.text.size();
      pos += 1;
      continue;
    }
    line.text.append(raw.substr(pos, c.bytes));
    pos += c.bytes;
  }
  return line;
}

// The line cut to fit width with "..." at its end, never splitting a double-byte character.
void endWithEllipsis(const FontMetrics& m, std::string& text, int width) {
  if (widthOf(m, text) <= width) return;
  // With a half width of 8 and a width of 50, room is 26, so "ABCDEFGH" becomes "ABC...", 48 wide.
  const int room = width - widthOf(m, "...");
  std::size_t keep = 0;
  for (std::size_t pos = 0, used = 0; pos < text.size();) {
    Char c = charAt(text, pos);
    used += c.bytes == 2 ? m.fullWidth : m.halfWidth;
    // room is negative when even the dots do not fit. The signed comparison then stops at the
    // first character and leaves just "...".
    if (static_cast<int>(used) > room) break;
    pos += c.bytes;
    keep = pos;
  }
  text = text.substr(0, keep) + "...";
}

// Splits at line ends and, with word breaks, where the next word would pass the width. A word
// longer than the width is broken between characters.
std::vector<std::string_view> splitLines(std::string_view text, UINT format, const FontMetrics& m, int width) {
  std::vector<std::string_view> lines;
  if (format & DT_SINGLELINE) {
    lines.push_back(text);
    return lines;
  }
  std::size_t start = 0;
  // The test is <= so that empty text, or text after a final '\n', still gives one empty line.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view paragraph = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    if (!(format & DT_WORDBREAK)) {
      lines.push_back(paragraph);
    } else {
      std::size_t lineStart = 0, lastSpace = std::string_view::npos;
      int used = 0;
      for (std::size_t pos = 0; pos < paragraph.size();) {
        Char c = charAt(paragraph, pos);
        int w = c.bytes == 2 ? m.fullWidth : m.halfWidth;
        // The second condition puts at least one character on each line, even when width is 0.
        if (used + w > width && pos > lineStart) {
          // Every cut moves lineStart forward, so the loop ends.
          std::size_t cut = lastSpace != std::string_view::npos && lastSpace > lineStart ? lastSpace : pos;
          lines.push_back(paragraph.substr(lineStart, cut - lineStart));
          lineStart = cut;
          while (lineStart < paragraph.size() && paragraph[lineStart] == ' ') ++lineStart;
          // Scanning goes back to the new line's start, so characters already passed after the cut
          // are measured again. With room for 7 half-width characters, "AAA BBBB" overflows at the
          // last B, is cut at the space, and resumes at the first B.
          pos = lineStart;
          used = 0;
          lastSpace = std::string_view::npos;
          continue;
        }
        if (c.bytes == 1 && paragraph[pos] == ' ') lastSpace = pos;
        used += w;
        pos += c.bytes;
      }
      lines.push_back(paragraph.substr(lineStart));
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

// A negative length means the text runs to its terminating zero.
std::string_view textOf(LPCSTR text, int length) {
  if (!text) return {};
  return length < 0 ? std::string_view(text) : std::string_view(text, std::size_t(length));
}

}  // namespace

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (!font) return nullptr;
  auto* f = new FontObject();
  f->logFont = *font;
  // The caller may have filled the whole name field, so its last byte is forced to zero.
  f->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
  registerObject(f);
  return handleOf<HFONT>(f);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTA f;
  f.lfHeight = height;
  f.lfWidth = width;
  f.lfEscapement = escapement;
  f.lfOrientation = orientation;
  f.lfWeight = weight;
  f.lfItalic = BYTE(italic);
  f.lfUnderline = BYTE(underline);
  f.lfStrikeOut = BYTE(strikeOut);
  f.lfCharSet = BYTE(charSet);
  f.lfOutPrecision = BYTE(outPrecision);
  f.lfClipPrecision = BYTE(clipPrecision);
  f.lfQuality = BYTE(quality);
  f.lfPitchAndFamily = BYTE(pitchAndFamily);
  if (face) {
    std::string cut = cp932::truncate(face, LF_FACESIZE - 1);
    std::memcpy(f.lfFaceName, cut.data(), cut.size());
  }
  return CreateFontIndirectA(&f);
}

// Unlike DrawTextA, this refuses a negative length. TRUE does not mean that pixels changed, as the
// text may be clipped away entirely.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
  DcObject* d = dcOf(dc);
  if (!d || (!text && length > 0) || length < 0) return FALSE;
  drawRun(d, x, y, textOf(text, length), nullptr);
  return TRUE;
}

// Empty text has width 0 but still the full line height.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
  DcObject* d = dcOf(dc);
  if (!d || !size || length < 0 || (!text && length > 0)) return FALSE;
  FontMetrics m = currentMetrics(d);
  size->cx = widthOf(m, textOf(text, length));
  size->cy = m.height;
  return TRUE;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
  DcObject* d = dcOf(dc);
  if (!d || !metrics) return FALSE;
  FontMetrics m = currentMetrics(d);
  *metrics = TEXTMETRICA();
  metrics->tmHeight = m.height;
  metrics->tmAscent = m.ascent;
  metrics->tmDescent = m.height - m.ascent;
  metrics->tmAveCharWidth = m.halfWidth;
  metrics->tmMaxCharWidth = m.fullWidth;
  metrics->tmWeight = m.bold ? FW_BOLD : FW_NORMAL;
  // The pitch bit is set for variable pitch, as the system reports it.
  metrics->tmPitchAndFamily = FF_MODERN;
  metrics->tmCharSet = SHIFTJIS_CHARSET;
  return TRUE;
}

int DrawTextA(HDC dc, LPCSTR text, int length, RECT* rect, UINT format) {
  DcObject* d = dcOf(dc);
  if (!d || !rect || (!text && length != 0)) return 0;
  FontMetrics m = currentMetrics(d);
  std::string_view all = textOf(text, length);
  // An inverted rectangle counts as width 0.
  int boxWidth = std::max<int>(rect->right - rect->left, 0);
  std::vector<Line> lines;
  for (std::string_view raw : splitLines(all, format, m, boxWidth)) lines.push_back(stripPrefixes(raw, format & DT_NOPREFIX));
  if (format & DT_END_ELLIPSIS)
    for (Line& l : lines) {
      endWithEllipsis(m, l.text, boxWidth);
      // The ellipsis may have cut off the marked character; an offset past the new end is cleared.
      if (l.underline >= l.text.size()) l.underline = std::string::npos;
    }
  int totalHeight = int(lines.size()) * m.height;
  // Only measures: left and top stay, right and bottom are fitted to the lines after prefixes and
  // any ellipsis, and nothing is drawn.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, widthOf(m, l.text));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + totalHeight;
    return totalHeight;
  }
  int y = rect->top;
  if (format & DT_SINGLELINE) {
    // With top 10, bottom 50 and a line height of 16, y is 10 + (40 - 16) / 2 = 22. A line taller
    // than the box starts above its top.
    if (format & DT_VCENTER) y = rect->top + ((rect->bottom - rect->top) - m.height) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - m.height;
  }
  // drawRun takes a logical position but a device limit, so only the rectangle is converted here.
  RECT limit = toDevice(d, *rect);
  for (const Line& l : lines) {
    int w = widthOf(m, l.text);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + ((rect->right - rect->left) - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    // DT_NOCLIP lifts the limit of the rectangle only; the DC's drawable area still clips.
    drawRun(d, x, y, l.text, (format & DT_NOCLIP) ? nullptr : &limit, l.underline);
    y += m.height;
  }
  return totalHeight;
}
