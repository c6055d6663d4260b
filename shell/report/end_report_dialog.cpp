/*
 * Runs the report at the end of a game as numbered pages: a summary (0), seven graphs (1 to 7), an
 * evaluation (8) and a staff roll (9). Pages are drawn into the bitmap m_pBack, from which
 * painting is answered. nextPage and previousPage change the number; showPage then draws the page
 * or starts the timer that builds it up step by step. m_pPage holds the picture that a summary or
 * graph is copied from, and m_pGrab the picture a fade starts from. m_nKind, set once at the
 * start, selects backgrounds, music and the last page.
 */
#include "shell/report/end_report_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/control/skin/skin_button.h"
#include "framework/gdi/dc.h"
#include "framework/gdi/font.h"
#include "platform/core/kernel.h"
#include "platform/core/paint.h"
#include "platform/core/timer.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/window_manager.h"
#include "windows/common/moving_rect.h"
#include "shell/main/game_sound.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "shell/notices/picture_blend.h"
#include "shell/report/music_fade.h"
#include "windows/common/picture_window.h"
#include "windows/common/text_cells.h"
#include "windows/common/window_templates.h"
#include "windows/countryinfo/side_table.h"
#include "world/data/names.h"
#include "world/model/game.h"

namespace {

// The ids double as indexes into m_timers, and WM_DESTROY stops ids 0 to 4, so a new timer has to
// fit into that range.
enum Timer { kRevealTimer = 1, kRollTimer = 2, kEvaluationTimer = 4 };
enum Track { kVictoryMusic = 9, kDefeatMusic = 10, kEndingMusic = 12 };

struct GraphPage {
  const char* title;
  int column;
};
// The second value is a column of statOf, not the page order: page 3, for example, reads column 4,
// the number of troops.
constexpr GraphPage kGraphs[7] = {{"領土数：数", 0},     {"収入：資金", 1},     {"戦力数：部隊数", 4}, {"戦力価値：価格", 5},
                                  {"撃破数：機数", 2},   {"損害数：機数", 3},   {"被害額：価格", 6}};

// The order of this array defines the column numbers used in kGraphs. The column is not checked,
// so it must lie between 0 and 6.
std::int32_t statOf(const KRVCHourStats& stats, int side, int column) {
  const KRVCHourStats::Block& b = stats.m_country[side];
  const std::int32_t values[7] = {b.buildings, b.income, b.kills, b.losses, b.troops, b.troopValue, b.valueLost};
  return values[column];
}

// Part 0 is the graphs' background and part 1 the evaluation's. The kind is clamped to the three
// pictures; the part is not checked.
const char* resultBackground(int kind, int part) {
  static const char* const kNames[2][3] = {{"end1_bg1.bmp", "end2_bg1.bmp", "end3_bg1.bmp"}, {"end1_bg2.bmp", "end2_bg2.bmp", "end3_bg2.bmp"}};
  return kNames[part][std::clamp(kind, 0, 2)];
}

// A painter on a bitmap with a font, white text, transparent.
class Painter {
 public:
  // The bitmap stays selected until the painter is destroyed, and GDI allows that in one DC at a
  // time. Callers therefore end the painter's scope before they call drawPicture or drawText,
  // which open their own on m_pBack.
  Painter(HBITMAP bitmap, HFONT font) {
    m_old = SelectObject(m_dc, bitmap);
    m_oldFont = SelectObject(m_dc, font);
    SetBkMode(m_dc, TRANSPARENT);
    SetTextColor(m_dc, KRVC_WHITE);
  }
  ~Painter() {
    SelectObject(m_dc, m_oldFont);
    SelectObject(m_dc, m_old);
  }
  qkCDC& dc() { return m_dc; }

 private:
  qkCMemoryDC m_dc;
  HGDIOBJ m_old, m_oldFont;
};

// Created at the first call and then kept for the life of the program.
qkCFont& font16() {
  static qkCFont font(16, 400);
  return font;
}

}  // namespace

KRVCEndReportDialog::KRVCEndReportDialog(qkCWindow* parent, KRVCGame& world)
    : qkCModalDialog(KRVC_DLG_END_REPORT, parent, nullptr), m_world(world), m_pParentWindow(parent) {}

KRVCEndReportDialog::~KRVCEndReportDialog() = default;

// The order counts: showPage needs the back bitmap, the result kind and the side buttons, so these
// are prepared before it is called.
int KRVCEndReportDialog::onInitDialog() {
  placeClientCentred(m_hWnd, kWidth, kHeight, m_pParentWindow ? m_pParentWindow->getHandle() : nullptr);
  keepInWorkArea(*this);
  m_pBack = std::make_unique<qkCBitmap>();
  m_pBack->createCompatible(qkCWindowDC(nullptr), kWidth, kHeight);
  {
    Painter p(m_pBack->getHandle(), getWindowContext().font14());
    p.dc().fillRect(0, 0, kWidth, kHeight, RGB(0, 0, 0));
  }
  int k = 0;
  // The position counter advances only for sides that take part, so their buttons stand side by
  // side at x 71, 89, 107 and so on without gaps. Each such side also gets its bit in
  // m_nShownSides and starts out visible in the graphs.
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    if (!m_world.takesPart(s)) continue;
    new qkCSideMarkButton(this, s, static_cast<UINT>(kFirstSide + s), 71 + 18 * k++, 480);
    m_nShownSides |= 1 << s;
  }
  m_nKind = endResultKind(m_world);
  showPage();
  new qkCSkinEndBtn(this, 1, kNext, 544, 480);
  // Next and Close share one place, so exactly one of them may be visible; nextPage and
  // previousPage swap them.
  ShowWindow((new qkCSkinEndBtn(this, 2, kClose, 544, 480))->getHandle(), SW_HIDE);
  EnableWindow((new qkCSkinEndBtn(this, 0, kPrevious, 440, 480))->getHandle(), FALSE);
  if (m_pParentWindow) PostMessageA(m_pParentWindow->getHandle(), WM_MAIN_PLAY_BGM, m_nKind == 0 ? kVictoryMusic : kDefeatMusic, 1);
  return 1;
}

// Windows replaces a running timer that has the same id, so this also serves to change an
// interval.
void KRVCEndReportDialog::setTimer(int id, unsigned ms) {
  SetTimer(m_hWnd, static_cast<UINT_PTR>(id), ms, nullptr);
  m_timers[id] = true;
}

// Can be called for a timer that is not running, which lets the paging code stop timers without
// asking first.
void KRVCEndReportDialog::stopTimer(int id) {
  if (m_timers[id]) KillTimer(m_hWnd, static_cast<UINT_PTR>(id));
  m_timers[id] = false;
}

// UpdateWindow makes the window paint at once instead of when the message queue runs empty, so
// each animation step becomes visible.
void KRVCEndReportDialog::present() {
  InvalidateRect(m_hWnd, nullptr, FALSE);
  UpdateWindow(m_hWnd);
}

// Without a source rectangle the whole picture is taken, its size read from the bitmap itself.
// With keyed set, black is left out.
void KRVCEndReportDialog::drawPicture(HBITMAP picture, int x, int y, bool keyed, const RECT* source) {
  if (!picture || !m_pBack) return;
  Painter p(m_pBack->getHandle(), getWindowContext().font14());
  RECT whole{0, 0, 0, 0};
  if (!source) {
    BITMAP info{};
    GetObjectA(picture, sizeof info, &info);
    whole = RECT{0, 0, info.bmWidth, info.bmHeight};
    source = &whole;
  }
  if (keyed) p.dc().drawBitmapTransparent(x, y, picture, *source, RGB(0, 0, 0));
  else p.dc().drawBitmap(x, y, picture, *source);
}

void KRVCEndReportDialog::drawText(const char* text, int left, int top, int right, int bottom, HFONT font, UINT align) {
  Painter p(m_pBack->getHandle(), font);
  drawCellText(p.dc(), text, left, top, right, bottom, align);
}

void KRVCEndReportDialog::showSideButtons(bool shown) {
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    HWND button = GetDlgItem(m_hWnd, kFirstSide + s);
    // A side that does not take part has no button.
    if (!button) continue;
    ShowWindow(button, shown ? SW_SHOW : SW_HIDE);
    if (auto* b = dynamic_cast<qkCSkinButton*>(qkCWindow::fromHandle(button))) {
      // The latch is set from the mask each time, so the button's look follows m_nShownSides and
      // not its own clicks.
      b->m_bLatched = (m_nShownSides >> s & 1) ? 1 : 0;
      InvalidateRect(button, nullptr, FALSE);
    }
  }
}

void KRVCEndReportDialog::showPage() {
  // Stopped before anything is drawn, so that a reveal begun on the last graph does not go on over
  // the new page.
  stopTimer(kRevealTimer);
  m_bAnimating = false;
  if (m_nPage >= 1 && m_nPage <= 7) {
    drawGraph(kGraphs[m_nPage - 1].column);
    showSideButtons(true);
    // drawGraph has put only background and axes into the back bitmap. The curves wait in m_pPage,
    // and the timer brings them in from the left.
    m_nReveal = 0;
    m_bAnimating = true;
    setTimer(kRevealTimer, 50);
    return;
  }
  showSideButtons(false);
  if (m_nPage == 0) drawSummary();
  else if (m_nPage == 8) drawEvaluation(m_bAnimateEvaluation);
  else if (m_nPage == 9) startRoll();
}

// --- The summary.

void KRVCEndReportDialog::drawSummary() {
  // The table is written into the picture itself, which is loaded anew for each visit, and the
  // finished picture is then copied to the page.
  m_pPage = loadWindowPicture("ejinei.bmp");
  if (m_pPage) {
    qkCMemoryDC dc;
    HGDIOBJ old = SelectObject(dc, m_pPage->getHandle());
    drawSideTableCaptions(dc, true);
    drawSideTableValues(dc, m_world, nullptr, false, true);
    // The picture has to leave this DC before drawPicture uses it as a source.
    SelectObject(dc, old);
  }
  {
    Painter p(m_pBack->getHandle(), getWindowContext().font14());
    p.dc().fillRect(0, 0, kWidth, kHeight, RGB(0, 0, 0));
  }
  if (m_pPage) drawPicture(m_pPage->getHandle(), 16, 36, false);
  HFONT font = getWindowContext().font14();
  const KRVCMapInfo& info = m_world.getMapInfo();
  const std::string name = "マップ名： " + std::string(info.m_name, strnlen(info.m_name, sizeof info.m_name));
  drawText(name.c_str(), 10, 10, 381, 24, font);
  const int clock = m_world.getGameStatus().m_clock;
  char text[64];
  // The clock counts minutes, 1440 a day. Normally 3000 gives day 3, 02:00. For kind 2 the end is
  // written as the last minute of the day before: 4320 becomes day 3, 23:59 instead of day 4,
  // 00:00.
  if (m_nKind == 2) std::snprintf(text, sizeof text, "終了日時：第%d日目 23時 59分", clock / 1440);
  else std::snprintf(text, sizeof text, "終了日時：第%d日目 %02d時 %02d分", clock / 1440 + 1, clock / 60 % 24, clock % 60);
  drawText(text, 360, 10, 556, 24, font);
}

// --- The graphs.

void KRVCEndReportDialog::drawGraph(int column) {
  // The largest value is sought over all sides, shown or not, so the scale stays the same when a
  // side is switched on or off.
  const auto& records = m_world.getHourStatsList();
  std::uint32_t largest = 0;
  for (const KRVCHourStats& stats : records)
    for (int s = 0; s < KRVCGame::kCountries; ++s) largest = std::max(largest, static_cast<std::uint32_t>(statOf(stats, s, column)));
  m_pPage = loadWindowPicture(resultBackground(m_nKind, 0));
  {
    Painter p(m_pBack->getHandle(), getWindowContext().font12());
    p.dc().fillRect(0, 0, kWidth, kHeight, RGB(0, 0, 0));
  }
  if (m_pPage) drawPicture(m_pPage->getHandle(), 0, 0, false);
  // The records are hourly, so the time axis is laid out in hours; the clock is in minutes.
  const KRVCTimeAxis time = timeAxisFor(m_world.getGameStatus().m_clock / 60);
  const KRVCValueAxis value = valueAxisFor(static_cast<std::int64_t>(largest));
  {
    Painter p(m_pBack->getHandle(), getWindowContext().font12());
    const COLORREF white = KRVC_WHITE;
    p.dc().drawLine(71, 436, 570, 436, white);
    int k = 1;
    for (int v = time.tick; v <= time.span; v += time.tick, ++k) {
      // The width of one tick is rounded down before it is multiplied, which keeps the marks
      // evenly spaced. With a span of 240 and a tick of 24 that is 50 pixels, so the first mark is
      // at x 120 and reads 2day.
      const int x = 70 + k * (time.tick * 500 / time.span);
      if (v % time.label == 0) {
        p.dc().drawLine(x, 436, x, 442, white);
        // The label at the end of the axis is left out; the day numbers from 101 on of a long game
        // are wider and get wider cells, which the labels' spacing of 50 pixels leaves room for.
        if (v < std::max(kLongestFixedSpan, time.span)) {
          char label[16];
          std::snprintf(label, sizeof label, "%dday", v / 24 + 1);
          const int half = v < kLongestFixedSpan ? 15 : 24;
          drawCellText(p.dc(), label, x - half, 442, x + half, 454, DT_CENTER);
        }
      } else {
        p.dc().drawLine(x, 436, x, v % time.middle == 0 ? 440 : 438, white);
      }
    }
    p.dc().drawLine(70, 36, 70, 436, white);
    k = 1;
    for (int v = value.tick; v <= value.top; v += value.tick, ++k) {
      // Same scheme upwards over 400 pixels: with a top of 100 and a tick of 10 the first mark
      // lies 40 pixels above the axis, at y 396.
      const int y = 436 - k * (value.tick * 400 / value.top);
      if (v % value.label == 0) {
        char label[16];
        std::snprintf(label, sizeof label, "%d", v);
        drawCellText(p.dc(), label, 10, y - 6, 64, y + 6, DT_RIGHT);
        p.dc().drawLine(66, y, 70, y, white);
      } else {
        p.dc().drawLine(68, y, 70, y, white);
      }
    }
  }
  drawText(kGraphs[m_nPage - 1].title, 100, 10, 240, 24, getWindowContext().font14());
  drawGraphLines(column, time.span, value.top);
}

// Draws the curves into m_pPage, not into the back bitmap, so nothing shows until revealStep
// copies it. If the background could not be loaded, an own bitmap is made to hold them.
void KRVCEndReportDialog::drawGraphLines(int column, int span, int top) {
  if (!m_pPage) {
    m_pPage = std::make_unique<qkCBitmap>();
    m_pPage->createCompatible(qkCWindowDC(nullptr), kWidth, kHeight);
  }
  const auto& records = m_world.getHourStatsList();
  if (records.empty()) return;
  Painter p(m_pPage->getHandle(), getWindowContext().font12());
  // The product is formed in 64 bits, so large values do not overflow, and the result is capped at
  // the graph's 400 pixels. A value of 250 with a top of 1000 gives 100. The top must not be 0.
  auto height = [top](std::int64_t v) { return static_cast<int>(std::min<std::int64_t>(400, static_cast<std::uint32_t>(v) * 400LL / top)); };
  int last[KRVCGame::kCountries];
  std::int64_t sums[KRVCGame::kCountries] = {};
  for (int s = 0; s < KRVCGame::kCountries; ++s) last[s] = height(statOf(records[0], s, column));
  int lastX = 0, count = 0;
  for (std::size_t i = 1; i < records.size(); ++i) {
    // On a long axis several records fall on the same pixel and are averaged. With a span of 1000,
    // record 1 gives x 0 and is only summed; record 2 gives x 1, and the line is drawn to the mean
    // of both.
    const int x = static_cast<int>(i * 500 / static_cast<std::size_t>(span));
    for (int s = 0; s < KRVCGame::kCountries; ++s) sums[s] += static_cast<std::uint32_t>(statOf(records[i], s, column));
    ++count;
    if (x == lastX) continue;
    for (int s = 0; s < KRVCGame::kCountries; ++s) {
      const int h = height(sums[s] / count);
      // A side that is at zero at both ends gets no line, so it does not draw along the axis.
      if ((m_nShownSides >> s & 1) && (h > 0 || last[s] > 0))
        p.dc().drawLine(lastX + 71, 436 - last[s], x + 71, 436 - h, getCountryColor(s + 1).toColorRef());
      last[s] = h;
      sums[s] = 0;
    }
    count = 0;
    lastX = x;
  }
}

void KRVCEndReportDialog::revealStep() {
  // Five pixels a step make 100 steps, about five seconds at 50 ms.
  m_nReveal = std::min(m_nReveal + 5, 500);
  if (m_pPage) {
    // Copies from the left edge each time, not just the new strip, so a single call can restore
    // everything revealed so far. The rectangle begins right of the value axis and ends above the
    // time axis, because m_pPage contains neither.
    const RECT piece{71, 36, 71 + m_nReveal, 436};
    drawPicture(m_pPage->getHandle(), 71, 36, false, &piece);
  }
  RECT area{71, 36, 571, 436};
  InvalidateRect(m_hWnd, &area, FALSE);
  UpdateWindow(m_hWnd);
  if (m_nReveal >= 500) {
    stopTimer(kRevealTimer);
    m_bAnimating = false;
  }
}

// --- The evaluation.

void KRVCEndReportDialog::releaseEvaluation() {
  // Called before the pictures are loaded, after the animation and on destruction. The finished
  // page stays visible, since it is in m_pBack by then.
  m_pEvalBackground.reset();
  m_pEvalTitle.reset();
  m_pEmblem.reset();
  m_pRank.reset();
  m_pEmblemWork.reset();
}

// A group is a block of three figures with a grade beside it. Parts 0 to 2 draw one figure each
// and part 3 the grade, so the animation can bring them in singly. Part 2 of group 1, for
// instance, is at y 266.
void KRVCEndReportDialog::drawEvaluationGroup(int group, int part) {
  using F = KRVCEvaluation;
  static constexpr F::Figure kFigures[4][3] = {{F::DayLimit, F::DaysPlayed, F::DaysRemaining},
                                               {F::IncomeReceived, F::MoneySpent, F::Balance},
                                               {F::UnitsAdded, F::UnitsLost, F::UnitsNow},
                                               {F::Buildings, F::BuildingsNotHeld, F::BuildingsHeld}};
  static constexpr F::Figure kRatios[4] = {F::DaysRatio, F::BalanceRatio, F::SurvivalRatio, F::HoldingRatio};
  static constexpr int kTops[4] = {126, 226, 326, 426};
  if (part < 3) {
    const std::int64_t v = m_evaluation[kFigures[group][part]];
    char text[16];
    // A negative figure is written as dashes, and larger ones are capped at 99999999, so the text
    // keeps to eight characters.
    if (v < 0) std::snprintf(text, sizeof text, "--------");
    else std::snprintf(text, sizeof text, "%8lld", static_cast<long long>(std::min<std::int64_t>(v, 99999999)));
    drawText(text, 152, kTops[group] + 20 * part, 232, kTops[group] + 20 * part + 16, font16().getHandle());
  } else if (part == 3 && m_pRank && m_evaluation[kRatios[group]] != -1) {
    // A ratio of -1 gets no grade. The grade cells are stacked, each 64 pixels high: grade 2 is
    // cut from y 128 to 192.
    const int g = gradeOf(m_evaluation[kRatios[group]]);
    const RECT cell{0, 64 * g, 64, 64 * g + 64};
    drawPicture(m_pRank->getHandle(), 232, kTops[group] - 14, true, &cell);
  }
}

// Draws in one go what the animation ends with, using the same positions. The background has to
// come first because it covers the whole page.
void KRVCEndReportDialog::drawEvaluationStatic() {
  if (m_pEvalBackground) drawPicture(m_pEvalBackground->getHandle(), 0, 0, false);
  const std::int64_t score = m_evaluation[KRVCEvaluation::Score];
  if (score != -1) {
    const RECT title{0, 0, 320, 64};
    if (m_pEvalTitle) drawPicture(m_pEvalTitle->getHandle(), 320, 136, true, &title);
    const int g = gradeOf(score);
    const RECT emblem{0, 240 * g, 320, 240 * g + 240};
    if (m_pEmblem) drawPicture(m_pEmblem->getHandle(), 320, 200, true, &emblem);
  }
  for (int group = 0; group < 4; ++group)
    for (int part = 0; part < 4; ++part) drawEvaluationGroup(group, part);
}

void KRVCEndReportDialog::drawEvaluation(bool animated) {
  releaseEvaluation();
  // Keeps the page as it looks now, before anything is drawn over it; the fade starts from this
  // picture.
  m_pGrab = std::make_unique<qkCBitmap>();
  m_pGrab->createCompatible(qkCWindowDC(nullptr), kWidth, kHeight);
  m_pGrab->copyFrom(0, 0, m_pBack->getHandle(), RECT{0, 0, kWidth, kHeight});
  m_pEvalBackground = loadWindowPicture(resultBackground(m_nKind, 1));
  m_pEvalTitle = loadWindowPicture("evaluation.bmp");
  m_pEmblem = loadWindowPicture("emblem.bmp");
  m_pRank = loadWindowPicture("rank.bmp");
  m_evaluation = evaluateSide(m_world, m_nKind);
  if (!animated) {
    drawEvaluationStatic();
    present();
    return;
  }
  m_nPhase = 1;
  m_nStep = 0;
  setTimer(kEvaluationTimer, 50);
}

// Advances the animation by one tick. Phase 1 fades in the background, phases 2 to 5 write one
// group each, phase 6 fades in the title and emblem, and phase 7 ends it.
void KRVCEndReportDialog::evaluationTick() {
  // nextPage does not stop this timer, so ticks can still arrive during the roll and must not draw
  // over it.
  if (m_nPage != 8) return;
  if (m_nPhase == 1) {
    if (m_pEvalBackground && m_pGrab)
      blendPictures(m_pBack->getHandle(), m_pGrab->getHandle(), m_pEvalBackground->getHandle(), m_nStep, RECT{0, 0, kWidth, kHeight});
    // Steps 0 to 16 give 17 blends, from the old picture to the new one.
    if (m_nStep++ >= 16) m_nPhase = 2, m_nStep = 0;
  } else if (m_nPhase >= 2 && m_nPhase <= 5) {
    // Parts 0 to 3 appear at steps 0, 2, 4 and 6. The steps up to 9 are a pause before the next
    // group.
    if (m_nStep % 2 == 0 && m_nStep / 2 <= 3) drawEvaluationGroup(m_nPhase - 2, m_nStep / 2);
    if (m_nStep++ >= 9) ++m_nPhase, m_nStep = 0;
  } else if (m_nPhase == 6) {
    const std::int64_t score = m_evaluation[KRVCEvaluation::Score];
    // Without a score or one of the pictures there is nothing to fade in; the animation then ends
    // in this same tick.
    if (score == -1 || !m_pEvalTitle || !m_pEmblem) {
      m_nPhase = 7;
    } else if (m_nStep == 0) {
      // The emblem's corner of the picture as it will be, faded in over the plain one.
      m_pEmblemWork = std::make_unique<qkCBitmap>();
      m_pEmblemWork->createCompatible(qkCWindowDC(nullptr), kWidth, kHeight);
      m_pEmblemWork->copyFrom(0, 0, m_pBack->getHandle(), RECT{0, 0, kWidth, kHeight});
      Painter p(m_pEmblemWork->getHandle(), getWindowContext().font14());
      p.dc().drawBitmapTransparent(320, 136, m_pEvalTitle->getHandle(), RECT{0, 0, 320, 64}, RGB(0, 0, 0));
      const int g = gradeOf(score);
      p.dc().drawBitmapTransparent(320, 200, m_pEmblem->getHandle(), RECT{0, 240 * g, 320, 240 * g + 240}, RGB(0, 0, 0));
      // The starting picture is taken again, as the one from phase 1 lacks the figures written
      // since.
      m_pGrab->copyFrom(0, 0, m_pBack->getHandle(), RECT{0, 0, kWidth, kHeight});
      ++m_nStep;
    } else {
      // Step 0 was used for the preparation, so the blend runs from 0 to 16 again. Only the
      // right-hand area is blended and the figures stay untouched.
      blendPictures(m_pBack->getHandle(), m_pGrab->getHandle(), m_pEmblemWork->getHandle(), m_nStep - 1, RECT{320, 136, 640, 440});
      if (m_nStep++ >= 17) m_nPhase = 7;
    }
  }
  // Tested after the phases, so the tick that reaches phase 7 also stops the timer and frees the
  // pictures.
  if (m_nPhase == 7) {
    stopTimer(kEvaluationTimer);
    releaseEvaluation();
  }
  present();
}

// --- The staff roll.

void KRVCEndReportDialog::startRoll() {
  // The roll's pictures (the staff sheet alone is 4 MB decoded) are read when it starts, not with the
  // report: most reports never reach it, and none needs them beside the evaluation's.
  if (!m_pRollBackground) m_pRollBackground = loadWindowPicture("end1_bg1.bmp");
  // Loaded once and kept, so returning to the roll does not read the files again.
  if (!m_pStaff) m_pStaff = loadWindowPicture("staff.bmp");
  if (!m_pClosing) m_pClosing = loadWindowPicture("closing.bmp");
  // The roll begins anew on each visit, fading from the page that is visible now.
  m_nRollPhase = 0;
  m_nFade = 0;
  m_pGrab = std::make_unique<qkCBitmap>();
  m_pGrab->createCompatible(qkCWindowDC(nullptr), kWidth, kHeight);
  m_pGrab->copyFrom(0, 0, m_pBack->getHandle(), RECT{0, 0, kWidth, kHeight});
  setTimer(kRollTimer, 100);
}

// The victory music fades out before the ending music starts (the UI waits meanwhile).
void KRVCEndReportDialog::fadeOutMusic() {
  // Nothing to fade when music is switched off or there is no main window or sound engine.
  if (!m_world.environment().PlayBGM) return;
  KRVCMainWindow* main = KRVCMainWindow::get();
  KRVCGameSound* sound = main ? main->soundEngines() : nullptr;
  if (!sound) return;
  m_nMusicFadeSteps = fadeMusicOut(sound->access(), m_world.environment().WaveVolume, [](int ms) { Sleep(static_cast<DWORD>(ms)); });
}

// Phase 0 fades to the roll's background in 16 steps, phase 1 scrolls the staff sheet upwards, and
// phase 2 is the standstill at the end. m_nFade counts the steps of the phase in progress and is
// reset in between.
void KRVCEndReportDialog::rollTick() {
  if (m_nRollPhase == 0) {
    if (m_nFade == 16) {
      m_nRollPhase = 1;
      m_nFade = 0;
      stopTimer(kRollTimer);
      setTimer(kRollTimer, 50);
      return;
    }
    ++m_nFade;
    if (m_pRollBackground && m_pGrab)
      blendPictures(m_pBack->getHandle(), m_pGrab->getHandle(), m_pRollBackground->getHandle(), m_nFade, RECT{0, 0, kWidth, kHeight});
    present();
    // The music changes once per dialog, not on each visit. The timer is stopped meanwhile, since
    // the fade blocks this thread, and then restarted at a shorter interval.
    if (m_nFade == 1 && !m_bEndingMusic) {
      stopTimer(kRollTimer);
      fadeOutMusic();
      setTimer(kRollTimer, 80);
      if (m_pParentWindow) PostMessageA(m_pParentWindow->getHandle(), WM_MAIN_PLAY_BGM, kEndingMusic, 1);
      m_bEndingMusic = true;
    }
    return;
  }
  if (m_nRollPhase != 1) return;
  ++m_nFade;
  const RECT band{80, 0, 560, kHeight};
  // Restores the column behind the text, which erases the rows drawn in the step before.
  if (m_pRollBackground) drawPicture(m_pRollBackground->getHandle(), 80, 0, false, &band);
  // The sheet row at the top of the window, moving two rows per step. It is negative while the
  // sheet is still entering: after 10 steps its first 20 rows stand at the bottom edge.
  const int y = 2 * m_nFade - kHeight;
  if (m_pStaff) {
    if (y < 0) {
      const RECT piece{0, 0, 480, 2 * m_nFade};
      drawPicture(m_pStaff->getHandle(), 80, -y, true, &piece);
    } else if (y + kHeight <= 2160) {
      const RECT piece{0, y, 480, y + kHeight};
      drawPicture(m_pStaff->getHandle(), 80, 0, true, &piece);
    } else {
      // The sheet is 2160 rows high, so this is where its end stands in the window. At y 2100 the
      // last 60 rows are left at the top.
      const int rest = 2160 - y;
      if (rest > 0) {
        const RECT piece{0, y, 480, y + rest};
        drawPicture(m_pStaff->getHandle(), 80, 0, true, &piece);
      }
      if (m_pClosing) {
        // The closing picture follows directly below the sheet and appears row by row up to its 80
        // rows. It stops at y 200 while the staff text scrolls on out of the window.
        const RECT closing{0, 0, 480, std::min(y + kHeight - 2160, 80)};
        drawPicture(m_pClosing->getHandle(), 80, std::max(rest, 200), true, &closing);
      }
      if (rest <= 0) {
        m_nRollPhase = 2;
        stopTimer(kRollTimer);
      }
    }
  }
  present();
}

// --- Paging.

void KRVCEndReportDialog::nextPage() {
  // Leaving the summary is the one moment when going back becomes possible.
  if (m_nPage == 0) EnableWindow(GetDlgItem(m_hWnd, kPrevious), TRUE);
  ++m_nPage;
  // The staff roll follows only a victory.
  if (m_nPage == 9 && m_nKind != 0) m_nPage = 10;
  // Page 10 stands for the end. The function returns right after destroy because the window must
  // not be used any more.
  if (m_nPage >= 10) {
    stopTimer(kRollTimer);
    setResult(1);
    destroy();
    return;
  }
  showPage();
  present();
  // On the last page, which is 8 or 9 depending on the kind, Close takes the place of Next. Both
  // run through this function, so Close simply steps past the end.
  if ((m_nPage == 8 && m_nKind != 0) || m_nPage == 9) {
    ShowWindow(GetDlgItem(m_hWnd, kClose), SW_SHOW);
    ShowWindow(GetDlgItem(m_hWnd, kNext), SW_HIDE);
  }
}

void KRVCEndReportDialog::previousPage() {
  if (m_nPage <= 0) return;
  // Undoes the swap of Next and Close, as the page being left was the last one.
  if (m_nPage == 8 && m_nKind != 0) {
    stopTimer(kRollTimer);
    ShowWindow(GetDlgItem(m_hWnd, kNext), SW_SHOW);
    ShowWindow(GetDlgItem(m_hWnd, kClose), SW_HIDE);
  }
  if (m_nPage == 9) {
    stopTimer(kRollTimer);
    ShowWindow(GetDlgItem(m_hWnd, kNext), SW_SHOW);
    ShowWindow(GetDlgItem(m_hWnd, kClose), SW_HIDE);
    // Coming back from the roll shows the finished evaluation at once; showPage reads the flag, so
    // it is set before that call.
    m_bAnimateEvaluation = false;
  } else {
    m_bAnimateEvaluation = true;
  }
  // Stopped before the page changes, since an animation still running would otherwise go on
  // without its page.
  stopTimer(kEvaluationTimer);
  --m_nPage;
  showPage();
  present();
  if (m_nPage == 0) EnableWindow(GetDlgItem(m_hWnd, kPrevious), FALSE);
}

int KRVCEndReportDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id == kNext || id == kClose) {
    nextPage();
    return 1;
  }
  if (id == kPrevious) {
    previousPage();
    return 1;
  }
  if (id >= kFirstSide && id < kFirstSide + KRVCGame::kCountries) {
    const int side = static_cast<int>(id) - kFirstSide;
    // One bit per side is flipped, and the graph must be built anew because hidden curves are not
    // in m_pPage.
    m_nShownSides ^= 1 << side;
    showSideButtons(m_nPage >= 1 && m_nPage <= 7);
    if (m_nPage >= 1 && m_nPage <= 7) {
      // The page again, revealed up to where it was.
      const int reveal = m_nReveal;
      drawGraph(kGraphs[m_nPage - 1].column);
      // revealStep adds 5 before it copies, so 5 is taken off first: 200 becomes 195 and then 200
      // again. A complete graph goes from 495 to 500 and stays complete.
      m_nReveal = std::max(reveal - 5, 0);
      revealStep();
      if (m_nReveal < 500 && !m_timers[kRevealTimer]) setTimer(kRevealTimer, 50);
      present();
    }
    return 1;
  }
  // Enter and Escape arrive as these ids and are swallowed, so neither key closes the report.
  if (id == IDOK || id == IDCANCEL) return 1;
  return 0;
}

int KRVCEndReportDialog::onMessage(qkCMessage& msg) {
  // Painting is answered first, straight from the back bitmap; before that exists, a null handle
  // is passed.
  if (answerPicturePaint(m_hWnd, msg, m_pBack ? m_pBack->getHandle() : nullptr)) return 1;
  switch (msg.message) {
    // lParam points to the rectangle Windows is about to use for the drag, so changing it in place
    // limits the movement.
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); return 1;
    case WM_TIMER:
      if (msg.wParam == kRevealTimer && m_bAnimating) revealStep();
      else if (msg.wParam == kRollTimer) rollTick();
      else if (msg.wParam == kEvaluationTimer) evaluationTick();
      return 1;
    case WM_CLOSE:
    case WM_RBUTTONUP:
      // Closing this way gives result 0, while paging through to the end gives 1.
      setResult(0);
      destroy();
      return 1;
    case WM_DESTROY:
      // Each way of closing ends here, so timers and music are stopped in this one place.
      for (int id = 0; id < 5; ++id) stopTimer(id);
      releaseEvaluation();
      if (KRVCMainWindow* main = KRVCMainWindow::get())
        if (KRVCGameSound* sound = main->soundEngines()) sound->stopMusic();
      return 0;
  }
  return qkCModalDialog::onMessage(msg);
}
