// Plain backgrounds of the detail, rule and production-type windows: a dark face with sunken
// boxes where the windows draw their values, so that the layout reads at a glance.
#include <cstdio>
#include <string>

#include "canvas.h"

namespace {

const Rgb kFace{36, 44, 64};
const Rgb kBox{20, 26, 40};
const Rgb kLine{90, 104, 140};

std::string g_folder;
int g_failures = 0;

void box(Canvas& c, int x, int y, int w, int h) {
  c.fill(x, y, w, h, kBox);
  c.frame(x, y, w, h, kLine);
}

void save(const Canvas& c, const char* name) {
  if (!c.writeBmp24(g_folder + "/" + name)) {
    std::fprintf(stderr, "cannot write %s\n", name);
    ++g_failures;
  }
}

// The detail windows share their layout: summary, picture, values, movement table, packs, arms.
Canvas detailBackground() {
  Canvas c(720, 640, kFace);
  box(c, 8, 8, 432, 46);     // icon, name, class, kind, price
  box(c, 44, 52, 360, 160);  // picture
  box(c, 8, 204, 432, 120);  // units, transport, move type, values
  box(c, 8, 330, 432, 50);   // feature badges
  box(c, 8, 420, 440, 84);   // movement table
  box(c, 448, 40, 264, 260); // troop block
  box(c, 448, 306, 264, 148);
  box(c, 8, 508, 704, 124);  // armament table
  return c;
}

Canvas slotList(int width, int height, int slotWidth) {
  Canvas c(width, height, kFace);
  box(c, 4, 30, slotWidth + 8, 20 * 20 + 12);
  for (int i = 0; i < 20; ++i)
    if (i % 2) c.fill(8, 36 + 20 * i, slotWidth, 20, {28, 34, 52});
  return c;
}

// The fight windows: both troops side by side, each with its header, units row and slot list; the
// forecast forms add the value panels under the slots.
Canvas fightBackground(int height, bool withValues) {
  Canvas c(600, height, kFace);
  for (int side = 0; side < 2; ++side) {
    const int x0 = 300 * side;
    box(c, x0 + 6, 6, 288, 62);    // picture, names, class, rank, strength
    box(c, x0 + 6, 68, 288, 24);   // units
    box(c, x0 + 6, 110, 288, 116); // slots
    if (withValues) {
      box(c, x0 + 48, 240, 236, 20);  // shots
      box(c, x0 + 48, 274, 236, 20);  // attack row
      box(c, x0 + 48, 308, 236, 20);  // defence row
    }
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s bmp-folder\n", argv[0]);
    return 2;
  }
  g_folder = argv[1];
  Canvas detail = detailBackground();
  save(detail, "info_heiki.bmp");
  save(detail, "info_butai.bmp");
  {
    Canvas c(720, 560, kFace);
    for (int p = 0; p < 4; ++p) box(c, 8 + 272 * (p % 2), 8 + 200 * (p / 2), 264, 192);
    box(c, 8, 450, 704, 96);
    save(c, "change_bg.bmp");
  }
  save(slotList(248, 480, 232), "slot_rule.bmp");
  save(fightBackground(368, true), "panel_fig1.bmp");
  save(fightBackground(264, false), "panel_fig2.bmp");
  save(fightBackground(368, true), "panel_fig3.bmp");
  save(slotList(480, 480, 464), "slot_type.bmp");
  {
    Canvas c(784, 544, kFace);
    box(c, 110, 14, 116, 22);  // name box
    box(c, 444, 38, 328, 36);  // summary
    box(c, 6, 106, 342, 384);  // left list with its headers
    box(c, 362, 106, 390, 384);
    for (int i = 0; i < 20; ++i) {
      if (i % 2 == 0) continue;
      c.fill(8, 128 + 18 * i, 318, 18, {28, 34, 52});
      c.fill(364, 128 + 18 * i, 392, 18, {28, 34, 52});
    }
    save(c, "edit_bg.bmp");
  }
  {
    Canvas c(760, 38, {220, 220, 210});
    c.fill(0, 0, 760, 20, {180, 190, 210});
    c.frame(0, 20, 760, 18, {150, 150, 150});
    save(c, "list_land.bmp");
  }
  for (auto [name, height] : {std::pair{"list_move.bmp", 455}, std::pair{"list_avoid.bmp", 456}, std::pair{"list_carry.bmp", 336}}) {
    Canvas c(84, height, {220, 220, 210});
    c.fill(0, 0, 64, height, {180, 190, 210});
    for (int y = 100; y < height; y += 20) c.line(64, y - 2, 83, y - 2, {170, 170, 170});
    save(c, name);
  }
  return g_failures == 0 ? 0 : 1;
}
