// Pictures of the game shell: the environment dialog's background, the two title pictures the
// opening cross-fades between, and the main window's background tile. Plain but readable, in the
// style of the other generated sheets.
#include <cstdio>
#include <cstring>
#include <string>

#include "canvas.h"
#include "sheet_text.h"

namespace {

const Rgb kFace{36, 44, 64};
const Rgb kBox{20, 26, 40};
const Rgb kLine{90, 104, 140};

std::string g_folder;
int g_failures = 0;

void save(const Canvas& c, const char* name) {
  if (!c.writeBmp24(g_folder + "/" + name)) {
    std::fprintf(stderr, "cannot write %s\n", name);
    ++g_failures;
  }
}

void box(Canvas& c, int x, int y, int w, int h) {
  c.fill(x, y, w, h, kBox);
  c.frame(x, y, w, h, kLine);
}

// The environment dialog: two columns of setting groups on a 448 x 488 face (the rest of the
// 456 x 496 window is its dotted shadow).
Canvas environment() {
  Canvas c(456, 496, kFace);
  c.frame(0, 0, 448, 488, kLine);
  // The right column's groups start at x 216: the display-method check box sits at x 222.
  box(c, 8, 24, 204, 186);   // map display
  box(c, 8, 232, 204, 50);   // reports
  box(c, 8, 288, 204, 194);  // fights
  box(c, 216, 24, 224, 120); // sound
  box(c, 216, 160, 224, 46); // volumes
  box(c, 216, 232, 224, 90); // troop commands and display
  box(c, 216, 348, 224, 68); // saving and logs
  box(c, 216, 414, 224, 38); // network cut time
  // Group titles, and the names of the choices whose buttons say only their values.
  const Rgb title{210, 220, 240};
  auto label = [&c, title](int x, int y, const char* text) {
    const int width = static_cast<int>(std::strlen(text)) * 6;  // 6 pixels a byte at 12 pixels
    drawSheetLabel(c, x, y, width, 14, text, title);
  };
  label(12, 8, "マップ表示");
  label(16, 49, "部隊");
  label(12, 216, "報告");
  label(28, 311, "表示方法");
  label(28, 365, "表示する戦闘");
  label(228, 8, "サウンド");
  label(228, 146, "音量");
  label(228, 216, "部隊コマンドウィンドウ");
  label(232, 262, "移動アニメーション");
  label(228, 332, "保存と記録");
  return c;
}

// A title picture: sky over a dark sea with a mountain ridge; the second one at dusk.
Canvas title(bool dusk) {
  Canvas c(800, 600);
  const Rgb top = dusk ? Rgb{60, 30, 70} : Rgb{40, 70, 140};
  const Rgb horizon = dusk ? Rgb{230, 120, 60} : Rgb{150, 190, 230};
  for (int y = 0; y < 380; ++y) c.fill(0, y, 800, 1, mix(top, horizon, y * 100 / 380));
  for (int y = 380; y < 600; ++y) c.fill(0, y, 800, 1, mix(Rgb{20, 40, 70}, Rgb{5, 10, 25}, (y - 380) * 100 / 220));
  const Rgb ridge = dusk ? Rgb{40, 30, 45} : Rgb{50, 70, 80};
  c.triangle(0, 380, 220, 240, 430, 380, ridge);
  c.triangle(300, 380, 520, 270, 760, 380, ridge);
  c.disc(dusk ? 600 : 160, dusk ? 330 : 110, 40, dusk ? Rgb{250, 170, 90} : Rgb{250, 250, 220});
  // A banner with the program's name.
  c.fill(150, 440, 500, 90, Rgb{10, 14, 28});
  c.frame(150, 440, 500, 90, Rgb{200, 170, 90});
  c.frame(154, 444, 492, 82, Rgb{120, 100, 50});
  drawSheetLabel(c, 158, 448, 484, 74, "RT蒼嵐記ヴェルミナ", Rgb{230, 200, 120}, 44);
  return c;
}

Canvas background() {
  Canvas c(64, 64, Rgb{24, 30, 44});
  for (int i = 0; i < 64; i += 8) c.line(0, i, 63, i, Rgb{28, 35, 50});
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s bmp-folder\n", argv[0]);
    return 2;
  }
  g_folder = argv[1];
  save(environment(), "env.bmp");
  save(title(false), "title_0.bmp");
  save(title(true), "title_1.bmp");
  save(background(), "bg.bmp");
  return g_failures == 0 ? 0 : 1;
}
