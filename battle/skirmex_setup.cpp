/*
 * Turns the two participants' records and the unit table into the timeline of a scene, and lists
 * the pictures that scene needs. setUpSkirmexScene comes first: it decides who stands, who fires
 * at whom, how many lives each figure has and how long the scene lasts. planSideGraphics then
 * reads that timeline and returns load items without opening a file. Nothing is kept between
 * calls, and chance enters only through the random function passed in.
 */
#include "battle/skirmex_setup.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/core/cp932.h"

// Categories shown as one figure whose life[0] counts all units of the troop; in the others each
// figure stands for one unit with a life of its own.
bool isGroupCategory(int c) {
  return c == 1 || c == 7 || c == 8 || c == 9 || (c >= 20 && c <= 30) || c == 32 || c == 36 || c == 37;
}

bool isPanoramaCategory(int c) { return (c >= 0 && c <= 9) || c == 31 || (c >= 36 && c <= 39); }

namespace {

// Wide needs an own category from the panorama set and an opponent outside it, so both sides can
// never be wide. The exclusions leave 0 to 4, 6, 7, 9, 36 and 37; an excluded category such as 5
// still keeps its opponent narrow.
bool mayBeWide(int own, int other) {
  return !isPanoramaCategory(other) && isPanoramaCategory(own) && own != 5 && own != 8 && own != 31 && own != 38 &&
         own != 39;
}

// A null source gives an empty name. The terminator is written right after the cut text, so that
// text has to be shorter than size.
void copyName(char* dest, std::size_t size, const char* source) {
  std::string cut = cp932::truncate(source ? source : "", size);
  std::memcpy(dest, cut.data(), cut.size());
  dest[cut.size()] = '\0';
}

void setPhases(std::int32_t* phases, std::initializer_list<std::int32_t> values) {
  std::copy(values.begin(), values.end(), phases);
}

}  // namespace

// Sets at most one side wide and returns whether one is. Categories 0 against 20 widen the
// attacker, 20 against 0 the defender, and 0 against 5 neither; a side without a troop rules it
// out.
bool chooseWideWindow(int attackerCategory, int defenderCategory, int attackerCountry, int defenderCountry,
                      bool wide[kSkirmexSides]) {
  wide[0] = wide[1] = false;
  if (attackerCountry == kSkirmexNoTroopCountry || defenderCountry == kSkirmexNoTroopCountry) return false;
  if (mayBeWide(attackerCategory, defenderCategory)) wide[0] = true;
  else if (mayBeWide(defenderCategory, attackerCategory)) wide[1] = true;
  return wide[0] || wide[1];
}

// Record of a weapon, one past its number, wrapped into the table. With 50 records, weapon 49
// gives 50 and wraps to 0, and weapon -3 gives -2 and wraps to 48. The sum is made in 64 bits so
// the largest int cannot overflow; recordCount must not be 0.
int skirmexUnitRecordIndex(int weapon, std::size_t recordCount) {
  long long record = static_cast<long long>(weapon) + 1;
  long long count = static_cast<long long>(recordCount);
  if (record >= count || record < 0) record = ((record % count) + count) % count;
  return static_cast<int>(record);
}

// Kinds 0, 1 and 4 replace the background outright, kind 3 swaps six of them, and other kinds keep
// it. The number is the participant's less one: 13 arrives as 12 and becomes 60 for kind 3.
int skirmexBackgroundByKind(int kind, int background) {
  switch (kind) {
    case 0:
    case 1:
      return kSkirmexBackgroundSky;
    case 4:
      return kSkirmexBackgroundUnderwater;
    case 3:
      switch (background) {
        case 12: return 60;
        case 25: return 61;
        case 26: return 62;
        case 36: return 63;
        case 37: return 64;
        case 39: return 27;
        default: return background;
      }
    default:
      return background;
  }
}

// Fills the timeline in passes over both sides. Lives and targets of both must be set before the
// shots are dealt, since each side's shots change the enemy's lives. An empty unit table leaves a
// default timeline.
void setUpSkirmexScene(const KRVCSkirmexParticipant participants[kSkirmexSides],
                       std::span<const KRVCSkirmexUnitData> unitTable, const KRVCSkirmexRandom& random,
                       KRVCSkirmexTimeline& out) {
  out = KRVCSkirmexTimeline{};
  if (unitTable.empty()) return;
  int record[kSkirmexSides];
  for (int s = 0; s < kSkirmexSides; ++s) record[s] = skirmexUnitRecordIndex(participants[s].weapon, unitTable.size());
  const KRVCSkirmexUnitData* unit[kSkirmexSides] = {&unitTable[record[0]], &unitTable[record[1]]};
  chooseWideWindow(unit[0]->category, unit[1]->category, participants[0].country, participants[1].country, out.wide);

  // A troop may hold more units than there are figures; the figure arrays hold ten.
  int before[kSkirmexSides], after[kSkirmexSides];
  for (int s = 0; s < kSkirmexSides; ++s) {
    before[s] = std::max(0, participants[s].unitsBefore);
    // Keeping the survivors between 0 and the starting number means the losses worked out below
    // cannot be negative.
    after[s] = std::clamp(participants[s].unitsAfter, 0, before[s]);
  }

  for (int s = 0; s < kSkirmexSides; ++s) {
    const KRVCSkirmexParticipant& p = participants[s];
    const KRVCSkirmexUnitData& u = *unit[s];
    KRVCSkirmexSide& side = out.sides[s];
    const int other = 1 - s;
    side.country = p.country;
    side.unitRecord = record[s];
    side.unitClass = p.unitClass;
    side.category = u.category;
    side.background = skirmexBackgroundByKind(u.kind, p.background - 1);
    copyName(side.weaponName, 32, p.weaponName);
    copyName(side.troopName, 32, p.troopName);
    copyName(side.unitClassName, 16, p.className);
    // A slot outside 0 to 4 leaves the effect, fire point and armament name at their defaults.
    if (p.slot >= 0 && p.slot < 5) {
      side.effect = u.slots[p.slot].effect;
      // A fire point comes from the data file; one far off every canvas is held at its edge, so
      // that no position worked out from it can overflow.
      side.fireX = std::clamp(u.slots[p.slot].fireX, -kSkirmexFirePointLimit, kSkirmexFirePointLimit);
      side.fireY = std::clamp(u.slots[p.slot].fireY, -kSkirmexFirePointLimit, kSkirmexFirePointLimit);
      copyName(side.armamentName, 16, p.slotName);
    }
    for (int k = 0; k < kSkirmexFigures; ++k) {
      side.hitFrame[k] = -1;
      side.shotHitFrame[k] = -1;
      side.target[k] = -1;
      side.delay1[k] = random() % 100;
      side.delay2[k] = random() % 100;
      side.delay3[k] = random() % 100;
    }
    if (isGroupCategory(u.category)) side.life[0] = before[s];
    else
      for (int k = 0; k < std::min(before[s], kSkirmexFigures); ++k) side.life[k] = 1;

    const int m = std::min(before[other], kSkirmexFigures);
    if (m > 0) {
      int order[kSkirmexFigures];
      std::iota(order, order + kSkirmexFigures, 0);
      // Shuffles the enemy's figures, then deals them to the shots in turn. With three enemies in
      // the order 2, 0, 1 the targets run 2, 0, 1, 2, 0, 1 and so on, so the first shots reach
      // different figures. Against a group all aim at figure 0.
      for (int i = m - 1; i >= 1; --i) std::swap(order[i], order[random() % m]);
      const bool otherIsGroup = isGroupCategory(unit[other]->category);
      for (int k = 0; k < kSkirmexFigures; ++k) side.target[k] = otherIsGroup ? 0 : order[k % m];
    }
    side.criticalFrame = p.critical ? 0 : -1;
    setPhases(out.phases[s], {KRVCSkirmexPhaseFire, KRVCSkirmexPhaseHit, 0, 0, 0});
  }

  // Killing shots first, then the hits that the targets survive.
  for (int s = 0; s < kSkirmexSides; ++s) {
    KRVCSkirmexSide& side = out.sides[s];
    KRVCSkirmexSide& enemy = out.sides[1 - s];
    // For a group of 30 with 12 left, all losses are 18 and ten of them are shown as shots. The
    // other 8 come off first, so the group starts at 22 and ten killing shots bring it to 12.
    const int allLosses = std::max(before[1 - s] - after[1 - s], 0);
    const int losses = std::min(allLosses, kSkirmexFigures);
    for (int k = 0; k < losses; ++k) side.fires[k] = 1;
    // A group is one figure counting its units, and no more than ten shots reach it: the losses
    // beyond those are taken off before the scene, so that it ends with the units the troop kept.
    if (isGroupCategory(enemy.category)) enemy.life[0] -= allLosses - losses;
    const int hits = std::min(participants[s].hits, kSkirmexFigures);
    // Each further hit gives its target one more life to make up for the one it takes. With 3
    // losses and 6 hits, shots 0 to 2 kill and shots 3 to 5 each add a life.
    for (int k = losses; k < hits; ++k) {
      side.fires[k] = 1;
      if (side.target[k] >= 0) ++enemy.life[side.target[k]];
    }
    // Figures the side does not have lose their target unless they were given a shot above, which
    // still needs one.
    for (int k = std::min(before[s], kSkirmexFigures); k < kSkirmexFigures; ++k)
      if (!side.fires[k]) side.target[k] = -1;
  }
  // Runs after all lives are settled, so it records who stands at the start of the scene.
  for (KRVCSkirmexSide& side : out.sides)
    for (int k = 0; k < kSkirmexFigures; ++k) side.present[k] = side.life[k] > 0 ? 1 : 0;

  const KRVCSkirmexSide& a = out.sides[0];
  const KRVCSkirmexSide& d = out.sides[1];
  const bool beamAgainstFlyers = (a.country != kSkirmexNoTroopCountry && a.effect == 82 &&
                                  (d.category == 31 || d.category == 8)) ||
                                 (d.effect == 82 && (a.category == 31 || a.category == 8));
  // At 30 frames per second 150 frames last five seconds; the cases below halve that to 75.
  out.frameCount = 150;
  if (beamAgainstFlyers) {
    out.frameCount = 75;
  } else if (a.country == kSkirmexNoTroopCountry || d.country == kSkirmexNoTroopCountry) {
    // The hidden side shows only its picture, for every segment a late pass may reach.
    const int hidden = a.country == kSkirmexNoTroopCountry ? 0 : 1;
    setPhases(out.phases[hidden], {3, 3, 3, 3, 3});
    // The side that is shown goes straight to the hit phase, without firing first.
    setPhases(out.phases[1 - hidden], {KRVCSkirmexPhaseHit, 0, 0, 0, 0});
    out.frameCount = 75;
  }
}

// Lists the sheets of a weapon effect, and nothing for effect 0. An effect without a case gets
// only its weapon sheet, numbered like the effect itself.
std::vector<KRVCSkirmexLoadItem> planEffectSheets(int effect, int otherBackground) {
  using K = KRVCSkirmexLoadKind;
  std::vector<KRVCSkirmexLoadItem> items;
  if (effect == 0) return items;
  std::vector<int> extras, sheets;
  int weapon = effect;
  std::vector<int> weaponExtra;  // weapon sheets that stand among the effect sheets
  switch (effect) {
    case 1: case 2: case 3: case 6: case 7: case 8: case 31: case 57: case 59: sheets = {0}; break;
    case 9: sheets = {0, 8}; break;
    case 21: sheets = {27}; break;
    case 32: sheets = {4}; break;
    case 36: sheets = {3}; break;
    case 37: case 39: case 41: case 43: case 45: case 54: sheets = {1}; break;
    case 38: case 42: sheets = {6}; break;
    case 40: case 53: case 58: sheets = {5}; break;
    case 44: case 56: sheets = {2}; break;
    case 51: sheets = {5, 22, 12}; break;
    case 52: sheets = {4, 22, 12}; break;
    // The third sheet depends on where the opponent stands: 19 underwater, 25 elsewhere.
    case 62: sheets = {2, 11, otherBackground == kSkirmexBackgroundUnderwater ? 19 : 25}; break;
    case 66: case 68: case 70: sheets = {2, 11}; break;
    case 67: case 69: case 71: sheets = {1, 10}; break;
    case 72: sheets = {2, 11, 25, 26}; extras = {68}; break;
    case 73: sheets = {1, 10, 25, 26}; extras = {68}; break;
    case 74: weaponExtra = {74}; sheets = {24}; extras = {27}; break;
    case 75: weaponExtra = {75}; sheets = {24, 25, 26}; extras = {27, 68}; break;
    case 78: weaponExtra = {68}; sheets = {24}; extras = {27}; break;
    case 79: weaponExtra = {70}; sheets = {24}; extras = {27}; break;
    case 80: sheets = {24}; extras = {27}; break;
    default: break;
  }
  for (std::size_t i = 0; i < extras.size(); ++i) items.push_back({K::ExtraBackground, extras[i], 0, int(i)});
  items.push_back({K::WeaponSheet, weapon, 0, 0});
  // One index runs through both loops, with the extra weapon sheets first. Effect 74 gets weapon
  // sheet 74 at index 0 and effect sheet 24 at index 1, so changing the order would renumber the
  // sheets.
  int index = 0;
  for (int w : weaponExtra) items.push_back({K::EffectWeaponSheet, w, 0, index++});
  for (int e : sheets) items.push_back({K::EffectSheet, e, 0, index++});
  return items;
}

// Lists what one side needs to be drawn. unitTable must be the table the timeline was set up from,
// because unitRecord indexes it unchecked.
std::vector<KRVCSkirmexLoadItem> planSideGraphics(const KRVCSkirmexTimeline& t,
                                                  std::span<const KRVCSkirmexUnitData> unitTable, int side) {
  using K = KRVCSkirmexLoadKind;
  const KRVCSkirmexSide& s = t.sides[side];
  const KRVCSkirmexSide& o = t.sides[1 - side];
  std::vector<KRVCSkirmexLoadItem> items;
  if (s.country == kSkirmexNoTroopCountry) items.push_back({K::FramePicture, 0});
  const int c = s.category;
  // These categories have separate unit sheets for attacker (1) and defender (2), where others use
  // 0, and a narrow version of the sky in a narrow window.
  const bool ownSheets = c == 5 || c == 38 || c == 39;
  int background = s.background;
  if (background == kSkirmexBackgroundSky && !t.wide[side] && ownSheets) background = kSkirmexBackgroundSkyNarrow;
  items.push_back({K::Background, background});
  items.push_back({K::UnitSheet, unitTable[s.unitRecord].sprite, ownSheets ? side + 1 : 0});
  for (const KRVCSkirmexLoadItem& item : planEffectSheets(s.effect, o.background)) items.push_back(item);
  int e1 = -1, e2 = -1;
  // The opponent's effect matters here: these five switch categories 20 and 23 to 26 from
  // explosion sheet 16 to 18.
  const bool droppedOn = o.effect == 13 || o.effect == 72 || o.effect == 73 || o.effect == 76 || o.effect == 77;
  switch (c) {
    case 0: case 2: case 3: case 4: case 6: case 31: e1 = 13; e2 = 14; break;
    case 1: case 7: case 8: case 9: case 36: case 37: e1 = 13; e2 = 13; break;
    case 5: case 38: case 39: e1 = 14; e2 = 15; break;
    case 20: case 23: case 24: case 25: case 26: e1 = e2 = droppedOn ? 18 : 16; break;
    case 22: case 30: case 32: e1 = e2 = 16; break;
    case 21: case 27: case 28: case 29: e1 = e2 = 19; break;
    default:
      // A category that matches neither a case nor 10 to 19, such as 33, keeps -1 and gets no
      // explosion sheets.
      if (c >= 10 && c <= 19) {
        e1 = 20;
        e2 = 21;
      }
  }
  if (e1 >= 0) {
    // Both positions are listed even when the sheet is the same, as with 13 and 13, so index 0 and
    // index 1 are both filled.
    items.push_back({K::ExplosionSheet, e1, 0, 0});
    items.push_back({K::ExplosionSheet, e2, 0, 1});
  }
  return items;
}
