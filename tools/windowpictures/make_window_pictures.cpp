// Plain backgrounds of the detail, rule and production-type windows: a dark face with sunken
// boxes where the windows draw their values, and the captions that say which value is which.
#include <cstdio>
#include <string>

#include "canvas.h"
#include "sheet_text.h"

namespace {

const Rgb kFace{36, 44, 64};
const Rgb kBox{20, 26, 40};
const Rgb kLine{90, 104, 140};
// Captions are pale blue, so that they read on the dark face and stay apart from the white values.
const Rgb kCaption{150, 180, 230};
// Captions on the light terrain tables.
const Rgb kInk{0, 0, 0};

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

void caption(Canvas& c, int x, int y, int w, const char* text, int height = 12) {
  drawSheetLabel(c, x, y, w, height + 2, text, kCaption, height);
}

// The armament table's column titles in the 20-pixel band above its rows: the attack values by
// target kind and the ranges get a group title over one-letter columns. The group titles stand 7
// above the band, so that a few clear rows part them from the one-letter titles.
void armamentHeader(Canvas& c, int top) {
  caption(c, 16, top + 3, 192, "武装");
  caption(c, 212, top + 3, 28, "射数");
  caption(c, 248, top - 7, 140, "攻撃力", 10);
  static const char* const attackKinds[7] = {"空", "ヘ", "硬", "軟", "艦", "潜", "弾"};
  for (int k = 0; k < 7; ++k) caption(c, 244 + 20 * k, top + 7, 20, attackKinds[k]);
  caption(c, 396, top - 7, 108, "射程", 10);
  static const char* const rangeKinds[5] = {"空", "ヘ", "地", "艦", "潜"};
  for (int d = 0; d < 5; ++d) caption(c, 390 + 24 * d, top + 7, 24, rangeKinds[d]);
  caption(c, 516, top + 3, 32, "用途");
  caption(c, 552, top + 3, 32, "射撃");
  caption(c, 588, top + 3, 28, "装填");
  caption(c, 618, top + 3, 24, "範囲");
  caption(c, 646, top + 3, 30, "破壊");
  caption(c, 682, top + 3, 28, "単価");
}

// The detail windows share their layout: summary, picture, values, movement table, packs, arms;
// the troop detail adds the troop block and its cargo.
Canvas detailBackground(bool troop) {
  Canvas c(720, 640, kFace);
  box(c, 8, 8, 432, 46);     // icon, name, class, kind, price
  caption(c, 12, 16, 60, "兵器名");
  caption(c, 288, 16, 44, "種別");
  caption(c, 12, 36, 60, "兵種");
  caption(c, 210, 36, 44, "耐久");
  caption(c, 346, 36, 44, "価格");
  box(c, 44, 52, 360, 160);  // picture
  box(c, 8, 204, 432, 120);  // units, transport, move type, values
  caption(c, 12, 210, 64, "機数");
  caption(c, 150, 208, 56, "区分");
  caption(c, 316, 208, 50, "移動");
  caption(c, 12, 230, 80, "搭載可");
  static const char* const layers[5] = {"高空", "低空", "地上", "海上", "海中"};
  // Under the carry badges (18 high from y 228, their faces in the top 14 rows), over the first row
  // of values (y 256): small enough for clear rows on either side.
  for (int k = 0; k < 5; ++k) caption(c, 100 + 64 * k, 245, 36, layers[k], 9);
  caption(c, 12, 255, 92, "索敵範囲");
  caption(c, 12, 277, 92, "防御力");
  caption(c, 12, 299, 92, "迎撃範囲");
  box(c, 8, 330, 432, 50);   // feature badges
  caption(c, 14, 389, 276, "地形ごとの移動コスト（地形情報の順）");
  box(c, 8, 420, 440, 76);   // movement table (two rows of costs from y 430)
  if (troop) {
    box(c, 448, 40, 264, 244);  // troop block and its cargo
    caption(c, 452, 45, 50, "部隊名");
    caption(c, 452, 65, 50, "階級");
    caption(c, 540, 67, 40, "経験");
    caption(c, 452, 89, 32, "機数");
    caption(c, 530, 89, 38, "疲労");
    caption(c, 452, 111, 54, "位置");
    caption(c, 452, 137, 120, "搭載している部隊");
  }
  caption(c, 452, 291, 196, "武装");
  caption(c, 652, 291, 56, "弾数");
  box(c, 448, 306, 264, 148);
  caption(c, 456, 395, 64, "耐久");
  caption(c, 580, 395, 50, "燃料");
  caption(c, 456, 415, 72, "移動力");
  caption(c, 600, 415, 66, "高速移動");
  caption(c, 456, 435, 72, "回避");
  box(c, 8, 500, 704, 132);  // armament table, its group titles inside the box
  armamentHeader(c, 510);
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
// forecast forms add the value panels under the slots. Captions name the rank, the strength, the
// slot columns (attack, shots, ammunition left) and each value of the panels.
Canvas fightBackground(int height, bool withValues) {
  Canvas c(600, height, kFace);
  for (int side = 0; side < 2; ++side) {
    const int x0 = 300 * side;
    box(c, x0 + 6, 6, 288, 62);    // picture, names, class, rank, strength
    caption(c, x0 + 182, 51, 30, "階級");
    caption(c, x0 + 242, 51, 30, "耐久");  // the troop's strength, as the detail windows name it
    box(c, x0 + 6, 68, 288, 24);   // units
    caption(c, x0 + 36, 95, 60, "武装");
    caption(c, x0 + 232, 95, 20, "攻");
    caption(c, x0 + 252, 95, 20, "射");
    caption(c, x0 + 272, 95, 20, "弾");
    box(c, x0 + 6, 110, 288, 116); // slots
    if (withValues) {
      box(c, x0 + 48, 240, 236, 20);  // shots
      caption(c, x0 + 6, 243, 40, "射数");
      // Both rows: the value after its modifiers, the base value and the modifiers, each titled
      // over its column in the band above the row.
      struct Row {
        int top;
        const char* name;
        const char* titles[5];
      };
      static const Row rows[2] = {{274, "攻撃", {"実効", "基本", "経験", "回避", "妨害"}},
                                  {308, "防御", {"実効", "基本", "経験", "地形", "包囲"}}};
      static const int columns[5][2] = {{52, 70}, {100, 124}, {144, 168}, {192, 216}, {240, 264}};
      for (const Row& row : rows) {
        box(c, x0 + 48, row.top, 236, 20);
        caption(c, x0 + 6, row.top + 3, 40, row.name);
        for (int k = 0; k < 5; ++k)
          caption(c, x0 + columns[k][0] - 8, row.top - 13, columns[k][1] - columns[k][0] + 16, row.titles[k], 10);
      }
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
  save(detailBackground(false), "info_heiki.bmp");
  save(detailBackground(true), "info_butai.bmp");
  {
    Canvas c(720, 560, kFace);
    for (int p = 0; p < 4; ++p) box(c, 8 + 272 * (p % 2), 8 + 200 * (p / 2), 264, 192);
    armamentHeader(c, 428);
    box(c, 8, 450, 704, 96);
    save(c, "change_bg.bmp");
  }
  {
    // Column titles over the slots (each 20 high from y 36, at x 8): the set's name and when it was
    // last stored.
    Canvas c = slotList(248, 480, 232);
    caption(c, 16, 13, 72, "ルール名");
    caption(c, 104, 13, 60, "更新日");
    caption(c, 180, 13, 48, "時刻");
    save(c, "slot_rule.bmp");
  }
  save(fightBackground(368, true), "panel_fig1.bmp");
  save(fightBackground(264, false), "panel_fig2.bmp");
  save(fightBackground(368, true), "panel_fig3.bmp");
  {
    // Column titles over the slots (each 20 high from y 36, at x 8): name, the counts of weapons in
    // all and by domain, and their total price.
    Canvas c = slotList(480, 480, 464);
    caption(c, 16, 13, 84, "生産タイプ名");
    static const char* const counts[6] = {"合計", "高空", "低空", "地上", "海上", "海中"};
    for (int k = 0; k < 6; ++k) caption(c, 124 + 48 * k, 13, 42, counts[k]);
    caption(c, 412, 13, 56, "総額");
    save(c, "slot_type.bmp");
  }
  {
    Canvas c(784, 544, kFace);
    box(c, 110, 14, 116, 22);  // name box
    caption(c, 8, 18, 100, "生産タイプ名");
    box(c, 444, 38, 328, 36);  // summary: counts at y 38, prices at y 62, one column per domain
    caption(c, 400, 37, 42, "機数");
    caption(c, 400, 61, 42, "価格");
    static const char* const domains[6] = {"合計", "高空", "低空", "地上", "海上", "海中"};
    for (int k = 0; k < 6; ++k) caption(c, 492 + 56 * k - 50, 50, 52, domains[k], 10);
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
    // Column titles over the cells the rows fill (x from, x to).
    struct Title {
      int from, to;
      const char* text;
    };
    static const Title titles[] = {{0, 92, "地形"},    {94, 142, "収入"},   {144, 198, "索敵"},   {204, 264, "占領値"},
                                   {274, 322, "耐久"}, {327, 367, "駐留"},  {370, 410, "補充"},   {426, 466, "弾薬"},
                                   {478, 518, "燃料"}, {524, 556, "隠蔽"},  {558, 586, "降下"},   {596, 636, "ヘリ"},
                                   {652, 692, "VTOL"}};
    for (const Title& t : titles) drawSheetLabel(c, t.from, 3, t.to - t.from, 14, t.text, kInk);
    save(c, "list_land.bmp");
  }
  // The column tables: the left column names the rows. The move types come with hovercraft between
  // the infantry and sea rows, as the tables order them; the transport table's twelve rows are the
  // carriers that load and launch troops, in the order of its marks.
  static const char* const moveTypes[18] = {"高空",  "低空",  "ｷｬﾀﾋﾟﾗA", "ｷｬﾀﾋﾟﾗB", "ｷｬﾀﾋﾟﾗC", "ｷｬﾀﾋﾟﾗD",
                                            "車両A", "車両B", "車両C",   "歩兵A",   "歩兵B",   "歩兵C",
                                            "ﾎﾊﾞｰ",  "海上A", "海上B",   "海上C",   "海中A",   "海中B"};
  static const char* const carriers[12] = {"輸送機",   "VTOL",     "輸送ﾍﾘ", "輸送車両",   "戦闘車両",   "揚陸艦",
                                           "ﾎﾊﾞｰｸﾗﾌﾄ", "輸送艦",   "補給艦", "空母",       "降下",       "ﾍﾘ空母"};
  struct ColumnTable {
    const char* name;
    int height;
    const char* kind;
    const char* const* rows;
    int rowCount;
  };
  for (const ColumnTable& t : {ColumnTable{"list_move.bmp", 455, "移動コスト", moveTypes, 18},
                               ColumnTable{"list_avoid.bmp", 456, "回避", moveTypes, 18},
                               ColumnTable{"list_carry.bmp", 336, "搭載・発進", carriers, 12}}) {
    Canvas c(84, t.height, {220, 220, 210});
    c.fill(0, 0, 64, t.height, {180, 190, 210});
    for (int y = 100; y < t.height; y += 20) c.line(64, y - 2, 83, y - 2, {170, 170, 170});
    drawSheetLabel(c, 0, 40, 64, 14, "地形", kInk);
    drawSheetLabel(c, 0, 78, 64, 14, t.kind, kInk, 10);
    for (int r = 0; r < t.rowCount && 100 + 20 * r + 12 <= t.height; ++r) {
      drawSheetLabel(c, 2, 99 + 20 * r, 60, 14, t.rows[r], kInk);
      c.line(0, 98 + 20 * r, 63, 98 + 20 * r, {150, 160, 185});
    }
    save(c, t.name);
  }
  return g_failures == 0 ? 0 : 1;
}
