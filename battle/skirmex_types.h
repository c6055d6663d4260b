// Records and numbers shared by the parts of the battle scene.
#pragma once

#include <cstdint>

#include "platform/core/win_types.h"

// User messages of the two scene windows.
enum KRVCBattleSceneMessage : UINT {
  WM_SCENE_CLOSE = 0x0400 + 1,
  WM_SCENE_RESTART_CLOCK = 0x0400 + 2,
  WM_SCENE_END = 0x0400 + 3,
};

// Side index 0 is the attacker, 1 the defender, everywhere in the scene.
constexpr int kSkirmexSides = 2;
constexpr int kSkirmexFigures = 10;
constexpr int kSkirmexSegments = 5;
constexpr int kSkirmexSegmentFrames = 75;
constexpr int kSkirmexFramesPerSecond = 30;
constexpr int kSkirmexNoTroopCountry = 9;

constexpr int kSkirmexCanvasWidth = 500;
constexpr int kSkirmexPanoramaWidth = 960;
constexpr int kSkirmexCanvasHeight = 300;
// Farthest a fire point may lie from its figure, twice the widest canvas.
constexpr int kSkirmexFirePointLimit = 2 * 960;

// Backgrounds with a rule of their own.
constexpr int kSkirmexBackgroundSky = 67;
constexpr int kSkirmexBackgroundSkyNarrow = 66;
constexpr int kSkirmexBackgroundUnderwater = 65;

// One armament entry of a unit record.
struct KRVCSkirmexArmament {
  std::int32_t effect = 0;  // fire effect kind 0..83, 0 = none
  std::int32_t fireX = 0;
  std::int32_t fireY = 0;
};

// How one weapon is shown in the scene: one 72-byte record of "unitdata.dat".
struct KRVCSkirmexUnitData {
  std::int32_t kind = 0;      // background rule
  std::int32_t category = 0;  // 0..39: animation family, explosions, sounds, layout
  KRVCSkirmexArmament slots[5];
  std::int32_t sprite = 0;  // unit sprite sheet file number
};
constexpr std::size_t kSkirmexUnitDataSize = 72;
constexpr std::size_t kSkirmexUnitTableMaxRecords = 2000;

enum KRVCSkirmexPhase : std::int32_t {
  KRVCSkirmexPhaseIdle = 0,
  KRVCSkirmexPhaseFire = 1,
  KRVCSkirmexPhaseHit = 2,
  KRVCSkirmexPhasePictureOnly = 3,
};

// Sound-mark bits of a figure.
constexpr std::uint8_t kSkirmexFireSoundPlayed = 0x01;
constexpr std::uint8_t kSkirmexLaunchSoundPlayed = 0x02;
constexpr std::uint8_t kSkirmexImpactSoundPlayed = 0x04;

// One side of a running scene.
struct KRVCSkirmexSide {
  std::int32_t country = 0;
  std::int32_t background = 0;
  std::int32_t unitRecord = 0;
  std::int32_t unitClass = 0;
  std::int32_t category = 0;
  char weaponName[33] = {};
  std::int32_t effect = 0;
  std::int32_t fireX = 0;
  std::int32_t fireY = 0;
  char armamentName[17] = {};
  char troopName[33] = {};
  char unitClassName[17] = {};
  std::int32_t target[kSkirmexFigures] = {};
  std::int32_t present[kSkirmexFigures] = {};
  std::uint8_t hitApplied[kSkirmexFigures] = {};
  std::int32_t hitFrame[kSkirmexFigures] = {};
  // The frame at which shooter j of the other side landed its shot here, -1 none.
  std::int32_t shotHitFrame[kSkirmexFigures] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::int32_t delay1[kSkirmexFigures] = {};
  std::int32_t delay2[kSkirmexFigures] = {};
  std::int32_t delay3[kSkirmexFigures] = {};
  std::int32_t life[kSkirmexFigures] = {};
  std::int32_t fires[kSkirmexFigures] = {};
  std::int32_t criticalFrame = -1;
  std::int32_t unitSheet = -1;
  std::int32_t weaponSheet = -1;
  std::int32_t explosionSheet1 = -1;
  std::int32_t explosionSheet2 = -1;
  std::int32_t effectSheets[4] = {-1, -1, -1, -1};
  std::int32_t backgroundEntry = -1;
  std::int32_t extraBackground1 = -1;
  std::int32_t extraBackground2 = -1;
  std::int32_t soundCues[5] = {-1, -1, -1, -1, -1};
  std::uint8_t soundMarks[kSkirmexFigures] = {};
};

// A side cleared as the reset leaves it: all zero, every resource slot -1.
KRVCSkirmexSide makeClearedSkirmexSide();
