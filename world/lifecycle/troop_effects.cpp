// What finished actions do to a troop: a change of form, supply at a building and replenishment.
#include <algorithm>

#include "world/model/game.h"

namespace {
// Applies the results of actions to troop records, which are named by a list code and an index and
// looked up again on entry, so a troop that has gone is left alone. Supply at a building either
// fills the troop free of charge or, under the money rule, goes through the two buying methods.
// Those scale a full troop's price by the units present, round the goods down and the cost up, and
// so never spend more than the country has. Merging, boarding and supply from another troop work
// on two records of the same list.
constexpr int kSupplyArmament = 5;
constexpr int kEngineeringArmament = 10;
constexpr int kTankerAircraft = 11;
// Rounds up for amounts of zero or more, so 7 by 3 gives 3; a divisor of zero or less gives 0.
int ceilDiv(long long a, long long b) { return b <= 0 ? 0 : static_cast<int>((a + b - 1) / b); }
}  // namespace

void KRVCGame::transformTroop(int list, int index) {
  KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr) return;
  // Read before the weapon changes, because the new weapon may belong to another layer.
  const int oldLayer = m_tables.getDomain(t->m_weapon);
  if (isHexLayerBlocked(t->m_col, t->m_row, oldLayer, list, index)) return;
  const int target = m_tables.getTransformWeapon(t->m_weapon);
  if (target >= 0) t->m_weapon = static_cast<std::uint16_t>(target);
  addTroopSight(t->m_col, t->m_row, list, index);
  const bool leftShelter = leaveShelter(list, index) != 0;
  // Hex slots hold a country's first list as list + 1, which leaves 0 free to mean empty; higher
  // list codes are stored unchanged.
  if (leftShelter) setHexTroop(t->m_col, t->m_row, oldLayer, list < kCountries ? list + 1 : list, index);
  if (m_pRedrawMask) m_pRedrawMask->setAll();
}

void KRVCGame::supplyAtBuilding(int building, int list, int index) {
  KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr || building < 0 || building >= static_cast<int>(m_buildings.size())) return;
  const KRVCBuilding& b = m_buildings[building];
  const int country = countryOfList(list);
  const int group = m_tables.getServiceGroup(t->m_weapon);
  const bool refuel = b.canRefuel(country, group);
  const bool rearm = b.canRearm(country, group);
  if (isRuleOn(KRVCRuleSupplyCostsMoney)) {
    if (refuel) buyFuel(list, index);
    if (rearm) buyAmmo(list, index, false);
    return;
  }
  // Fuel already above capacity is kept rather than cut.
  if (refuel) t->m_fuel = static_cast<std::uint16_t>(std::max<int>(t->m_fuel, t->getFuelCapacity()));
  if (rearm) {
    for (int s = 0; s < KRVCTroop::kSlotCount; ++s) t->m_ammo[s] = static_cast<std::uint8_t>(t->getMaxAmmo(s));
  }
}

void KRVCGame::buyFuel(int list, int index) {
  KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr) return;
  const int country = countryOfList(list);
  const int units = t->getUnits();
  const int perTroop = m_tables.getUnitsPerTroop(t->m_weapon);
  if (units <= 0) return;
  const long long money = std::max(0, m_countries[country].m_money);
  const int missing = std::max(0, t->getFuelCapacity() - t->m_fuel);
  // With 10 units per full troop, 4 present and money 6, at most 10 * 6 / 4 = 15 fuel can be
  // bought, and the cost below is 15 * 4 / 10 = 6.
  const int added = static_cast<int>(std::min<long long>(missing, perTroop * money / units));
  t->m_fuel = static_cast<std::uint16_t>(t->m_fuel + added);
  spendMoney(country, static_cast<std::uint32_t>(ceilDiv(static_cast<long long>(added) * units, perTroop)));
}

void KRVCGame::buyAmmo(int list, int index, bool skipEngineering) {
  KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr) return;
  const int country = countryOfList(list);
  const int units = t->getUnits();
  const int perTroop = m_tables.getUnitsPerTroop(t->m_weapon);
  for (int s = 0; s < KRVCTroop::kSlotCount; ++s) {
    const int maximum = t->getMaxAmmo(s);
    if (maximum <= 0) continue;
    if (skipEngineering && m_tables.getSlotArmamentType(t->m_weapon, s) == kEngineeringArmament) continue;
    int shots = std::max(0, maximum - t->m_ammo[s]);
    const int price = t->getAmmoPrice(s);
    // Read again for each slot, since the slots before it may have spent some of the money.
    const long long money = std::max(0, m_countries[country].m_money);
    // At price 5 with 4 of 10 units and money 7, this allows 70 / 20 = 3 shots, costing 60 / 10 =
    // 6. A price of zero or less fills the slot without charge.
    if (price > 0 && units > 0) shots = static_cast<int>(std::min<long long>(shots, perTroop * money / (price * units)));
    t->m_ammo[s] = static_cast<std::uint8_t>(t->m_ammo[s] + shots);
    if (price > 0) spendMoney(country, static_cast<std::uint32_t>(ceilDiv(static_cast<long long>(price) * units * shots, perTroop)));
  }
}

bool KRVCGame::replenishTroop(int list, int index) {
  KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr) return true;
  const int country = countryOfList(list);
  const int perUnit = m_tables.getStrengthPerUnit(t->m_weapon);
  int add = perUnit;
  if (m_tables.getUnitsPerTroop(t->m_weapon) == 1) {
    const int fine = t->getFineUnits();
    // A single-unit troop grows by a tenth of a unit at a time: with 100 strength per unit,
    // strength 35 and a fine count of 3, it gains 40 - 35 = 5.
    add = fine == 10 ? perUnit - t->m_strength : (fine + 1) * perUnit / 10 - t->m_strength;
    // Integer division can land on the present strength, and one point keeps the troop growing;
    // the cap below removes it again at full strength.
    if (add == 0) add = 1;
  }
  add = std::min(add, t->getFullStrength() - t->m_strength);
  if (isRuleOn(kRuleCarryLimit) && t->hasFlag(KRVCTroop::Carried) && t->m_carrier != 0) {
    if (const KRVCTroop* carrier = findLiveTroop(list, t->m_carrier - 1)) {
      // The growth is tried on a copy, so a carried troop that would outgrow its carrier is left
      // unchanged.
      KRVCTroop grown = *t;
      grown.m_strength = static_cast<std::uint8_t>(std::clamp(t->m_strength + std::max(add, 0), 0, 255));
      if (grown.getFineUnits() > carrier->getFineUnits()) add = 0;
    }
  }
  if (add <= 0) return true;
  // The charge is a tenth of the production price, even when the caps above have reduced the gain.
  const int price = m_tables.getProductionPrice(t->m_weapon, country) / 10;
  if (m_countries[country].m_money < price) return false;
  const int unitsBefore = t->getUnits();
  t->m_strength = static_cast<std::uint8_t>(t->m_strength + add);
  spendMoney(country, static_cast<std::uint32_t>(std::max(0, price)));
  const int unitsAfter = t->getUnits();
  // New units bring no experience, so the total is spread out: 300 at 4 units becomes 240 at 5.
  if (unitsAfter > 0) t->m_experience = static_cast<std::uint16_t>(t->m_experience * unitsBefore / unitsAfter);
  m_countries[country].m_unitsProduced += unitsAfter - unitsBefore;
  m_pHooks->refreshCountryInfo();
  return true;
}

void KRVCGame::mergeTroops(int list, int index, int partner, int amount) {
  KRVCTroop* m = findLiveTroop(list, index);
  KRVCTroop* p = findLiveTroop(list, partner);
  if (m == nullptr || p == nullptr || m == p) return;
  const int e = p->getUnits();
  if (e >= 10) return;
  const int s = std::max(1, m_tables.getStrengthPerUnit(m->m_weapon));
  int a = std::clamp(amount, 0, static_cast<int>(m->m_strength));
  // The partner may hold ten units at most. With 8 there, 10 strength per unit and 35 offered, 4
  // units would arrive, so the amount is cut to 20.
  if (e + ceilDiv(a, s) > 10) a = (10 - e) * s;
  // A strength byte holds no more: what does not fit stays with the merging troop.
  a = std::min(a, 255 - static_cast<int>(p->m_strength));
  // The amount is strength throughout, so no strength is made or lost; the averages weigh units.
  const int moved = ceilDiv(a, s);
  const int weight = e + moved;
  if (a <= 0 || weight <= 0) return;
  // Moving units bring one fuel less than they had. Fuel 20 on 3 units joined by 2 units with 31
  // gives (60 + 60) / 5 = 24.
  p->m_fuel = static_cast<std::uint16_t>((p->m_fuel * e + std::max(0, (m->m_fuel - 1) * moved)) / weight);
  p->m_experience = static_cast<std::uint16_t>((p->m_experience * e + m->m_experience * moved) / weight);
  p->m_fatigue = static_cast<std::uint16_t>((p->m_fatigue * e + m->m_fatigue * moved) / weight);
  for (int slot = 0; slot < KRVCTroop::kSlotCount; ++slot) {
    if (m_tables.getPackAmmo(m->m_weapon, m->m_pack, slot) <= 0) continue;
    p->m_ammo[slot] = static_cast<std::uint8_t>((m->m_ammo[slot] * moved + p->m_ammo[slot] * e) / weight);
  }
  p->m_strength = static_cast<std::uint8_t>(p->m_strength + a);
  m->m_strength = static_cast<std::uint8_t>(m->m_strength - a);
}

void KRVCGame::boardCarrier(int list, int index, int carrier) {
  KRVCTroop* t = findLiveTroop(list, index);
  KRVCTroop* c = findLiveTroop(list, carrier);
  if (t == nullptr || c == nullptr || t == c) return;
  if (t->hasFlag(KRVCTroop::Carried) && t->m_carrier == carrier + 1) return;
  // The link comes first, so a refused boarding leaves the hex and the troop as they were.
  if (!c->addCarried(list, index)) return;
  const int layer = m_tables.getDomain(t->m_weapon);
  // This must use the old position, and the slot is cleared only if this troop holds it, or
  // another troop would vanish from the map.
  if (isOnMap(t->m_col, t->m_row) && isHexLayerHeldBy(t->m_col, t->m_row, layer, list, index))
    setHexTroop(t->m_col, t->m_row, layer, 0, 0);
  t->m_flags |= KRVCTroop::Carried;
  t->m_col = c->m_col;
  t->m_row = c->m_row;
  noteTroopPlaced(*t);
  t->m_carrier = static_cast<std::uint16_t>(carrier + 1);
}

void KRVCGame::supplyFromTroop(int list, int index, int supplier) {
  KRVCTroop* t = findLiveTroop(list, index);
  KRVCTroop* s = findLiveTroop(list, supplier);
  if (t == nullptr || s == nullptr || t == s) return;
  bool filled = false;
  if (t->m_fuel < t->getFuelCapacity()) {
    t->m_fuel = static_cast<std::uint16_t>(t->getFuelCapacity());
    filled = true;
  }
  if (m_tables.getUnitClass(s->m_weapon) != kTankerAircraft) {
    for (int slot = 0; slot < KRVCTroop::kSlotCount; ++slot) {
      const int maximum = t->getMaxAmmo(slot);
      const int type = m_tables.getSlotArmamentType(t->m_weapon, slot);
      if (maximum <= 0 || type == kSupplyArmament || type == kEngineeringArmament || t->m_ammo[slot] >= maximum) continue;
      t->m_ammo[slot] = static_cast<std::uint8_t>(maximum);
      filled = true;
    }
  }
  // A troop that needed nothing costs the supplier no load and earns it no experience.
  if (!filled) return;
  for (int slot = 0; slot < KRVCTroop::kSlotCount; ++slot) {
    if (m_tables.hasArmament(s->m_weapon, slot) && m_tables.getSlotArmamentType(s->m_weapon, slot) == kSupplyArmament &&
        s->m_ammo[slot] > 0) {
      // One load pays for everything filled above, however much that was.
      --s->m_ammo[slot];
      break;
    }
  }
  s->gainExperience10();
}
