/*
 * Turns the state of a finished game into the numbers the report draws, keeping no state of its
 * own. The result kind given to evaluateSide decides whether it fills any figures and how it
 * counts days; four of its ratios pass through gradeOf and gradePoints into one score. The two
 * axis functions stand apart from that and choose graph scales.
 */
#include "shell/report/report_values.h"

#include "world/model/game.h"

int endResultKind(const KRVCGame& world) {
  const int local = world.getLocalCountry();
  if (local < 0 || local >= KRVCGame::kCountries) return 1;
  if (!world.isCountryAlive(local)) return 1;
  const int allies = world.getCountry(local).m_alliance;
  // The alliance is a bit mask by side index. The local side is tested too, so its own bit must be
  // set for a victory.
  for (int s = 0; s < KRVCGame::kCountries; ++s)
    if (world.isCountryAlive(s) && !(allies >> s & 1)) return 2;
  return 0;
}

int gradeOf(std::int64_t ratio) {
  static constexpr int kTable[11] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5};
  if (ratio < 0) return 0;
  if (ratio >= 110) return 5;
  // The checks above keep the index within 0 to 10. A ratio of 39 gives grade 0, 40 gives 1, 79
  // gives 4 and 80 already gives 5.
  return kTable[ratio / 10];
}

int gradePoints(int grade) { return 20 * grade; }

KRVCEvaluation evaluateSide(const KRVCGame& world, int kind) {
  KRVCEvaluation e;
  e.figures.fill(-1);
  const int local = world.getLocalCountry();
  if (local < 0 || local >= KRVCGame::kCountries || kind == 1) return e;
  using F = KRVCEvaluation;
  const KRVCCountry& side = world.getCountry(local);
  const int clock = world.getGameStatus().m_clock;
  const std::int64_t limit = world.getMapInfo().m_dayLimit;
  // Kind 2 counts completed days, a victory also the day begun: a clock of 1500 gives 1 or 2.
  const std::int64_t played = kind == 2 ? clock / 1440 : clock / 1440 + 1;
  e.figures[F::DayLimit] = limit;
  e.figures[F::DaysPlayed] = played;
  e.figures[F::DaysRemaining] = limit - played;
  // Past the limit the ratio turns negative and earns 0 points, as a missing limit does.
  e.figures[F::DaysRatio] = limit > 0 ? (limit - played) * 100 / limit : -1;
  const std::int64_t received = static_cast<std::int64_t>(side.m_moneyReceived), spent = static_cast<std::int64_t>(side.m_moneySpent);
  e.figures[F::IncomeReceived] = received;
  e.figures[F::MoneySpent] = spent;
  e.figures[F::Balance] = received - spent;
  e.figures[F::BalanceRatio] = received == 0 ? 0 : spent == 0 ? 100 : (received - spent) * 100 / received;
  e.figures[F::UnitsAdded] = side.m_unitsProduced;
  e.figures[F::UnitsLost] = side.m_unitsLost;
  e.figures[F::UnitsNow] = world.countUnits(local);
  e.figures[F::SurvivalRatio] = side.m_unitsProduced > 0 ? e.figures[F::UnitsNow] * 100 / side.m_unitsProduced : 0;
  std::int64_t buildings = 0, notHeld = 0;
  for (const KRVCBuilding& b : world.getBuildings()) {
    ++buildings;
    // Owners are stored one above the side index, so owner 3 tests bit 2. Owner 0 must be caught
    // first, as it would shift by -1. An ally's building counts as held.
    if (b.m_owner == 0 || !(side.m_alliance >> (b.m_owner - 1) & 1)) ++notHeld;
  }
  e.figures[F::Buildings] = buildings;
  e.figures[F::BuildingsNotHeld] = notHeld;
  e.figures[F::BuildingsHeld] = buildings - notHeld;
  e.figures[F::HoldingRatio] = buildings > 0 ? (buildings - notHeld) * 100 / buildings : -1;
  std::int64_t points = 0;
  for (F::Figure ratio : {F::DaysRatio, F::BalanceRatio, F::SurvivalRatio, F::HoldingRatio})
    if (e.figures[ratio] != -1) points += gradePoints(gradeOf(e.figures[ratio]));
  // The divisor stays 4 when a ratio is missing: three top grades and one -1 give 300 / 4 = 75.
  e.figures[F::Score] = points / 4;
  return e;
}

KRVCTimeAxis timeAxisFor(int hours) {
  if (hours > kLongestFixedSpan) {
    // A longer game takes the longest span as many times as it needs to fit whole, its steps with
    // it: the picture keeps the same number of ticks and labels, each the same distance apart.
    const int times = (hours + kLongestFixedSpan - 1) / kLongestFixedSpan;
    // For 2500 hours times is 2: a span of 4800 with ticks every 48 hours.
    return {kLongestFixedSpan * times, 24 * times, 240 * times, 120 * times};
  }
  int span = kLongestFixedSpan;
  // The spans ascend, so the first that fits is the tightest: 300 hours take 480.
  for (int s : {24, 240, 480, 960, kLongestFixedSpan})
    if (s >= hours) {
      span = s;
      break;
    }
  if (span <= 100) return {span, 1, 24, 6};
  if (span <= 240) return {span, 2, 24, 12};
  if (span <= 1200) return {span, 12, 120, 24};
  return {span, 24, 240, 120};
}

KRVCValueAxis valueAxisFor(std::int64_t largest) {
  static constexpr KRVCValueAxis kRows[] = {
      {50, 1, 10},         {100, 1, 10},        {200, 5, 50},         {400, 5, 50},           {800, 10, 50},
      {2000, 20, 100},     {4000, 50, 200},     {5000, 50, 200},      {10000, 100, 500},      {20000, 200, 1000},
      {50000, 500, 2000},  {100000, 1000, 5000}, {200000, 2000, 10000}, {500000, 5000, 20000}, {1000000, 10000, 100000}};
  for (const KRVCValueAxis& row : kRows)
    if (row.top >= largest) return row;
  // A value above the last top still gets the last row, so it lies beyond the axis.
  return kRows[std::size(kRows) - 1];
}
