// The end report's scales, grades and the music's fade before the staff roll.
#include <gtest/gtest.h>

#include <vector>

#include "framework/sound/sound_manager.h"
#include "shell/report/music_fade.h"
#include "shell/report/report_values.h"

TEST(EndReportScales, TheTimeAxisSpanAndStepsFollowTheGamesLength) {
  struct Case {
    // A span still holds a game exactly as long as itself: 24 hours stay on 24, while 25 move on
    // to 240. Past 2400 the factor is rounded up, so 30000 hours need 13 spans: 13 * 2400 = 31200,
    // with ticks of 13 * 24 = 312.
    int hours, span, tick, label, middle;
  } cases[] = {{20, 24, 1, 24, 6}, {24, 24, 1, 24, 6}, {25, 240, 2, 24, 12}, {720, 960, 12, 120, 24}, {2400, 2400, 24, 240, 120},
               // Longer games: the longest span as many times as the game needs, every step with it.
               {2401, 4800, 48, 480, 240}, {4800, 4800, 48, 480, 240}, {4801, 7200, 72, 720, 360},
               {30000, 31200, 312, 3120, 1560}};
  for (const Case& c : cases) {
    const KRVCTimeAxis axis = timeAxisFor(c.hours);
    EXPECT_EQ(axis.span, c.span) << c.hours;
    EXPECT_EQ(axis.tick, c.tick) << c.hours;
    EXPECT_EQ(axis.label, c.label) << c.hours;
    EXPECT_EQ(axis.middle, c.middle) << c.hours;
  }
}

TEST(EndReportScales, TheValueAxisTakesTheFirstRowThatHoldsTheLargestValue) {
  struct Case {
    long long largest;
    // A row's top is inclusive, so 50 keeps the first row and 51 takes the next. Beyond the last
    // row the axis stays at 1000000, below the value itself.
    int top, tick, label;
  } cases[] = {{0, 50, 1, 10}, {50, 50, 1, 10}, {51, 100, 1, 10}, {4500, 5000, 50, 200}, {1000000, 1000000, 10000, 100000},
               {1000001, 1000000, 10000, 100000}};
  for (const Case& c : cases) {
    const KRVCValueAxis axis = valueAxisFor(c.largest);
    EXPECT_EQ(axis.top, c.top) << c.largest;
    EXPECT_EQ(axis.tick, c.tick) << c.largest;
    EXPECT_EQ(axis.label, c.label) << c.largest;
  }
}

TEST(EndReportScales, RatiosAreGradedByDecilesAndClampedOutsideTheTable) {
  struct Case {
    long long ratio;
    // These cases fit ratio / 10 - 3 held to 0..5: 59 gives 2, 79 gives 4, 80 gives 5.
    int grade;
  } cases[] = {{-30, 0}, {0, 0}, {39, 0}, {40, 1}, {59, 2}, {79, 4}, {80, 5}, {109, 5}, {110, 5}, {500, 5}};
  for (const Case& c : cases) EXPECT_EQ(gradeOf(c.ratio), c.grade) << c.ratio;
  EXPECT_EQ(gradePoints(5), 100);
  EXPECT_EQ(gradePoints(0), 0);
}

TEST(EndReportMusicFade, TheFadeRunsFromTheMusicVolumeToSilenceInStepsOf100) {
  qkCSoundManager sounds(nullptr);
  KRVCSoundAccess withManager;
  withManager.sounds = &sounds;
  struct Case {
    // Both ends count as steps: from -2000 to -4000 makes 2000 / 100 + 1 = 21, and a start at
    // -4000 still makes one.
    int from, steps;
  } cases[] = {{0, 41}, {-2000, 21}, {-4000, 1}, {-4050, 0}, {1500, 41}};  // above full fades from full
  for (const Case& c : cases) {
    std::vector<int> pauses;
    // The callback records each pause instead of sleeping, so the 41 waits of 50 ms cost the test
    // no real time.
    EXPECT_EQ(fadeMusicOut(withManager, c.from, [&](int ms) { pauses.push_back(ms); }), c.steps) << c.from;
    EXPECT_EQ(pauses, std::vector<int>(static_cast<std::size_t>(c.steps), 50)) << c.from;
  }
  // Without an engine there is nothing to fade and no wait.
  int waited = 0;
  // Volume 0 gives 41 steps with a manager, so the zero here comes from the missing engine alone.
  EXPECT_EQ(fadeMusicOut(KRVCSoundAccess{}, 0, [&](int) { ++waited; }), 0);
  EXPECT_EQ(waited, 0);
}
