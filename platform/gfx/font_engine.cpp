#include "platform/gfx/font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/core/cp932.h"

namespace platform::gfx {

namespace {

// Places the IPA Gothic package installs it; KRV_FONT_FILE names another file of the same kind.
const char* const kFontCandidates[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
};

// At 9 to 11 pixels the hinted outlines of some digits collapse into one another (the upper bowl
// of 8 closes up so that it reads as 6; 0 and 9 differ by two pixels), which makes numbers in
// charts and lists misread. Those sizes take these hand-set digits instead, the way bitmap faces
// carry their own small sizes; each sits where the outline would have put its ink (same top, seven
// rows, four columns from the cell's second column), so no text moves.
constexpr int kDigitRows = 7;
constexpr int kDigitColumns = 4;
constexpr int kDigitLeft = 1;
const char* const kSmallDigits[10][kDigitRows] = {
    {".##.", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."},  // 0
    {"..#.", ".##.", "..#.", "..#.", "..#.", "..#.", "..#."},  // 1
    {".##.", "#..#", "...#", "..#.", ".#..", "#...", "####"},  // 2
    {"###.", "...#", "...#", ".##.", "...#", "...#", "###."},  // 3
    {"...#", "..##", ".#.#", "#..#", "####", "...#", "...#"},  // 4
    {"####", "#...", "###.", "...#", "...#", "#..#", ".##."},  // 5
    {"..#.", ".#..", "#...", "###.", "#..#", "#..#", ".##."},  // 6
    {"####", "...#", "...#", "..#.", "..#.", ".#..", ".#.."},  // 7
    {".##.", "#..#", "#..#", ".##.", "#..#", "#..#", ".##."},  // 8
    {".##.", "#..#", "#..#", ".###", "...#", "..#.", "##.."},  // 9
};

bool usesSmallDigit(int height, char32_t ch) { return height >= 9 && height <= 11 && ch >= U'0' && ch <= U'9'; }

class Engine {
 public:
  static Engine& get() {
    static Engine* engine = new Engine();
    return *engine;
  }

  const std::string& path() const { return m_path; }
  double ascentShare() const { return m_ascentShare; }

  const Glyph* glyph(const FontMetrics& m, unsigned code) {
    if (!m_face) return nullptr;
    std::uint64_t key = (std::uint64_t(m.height) << 24) | (std::uint64_t(m.bold) << 20) | code;
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_cache.find(key);
    if (it != m_cache.end()) return it->second.get();
    std::unique_ptr<Glyph> g = render(m, code);
    const Glyph* result = g.get();
    m_cache.emplace(key, std::move(g));
    return result;
  }

 private:
  Engine() {
    if (FT_Init_FreeType(&m_library) != 0) return;
    std::vector<std::string> candidates;
    if (const char* chosen = std::getenv("KRV_FONT_FILE")) candidates.push_back(chosen);
    candidates.insert(candidates.end(), std::begin(kFontCandidates), std::end(kFontCandidates));
    for (const std::string& file : candidates) {
      if (FT_New_Face(m_library, file.c_str(), 0, &m_face) == 0) {
        m_path = file;
        break;
      }
      m_face = nullptr;
    }
    if (m_face) {
      double total = double(m_face->ascender) - double(m_face->descender);
      if (total > 0) m_ascentShare = double(m_face->ascender) / total;
    }
  }

  static char32_t unicodeOf(unsigned code) {
    std::string bytes;
    if (code > 0xFF) bytes.push_back(char(code >> 8));
    bytes.push_back(char(code & 0xFF));
    std::string utf8;
    if (!cp932::tryToUtf8(bytes, utf8) || utf8.empty()) return 0;
    auto u = reinterpret_cast<const unsigned char*>(utf8.data());
    if (u[0] < 0x80) return u[0];
    if ((u[0] & 0xE0) == 0xC0 && utf8.size() >= 2) return char32_t(((u[0] & 0x1F) << 6) | (u[1] & 0x3F));
    if ((u[0] & 0xF0) == 0xE0 && utf8.size() >= 3)
      return char32_t(((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F));
    return 0;
  }

  static bool hasEmptyEdgeRow(const FT_Bitmap& bitmap) {
    if (bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return false;
    auto empty = [&](unsigned y) {
      const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
      return std::all_of(row, row + (bitmap.width + 7) / 8, [](unsigned char b) { return b == 0; });
    };
    return empty(0) || empty(bitmap.rows - 1);
  }

  std::unique_ptr<Glyph> render(const FontMetrics& m, unsigned code) {
    auto glyph = std::make_unique<Glyph>();
    char32_t ch = unicodeOf(code);
    if (ch <= 0x20) return glyph;  // spaces and controls have no ink
    FT_UInt index = FT_Get_Char_Index(m_face, ch);
    if (index == 0 || FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(m.height)) != 0) return glyph;
    const FT_Int32 load = FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP | FT_LOAD_FORCE_AUTOHINT;
    if (FT_Load_Glyph(m_face, index, load) != 0) return glyph;
    FT_GlyphSlot slot = m_face->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return glyph;
    // A stroke thinner than a pixel that ends the glyph (the tail of Q, the foot of a comma) can miss
    // every pixel centre of its row and vanish, so that Q reads as O: such a glyph is drawn again
    // with dropout control, which gives the stroke its pixel. Other glyphs keep their look.
    if (hasEmptyEdgeRow(slot->bitmap) && FT_Load_Glyph(m_face, index, load) == 0) {
      slot->outline.flags &= ~FT_OUTLINE_IGNORE_DROPOUTS;
      slot->outline.flags |= FT_OUTLINE_SMART_DROPOUTS | FT_OUTLINE_INCLUDE_STUBS;
      if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return glyph;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    const bool handSet = usesSmallDigit(m.height, ch) && int(bitmap.rows) == kDigitRows;
    const int sourceWidth = handSet ? kDigitColumns : int(bitmap.width);
    glyph->left = handSet ? kDigitLeft : slot->bitmap_left;
    glyph->top = m.ascent - slot->bitmap_top;
    glyph->rows = int(bitmap.rows);
    // Bold is the regular glyph struck again one pixel to the right, as bitmap faces are made
    // bold, except where that would close a one-pixel gap: narrow letters such as "m" stay open.
    const int strike = m.bold && sourceWidth > 0 ? 1 : 0;
    glyph->width = sourceWidth + strike;
    glyph->ink.assign(std::size_t(glyph->width) * glyph->rows, 0);
    for (int y = 0; y < glyph->rows; ++y) {
      const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
      auto source = [&](int x) {
        if (x < 0 || x >= sourceWidth) return false;
        if (handSet) return kSmallDigits[ch - U'0'][y][x] == '#';
        return bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0 : row[x] >= 128;
      };
      for (int x = 0; x < glyph->width; ++x) {
        bool on = source(x) || (strike && source(x - 1) && !source(x + 1));
        glyph->ink[std::size_t(y) * glyph->width + x] = on ? 1 : 0;
      }
    }
    return glyph;
  }

  FT_Library m_library = nullptr;
  FT_Face m_face = nullptr;
  std::string m_path;
  double m_ascentShare = 0.875;
  std::mutex m_lock;
  std::unordered_map<std::uint64_t, std::unique_ptr<Glyph>> m_cache;
};

}  // namespace

FontMetrics metricsOf(const LOGFONTA& font) {
  FontMetrics m;
  // A negative height is the character height and a positive one the cell height; the fixed-pitch
  // Gothic has no internal leading, so both are the same size here.
  int height = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
  if (height == 0) height = 12;
  m.height = std::clamp(height, 1, 256);
  m.ascent = int(m.height * Engine::get().ascentShare() + 0.5);
  m.halfWidth = (m.height + 1) / 2;
  m.fullWidth = 2 * m.halfWidth;
  m.bold = font.lfWeight >= 600;
  m.underline = font.lfUnderline != 0;
  return m;
}

const Glyph* glyphOf(const FontMetrics& metrics, unsigned code) { return Engine::get().glyph(metrics, code); }

std::string fontFilePath() { return Engine::get().path(); }

}  // namespace platform::gfx
