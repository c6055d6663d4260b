// The arithmetic of the six-hourly economy.
#pragma once

#include <cstdint>

#include "world/model/country.h"

class KRVCGame;

constexpr int KRVCMarketMinimum = 70;
constexpr int KRVCMarketMaximum = 200;

// The new market price index: a quarter of the way from index towards 170 % of the ratio of
// production spending to income, clamped.
int computeMarketIndex(int index, int income, std::int64_t spent);
// Adds the income to the country's money (capped at 99,999,999) and the amount credited to its
// money received; returns that amount.
std::int32_t creditIncome(KRVCCountry& country, int income);
// Each living side's market price index moves under the market rule, and its production spending
// counts from 0 again.
void updateMarketPrices(KRVCGame& world);
