#include <gtest/gtest.h>

#include <array>

#include "engine/clock/think_thread.h"
#include "engine/economy/market.h"

namespace {

TEST(EconomyTest, MarketIndexMovesAQuarterTowardsTheSpendingRatio) {
  struct Case {
    int index, income;
    std::int64_t spent;
    int expected;
  } cases[] = {{100, 500, 0, 75},         {100, 1000, 1000, 100},      {200, 100, 10000, 200},
               {100, 0, 1, 100},          {70, 1000, 0, 70},           {100, 1, 3000000000LL, 200}};
  for (const Case& c : cases) EXPECT_EQ(computeMarketIndex(c.index, c.income, c.spent), c.expected) << c.index << " " << c.spent;
}

TEST(EconomyTest, IncomeIsCappedAndOnlyTheCreditedAmountCounts) {
  KRVCCountry country;
  country.m_money = 99999990;
  EXPECT_EQ(creditIncome(country, 50), 9);
  EXPECT_EQ(country.m_money, 99999999);
  EXPECT_EQ(country.m_moneyReceived, 9u);
  EXPECT_EQ(creditIncome(country, 50), 0);
  EXPECT_EQ(country.m_moneyReceived, 9u);
}

TEST(EconomyTest, ProductionCadenceGivesEachComputerSideItsMinute) {
  const std::array<bool, 8> calm{}, threatened{false, false, false, false, false, false, true, false};
  const int all = 0xFF;
  struct Case {
    int clock, interval;
    const std::array<bool, 8>* threat;
    int expected;
  } cases[] = {{0, 10, &calm, all},       {5, 10, &calm, 0},          {13, 10, &calm, 1 << 3},   {23, 10, &calm, 1 << 3},
               {18, 10, &threatened, 0},  {19, 10, &threatened, 0},   {46, 12, &threatened, 1 << 6}, {46, 12, &calm, 0}, {30, 12, &calm, 1 << 6},
               {10, 12, &calm, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(KRVCThinkThread::productionSides(c.clock, c.interval, *c.threat, all), c.expected) << c.clock;
  }
}

}  // namespace
