/*
 * Draws the table that compares the sides, with captions at the left and one column per side,
 * sides 0 to 3 above and the later ones a fixed offset lower. Captions and values are separate
 * passes over the caller's device context, so the row positions in both must be changed together.
 * The value pass can first copy its cells back from a clean picture, which lets it run again
 * without writing over old text. It hides the money, income and unit figures of sides that the
 * viewer may not see. The small helpers set only the text colour; font and background mode come
 * from the two main routines.
 */
#include "windows/countryinfo/side_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/gfx/gdi.h"
#include "windows/common/text_cells.h"
#include "windows/common/window_context.h"
#include "windows/conditions/condition_network.h"
#include "world/model/game.h"

namespace {

constexpr COLORREF kBlack = PALETTERGB(0, 0, 0);
constexpr COLORREF kValueGrey = PALETTERGB(128, 128, 128);

struct Row {
  const char* caption;
  int captionTop;
};
// Rows 0..10; the value of row r lies one pixel above its caption (row 0 has none).
constexpr Row kRows[11] = {{"国      色", 6},   {"陣  営  名", 29}, {"参  戦  者", 50}, {"状      態", 71},
                           {"軍  資  金", 92},  {"収      入", 113}, {"保有建物数", 134}, {"保有部隊数", 155},
                           {"生産タイプ", 176}, {"国　　　歌", 197}, {"同      盟", 218}};

int captionTopOf(int row, bool report) {
  if (!report || row < 2) return kRows[row].captionTop;
  // The report leaves out the anthem row: the alliance row moves up.
  const int position = row == 10 ? 9 : row;
  // Rows lie 21 pixels apart from row 2 on. In the report the alliance row gives 50 + 21 * (9 - 2)
  // = 197, one pixel below the marks that drawSideTableValues() puts at 196.
  return 50 + 21 * (position - 2);
}

void text(HDC dc, const char* s, int left, int top, COLORREF colour) {
  SetTextColor(dc, colour);
  drawCellText(dc, s, left, top, left + 122, top + 14, DT_CENTER);
}

// Source and target use the same coordinates, so the clean picture must have the table at the same
// place as dc.
void restore(HDC dc, HBITMAP clean, int x, int top, int bottom) {
  if (clean) copyPiece(dc, clean, x, top, 122, bottom - top, x, top);
}

}  // namespace

const char* anthemName(const KRVCGame& world, int number) {
  const KRVCGameTables* tables = world.getGameTables();
  // Numbers from 1000 on mean the user's own music: 1002 is entry 2 of that list. Lower numbers
  // index the game's anthem table.
  if (number < 1000) {
    // The shorter of the two lists sets the limit, so a name without a matching file counts as no
    // anthem.
    if (tables && number < static_cast<int>(std::min(tables->anthems.names().size(), tables->anthems.files().size())))
      return tables->anthems.names()[static_cast<std::size_t>(number)].c_str();
    return "";
  }
  const auto& user = world.getUserBgmNames();
  return number - 1000 < static_cast<int>(user.size()) ? user[static_cast<std::size_t>(number - 1000)].c_str() : "";
}

std::string sidePlayerName(int side, int control) {
  if (control != KRVCCountry::Human) return "ＣＯＭＰ";
  // In a network game a person's side shows who plays it (an empty name stays empty).
  if (const KRVCConditionNetwork* net = conditionNetwork())
    if (const int holder = net->findSideHolder(side); holder >= 0) return net->getPlayerName(holder);
  // Also reached in a network game when findSideHolder() gives a negative number for the side.
  return "ＵＳＥＲ";
}

void drawSideTableCaptions(HDC dc, bool report) {
  HGDIOBJ old = SelectObject(dc, getWindowContext().font14());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kBlack);
  const int half = report ? kSideTableReportHalfOffset : kSideTableHalfOffset;
  for (int row = 0; row < 11; ++row) {
    if (report && row == 9) continue;
    const int top = captionTopOf(row, report);
    // Each caption is drawn twice, once for each half of the table.
    for (int offset : {0, half}) drawCellText(dc, kRows[row].caption, 4, top + offset, 104, top + offset + 14, DT_CENTER);
  }
  SelectObject(dc, old);
}

// Draws the three cells that depend on neither disclosure nor the report. It selects no font and
// restores nothing, so the caller must do both first; d is 0 or the offset of the lower half.
void drawSideColumn(HDC dc, KRVCGame& world, int side, int x, int d) {
  const KRVCCountry& c = world.getCountry(side);
  text(dc, c.m_name, x, d + 27, PALETTERGB(255, 255, 255));
  text(dc, sidePlayerName(side, c.m_control).c_str(), x, d + 49, PALETTERGB(255, 255, 255));
  const KRVCProductType& type = world.getCountryProductType(side);
  // The name may fill its array with no terminating zero, so its length is bounded by the array
  // size.
  text(dc, std::string(type.name, strnlen(type.name, sizeof type.name)).c_str(), x, d + 175, PALETTERGB(255, 255, 255));
}

void drawSideTableValues(HDC dc, KRVCGame& world, HBITMAP clean, bool hide, bool report) {
  HGDIOBJ old = SelectObject(dc, getWindowContext().font14());
  SetBkMode(dc, TRANSPARENT);
  const int half = report ? kSideTableReportHalfOffset : kSideTableHalfOffset;
  const int local = world.getLocalCountry();
  // A mask with one bit per side whose figures may be shown. Without a living local side it is
  // 255, which discloses all eight bits.
  const int viewing = local >= 0 && local < KRVCGame::kCountries && world.isCountryAlive(local) ? world.getCountry(local).m_alliance : 255;
  const KRVCWindowSheet marks = getWindowContext().sideMarkSheet();
  for (int i = 0; i < KRVCGame::kCountries; ++i) {
    const KRVCCountry& c = world.getCountry(i);
    // The column is left wholly untouched, not even restored.
    if (c.m_control == KRVCCountry::NotTakingPart) continue;
    // Side 5, for example, stands in column 1 of the lower half: x is 107 + 124 = 231 and d is
    // 237, or 216 in the report.
    const int x = sideTableColumnX(i), d = i < 4 ? 0 : half;
    const int allianceTop = d + (report ? 196 : 217);
    if (clean) {
      // One piece covers both the name cell at 27 and the player cell at 49, each 14 high.
      restore(dc, clean, x, d + 27, d + 63);
      for (int top : {70, 91, 112, 133, 154, 175}) restore(dc, clean, x, d + top, d + top + 14);
      if (!report) restore(dc, clean, x, d + 196, d + 210);
      restore(dc, clean, x, allianceTop, allianceTop + 14);
    }
    // The shift binds before the mask: with viewing 5 (binary 101), sides 0 and 2 are disclosed.
    const bool disclosed = !hide || world.isRuleOn(32) || (viewing >> i & 1) != 0;
    const bool inPlay = c.m_playState == KRVCCountry::InPlay;
    if (inPlay && c.m_result == 1) text(dc, "勝　　利", x, d + 70, PALETTERGB(255, 255, 255));
    else if (inPlay && c.m_result == 2) text(dc, "敗　　北", x, d + 70, kValueGrey);
    else if (inPlay) text(dc, "健　　在", x, d + 70, PALETTERGB(255, 255, 255));
    else text(dc, "滅　　亡", x, d + 70, kValueGrey);
    drawSideColumn(dc, world, i, x, d);
    // Income and buildings count the building list, which a bridge built on the game thread moves.
    const auto [income, buildings] = world.readLocked([&] { return std::pair{world.getIncome(i), world.countBuildings(i)}; });
    // The order must match tops: money, income, buildings, troops.
    const int values[4] = {c.m_money, income, buildings, world.countLiveTroops(i)};
    const int tops[4] = {91, 112, 133, 154};
    for (int k = 0; k < 4; ++k) {
      char number[24];
      // Both forms are at least nine characters wide, so a hidden figure gives no hint of its
      // length.
      if (disclosed) std::snprintf(number, sizeof number, "%9d", values[k]);
      else std::snprintf(number, sizeof number, "?????????");
      text(dc, number, x, d + tops[k], PALETTERGB(255, 255, 255));
    }
    if (!report) text(dc, anthemName(world, c.m_bgm), x, d + 196, PALETTERGB(255, 255, 255));
    int allies = 0;
    // The marks are counted before any is drawn, because the centred start depends on their
    // number.
    for (int j = 0; j < KRVCGame::kCountries; ++j)
      if (j != i && (c.m_alliance >> j & 1)) ++allies;
    int drawn = 0;
    for (int j = 0; j < KRVCGame::kCountries; ++j) {
      if (j == i || !(c.m_alliance >> j & 1)) continue;
      // The sheet holds an 18-pixel mark per side, side j at 18 * j. Two allies start at x + (122
      // - 36) / 2 = x + 43, and the second mark stands at x + 61.
      marks.copyPiece(dc, 18 * j, 0, 18, 14, x + (122 - 18 * allies) / 2 + 18 * drawn, allianceTop);
      ++drawn;
    }
  }
  SelectObject(dc, old);
}
