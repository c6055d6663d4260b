// The order palette's button sheets: "com_btn.bmp" (20 orders, 24 x 24, rows normal, pressed,
// disabled) and "auto_btn.bmp" (the two page tabs, 64 x 24, and the seven stances, 128 x 24),
// each cell with its label drawn by the platform's text renderer in the game's font.
#include <cstdio>
#include <cstring>
#include <string>

#include "canvas.h"
#include "platform/gfx/gdi.h"

namespace {

const Rgb kFace{200, 196, 184};
const Rgb kGrey{128, 128, 128};

// Draws text centred in a cell of the canvas: rendered black on white in a memory surface, then
// copied as the ink's colour.
void label(Canvas& c, int x, int y, int w, int h, const char* text, int height, Rgb ink) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  RECT all{0, 0, w, h};
  FillRect(dc, &all, white);
  DeleteObject(white);
  HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  RECT r{0, 0, w, h};
  DrawTextA(dc, text, static_cast<int>(std::strlen(text)), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const COLORREF p = GetPixel(dc, i, j);
      const int dark = 255 - (p & 0xFF);
      if (dark > 40) c.set(x + i, y + j, mix(c.at(x + i, y + j), ink, dark * 100 / 255));
    }
  SelectObject(dc, oldFont);
  DeleteObject(font);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

void cell(Canvas& c, int x, int y, int w, int h, int kind, const char* text, int height) {
  const Rgb face = kind == 2 ? mix(kFace, kGrey, 60) : kFace;
  c.bevel(x, y, w, h, kind == 1, face);
  label(c, x + (kind == 1 ? 1 : 0), y + (kind == 1 ? 1 : 0), w, h, text, height, kind == 2 ? Rgb{88, 88, 88} : Rgb{0, 0, 0});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s bmp-folder\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  // Sheet column order of the order buttons.
  static const char* const kOrders[20] = {"待", "高", "変", "収", "攻", "射", "要", "破", "合", "分",
                                          "解", "搭", "占", "修", "補", "武", "迎", "妨", "ﾄ", "橋"};
  Canvas orders(24 * 20, 72, kFace);
  for (int i = 0; i < 20; ++i)
    for (int kind = 0; kind < 3; ++kind) cell(orders, 24 * i, 24 * kind, 24, 24, kind, kOrders[i], 14);
  // Tabs in row 0 (tab i: normal at x = 128 i, pressed and disabled at 128 i + 64), the stances
  // in rows 1..7 (normal x 0, pressed x 128, disabled x 256).
  Canvas autos(384, 216, kFace);
  static const char* const kTabs[2] = {"命令", "自動"};
  for (int i = 0; i < 2; ++i) {
    cell(autos, 128 * i, 0, 64, 24, 0, kTabs[i], 12);
    cell(autos, 128 * i + 64, 0, 64, 24, 2, kTabs[i], 12);
  }
  static const char* const kStances[7] = {"遊撃", "攻撃重視", "防衛重視", "索敵重視", "破壊重視", "占領重視", "修復重視"};
  for (int k = 0; k < 7; ++k)
    for (int kind = 0; kind < 3; ++kind) cell(autos, 128 * kind, 24 * (k + 1), 128, 24, kind, kStances[k], 12);
  const bool ok = orders.writeBmp24(folder + "/com_btn.bmp") && autos.writeBmp24(folder + "/auto_btn.bmp");
  if (!ok) std::fprintf(stderr, "cannot write the button sheets in %s\n", folder.c_str());
  return ok ? 0 : 1;
}
