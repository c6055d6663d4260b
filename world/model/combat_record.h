// The record of one fight that the world holds between the engine's battle step and the windows that
// show it: an attacker entry and a defender entry. Plain data; the engine's KRVCCombatRecord adds
// the operations on it.
#pragma once

#include <cstdint>

// What the attack forecast window shows of one side, each value computed against the other side.
struct KRVCCombatFactors {
  std::int32_t attackBase = 0;
  std::int32_t attackRankBonus = 0;  // percent
  std::int32_t defenceBase = 0;
  std::int32_t defenceRankBonus = 0;  // percent
  std::int32_t evasion = 0;           // percent, only against a guided slot
  std::int32_t terrainBonus = 0;      // percent
  std::int32_t ecmCover = 0;          // percent, only against a guided slot
  std::int32_t encirclement = 0;
};

struct KRVCCombatant {
  std::int16_t list = -1;  // -1: an empty entry (a shot that landed on empty ground)
  std::int16_t troop = 0;
  std::int16_t country = 0;
  std::int16_t weapon = 0;
  std::int16_t slot = -1;  // -1: this side does not fire
  std::int32_t col = 0;
  std::int32_t row = 0;
  std::int16_t attack = 0;
  std::int16_t defence = 0;
  std::int16_t damagePerHit = 0;
  std::int16_t volley = 0;
  std::int16_t strengthBefore = 0;
  std::int16_t strengthAfter = 0;
  std::int16_t experienceBefore = 0;
  std::int16_t experienceAfter = 0;
  KRVCCombatFactors factors;
};

struct KRVCCombatRecordData {
  static constexpr int kAttacker = 0;
  static constexpr int kDefender = 1;
  KRVCCombatant entries[2];
};
