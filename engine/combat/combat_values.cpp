/*
 * Computes how well one troop can hurt another and picks weapon slots from the result. Attack
 * value combines the table value with rank, evasion and ECM cover; defence value combines its own
 * table value with rank, terrain and encirclement. The damage estimate joins the two, and the
 * weapon choices rank slots by that estimate. The per-fight formulas at the end take finished
 * values instead of troops and can add chance. Nothing here changes a troop, and KRVCCombatValues
 * offers many of the same functions through an object installed in the game.
 */
#include "engine/combat/combat_values.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "world/model/game.h"
#include "world/rules/side_maps.h"

namespace {

// The cap lies far above 100 because defence is taken off later: 999 against a defence of 95 still
// leaves a 49 percent chance.
constexpr int kAttackCap = 999;
constexpr int kGuidedFlag = 0x40;
constexpr int kNearFlag = 0x01;
constexpr int kFarFlag = 0x02;
constexpr int kAttackUseFlag = 0x08;
constexpr int kReturnFireFlag = 0x10;
constexpr int kBallisticMissile = 2;
constexpr int kSeaDomain = 3;
constexpr int kHighAirDomain = 0;
constexpr int kEwAircraftClass = 6;
constexpr int kAegisCruiserClass = 41;
constexpr int kAegisDestroyerClass = 43;

// Products are formed in 64 bits and saturate here instead of overflowing on the way back to int.
int clampToInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

// One troop as the formulas see it.
struct Fighter {
  // References, not copies: a Fighter is a short-lived view that must not outlive the troop it
  // reads.
  const KRVCGame& game;
  const KRVCTroop& troop;
  int list;
  int index;

  Fighter(const KRVCGame& g, int l, int i) : game(g), troop(g.getTroop(l, i)), list(l), index(i) {}
  const KRVCWorldTables& tables() const { return game.getTables(); }
  int weapon() const { return troop.m_weapon; }
  // Fitness is the troop's own test, so every reader agrees on it.
  bool isFit() const { return troop.isFitForAction(); }
  // The demolition choices keep their own test: fatigue of 50 or more.
  bool isFitToDestroy() const {
    return !(game.isRuleOn(KRVCGame::kRuleFatigue) && troop.m_fatigue >= KRVCTroop::kMaxFatigue);
  }
  // Loaded means armed with ammunition left; reloading is a separate test that some choices make
  // and others leave out.
  bool isLoaded(int slot) const { return tables().hasArmament(weapon(), slot) && troop.m_ammo[slot] > 0; }
  int flags(int slot) const { return tables().getSlotFlags(weapon(), slot); }
  int range(int slot) const { return tables().getSlotRange(weapon(), slot); }
  int attack(int slot, int kind) const { return tables().getSlotAttack(weapon(), slot, kind); }
  int demolition(int slot) const { return tables().getSlotDemolition(weapon(), slot); }
  bool isBallistic(int slot) const { return tables().getSlotArmamentType(weapon(), slot) == kBallisticMissile; }
  int units() const {
    const int s = tables().getStrengthPerUnit(weapon());
    // Rounds up, so a damaged unit still counts: strength 21 at 10 per unit is 3 units. The guard
    // avoids a division by zero.
    return s <= 0 ? 0 : (troop.m_strength + s - 1) / s;
  }
  KRVCPoint hex() const { return {troop.m_col, troop.m_row}; }
};

// A troop on the map that its list can count on: in use, neither in production nor being placed.
bool isPresent(const KRVCTroop& t) { return t.m_inUse == 1 && t.m_actionState != 24 && t.m_actionState != 25; }

int nearestOfClasses(const KRVCGame& game, int list, const KRVCPoint& hex, std::initializer_list<int> classes) {
  // 100 stands for none found and lies beyond the radii getEcmCover accepts. The protected troop
  // is not left out, so a ship of a listed class covers itself at distance 0.
  int best = 100;
  for (int i = 0; i < game.getTroopCount(list); ++i) {
    const KRVCTroop& t = game.getTroop(list, i);
    if (!isPresent(t)) continue;
    const int unitClass = game.getTables().getUnitClass(t.m_weapon);
    if (std::find(classes.begin(), classes.end(), unitClass) == classes.end()) continue;
    best = std::min(best, getHexDistance(hex, {t.m_col, t.m_row}));
  }
  return best;
}

// The ranking shared by both weapon choices: the slot that destroys most wins, and when none
// destroys anything the slot of the largest fire power.
class SlotRanking {
 public:
  SlotRanking(const Fighter& attacker, const Fighter& target, const KRVCPoint& hex)
      : m_attacker(attacker), m_target(target), m_hex(hex), m_targetUnits(target.troop.getFineUnits()) {}

  void consider(int slot, int minimumVolley) {
    int volley = 0;
    int u = estimateWeaponDamage(m_attacker.game, m_attacker.list, m_attacker.index, m_target.list, m_target.index,
                                 m_hex.x, m_hex.y, slot, &volley);
    // Tested before either ranking, so a slot with too small a volley cannot become the fallback
    // either.
    if (volley < minimumVolley) return;
    if (u > 0) {
      // Overkill earns nothing: against 10 units, estimates of 14 and 25 both count as 10 and go
      // to the tie rule. Both numbers are in tenths for a one-unit weapon.
      u = std::min(u, m_targetUnits);
      // The m_best test must stay first, because winsTie reads the tables with m_best as the slot.
      if (m_best < 0 || u > m_bestDamage || (u == m_bestDamage && winsTie(slot))) {
        m_best = slot;
        m_bestDamage = u;
      }
    }
    // When no slot destroys anything the strongest slot still fires, even at a fire power of 0.
    const int power = getFirePower(m_attacker.game, m_attacker.list, m_attacker.index, m_target.list, m_target.index, slot);
    // The strict comparison keeps the lower slot when powers are equal.
    if (m_fallback < 0 || power > m_fallbackPower) {
      m_fallback = slot;
      m_fallbackPower = power;
    }
  }
  int result() const { return m_best >= 0 ? m_best : m_fallback; }

 private:
  // If both slots wipe out the target, the cheaper shot wins; otherwise the higher attack against
  // the target's kind does. A full tie keeps the earlier slot.
  bool winsTie(int slot) const {
    const auto& t = m_attacker.tables();
    if (m_bestDamage == m_targetUnits) {
      return t.getSlotShotPrice(m_attacker.weapon(), slot) < t.getSlotShotPrice(m_attacker.weapon(), m_best);
    }
    const int kind = t.getTargetKind(m_target.weapon());
    return m_attacker.attack(slot, kind) > m_attacker.attack(m_best, kind);
  }

  // Both fighters belong to the caller and must outlive the ranking.
  const Fighter& m_attacker;
  const Fighter& m_target;
  KRVCPoint m_hex;
  int m_targetUnits;
  int m_best = -1;
  int m_bestDamage = 0;
  int m_fallback = -1;
  int m_fallbackPower = 0;
};

// Largest range over the loaded slots that pass the test; 0 for a troop that is not fit.
template <class Test>
int largestRange(const KRVCGame& game, int list, int index, Test test) {
  const Fighter f(game, list, index);
  if (!f.isFit()) return 0;
  int best = 0;
  for (int s = 0; s < KRVCTroop::kSlotCount; ++s) {
    // Reloading and the near and far flags are ignored, so this is what the troop can reach in
    // principle, not necessarily this turn.
    if (f.isLoaded(s) && test(f, s)) best = std::max(best, f.range(s));
  }
  return best;
}

}  // namespace

// Ammunition is not checked here; callers that care test the slot themselves. The given hex
// matters only for ECM cover against guided weapons.
int getAttackValue(const KRVCGame& game, int list, int index, int targetList, int targetIndex, int col, int row, int slot) {
  const Fighter a(game, list, index);
  const Fighter t(game, targetList, targetIndex);
  if (!a.isFit() || !a.tables().hasArmament(a.weapon(), slot)) return 0;
  std::int64_t v = a.attack(slot, a.tables().getTargetKind(t.weapon()));
  // Returned before the final clamp, which would lift it to 1 and make a weapon useless against
  // this kind look usable.
  if (v <= 0) return static_cast<int>(v);
  // A base of 40 at rank 3 gains 21 percent, truncated to 8, and becomes 48.
  if (game.isRuleOn(KRVCGame::kRuleExperience)) v = v + v * getRankBonus(game, list, index) / 100;
  if (a.flags(slot) & kGuidedFlag) {
    const int e = a.tables().getPackEvasion(t.weapon(), t.troop.m_pack);
    const int c = getEcmCover(game, targetList, col, row, a.tables().getDomain(t.weapon()));
    // Evasion is applied first, then cover, each truncated: 60 with evasion 20 gives 48, and cover
    // 30 leaves 33.
    v = (100 - c) * ((100 - e) * v / 100) / 100;
  }
  return static_cast<int>(std::clamp<std::int64_t>(v, 1, kAttackCap));
}

// Returns a percentage, and only where the jamming map holds this list's side at the hex. At sea
// it falls from 70 at distance 0 to 10 at distance 6; in high air from 60 to 10 at distance 5.
// Other domains get 0.
int getEcmCover(const KRVCGame& game, int list, int col, int row, int domain) {
  if (list < 0 || list >= KRVCGame::kCountries || !game.isOnMap(col, row)) return 0;
  if (!game.getJammingMap().testSide(list, col, row)) return 0;
  const KRVCPoint hex{col, row};
  if (domain == kSeaDomain) {
    const int d = nearestOfClasses(game, list, hex, {kAegisCruiserClass, kAegisDestroyerClass});
    if (d <= 6) return (7 - d) * 10;
  } else if (domain == kHighAirDomain) {
    const int d = nearestOfClasses(game, list, hex, {kEwAircraftClass});
    if (d <= 5) return (6 - d) * 10;
  }
  return 0;
}

// Seven percent per rank, so rank 3 gives 21, and 0 with the experience rule off.
int getRankBonus(const KRVCGame& game, int list, int index) {
  return game.isRuleOn(KRVCGame::kRuleExperience) ? 7 * game.getTroop(list, index).getRank() : 0;
}

// Sums what the supporting list's other troops next to the hex could do to the encircled troop, as
// a percentage taken off its defence. It calls getAttackValue, which must not call back into
// encirclement or defence, or the two would recurse.
int getEncirclement(const KRVCGame& game, int supportList, int supportIndex, int list, int index, int col, int row) {
  if (!game.isRuleOn(KRVCRuleEncirclement)) return 0;
  std::int64_t sum = 0;
  std::vector<KRVCTroopRef> troops;
  for (int d = 0; d < kHexDirections; ++d) {
    KRVCPoint n;
    game.getNeighbourHex(n, col, row, d);
    if (n.x < 0) continue;
    troops.clear();
    game.listHexTroops(n.x, n.y, troops);
    for (const KRVCTroopRef& ref : troops) {
      // The supporting troop itself is left out, since it is already the one fighting.
      if (ref.list != supportList || ref.index == supportIndex) continue;
      const Fighter helper(game, ref.list, ref.index);
      int best = 0;
      for (int s = 0; s < KRVCTroop::kSlotCount; ++s) {
        if (helper.isLoaded(s)) best = std::max(best, getAttackValue(game, ref.list, ref.index, list, index, col, row, s));
      }
      // Each helper counts once, with its best loaded weapon: attack 30 with 10 fine units adds
      // 30, which becomes 6 after the division by 5.
      if (best > 0) sum += std::int64_t{best} * helper.troop.getFineUnits() / 10;
    }
  }
  if (sum <= 0) return 0;
  sum /= 5;
  // Slight pressure still counts: a sum of 4 gives 1, not 0. There is no upper limit at 100.
  return sum == 0 ? 1 : clampToInt(sum);
}

// Rank, terrain and encirclement are applied in turn: 40 at rank 2 becomes 45, terrain 20 makes it
// 54, and encirclement 10 leaves 48. Encirclement above 100 turns the result negative, which
// raises the hit chance above the attack value.
int getDefenceValue(const KRVCGame& game, int list, int index, int col, int row, int attackerList, int attackerIndex,
                    int attackerBaseKind) {
  const Fighter defender(game, list, index);
  const auto& tables = defender.tables();
  std::int64_t d = tables.getDefence(defender.weapon(), attackerBaseKind);
  if (game.isRuleOn(KRVCGame::kRuleExperience)) d = d + d * getRankBonus(game, list, index) / 100;
  const std::int64_t t = game.isOnMap(col, row) ? tables.getLandAvoidance(game.getCell(col, row).m_land, tables.getMoveType(defender.weapon())) : 0;
  const std::int64_t e = getEncirclement(game, attackerList, attackerIndex, list, index, col, row);
  return clampToInt((100 - e) * (d + d * t / 100) / 100);
}

// Leaves out the number of units, which is the same for each slot of one troop and so cannot
// change their ranking. Cover is judged at the target's current hex.
int getFirePower(const KRVCGame& game, int list, int index, int targetList, int targetIndex, int slot) {
  const Fighter a(game, list, index);
  const KRVCTroop& t = game.getTroop(targetList, targetIndex);
  const std::int64_t damage = a.tables().getSlotDamage(a.weapon(), slot);
  return clampToInt(damage * getAttackValue(game, list, index, targetList, targetIndex, t.m_col, t.m_row, slot));
}

// Slot damage 4 with 10 units gives a volley of 30. Attack 50 against defence 40 turns that into 9
// strength lost, or 3 units at 3 strength each.
int estimateWeaponDamage(const KRVCGame& game, int list, int index, int targetList, int targetIndex, int col, int row,
                         int slot, int* volley) {
  const Fighter a(game, list, index);
  const Fighter t(game, targetList, targetIndex);
  const auto& tables = a.tables();
  const std::int64_t attack = getAttackValue(game, list, index, targetList, targetIndex, col, row, slot);
  const std::int64_t defence =
      getDefenceValue(game, targetList, targetIndex, col, row, list, index, tables.getBaseTargetKind(a.weapon()));
  const std::int64_t shots = std::int64_t{tables.getSlotDamage(a.weapon(), slot)} * a.units() * 3 / 4;
  // Written before the early return, so the caller gets a volley even when the estimate is 0.
  if (volley != nullptr) *volley = clampToInt(shots);
  const int strengthPerUnit = tables.getStrengthPerUnit(t.weapon());
  if (strengthPerUnit <= 0) return 0;
  // Scaling before the division keeps partial losses of a one-unit weapon visible: 9 lost out of
  // 20 gives 4 tenths instead of 0.
  const int m = tables.getUnitsPerTroop(t.weapon()) == 1 ? 10 : 1;
  return clampToInt(m * ((100 - defence) * shots * attack / 10000) / strengthPerUnit);
}

// Returns -1 when the troop is unfit or no slot passes. Without the range check, distance,
// reloading and the near and far flags are all ignored.
int chooseAttackWeapon(const KRVCGame& game, int list, int index, int targetList, int targetIndex, bool checkRange,
                       bool attackUse, int minimumVolley, bool ballisticOnly) {
  const Fighter a(game, list, index);
  const Fighter t(game, targetList, targetIndex);
  if (!a.isFit()) return -1;
  const int distance = checkRange ? getHexDistance(a.hex(), t.hex()) : 0;
  const int useFlag = attackUse ? kAttackUseFlag : kReturnFireFlag;
  SlotRanking ranking(a, t, t.hex());
  for (int s = 0; s < KRVCTroop::kSlotCount; ++s) {
    // The inequality selects exactly one kind: either ballistic slots alone or none of them.
    if (!a.isLoaded(s) || (a.flags(s) & useFlag) == 0 || a.isBallistic(s) != ballisticOnly) continue;
    if (checkRange) {
      if (a.range(s) < distance || a.troop.m_reload[s] != 0) continue;
      if ((a.flags(s) & (distance > 1 ? kFarFlag : kNearFlag)) == 0) continue;
    }
    ranking.consider(s, minimumVolley);
  }
  return ranking.result();
}

// Judges the target at the given hex, which may differ from where it stands. A slot needs all
// required flags and no excluded one. Reloading is not tested, unlike in chooseAttackWeapon.
int chooseWeaponByFlags(const KRVCGame& game, int list, int index, int targetList, int targetIndex, int col, int row,
                        int required, int excluded, int distance, bool ballisticOnly, bool checkRange) {
  const Fighter a(game, list, index);
  const Fighter t(game, targetList, targetIndex);
  if (!a.isFit()) return -1;
  // A distance of -1 asks for it to be measured from the troop's own hex; another value is taken
  // as given, so a caller can supply a different firing hex.
  if (checkRange && distance == -1) distance = getHexDistance(a.hex(), {col, row});
  SlotRanking ranking(a, t, {col, row});
  for (int s = 0; s < KRVCTroop::kSlotCount; ++s) {
    if (!a.isLoaded(s) || a.isBallistic(s) != ballisticOnly) continue;
    const int flags = a.flags(s);
    if ((flags & required) != required || (flags & excluded) != 0) continue;
    if (checkRange) {
      if (a.range(s) < distance) continue;
      if ((flags & (distance <= 1 ? kNearFlag : kFarFlag)) == 0) continue;
    }
    ranking.consider(s, 0);
  }
  return ranking.result();
}

// Takes the first slot that qualifies, not the strongest; chooseDestroyWeapon compares demolition
// values.
int findDestroyWeapon(const KRVCGame& game, int list, int index, int required, int excluded) {
  const Fighter f(game, list, index);
  if (!f.isFitToDestroy()) return -1;
  for (int s = 0; s < KRVCTroop::kSlotCount; ++s) {
    if (!f.isLoaded(s) || f.isBallistic(s)) continue;
    const int flags = f.flags(s);
    if ((flags & required) == required && (flags & excluded) == 0 && f.demolition(s) > 0) return s;
  }
  return -1;
}

int chooseDestroyWeapon(const KRVCGame& game, int list, int index, int minimumRange, bool skipReloading) {
  const Fighter f(game, list, index);
  if (!f.isFitToDestroy()) return -1;
  int best = -1;
  for (int s = 0; s < KRVCTroop::kSlotCount; ++s) {
    if (!f.isLoaded(s) || f.isBallistic(s) || f.range(s) < minimumRange || f.demolition(s) <= 0) continue;
    if (skipReloading && f.troop.m_reload[s] != 0) continue;
    // The test for no slot yet must come first, since demolition(-1) would index the table. Equal
    // values keep the lower slot.
    if (best < 0 || f.demolition(s) > f.demolition(best)) best = s;
  }
  return best;
}

int getMaxWeaponRange(const KRVCGame& game, int list, int index) {
  return largestRange(game, list, index, [](const Fighter&, int) { return true; });
}

int getMaxRangeAgainst(const KRVCGame& game, int list, int index, int kind) {
  return largestRange(game, list, index, [kind](const Fighter& f, int s) { return f.attack(s, kind) > 0; });
}

// Relies on the near flag alone and does not compare the range.
bool canAttackAdjacent(const KRVCGame& game, int list, int index, int kind) {
  const Fighter f(game, list, index);
  if (!f.isFit()) return false;
  for (int s = 0; s < KRVCTroop::kSlotCount; ++s) {
    if (f.isLoaded(s) && f.attack(s, kind) > 0 && (f.flags(s) & kNearFlag)) return true;
  }
  return false;
}

int getMaxDestroyRange(const KRVCGame& game, int list, int index) {
  return largestRange(game, list, index, [](const Fighter& f, int s) { return f.demolition(s) > 0; });
}

int getMaxMissileRange(const KRVCGame& game, int list, int index) {
  return largestRange(game, list, index, [](const Fighter& f, int s) { return f.isBallistic(s); });
}

int getMaxMissileDestroyRange(const KRVCGame& game, int list, int index) {
  return largestRange(game, list, index, [](const Fighter& f, int s) { return f.isBallistic(s) && f.demolition(s) > 0; });
}

// Attack 60 against defence 30 gives 42 percent. A positive attack keeps at least 1 percent
// however strong the defence, while zero or less is returned unchanged and draws no random number.
int getHitChance(KRVCGame& game, const KRVCCombatantValues& side, const KRVCCombatantValues& other, bool random) {
  std::int64_t v = side.attackValue;
  if (v <= 0) return static_cast<int>(v);
  // A draw of 0 scales the attack to 95 percent, a draw of 10 to 105.
  if (random) v = v * (game.getRandom(0, 10) + 95) / 100;
  v = (100 - std::int64_t{other.defenceValue}) * v / 100;
  return static_cast<int>(std::clamp<std::int64_t>(v, 1, 100));
}

int getDamagePerHit(KRVCGame& game, const KRVCCombatantValues& side, bool random) {
  const int p = side.damagePerHit;
  if (p <= 1) return p;
  const int h = (p + 1) / 2;
  // The fixed value is about three quarters: 8 gives 6.
  if (!random) return std::max(p * 3 / 4, h);
  // The upper bound lies above p on purpose of the cap: for 8 the bounds are 4 and 11, and draws
  // above 8 count as 8, which weights the result towards full damage.
  return std::min(static_cast<int>(game.getRandom(h, 2 * p - h - 1)), p);
}

int getExpectedDamage(KRVCGame& game, const KRVCCombatantValues& side, const KRVCCombatantValues& other) {
  // Hits are truncated before damage is applied: 42 percent of a volley of 30 is 12 hits, and at 6
  // each that is 72.
  const std::int64_t hits = std::int64_t{getHitChance(game, side, other, false)} * side.volley / 100;
  return clampToInt(hits * getDamagePerHit(game, side, false));
}

// The leading :: in these forwarders is needed, because the plain name would find the member
// itself.
int KRVCCombatValues::chooseAttackWeapon(int list, int index, int targetList, int targetIndex, bool checkRange,
                                         bool attackUse, int minimumVolley, bool ballisticOnly) const {
  return ::chooseAttackWeapon(m_game, list, index, targetList, targetIndex, checkRange, attackUse, minimumVolley, ballisticOnly);
}
int KRVCCombatValues::chooseWeaponByFlags(int list, int index, int targetList, int targetIndex, int col, int row,
                                          int required, int excluded, int distance, bool ballisticOnly, bool checkRange) const {
  return ::chooseWeaponByFlags(m_game, list, index, targetList, targetIndex, col, row, required, excluded, distance,
                               ballisticOnly, checkRange);
}
int KRVCCombatValues::findDestroyWeapon(int list, int index, int required, int excluded) const {
  return ::findDestroyWeapon(m_game, list, index, required, excluded);
}
int KRVCCombatValues::estimateWeaponDamage(int list, int index, int targetList, int targetIndex, int col, int row,
                                           int slot) const {
  return ::estimateWeaponDamage(m_game, list, index, targetList, targetIndex, col, row, slot);
}
int KRVCCombatValues::getMaxWeaponRange(int list, int index) const { return ::getMaxWeaponRange(m_game, list, index); }
int KRVCCombatValues::getMaxRangeAgainst(int list, int index, int kind) const {
  return ::getMaxRangeAgainst(m_game, list, index, kind);
}
bool KRVCCombatValues::canAttackAdjacent(int list, int index, int kind) const {
  return ::canAttackAdjacent(m_game, list, index, kind);
}
int KRVCCombatValues::getMaxDestroyRange(int list, int index) const { return ::getMaxDestroyRange(m_game, list, index); }
int KRVCCombatValues::getMaxMissileRange(int list, int index) const { return ::getMaxMissileRange(m_game, list, index); }
int KRVCCombatValues::getMaxMissileDestroyRange(int list, int index) const {
  return ::getMaxMissileDestroyRange(m_game, list, index);
}

// The game takes ownership of a rules object that is bound to that same game.
void installCombatRules(KRVCGame& game) { game.setCombatRules(std::make_unique<KRVCCombatValues>(game)); }
