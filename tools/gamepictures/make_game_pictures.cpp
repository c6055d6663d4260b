// The pictures of the game's information panel, tool window, notices and reports: plain dark faces
// with the captions and boxes where the windows draw their values. Drawn with the platform's own
// drawing and text so that the Japanese captions read, and written as 24-bit BMP files.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx/gdi.h"
#include "platform/gfx/image_files.h"
#include "platform/gfx/objects.h"
#include "tools/gamepictures/notice_bands.h"

namespace {

std::string g_folder;
int g_failures = 0;

constexpr COLORREF kFace = RGB(36, 44, 64);
constexpr COLORREF kBox = RGB(16, 20, 32);
constexpr COLORREF kLine = RGB(96, 112, 150);
constexpr COLORREF kCaption = RGB(200, 210, 230);
constexpr COLORREF kTitle = RGB(255, 230, 140);
// The box of the detail windows' values, where their transport badges are drawn.
constexpr COLORREF kDetailBox = RGB(20, 26, 40);
constexpr int kTransportBadgeHeight = 14;
// The sides' colours in side order (BLUE, RED, GREEN, YELLOW, PURPLE, CYAN, ORANGE, MAGENTA) as the
// world names them, then the grey of no side.
const COLORREF kSides[9] = {RGB(0, 80, 240),   RGB(224, 0, 0),   RGB(0, 160, 80),  RGB(200, 160, 0), RGB(160, 0, 200),
                            RGB(0, 200, 240),  RGB(240, 144, 0), RGB(240, 48, 160), RGB(120, 120, 120)};

// A picture being drawn: a memory DC with a bitmap of the size, filled with the face colour.
class Picture {
 public:
  Picture(int width, int height, COLORREF background = kFace) : m_width(width), m_height(height) {
    m_dc = CreateCompatibleDC(nullptr);
    m_bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    m_old = SelectObject(m_dc, m_bitmap);
    SetBkMode(m_dc, TRANSPARENT);
    fill(0, 0, width, height, background);
  }
  ~Picture() {
    SelectObject(m_dc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  // A 24-bit BMP of the sample pictures, read back so that captions can be drawn over its cells;
  // false when the file is not such a picture.
  bool load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](std::size_t at) { return at + 4 <= data.size() ? data[at] | data[at + 1] << 8 | data[at + 2] << 16 | data[at + 3] << 24 : 0; };
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M' || (data[28] | data[29] << 8) != 24) return false;
    const int width = static_cast<int>(u32(18)), height = static_cast<int>(u32(22));
    const std::size_t offset = u32(10), stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    if (width != m_width || height != m_height || offset + stride * height > data.size()) return false;
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = &data[offset + stride * (height - 1 - y)];
      for (int x = 0; x < width; ++x) SetPixel(m_dc, x, y, RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
    }
    return true;
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  void fill(int x, int y, int w, int h, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r{x, y, x + w, y + h};
    FillRect(m_dc, &r, brush);
    DeleteObject(brush);
  }
  void frame(int x, int y, int w, int h, COLORREF colour) {
    line(x, y, x + w - 1, y, colour), line(x + w - 1, y, x + w - 1, y + h - 1, colour);
    line(x + w - 1, y + h - 1, x, y + h - 1, colour), line(x, y + h - 1, x, y, colour);
  }
  void box(int x, int y, int w, int h) { fill(x, y, w, h, kBox), frame(x, y, w, h, kLine); }
  void line(int x0, int y0, int x1, int y1, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(m_dc, pen);
    MoveToEx(m_dc, x0, y0, nullptr);
    LineTo(m_dc, x1, y1);
    SetPixel(m_dc, x1, y1, colour);
    SelectObject(m_dc, old);
    DeleteObject(pen);
  }
  void text(int x, int y, const char* s, COLORREF colour = kCaption, int height = 12, UINT align = DT_LEFT, int width = 200) {
    HFONT font = CreateFontA(-height, 0, 0, 0, 400, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FIXED_PITCH, nullptr);
    HGDIOBJ old = SelectObject(m_dc, font);
    SetTextColor(m_dc, colour);
    RECT r{x, y, x + width, y + height + 2};
    DrawTextA(m_dc, s, -1, &r, align | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(m_dc, old);
    DeleteObject(font);
  }
  void save(const char* name) {
    platform::gfx::Surface* surface = platform::gfx::surfaceOfBitmap(m_bitmap);
    if (surface == nullptr || !platform::gfx::writeBmpFile(*surface, g_folder + "/" + name)) {
      std::fprintf(stderr, "cannot write %s\n", name);
      ++g_failures;
    }
  }
  int width() const { return m_width; }
  int height() const { return m_height; }

 private:
  int m_width, m_height;
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_old;
};

// The information panel: mini-map box, view buttons, clock, troop and hex areas (rows as the panel
// cuts them: clock 196..251, troop 253..563, hex 565..671).
void drawPanel() {
  Picture p(216, 680);
  p.box(6, 6, 132, 132);
  p.text(8, 147, "索敵");
  p.text(8, 171, "部隊");
  // Clock area.
  p.box(4, 194, 140, 16);
  p.text(34, 196, "第"), p.text(62, 196, "日目");
  p.box(4, 214, 208, 16);
  p.text(10, 216, "資金"), p.text(124, 216, "相場");
  // Troop area.
  p.line(0, 252, 215, 252, kLine);
  p.box(4, 256, 208, 40);
  p.box(8, 296, 40, 40);
  p.text(56, 300, "兵種"), p.text(56, 320, "階級");
  p.text(8, 340, "機数"), p.text(78, 340, "燃料"), p.text(158, 340, "疲労");
  p.text(8, 360, "移動力"), p.text(104, 360, "高速移動");
  p.text(8, 378, "妨害"), p.text(104, 378, "行動");
  p.text(8, 400, "目標");
  p.box(4, 416, 208, 20);
  p.text(12, 446, "武装"), p.text(112, 446, "使用"), p.text(146, 446, "射"), p.text(162, 446, "状"), p.text(186, 446, "弾");
  p.line(8, 460, 207, 460, kLine);
  p.box(4, 462, 208, 80);
  // Hex area.
  p.line(0, 564, 215, 564, kLine);
  p.box(36, 570, 104, 16);
  p.text(144, 572, "収入");
  p.box(10, 590, 36, 36);
  p.text(60, 592, "能力");
  p.text(60, 612, "回避");
  p.text(48, 632, "占領"), p.text(130, 632, "耐久");
  p.text(12, 652, "座標");
  p.save("panel_bg.bmp");
  Picture under(216, 2);
  under.fill(0, 0, 216, 2, kFace);
  under.save("panel_under.bmp");
}

// The tool window: a face with a title strip; the shadow is the window's shape.
void drawTool() {
  Picture p(136, 176, RGB(0, 0, 0));
  p.fill(0, 0, 128, 168, kFace);
  p.frame(0, 0, 128, 168, kLine);
  p.save("tool_bg.bmp");
}

void drawNotices() {
  {
    Picture p(284, 56);
    p.frame(0, 0, 284, 56, kTitle);
    p.box(10, 10, 36, 36);
    p.save("event_s.bmp");
  }
  {  // income report (0..263 x 0..167), its OK button cells (x 264..375, y 0..63) and the owner bars
     // (x 264..391, y 64 + 10 x (owner + 1), row 64 for no owner)
    Picture p(392, 168);
    p.frame(0, 0, 264, 168, kTitle);
    p.text(12, 12, "今回の収入"), p.text(12, 36, "軍資金"), p.text(12, 60, "相場");
    p.box(150, 10, 106, 16), p.box(150, 34, 106, 16), p.box(150, 58, 106, 16);
    p.text(12, 90, "定時収入報告", kTitle, 16);
    for (int state = 0; state < 2; ++state) {
      p.fill(264, 32 * state, 112, 32, state ? RGB(60, 70, 100) : RGB(90, 104, 140));
      p.frame(264, 32 * state, 112, 32, kCaption);
      p.text(264 + state, 8 + 32 * state + state, "OK", RGB(255, 255, 255), 14, DT_CENTER, 112);
    }
    p.fill(264, 64, 128, 10, kSides[8]);
    for (int side = 0; side < 8; ++side) p.fill(264, 74 + 10 * side, 128, 10, kSides[side]);
    p.save("income.bmp");
  }
  // Building notices: 14 bands of 224 x 168, each naming the building whose picture kind reaches it.
  struct Sheet {
    const char* file;
    const char* verb;
    const char* const* names;
  };
  for (const Sheet& sheet : {Sheet{"occupation.bmp", "を占領しました", kOccupationBandNames},
                             Sheet{"destruction.bmp", "を破壊しました", kDestructionBandNames},
                             Sheet{"repair.bmp", "を修復しました", kDestructionBandNames}}) {
    Picture p(224, 168 * kNoticeBandCount);
    for (int band = 0; band < kNoticeBandCount; ++band) {
      const int y = 168 * band;
      p.frame(0, y, 224, 168, kTitle);
      p.box(16, y + 16, 192, 100);
      p.text(16, y + 56, (std::string(sheet.names[band]) + sheet.verb).c_str(), RGB(255, 255, 255), 16, DT_CENTER, 192);
      p.text(12, y + 150, "耐久度");
      p.fill(88, y + 151, 128, 10, kBox);
    }
    p.save(sheet.file);
  }
  {  // defeat notice: per reason two pictures of 336 x 268, faded from the first to the second
    const char* titles[4] = {"首都陥落", "全軍壊滅", "重要拠点制圧", "降伏"};
    Picture p(672, 268 * 4, RGB(0, 0, 0));
    for (int reason = 0; reason < 4; ++reason)
      for (int i = 0; i < 2; ++i) {
        const int x = 336 * i, y = 268 * reason;
        p.fill(x, y, 336, 268, i ? RGB(60, 20, 20) : RGB(16, 16, 24));
        p.frame(x, y, 336, 268, kTitle);
        p.text(x, y + 80, titles[reason], i ? kTitle : RGB(120, 120, 140), 24, DT_CENTER, 336);
        p.box(x + 8, y + 214, 320, 48);
      }
    p.save("end_s.bmp");
  }
}

// A caption over a button cell: a plain face with the text, a darker one for the pressed image.
void captionCell(Picture& p, int x, int y, int w, int h, const char* text, bool pressed, COLORREF face = RGB(170, 176, 190)) {
  p.fill(x, y, w, h, pressed ? RGB(110, 116, 134) : face);
  p.frame(x, y, w, h, pressed ? RGB(40, 44, 56) : RGB(230, 232, 240));
  p.text(x + (pressed ? 1 : 0), y + (h - 12) / 2 + (pressed ? 1 : 0), text, RGB(0, 0, 0), 12, DT_CENTER, w);
}

// Captions over chosen cells of a simple sheet: one column per index, the normal row at 0, the
// pressed row at h and, when the sheet has one, the disabled row at 2h (drawn greyed).
void captionSheet(const char* name, int w, int h, int count, bool disabledRow, const std::vector<std::pair<int, const char*>>& captions) {
  Picture p(w * count, disabledRow ? 3 * h : 2 * h);
  if (!p.load(g_folder + "/" + name)) {
    std::fprintf(stderr, "cannot read %s\n", name);
    ++g_failures;
    return;
  }
  for (const auto& [index, text] : captions) {
    captionCell(p, w * index, 0, w, h, text, false);
    captionCell(p, w * index, h, w, h, text, true);
    if (disabledRow) captionCell(p, w * index, 2 * h, w, h, text, false, RGB(120, 120, 126));
  }
  p.save(name);
}

// One button cell of a sheet in its states: normal, pressed and, when disabledY is not negative,
// greyed.
struct StatedCell {
  int x, w, h, normalY, pressedY, disabledY;
  const char* text;
};

void captionStates(Picture& p, const StatedCell& c) {
  captionCell(p, c.x, c.normalY, c.w, c.h, c.text, false);
  if (c.pressedY != c.normalY) captionCell(p, c.x, c.pressedY, c.w, c.h, c.text, true);
  if (c.disabledY >= 0 && c.disabledY != c.normalY && c.disabledY != c.pressedY)
    captionCell(p, c.x, c.disabledY, c.w, c.h, c.text, false, RGB(120, 120, 126));
}

// Captions over cells of a sheet of any layout, then any drawing of its own; false when the sheet
// cannot be read.
void captionCells(const char* name, int width, int height, const std::vector<StatedCell>& cells,
                  const std::function<void(Picture&)>& more = {}) {
  Picture p(width, height);
  if (!p.load(g_folder + "/" + name)) {
    std::fprintf(stderr, "cannot read %s\n", name);
    ++g_failures;
    return;
  }
  for (const StatedCell& c : cells) captionStates(p, c);
  if (more) more(p);
  p.save(name);
}

// The dialogs' and detail windows' buttons: OK and Cancel of the settings, the detail windows'
// paging, movement and pack buttons, the forecast's buttons and slot marks, the arms change, the
// rule and production-type editors, the production and weapon lists' sort headers.
void captionDialogButtons() {
  captionSheet("env_btn.bmp", 80, 24, 8, false, {{0, "OK"}, {1, "ｷｬﾝｾﾙ"}});
  captionSheet("btn96x20.bmp", 96, 20, 6, false, {{0, "兵種"}});
  captionSheet("btn231x20.bmp", 231, 20, 3, false, {{0, "兵器名"}});
  captionSheet("btn42x20.bmp", 42, 20, 12, false, {{0, "価格"}});
  captionCells("list_weap.bmp", 472, 48,
               {{0, 120, 24, 0, 24, -1, "兵種"}, {120, 200, 24, 0, 24, -1, "兵器名"}, {320, 40, 24, 0, 24, -1, "機数"},
                {360, 48, 24, 0, 24, -1, "価格"}});
  {
    std::vector<StatedCell> cells;
    const char* changes[6] = {"PACK1", "PACK2", "PACK3", "PACK4", "決定", "ｷｬﾝｾﾙ"};
    for (int i = 0; i < 6; ++i) cells.push_back({144 * i, 144, 40, 480, 520, -1, changes[i]});
    captionCells("change_btn.bmp", 1056, 560, cells);
  }
  {
    std::vector<StatedCell> cells;
    const char* lists[5] = {"編集", "削除", "閉じる", "読込", "書出"};
    for (int i = 0; i < 5; ++i) cells.push_back({424 + 72 * (i % 3), 72, 24, 72 * (i / 3), 72 * (i / 3) + 24, 72 * (i / 3) + 48, lists[i]});
    const char* domains[5] = {"高空", "低空", "地上", "海上", "海中"};
    for (int i = 0; i < 5; ++i) cells.push_back({64 * i, 64, 32, 0, 32, -1, domains[i]});
    const char* actions[5] = {"追加", "削除", "兵器情報", "保存", "閉じる"};
    for (int i = 0; i < 5; ++i) cells.push_back({96 * i, 96, 32, 180, 212, 244, actions[i]});
    const StatedCell headers[5] = {{0, 118, 20, 64, 84, -1, "兵種"},   {118, 200, 20, 64, 84, -1, "兵器名"},
                                   {0, 118, 20, 104, 124, -1, "兵種"}, {118, 200, 20, 104, 124, -1, "兵器名"},
                                   {318, 44, 20, 104, 124, -1, "価格"}};
    cells.insert(cells.end(), std::begin(headers), std::end(headers));
    captionCells("edit_btn.bmp", 640, 340, cells);  // the selection strips fill the rows below 280
  }
  {
    std::vector<StatedCell> cells = {
        {320, 80, 24, 72, 96, -1, "OK"},       {400, 80, 24, 72, 96, 120, "中止"},
        {0, 72, 24, 176, 200, -1, "前へ"},     {72, 72, 24, 176, 200, -1, "次へ"},    {144, 72, 24, 176, 200, -1, "閉じる"},
        {216, 56, 24, 176, 200, -1, "基本形"}, {568, 48, 22, 392, 414, -1, "通常"},   {616, 48, 22, 392, 414, -1, "高速"},
        // The forecast's slot button: a ring to choose, a dot on the chosen slot.
        {480, 20, 20, 72, 112, -1, "○"},      {480, 20, 20, 92, 92, -1, "●"}};
    for (int k = 0; k < 4; ++k) cells.push_back({392 + 48 * k, 48, 16, 264, 280, -1, k == 0 ? "PACK1" : k == 1 ? "PACK2" : k == 2 ? "PACK3" : "PACK4"});
    // The detail windows' badges, one state each: the transport classes (the highest bit first),
    const char* transports[8] = {"艦載機", "VTOL", "ヘリ", "重車両", "車両", "軽車両", "歩兵", "ﾎﾊﾞｰ"};
    // The badge fills the top 14 rows of its 18: the detail windows title their value columns in
    // the band under the carry badges, and the rows below the badge are the colour of that band.
    for (int i = 0; i < 8; ++i) cells.push_back({252 + 48 * i, 48, kTransportBadgeHeight, 244, 244, -1, transports[i]});
    // the move types where the drawing takes them,
    const char* moves[18] = {"高空", "低空", "ｷｬﾀﾋﾟﾗA", "ｷｬﾀﾋﾟﾗB", "ｷｬﾀﾋﾟﾗC", "ｷｬﾀﾋﾟﾗD", "車両A", "車両B", "車両C",
                             "歩兵A", "歩兵B", "歩兵C", "海上A", "海上B", "海上C", "海中A", "海中B", "ﾎﾊﾞｰｸﾗﾌﾄ"};
    for (int m = 0; m < 18; ++m) {
      const int x = m <= 7 ? 272 + 56 * m : m == 11 || m == 16 ? 664 : m == 17 ? 440 : 56 * m - 176;
      const int y = m <= 7 ? 176 : m == 11 ? 230 : m == 16 ? 212 : 194;
      cells.push_back({x, 56, 18, y, y, -1, moves[m]});
    }
    // and the abilities.
    const char* features[21] = {"近接", "工作", "妨害", "ECM", "迎撃", "搭載", "艦載", "VTOL", "装甲硬", "装甲軟", "占領",
                                "工事", "弾道弾", "変形", "補給", "空挺", "架橋", "設営", "隠蔽", "ﾎﾊﾞｰ", "潜水"};
    for (int f = 0; f < 21; ++f) cells.push_back({42 * (f % 15), 42, 20, f < 15 ? 224 : 244, f < 15 ? 224 : 244, -1, features[f]});
    // The troop detail's jamming and domain badges.
    cells.push_back({0, 56, 16, 264, 264, -1, "妨害無"});
    cells.push_back({56, 56, 16, 264, 264, -1, "妨害中"});
    const char* domains[5] = {"高空", "低空", "地上", "海上", "海中"};
    for (int d = 0; d < 5; ++d) cells.push_back({112 + 56 * d, 56, 16, 264, 264, -1, domains[d]});
    captionCells("panel_btn.bmp", 728, 504, cells, [](Picture& p) { p.fill(252, 244 + kTransportBadgeHeight, 48 * 8, 18 - kTransportBadgeHeight, kDetailBox); });
  }
}

// Captions over the button cells of the sample sheets that the panel and the tool window use.
void captionButtons() {
  // The troop table's headers and buttons, the situation chart's page buttons.
  captionSheet("end_btn.bmp", 88, 32, 4, true, {{0, "戻る"}, {1, "次へ"}, {2, "終了"}});
  captionSheet("btn24x20.bmp", 24, 20, 16, false, {{0, "No"}, {1, "種"}});
  captionSheet("btn28x20.bmp", 28, 20, 16, false, {{0, "階級"}});
  captionSheet("btn32x20.bmp", 32, 20, 16, false, {{0, "機数"}, {1, "疲労"}, {2, "燃料"}});
  captionSheet("btn228x20.bmp", 228, 20, 3, false, {{0, "兵器名"}, {1, "部隊名"}});
  captionSheet("btn48x16.bmp", 48, 16, 12, true, {{0, "詳細"}, {1, "名称"}, {2, "表示"}, {3, "解散"}, {4, "全自動"}, {5, "全手動"}, {6, "属性"}});
  captionSheet("btn48x20.bmp", 48, 20, 12, true,
               {{4, "状態"}, {5, "座標"}, {6, "建物"}, {7, "収入"}, {8, "部隊"}, {9, "撃破"}, {10, "損害"}});
  {
    Picture p(168, 40);
    if (p.load(g_folder + "/butai_btn.bmp")) {
      const std::pair<int, int> cells[3] = {{0, 60}, {60, 70}, {130, 38}};
      const char* names[3] = {"行動", "目標", "制御"};
      for (int i = 0; i < 3; ++i)
        for (int r = 0; r < 2; ++r) captionCell(p, cells[i].first, 20 * r, cells[i].second, 20, names[i], r == 1);
      p.save("butai_btn.bmp");
    } else {
      std::fprintf(stderr, "cannot read butai_btn.bmp\n");
      ++g_failures;
    }
  }
  {
    Picture p(728, 504);
    if (!p.load(g_folder + "/panel_btn.bmp")) {
      std::fprintf(stderr, "cannot read panel_btn.bmp\n");
      ++g_failures;
      return;
    }
    const char* modes[3] = {"地形", "勢力", "部隊"};
    for (int i = 0; i < 3; ++i)
      for (int r = 0; r < 2; ++r) captionCell(p, 64 * i, 20 * r, 64, 20, modes[i], r == 1);
    const char* layers[5] = {"高空", "低空", "地上", "水上", "水中"};
    for (int i = 0; i < 5; ++i)
      for (int r = 0; r < 2; ++r) captionCell(p, 32 * (i + 6), 20 * r, 32, 20, layers[i], r == 1);
    // The range buttons show the jamming (妨) and interception (迎) ranges of the own side, the
    // allied sides and the enemy sides, one button each.
    const char* ranges[2][3] = {{"妨自", "妨同", "妨敵"}, {"迎自", "迎同", "迎敵"}};
    for (int c = 0; c < 2; ++c)
      for (int r = 0; r < 3; ++r) {
        captionCell(p, 560 + 32 * c, 16 + 20 * r, 32, 20, ranges[c][r], false);
        captionCell(p, 624 + 32 * c, 16 + 20 * r, 32, 20, ranges[c][r], true);
      }
    for (int k = 0; k < 4; ++k) {
      char pack[8];
      std::snprintf(pack, sizeof pack, "PACK%d", k + 1);
      captionCell(p, 192 + 40 * k, 40, 40, 16, pack, false, RGB(120, 126, 140));
      captionCell(p, 192 + 40 * k, 56, 40, 16, pack, false, RGB(230, 210, 120));
    }
    captionCell(p, 500, 116, 56, 18, "一時停止", false);
    captionCell(p, 500, 134, 56, 18, "停止中", true);
    for (int s = 0; s < 8; ++s) {
      char number[4];
      std::snprintf(number, sizeof number, "%d", s + 1);
      for (int r = 0; r < 2; ++r) {
        p.fill(24 * s, 48 + 12 * r, 24, 12, r ? kSides[s] : RGB(60, 64, 80));
        p.frame(24 * s, 48 + 12 * r, 24, 12, kSides[s]);
        p.text(24 * s, 48 + 12 * r, number, RGB(255, 255, 255), 10, DT_CENTER, 24);
      }
    }
    p.save("panel_btn.bmp");
  }
  {
    Picture p(56 * 16, 40);
    if (!p.load(g_folder + "/tool_btn.bmp")) {
      std::fprintf(stderr, "cannot read tool_btn.bmp\n");
      ++g_failures;
      return;
    }
    const char* tools[14] = {"次部隊", "次建物", "広域", "拡大", "HEX枠", "ラベル", "兵器一覧", "地形情報", "部隊表", "陣営情報", "履歴", "ルール", "手動", "自動"};
    for (int i = 0; i < 14; ++i)
      for (int r = 0; r < 2; ++r) captionCell(p, 56 * i, 20 * r, 56, 20, tools[i], r == 1);
    p.save("tool_btn.bmp");
  }
}

// The side table's background: the caption column and one column of cells per side in two halves,
// the top row in the side's colour. rows: how many rows of 21 pixels a half holds.
void sideTable(Picture& p, int half, int rows) {
  for (int h = 0; h < 2; ++h) {
    const int d = h * half;
    p.fill(2, d + 2, 104, rows * 21 + 2, RGB(200, 204, 214));
    for (int s = 0; s < 4; ++s) {
      const int x = 107 + 124 * s;
      p.fill(x, d + 4, 122, 18, kSides[4 * h + s]);
      for (int r = 1; r < rows; ++r) p.box(x, d + 4 + 21 * r, 122, 18);
    }
  }
}

void drawSideTables() {
  {
    Picture p(603, 471);
    sideTable(p, 237, 11);
    p.save("jinei.bmp");
  }
  {
    Picture p(603, 432);
    sideTable(p, 216, 10);
    p.save("ejinei.bmp");
  }
  {
    Picture p(603, 169);
    for (int h = 0; h < 2; ++h) {
      const int d = 69 * h;
      p.fill(2, d + 2, 104, 66, RGB(200, 204, 214));
      for (int s = 0; s < 4; ++s) {
        p.fill(107 + 124 * s, d + 4, 122, 18, kSides[4 * h + s]);
        p.box(107 + 124 * s, d + 25, 122, 18);
      }
    }
    p.save("changeplayer.bmp");
  }
}

// The end-of-game report: result backgrounds, the evaluation sheets, the staff roll.
void drawReport() {
  const char* results[3] = {"勝利", "敗北", "終戦"};
  const COLORREF tints[3] = {RGB(20, 36, 70), RGB(60, 20, 24), RGB(36, 36, 44)};
  for (int kind = 0; kind < 3; ++kind) {
    {
      Picture p(640, 520, tints[kind]);
      p.frame(0, 0, 640, 520, kTitle);
      p.box(71, 36, 500, 400);
      p.text(440, 10, results[kind], kTitle, 16, DT_RIGHT, 190);
      char name[16];
      std::snprintf(name, sizeof name, "end%d_bg1.bmp", kind + 1);
      p.save(name);
    }
    {
      Picture p(640, 520, tints[kind]);
      p.frame(0, 0, 640, 520, kTitle);
      p.text(20, 16, "戦果評価", kTitle, 24);
      const char* groups[4] = {"日数", "資金", "戦力", "拠点"};
      const char* rows[4][3] = {{"日数制限", "経過日数", "残り日数"}, {"収入総額", "支出総額", "収支"},
                                {"生産機数", "損失機数", "残存機数"}, {"総建物数", "非保有数", "保有数"}};
      for (int g = 0; g < 4; ++g) {
        const int top = 126 + 100 * g;
        p.text(16, top - 22, groups[g], kTitle, 14);
        p.box(20, top - 4, 300, 64);
        for (int r = 0; r < 3; ++r) p.text(32, top + 20 * r, rows[g][r], kCaption, 14);
      }
      char name[16];
      std::snprintf(name, sizeof name, "end%d_bg2.bmp", kind + 1);
      p.save(name);
    }
  }
  const char* grades[6] = {"E", "D", "C", "B", "A", "S"};
  {
    Picture p(320, 64, RGB(0, 0, 0));
    p.text(0, 16, "総合評価", kTitle, 28, DT_CENTER, 320);
    p.save("evaluation.bmp");
  }
  {
    Picture p(320, 240 * 6, RGB(0, 0, 0));
    for (int g = 0; g < 6; ++g) {
      p.fill(60, 240 * g + 20, 200, 200, RGB(90 + 25 * g, 70 + 20 * g, 30));
      p.frame(60, 240 * g + 20, 200, 200, kTitle);
      p.text(60, 240 * g + 70, grades[g], RGB(255, 255, 255), 96, DT_CENTER, 200);
    }
    p.save("emblem.bmp");
  }
  {
    Picture p(64, 64 * 6, RGB(0, 0, 0));
    for (int g = 0; g < 6; ++g) {
      p.fill(8, 64 * g + 8, 48, 48, RGB(60 + 30 * g, 60 + 20 * g, 40));
      p.text(8, 64 * g + 14, grades[g], RGB(255, 255, 255), 36, DT_CENTER, 48);
    }
    p.save("rank.bmp");
  }
  {
    Picture p(480, 2160, RGB(0, 0, 0));
    const char* lines[] = {"スタッフ", "", "企画・設計", "開発チーム", "", "プログラム", "開発チーム", "", "グラフィック", "開発チーム", "",
                           "サウンド", "開発チーム", "", "テスト", "開発チーム"};
    int y = 40;
    for (const char* line : lines) {
      p.text(0, y, line, RGB(230, 230, 240), 20, DT_CENTER, 480);
      y += 60;
    }
    p.save("staff.bmp");
  }
  {
    Picture p(480, 80, RGB(0, 0, 0));
    p.text(0, 24, "Thank you for playing", kTitle, 24, DT_CENTER, 480);
    p.save("closing.bmp");
  }
}

// The situation chart's pages: titles and row captions, the value areas left plain.
void drawChartPages() {
  {
    Picture p(254, 258);
    p.box(2, 3, 248, 18);
    const char* groups[5] = {"空港", "工場", "港", "基地橋", "都市"};
    for (int g = 0; g < 5; ++g) {
      p.text(2, 42 + 33 * g + 6, groups[g], kCaption, 10, DT_LEFT, 40);
      p.line(43, 42 + 33 * g - 2, 248, 42 + 33 * g - 2, RGB(60, 70, 96));
    }
    p.line(42, 40, 42, 207, kLine);
    p.save("condi1.bmp");
  }
  {
    Picture p(254, 258);
    p.box(2, 7, 203, 204);
    for (int k = 1; k < 4; ++k) p.line(3, 209 - 50 * k, 204, 209 - 50 * k, RGB(50, 60, 84));
    p.save("condi2.bmp");
  }
  {
    Picture p(254, 258);
    const char* kinds[6] = {"航空", "ヘリ", "車両", "歩兵", "艦船", "潜水"};
    for (int k = 0; k < 6; ++k) {
      p.text(2, 7 + 33 * k + 10, kinds[k], kCaption, 10, DT_LEFT, 40);
      p.line(43, 7 + 33 * k - 2, 248, 7 + 33 * k - 2, RGB(60, 70, 96));
    }
    p.line(42, 5, 42, 205, kLine);
    p.save("condi3.bmp");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s [--captions] bmp-folder\n", argv[0]);
    return 2;
  }
  // The captions pass runs after the sample pictures are drawn, over their button sheets.
  if (std::string(argv[1]) == "--captions" && argc >= 3) {
    g_folder = argv[2];
    captionButtons();
    captionDialogButtons();
    return g_failures == 0 ? 0 : 1;
  }
  g_folder = argv[1];
  drawPanel();
  drawTool();
  drawNotices();
  drawSideTables();
  drawReport();
  drawChartPages();
  return g_failures == 0 ? 0 : 1;
}
