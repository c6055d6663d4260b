/*
 * Works out one fight between the two entries of the world's combat record and carries the outcome
 * into the world. runBattle builds a BattleStep on a copy of that record; misfire and critical
 * rolls come first because the volleys depend on them, then come the volleys, the blast on
 * neighbouring hexes and the experience. The copy is stored back, the fight is shown, and only
 * then are the two fighters' losses applied. Blast damage reaches its victims at once, but their
 * removal waits. fillSkirmexParticipants turns the stored record into data for the battle scene.
 */
#include "engine/combat/battle_step.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/clock/engine_ports.h"
#include "engine/combat/combat_record.h"
#include "world/data/game_tables.h"
#include "world/data/names.h"
#include "world/model/game.h"

namespace {

constexpr int kAreaFlag = 0x04;
constexpr int kWarheadClass = 34;
// One shot in N misfires, with N picked by the attacker's rank: rank 0 gives 1 in 20 (5 %), rank 5
// gives 1 in 100.
constexpr int kMisfireOdds[] = {20, 40, 60, 80, 90, 100};
constexpr int kExperienceCap = KRVCTroop::kMaxExperience;
// Stands in for a column or row in display calls when the viewer may not see the hex.
constexpr int kHidden = 255;
// The explosion of a shell landing: with its sound, the small size.
constexpr int kLandingSound = 1;
constexpr int kSmallExplosion = 0;

struct TroopRef {
  int list;
  int index;
};

// Serves a single fight: the flags, hit counts and victim list start empty and are not reset by
// run().
class BattleStep {
 public:
  BattleStep(KRVCGame& world, KRVCBattleDisplay& display)
      : m_world(world), m_display(display), m_record(KRVCCombatRecord::fromWorld(world)) {}

  void run() {
    KRVCCombatant& a = m_record.attacker();
    KRVCCombatant& d = m_record.defender();
    // The world's critical flags outlive a fight, so both are cleared here; volley() sets one
    // again only when a critical shot really hits.
    m_world.setCriticalHit(0, false);
    m_world.setCriticalHit(1, false);
    // Distance and domain belong to the chosen target and stay so after a misfire moves the
    // defender entry to another hex.
    m_dist = getHexDistance(KRVCPoint{a.col, a.row}, KRVCPoint{d.col, d.row});
    m_domain = m_world.getTables().getDomain(d.weapon);
    const int aUnitsBefore = m_record.getUnitsBefore(m_world, 0);

    rollMisfire();
    rollCriticals();
    int damageToD = volley(0);
    // A stray shot on a friend costs nothing when friendly-fire damage is off; the hits are
    // cleared too, so the battle scene does not report them.
    if (m_misfire && d.list >= 0 && isFriendOf(d.country, a.country) && !m_world.isRuleOn(KRVCRuleFriendlyFireDamage)) {
      damageToD = 0;
      m_hits[0] = 0;
    }
    if (d.list >= 0) d.strengthAfter = static_cast<std::int16_t>(std::max(0, d.strengthAfter - damageToD));
    int damageToA = 0;
    if (d.list >= 0 && d.attack >= 1) {
      // Beyond one hex the attacker fires first, so the defender answers with the volley its
      // remaining strength allows. At one hex both sides fire with the volleys they started with.
      if (m_dist > 1) m_record.setVolleyFromStrengthAfter(m_world, 1);
      damageToA = volley(1);
    }
    areaEffect();
    a.strengthAfter = static_cast<std::int16_t>(std::max(0, a.strengthAfter - damageToA));
    gainExperience();
    if (a.list >= 0 && d.list >= 0)
      m_world.getHistory().addBattle(a.list, a.troop, d.list, d.troop, m_record.getUnitsAfter(m_world, 0), aUnitsBefore,
                                     m_record.getUnitsAfter(m_world, 1), m_record.getUnitsBefore(m_world, 1), false);
    // The record shows the outcome to the windows that read it during and after the display.
    m_record.storeInto(m_world);

    // A stop during the display still leaves the fight applied whole.
    bool stopped = false;
    try {
      show();
    } catch (const KRVCThinkProcActionExp&) {
      stopped = true;
    }
    applyResults();
    // Thrown again only after applyResults, so the caller still sees the stop but the world holds
    // the complete outcome.
    if (stopped) throw KRVCThinkProcActionExp{};
  }

 private:
  // Reads one direction only: the bit of the second country in the first one's alliance mask. For
  // country 2 that is 1 << 2 = 4. Callers must pass a real country, not an empty entry's.
  bool isFriendOf(int country, int of) const {
    return country == of || (m_world.getCountry(country).m_alliance & (1 << of)) != 0;
  }
  int rankOf(const KRVCCombatant& e) const {
    return m_world.isRuleOn(KRVCRuleExperience) ? m_world.getTroop(e.list, e.troop).getRank() : 0;
  }
  // Takes the rank from the experience kept in the record, whereas rankOf reads the troop in the
  // world, which the blast may have changed by then.
  static int rankBefore(const KRVCCombatant& e) { return KRVCTroop::rankAt(e.experienceBefore); }
  bool isPresent(int list, int index) const {
    const KRVCTroop* t = m_world.findTroop(list, index);
    return t != nullptr && t->getAliveState() == 1;
  }
  int viewerMask() const { return m_world.getGameStatus().m_viewerMask; }
  bool seenByViewer(const KRVCCombatant& e) const {
    return e.list >= 0 && m_world.isTroopVisibleToMask(viewerMask(), e.list, e.troop);
  }

  void rollMisfire() {
    KRVCCombatant& a = m_record.attacker();
    KRVCCombatant& d = m_record.defender();
    if (!m_world.isRuleOn(KRVCRuleFriendlyFire) || m_dist <= 1) return;
    const int odds = kMisfireOdds[std::clamp(rankOf(a), 0, 5)];
    // With odds of 20 the draw runs from 0 to 19 and only 0 is a misfire.
    if (m_world.getRandom(0, odds - 1) != 0) return;
    m_misfire = true;
    // Must be decided before the defender entry is replaced below, because it asks about the
    // target originally aimed at.
    if (!seenByViewer(a) && !seenByViewer(d)) m_hidden = true;
    const int start = m_world.getRandom(0, 5);
    KRVCPoint hex{-1, -1};
    // Goes round the six neighbours from a random direction and takes the first on the map; a
    // start of 4 tries 4, 5, 0, 1, 2, 3. Near the map edge a landing hex is thus still found.
    for (int i = 0; i < 6; ++i) {
      KRVCPoint n;
      m_world.getNeighbourHex(n, d.col, d.row, (start + i) % 6);
      if (m_world.isOnMap(n.x, n.y)) {
        hex = n;
        break;
      }
    }
    if (hex.x < 0) return;  // a one-hex map: the shot stays on its target
    KRVCTroopRef ref;
    if (m_world.getHexTroop(hex.x, hex.y, m_domain, ref) && isPresent(ref.list, ref.index) &&
        m_world.getTables().getDomain(m_world.getTroop(ref.list, ref.index).m_weapon) == m_domain) {
      // The figures in the record were worked out for the chosen target, so the forecast has to
      // run again for the troop now hit.
      m_record.setDefender(m_world, ref.list, ref.index);
      d.slot = -1;
      m_record.forecast(m_world);
    } else {
      // The shot lands where no suitable troop stands. The entry keeps its country and weapon, so
      // volley(0) still has a target to roll against, but run() applies no damage while list is
      // negative.
      d.list = -1;
      d.slot = -1;
    }
    d.col = hex.x;
    d.row = hex.y;
  }

  void rollCriticals() {
    for (int side = 0; side < 2; ++side) {
      const KRVCCombatant& e = m_record.entries[side];
      if (e.list < 0) continue;
      // Percent chance: rank 0 gives 5, rank 3 gives 7 * 3 + 5 = 26, rank 5 gives 40. With the
      // experience rule off it is 5 for everyone.
      const int chance = m_world.isRuleOn(KRVCRuleExperience) ? 7 * rankOf(e) + 5 : 5;
      if (m_world.isRuleOn(KRVCRuleCriticalHit) && m_world.getRandom(0, 99) < chance) m_critical[side] = true;
    }
  }

  // The volley of one side against the other; the damage it deals.
  int volley(int side) {
    const KRVCCombatant& s = m_record.entries[side];
    const KRVCCombatant& o = m_record.entries[1 - side];
    const KRVCCombatantValues mine = m_record.valuesOf(side);
    const KRVCCombatantValues theirs = m_record.valuesOf(1 - side);
    const int h = getHitChance(m_world, mine, theirs, true);
    int damage = 0;
    for (int shot = 0; shot < s.volley; ++shot) {
      // The draw is 0 to 99, so a hit chance of 30 hits on 0 to 29.
      if (m_world.getRandom(0, 99) >= h) continue;
      ++m_hits[side];
      if (m_critical[side]) {
        damage += s.damagePerHit;
        m_world.setCriticalHit(side, true);
      } else {
        damage += getDamagePerHit(m_world, mine, true);
      }
    }
    if (!m_critical[side] && o.country >= 0) {
      const auto& tables = m_world.getTables();
      const int expected = getExpectedDamage(m_world, mine, theirs);
      // Three tenths of the target's full strength: 10 units of 10 strength give a band of 30.
      // With 50 expected, damage is held within 20 to 80, so even a volley without a hit deals 20.
      // Critical volleys skip this limit.
      const int band = tables.getUnitsPerTroop(o.weapon) * tables.getStrengthPerUnit(o.weapon) * 3 / 10;
      // The inner max keeps the upper bound from falling below the lower one, which std::clamp
      // requires.
      damage = std::clamp(damage, expected - band, std::max(expected - band, expected + band));
    }
    return damage;
  }

  void areaEffect() {
    const KRVCCombatant& a = m_record.attacker();
    const KRVCCombatant& d = m_record.defender();
    const auto& tables = m_world.getTables();
    if (a.slot < 0) return;
    // At one hex only this unit class spreads its blast; the attacker then stands in the ring
    // itself and can be among the victims.
    if (!(m_dist > 1 || tables.getUnitClass(a.weapon) == kWarheadClass)) return;
    if ((tables.getSlotFlags(a.weapon, a.slot) & kAreaFlag) == 0) return;
    m_area = true;
    // A second record pairs the same attacker and slot with each victim in turn, leaving the main
    // fight's record untouched.
    KRVCCombatRecord area;
    area.setAttackerAt(m_world, a.list, a.troop, a.col, a.row);
    area.attacker().slot = a.slot;
    std::vector<KRVCTroopRef> troops;
    // Covers the six hexes around the impact, not the impact hex, whose troop was dealt with by
    // the main volley.
    for (int dir = 0; dir < 6; ++dir) {
      KRVCPoint n;
      m_world.getNeighbourHex(n, d.col, d.row, dir);
      if (!m_world.isOnMap(n.x, n.y)) continue;
      troops.clear();
      m_world.listHexTroops(n.x, n.y, troops);
      for (const KRVCTroopRef& ref : troops) {
        const int country = KRVCGame::countryOfList(ref.list);
        if (!m_world.isRuleOn(KRVCRuleFriendlyFireDamage) && isFriendOf(country, a.country)) continue;
        if (!isPresent(ref.list, ref.index)) continue;
        area.setDefender(m_world, ref.list, ref.index);
        area.forecastArea(m_world);
        if (area.attacker().attack <= 0) continue;
        const int h = getHitChance(m_world, area.valuesOf(0), area.valuesOf(1), true);
        int damage = 0;
        for (int shot = 0; shot < area.attacker().volley; ++shot) {
          if (m_world.getRandom(0, 99) < h) {
            ++m_hits[0];
            damage += area.attacker().damagePerHit;
          }
        }
        KRVCCombatant& victim = area.defender();
        victim.strengthAfter = static_cast<std::int16_t>(std::max(0, victim.strengthAfter - damage));
        // A troop caught by the blast learns little from it: one point, where a fight teaches tens.
        if (m_world.isRuleOn(KRVCRuleExperience))
          victim.experienceAfter = static_cast<std::int16_t>(std::min(kExperienceCap, victim.experienceAfter + 1));
        // Written to the world at once, unlike the main fight. A victim at zero strength is only
        // noted below, so it still exists when show() draws its end.
        area.applyEntry(m_world, 1);
        m_world.getHistory().addBattle(a.list, a.troop, ref.list, ref.index, m_record.getUnitsAfter(m_world, 0),
                                       m_record.getUnitsBefore(m_world, 0), area.getUnitsAfter(m_world, 1),
                                       area.getUnitsBefore(m_world, 1), true);
        if (victim.strengthAfter == 0) m_areaDestroyed.push_back(TroopRef{ref.list, ref.index});
      }
    }
  }

  void gainExperience() {
    KRVCCombatant& a = m_record.attacker();
    KRVCCombatant& d = m_record.defender();
    if (!m_world.isRuleOn(KRVCRuleExperience) || d.list < 0) return;
    // The ranks the troops held before the fight: an attacker caught by its own blast has already
    // been given the point of that hit.
    const int ra = rankBefore(a);
    const int rd = rankBefore(d);
    const int aLost = m_record.getUnitsBefore(m_world, 0) - m_record.getUnitsAfter(m_world, 0);
    const int dLost = m_record.getUnitsBefore(m_world, 1) - m_record.getUnitsAfter(m_world, 1);
    // Example: a rank 1 attacker destroys 4 units of a rank 3 defender that survives: (0 + (2 + 1)
    // * 4 + 5) * 10 = 170. Losing 2 units to the defender earns that side (0 + 1 * 2 + 5) * 10 =
    // 70, as a weaker enemy adds no rank bonus.
    const int aGain = ((d.strengthAfter == 0 ? 5 : 0) + (std::max(0, rd - ra) + 1) * dLost + 5) * 10;
    const int dGain = ((a.strengthAfter == 0 ? 5 : 0) + (std::max(0, ra - rd) + 1) * aLost + 5) * 10;
    a.experienceAfter = static_cast<std::int16_t>(std::min(kExperienceCap, a.experienceAfter + aGain));
    d.experienceAfter = static_cast<std::int16_t>(std::min(kExperienceCap, d.experienceAfter + dGain));
  }

  // One map effect has been shown; a game that is not running (or stopped during the wait) ends
  // the step's display.
  void played(bool shown) {
    m_display.bringMainWindowToFront();
    // Leaves show() altogether; run() catches it, applies the results and passes it on.
    if (!shown) throw KRVCThinkProcActionExp{};
  }

  void show() {
    const KRVCCombatant& a = m_record.attacker();
    const KRVCCombatant& d = m_record.defender();
    const auto& env = m_world.environment();
    const int local = m_world.getLocalCountry();
    if (!(env.FightOfAll == 1 || local == a.country || (d.list >= 0 && local == d.country))) return;
    if (!m_display.isMainWindowShown() || m_hidden || viewerMask() == 0) return;
    // An entry without a troop counts as seen, so a shot into an empty hex can still be drawn
    // there.
    const bool aSeen = a.list < 0 || seenByViewer(a);
    const bool dSeen = d.list < 0 || seenByViewer(d);
    if (!aSeen && !dSeen) return;
    const KRVCPoint aHex = aSeen ? KRVCPoint{a.col, a.row} : KRVCPoint{kHidden, kHidden};
    const KRVCPoint dHex = dSeen ? KRVCPoint{d.col, d.row} : KRVCPoint{kHidden, kHidden};
    if (env.MapOnBombAnim == 1 || env.MovingFight == 1) {
      const KRVCPoint to = m_misfire ? KRVCPoint{kHidden, kHidden} : dHex;
      played(m_world.showDoubleExplosion(aHex.x, aHex.y, to.x, to.y));
    }
    if (m_misfire && seenByViewer(a)) m_display.showFriendlyFireNotice(a.list, a.troop);
    if (env.ShowFight == 1 && d.list >= 0 && (!m_misfire || seenByViewer(d))) {
      if (env.FightOnSkirmex == 1) {
        KRVCSkirmexParticipant participants[2];
        // Reads the combat record back from the world, so run() must have stored it before the
        // display starts.
        fillSkirmexParticipants(m_world, m_hits, participants);
        std::atomic<int> done{0};
        m_display.startBattleScene(participants, env.PlaySE == 1, &done);
        while (done.load() == 0) {
          // A stop releases the wait as it releases every other wait of the game thread.
          if (!m_world.isRunning()) throw KRVCThinkProcActionExp{};
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
      } else {
        m_display.showEasyBattleResult();
        m_display.bringMainWindowToFront();
      }
    }
    if (env.MapOnBombAnim != 1) return;
    if (dSeen && m_area) played(m_world.showMegaBomb(d.col, d.row));
    KRVCDamageNumber numbers[2];
    bool any = false;
    for (int side = 0; side < 2; ++side) {
      const KRVCCombatant& e = m_record.entries[side];
      // A side gets a number only if it is a troop and its opponent had a weapon slot to fire
      // with.
      if (e.list < 0 || m_record.entries[1 - side].slot == -1) continue;
      const bool seen = side == 0 ? aSeen : dSeen;
      KRVCDamageNumber& n = numbers[side];
      n.shown = 1;
      n.col = static_cast<std::int16_t>(seen ? e.col : kHidden);
      n.row = static_cast<std::int16_t>(seen ? e.row : kHidden);
      n.before = e.strengthBefore;
      n.after = e.strengthAfter;
      n.orderKey = static_cast<std::int8_t>(m_world.getTables().getDomain(e.weapon));
      any = true;
    }
    if (any) played(m_world.showDamageNumbers(numbers));
    for (int side = 0; side < 2; ++side) {
      const KRVCCombatant& e = m_record.entries[side];
      const bool seen = side == 0 ? aSeen : dSeen;
      if (seen) {
        if (e.list >= 0 && e.strengthAfter == 0)
          played(m_world.showBomb(e.col, e.row, e.list, e.troop));
        else if (side == 1 && m_misfire && !m_area)
          played(m_world.showExplosion(e.col, e.row, kLandingSound, kSmallExplosion));
      } else if (side == 1 && m_misfire && !m_area && e.list >= 0) {
        // The landing is drawn on its real hex even though the troop standing there is not visible
        // to the viewer.
        played(m_world.showExplosion(e.col, e.row, kLandingSound, kSmallExplosion));
      }
    }
    for (const TroopRef& victim : m_areaDestroyed) {
      if (!m_world.isTroopVisibleToMask(viewerMask(), victim.list, victim.index)) continue;
      const KRVCTroop& t = m_world.getTroop(victim.list, victim.index);
      // Frees the hex before the effect plays. applyResults makes the same call later, which then
      // changes nothing because the troop no longer holds the layer.
      takeOffHex(victim.list, victim.index);
      played(m_world.showExplosion(t.m_col, t.m_row, kLandingSound, kSmallExplosion));
    }
  }

  void takeOffHex(int list, int index) {
    const KRVCTroop& t = m_world.getTroop(list, index);
    const int layer = m_world.getTables().getDomain(t.m_weapon);
    // Clears the layer only if this very troop holds it, so another troop recorded there is left
    // alone.
    if (m_world.isOnMap(t.m_col, t.m_row) && m_world.isHexLayerHeldBy(t.m_col, t.m_row, layer, list, index))
      m_world.setHexTroop(t.m_col, t.m_row, layer, 0, 0);
  }

  void applyResults() {
    const KRVCCombatant& a = m_record.attacker();
    const KRVCCombatant& d = m_record.defender();
    for (const TroopRef& victim : m_areaDestroyed) {
      // Skips a victim whose slot is no longer in use, so no troop is destroyed twice.
      if (m_world.getTroop(victim.list, victim.index).m_inUse == 0) continue;
      takeOffHex(victim.list, victim.index);
      m_world.destroyTroop(victim.list, victim.index);
    }
    for (int side = 0; side < 2; ++side) {
      const KRVCCombatant& e = m_record.entries[side];
      if (e.list < 0) continue;
      m_record.applyEntry(m_world, side);
      if (e.strengthAfter != 0) continue;
      // A defender wiped out goes, a missile shot down in flight too (its own entry is never
      // applied, so its record still holds its strength).
      if (side == 1) {
        // Has to come before destroyTroop, since it looks up the troop's position and weapon.
        takeOffHex(e.list, e.troop);
        m_world.destroyTroop(e.list, e.troop);
      }
      // Set when either side falls to zero strength, in the order attacker, defender whichever of
      // them fell.
      m_world.setCapturePair(a.country, d.country);
    }
    // Attacking an ally ends the attacker's alliances; an attack on one's own troop breaks nothing.
    if (d.list >= 0 && d.country != a.country && !m_misfire &&
        (m_world.getCountry(a.country).m_alliance & (1 << d.country)) != 0)
      m_world.breakAlliances(a.country);
  }

  KRVCGame& m_world;
  KRVCBattleDisplay& m_display;
  KRVCCombatRecord m_record;
  int m_dist = 0;
  int m_domain = 0;
  bool m_misfire = false;
  bool m_hidden = false;
  bool m_area = false;
  bool m_critical[2] = {};
  // Hits per side; the attacker's count also includes those on blast victims.
  int m_hits[2] = {};
  std::vector<TroopRef> m_areaDestroyed;
};

}  // namespace

void runBattle(KRVCGame& world, KRVCBattleDisplay& display) { BattleStep(world, display).run(); }

// The hit counts come from the caller while everything else is read from the world. An entry
// without a troop leaves its participant at the defaults.
void fillSkirmexParticipants(const KRVCGame& world, const int hits[2], KRVCSkirmexParticipant out[2]) {
  const KRVCCombatRecord record = KRVCCombatRecord::fromWorld(world);
  const auto& tables = world.getTables();
  const KRVCGameTables* data = world.getGameTables();
  const int mask = world.getGameStatus().m_viewerMask;
  for (int side = 0; side < 2; ++side) {
    const KRVCCombatant& e = record.entries[side];
    KRVCSkirmexParticipant& p = out[side];
    p = KRVCSkirmexParticipant{};
    if (e.list < 0) continue;
    const KRVCTroop& t = world.getTroop(e.list, e.troop);
    // A troop the viewer cannot see is given 9 in place of its country.
    p.country = world.isTroopVisibleToMask(mask, e.list, e.troop) ? e.country : 9;
    p.unitClass = tables.getUnitClass(e.weapon);
    p.weapon = e.weapon;
    p.weaponName = tables.getWeaponName(e.weapon);
    p.troopName = t.m_name;
    p.className = getUnitClassName(p.unitClass);
    p.slot = e.slot;
    // Without game tables, or with a weapon beyond their end, the slot name keeps its default; the
    // background below follows the same rule.
    if (e.slot >= 0 && data != nullptr && e.weapon < static_cast<int>(data->weapons.size()))
      p.slotName = data->weapons[e.weapon].getSlotName(e.slot);
    if (data != nullptr && world.isOnMap(e.col, e.row)) {
      const int land = world.getCell(e.col, e.row).m_land;
      if (land < static_cast<int>(data->lands.size())) p.background = data->lands[land].sceneNumber;
    }
    p.unitsBefore = record.getUnitsBefore(world, side);
    p.unitsAfter = record.getUnitsAfter(world, side);
    p.critical = world.getCriticalHit(side);
    p.hits = hits[side];
  }
}
