// What the end-of-game report computes before it draws: the result of the game for the local side,
// the evaluation figures and grades, and the scales of the graph pages.
#pragma once

#include <array>
#include <cstdint>

class KRVCGame;

// 0 victory, 1 defeat or no local side, 2 game over with enemies still in play.
int endResultKind(const KRVCGame& world);

// The evaluation figures by their rows; every figure is -1 without an evaluation, and a ratio that
// cannot be formed (no day limit, nothing added, no building) is -1 and earns no grade.
struct KRVCEvaluation {
  enum Figure {
    DayLimit, DaysPlayed, DaysRemaining, DaysRatio, IncomeReceived, MoneySpent, Balance, BalanceRatio, UnitsAdded, UnitsLost,
    UnitsNow, SurvivalRatio, Buildings, BuildingsNotHeld, BuildingsHeld, HoldingRatio, Score, FigureCount
  };
  std::array<std::int64_t, FigureCount> figures{};
  std::int64_t operator[](Figure f) const { return figures[f]; }
};
KRVCEvaluation evaluateSide(const KRVCGame& world, int kind);

// The grade (0..5) of a ratio in per cent: by deciles up to 109 %, the lowest grade below 0 and
// the highest from 110 %; and its points (0, 20, .. 100).
int gradeOf(std::int64_t ratio);
int gradePoints(int grade);

// The time axis: the span in hours for the game's hours, and its tick, label and middle steps. A
// game longer than the longest span takes a multiple of it.
constexpr int kLongestFixedSpan = 2400;
struct KRVCTimeAxis {
  int span, tick, label, middle;
};
KRVCTimeAxis timeAxisFor(int hours);

// The value axis: the top value, tick step and label step for the largest value.
struct KRVCValueAxis {
  int top, tick, label;
};
KRVCValueAxis valueAxisFor(std::int64_t largest);
