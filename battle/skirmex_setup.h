// Turning the two participant records into a scene: figures, targets, kills, phases, length,
// which window is wide, and what to load. Pure functions over an injected random source.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "battle/skirmex_participant.h"
#include "battle/skirmex_types.h"

// The scene as the set-up leaves it, before anything is loaded.
struct KRVCSkirmexTimeline {
  KRVCSkirmexSide sides[kSkirmexSides];
  std::int32_t phases[kSkirmexSides][kSkirmexSegments] = {};
  std::int32_t frameCount = 150;
  bool wide[kSkirmexSides] = {};
};

// Draws 0 to 32767, as the C library's rand.
using KRVCSkirmexRandom = std::function<int()>;

bool isGroupCategory(int category);
bool isPanoramaCategory(int category);

// Which window is wide; at most one. Returns true when one is.
bool chooseWideWindow(int attackerCategory, int defenderCategory, int attackerCountry, int defenderCountry,
                      bool wide[kSkirmexSides]);

// Index of the participant's unit record; the table must not be empty.
int skirmexUnitRecordIndex(int weapon, std::size_t recordCount);

// The background number after the unit record's rule.
int skirmexBackgroundByKind(int kind, int terrainBackground);

// Fills the timeline from the two participants (index 0 attacker, 1 defender). Never fails.
void setUpSkirmexScene(const KRVCSkirmexParticipant participants[kSkirmexSides],
                       std::span<const KRVCSkirmexUnitData> unitTable, const KRVCSkirmexRandom& random,
                       KRVCSkirmexTimeline& out);

// What one side loads, in loading order.
enum class KRVCSkirmexLoadKind { FramePicture, Background, UnitSheet, WeaponSheet, EffectSheet, EffectWeaponSheet,
                                 ExtraBackground,
                                 ExplosionSheet };
struct KRVCSkirmexLoadItem {
  KRVCSkirmexLoadKind kind;
  int id;           // background number, sheet number or fire effect kind
  int variant = 0;  // unit sheets: 0 or side + 1
  int index = 0;    // which of the side's slots of that kind (effect sheets 0..3, extras and explosions 0..1)
};
std::vector<KRVCSkirmexLoadItem> planSideGraphics(const KRVCSkirmexTimeline& timeline,
                                                  std::span<const KRVCSkirmexUnitData> unitTable, int side);
// The effect sheets (and extra backgrounds) of one fire effect; the weapon sheet comes first among
// the sheets and, when it cannot be loaded, nothing after it is loaded.
std::vector<KRVCSkirmexLoadItem> planEffectSheets(int effect, int otherBackground);
