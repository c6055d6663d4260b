// The record the battle step hands to the battle scene, two of them: side 0 the attacker, side 1
// the defender. Plain data so that the game thread can fill it without knowing the scene.
#pragma once

#include <cstdint>

struct KRVCSkirmexParticipant {
  std::int32_t country = 0;    // 0..7; 9 when the local viewer cannot see that troop
  std::int32_t unitClass = 0;  // KRVCUnitClass of the troop's weapon
  std::int32_t weapon = 0;     // weapon index of the troop
  const char* weaponName = nullptr;
  const char* troopName = nullptr;
  const char* className = nullptr;
  std::int32_t slot = -1;  // chosen armament slot, -1 when the entry did not fire
  const char* slotName = nullptr;
  std::int32_t background = 0;  // battle-scene background number of the terrain, counted from 1
  std::int32_t unitsBefore = 0;
  std::int32_t unitsAfter = 0;
  std::uint8_t critical = 0;
  std::int32_t hits = 0;
};
