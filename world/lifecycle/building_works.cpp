// What demolition and engineering do to the map: a hit on a building or pillbox, a pillbox built or
// cleared away, a bridge thrown over a river.
#include <algorithm>
#include <mutex>

#include "world/model/game.h"
#include "world/rules/combat_rules.h"

namespace {
// Troops of this class always strike with armament slot 0, so getDestroySlot picks no weapon for
// them.
constexpr int kWarheadClass = 34;
// Having either of the two flags is enough, since the mask is tested with a plain AND.
constexpr int kDemolitionUnit = KRVCWeaponWorksBuildings | KRVCWeaponEngineering;
constexpr int kBridgeCategory = 19;
constexpr int kPillboxCategory = 7;
constexpr int kDestroySound = 11;
// The bridge picture that matches the direction from the builder to the river hex.
constexpr int kBridgeOrientation[kHexDirections] = {2, 0, 1, 2, 0, 1};
}  // namespace

// The range check lets callers pass a number that names no country, such as -1, and get false
// instead of a read outside m_countries.
bool KRVCGame::isPlayedByHuman(int country) const {
  return country >= 0 && country < kCountries && m_countries[country].m_control == KRVCCountry::Human;
}

// The two numbers count differently: country starts at 0, while owner is a country plus 1, with 0
// for a building nobody owns.
bool KRVCGame::shouldShowWorksNotice(int country, int owner) const {
  return m_pHooks->canShowNotices() && (isPlayedByHuman(country) || (owner != 0 && isPlayedByHuman(owner - 1)));
}

// The result -1 covers two cases: no live troop, or a troop that demolishes without firing a
// weapon. destroyAt relies on it to spend no ammunition, and getDestroyDamage asks only for troops
// outside the warhead and demolition groups.
int KRVCGame::getDestroySlot(int list, int index, int col, int row) const {
  const KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr) return -1;
  const int w = t->m_weapon;
  if (m_tables.getUnitClass(w) == kWarheadClass || (m_tables.getWeaponFlags(w) & kDemolitionUnit)) return -1;
  const int distance = getHexDistance(KRVCPoint{t->m_col, t->m_row}, KRVCPoint{col, row});
  return getCombatRules().chooseDestroyWeapon(list, index, distance, true);
}

// Damage is a value per unit times the number of units. Warheads use the demolition value of slot
// 0, demolition units count 1 each, and other troops use the value of the slot picked for this
// distance. A live troop does at least 1 point, a missing one 0.
int KRVCGame::getDestroyDamage(int list, int index, int col, int row) const {
  const KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr) return 0;
  const int w = t->m_weapon;
  int perUnit = 1;
  if (m_tables.getUnitClass(w) == kWarheadClass) {
    perUnit = m_tables.hasArmament(w, 0) ? m_tables.getSlotDemolition(w, 0) : 0;
    // A troop made of a single unit is scaled by its fine units in tenths, rounded down: a value
    // of 25 with 7 fine units gives 175 / 10 = 17. A value of 1 would drop to 0 here, which the
    // next line lifts back to 1.
    if (m_tables.getUnitsPerTroop(w) == 1) perUnit = perUnit * t->getFineUnits() / 10;
    perUnit = std::max(perUnit, 1);
  } else if (!(m_tables.getWeaponFlags(w) & kDemolitionUnit)) {
    const int slot = getDestroySlot(list, index, col, row);
    // With no usable weapon the slot is -1, and each unit still takes off 1 point.
    perUnit = slot >= 0 ? std::max(1, m_tables.getSlotDemolition(w, slot)) : 1;
  }
  return std::max(1, perUnit * t->getUnits());
}

// True means that this hit brought the target down. False covers a bad call, a hex with nothing to
// destroy, and a hit that left the target standing. A building is looked for first, and the
// pillbox part is reached only on a hex without one.
bool KRVCGame::destroyAt(int list, int index, int col, int row) {
  KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr || !isOnMap(col, row)) return false;
  const int country = countryOfList(list);
  const bool missile = list >= kSecondListBase;
  // Slot and damage are fixed before anything changes, so the shot spent later cannot alter the
  // choice of weapon or the damage it does.
  const int slot = getDestroySlot(list, index, col, row);
  const int damage = getDestroyDamage(list, index, col, row);
  // A gun spends the shell it fired; demolition units and warheads spend nothing.
  auto spendShot = [&] {
    if (!missile && slot >= 0 && t->getAmmo(slot) > 0) t->useAmmo(slot);
  };
  const KRVCEnvironment& env = environment();

  if (KRVCBuilding* b = findBuildingAt(col, row)) {
    // A building already at 0 cannot be hit again: no shot is spent and no history entry or
    // experience is earned.
    if (b->m_durability == 0) return false;
    const KRVCBuilding before = *b;
    // The floor at 0 must come before the narrowing: 10 - 35 is -25, which would wrap to 231 in an
    // unsigned byte and leave the building stronger than before.
    b->m_durability = static_cast<std::uint8_t>(std::max(0, b->m_durability - damage));
    m_history.addDestroy(list, index, b->m_durability, before.m_durability, b->m_owner, b->m_land);
    if (shouldShowWorksNotice(country, b->m_owner)) {
      if (env.MapOnBombAnim == 1) m_pHooks->showExplosion(col, row, 0);
      if (env.ShowBuildDialog == 1) m_pHooks->showDestructionNotice(before, *b);
      if (b->m_durability == 0) {
        if (env.PlaySE == 1) m_pHooks->playSoundEffect(kDestroySound);
        if (env.MapOnBombAnim == 1) m_pHooks->showExplosion(col, row, 1);
      }
    }
    // Shelling a friend's building ends the alliance, but a missile hit does not, nor one on a
    // neutral or own building. This has to run before destroyBuilding, which may change the owner
    // it tests.
    if (!missile && b->m_owner != 0 && b->m_owner != country + 1 && isFriendlyCountry(country, b->m_owner - 1))
      breakAlliances(country);
    spendShot();
    // Experience is earned by every hit on a building, and is given before destroyBuilding, which
    // may take the strength of this same troop to 0.
    t->gainBattleExperience();
    if (b->m_durability > 0) return false;
    destroyBuilding(*b, list, index);
    requestSupplyLineUpdate();
    return true;
  }

  if (m_tables.getLandCategory(getCell(col, row).m_land) != kPillboxCategory) return false;
  const int p = findPillbox(col, row);
  // Without a record both copies keep durability 0, so the history and the notice show 0 before
  // and after.
  KRVCPillbox before{col, row, 0, 0};
  KRVCPillbox after = before;
  bool destroyed = true;  // a pillbox hex without its record falls at the first hit
  if (p >= 0) {
    KRVCPillbox& pillbox = m_pillboxes[static_cast<std::size_t>(p)];
    before = pillbox;
    pillbox.m_durability = static_cast<std::uint8_t>(std::max(0, pillbox.m_durability - damage));
    destroyed = pillbox.m_durability == 0;
    after = pillbox;
  }
  spendShot();
  // The entry has to be written before removePillbox, which replaces the land read here with
  // wasteland. The owner is 0 because a pillbox belongs to nobody.
  m_history.addDestroy(list, index, after.m_durability, before.m_durability, 0, getCell(col, row).m_land);
  if (m_pHooks->canShowNotices() && isPlayedByHuman(country)) {
    if (env.MapOnBombAnim == 1) m_pHooks->showExplosion(col, row, 0);
    if (env.ShowBuildDialog == 1) m_pHooks->showPillboxDestructionNotice(before, after);
    if (destroyed) {
      if (env.PlaySE == 1) m_pHooks->playSoundEffect(kDestroySound);
      if (env.MapOnBombAnim == 1) m_pHooks->showExplosion(col, row, 1);
    }
  }
  if (!destroyed) return false;
  // removePillbox also gives the troop its experience, so a hit that leaves the pillbox standing
  // earns none.
  removePillbox(list, index, col, row);
  requestSupplyLineUpdate();
  return true;
}

// Whether the building was intact and who owned it are read first, because the steps below
// overwrite both. The loss of income and the fall of a bridge apply only to a building that was
// intact until now.
void KRVCGame::destroyBuilding(KRVCBuilding& b, int list, int index) {
  const int country = countryOfList(list);
  const bool wasIntact = b.isIntact();
  const int oldOwner = b.m_owner;
  b.m_destroyed = 1;
  if (wasIntact) {
    if (oldOwner != 0) recordIncomeLoss(oldOwner - 1, b.m_land);
    if (m_tables.getLandCategory(b.m_land) == kBridgeCategory) {
      // The troop on a fallen bridge goes down with it; the destroyer standing there is left to
      // the executor, which removes a troop without strength.
      KRVCTroopRef onBridge;
      if (getHexTroop(b.m_col, b.m_row, KRVCDomainGround, onBridge)) {
        if (onBridge.list == list && onBridge.index == index) {
          getTroop(list, index).m_strength = 0;
        } else {
          // The hex is emptied by hand before the troop is destroyed, so the ground layer names
          // nobody once the bridge is gone.
          setHexTroop(b.m_col, b.m_row, KRVCDomainGround, 0, 0);
          destroyTroop(onBridge.list, onBridge.index);
        }
      }
    }
  }
  removeTroopsAtBuilding(b);
  if (m_tables.getLandCategory(b.m_land) == KRVCLandCapital) {
    m_victoryFlags |= HeadquartersFell;
    // The land is kept because the city that replaces the capital may earn a different income: the
    // transfer takes the old land for the loser and the present one for the winner. The new owner
    // is stored plus 1, so a capital taken by country 2 gets owner 3, or 0 under the rule.
    const int oldLand = b.m_land;
    turnIntoLargeCity(b.m_col, b.m_row);
    const int newOwner = isRuleOn(KRVCRuleCapitalTakenOwner) ? 0 : country + 1;
    recordBuildingTransfer(newOwner, b.m_land, oldOwner, b.isIntact(), oldLand);
    b.m_owner = static_cast<std::uint8_t>(newOwner);
  } else if (isRuleOn(KRVCRuleDestroyedBuildingOwner)) {
    // The -1 says that the land did not change, so one land value serves both sides of the
    // transfer.
    recordBuildingTransfer(0, b.m_land, oldOwner, b.isIntact(), -1);
    b.m_owner = 0;
  }
}

// The pillbox goes up on the hex the builder stands on. All refusals come before the first change,
// so a refused order leaves the map, the lists and the ammunition as they were.
void KRVCGame::buildPillbox(int list, int index) {
  KRVCTroop* t = findLiveTroop(list, index);
  const int land = m_tables.getSpecialLand(KRVCWorldTables::PillboxLand);
  if (t == nullptr || land < 0 || !isOnMap(t->m_col, t->m_row)) return;
  KRVCMapCell& cell = getCell(t->m_col, t->m_row);
  if (!(m_tables.getLandFlags(cell.m_land) & KRVCLandPillboxBuildable)) return;
  cell.m_land = static_cast<std::uint8_t>(land);
  cell.m_image = static_cast<std::uint16_t>(m_tables.getLandImage(land));
  noteTerrainChanged();
  t->gainBattleExperience();
  {
    // The windows read the pillbox and building lists under this lock: a growing list moves its storage.
    const std::lock_guard<std::mutex> lock(m_criticalSection);
    m_pillboxes.push_back(KRVCPillbox{t->m_col, t->m_row, static_cast<std::uint8_t>(m_tables.getLandDurability(land)), 0});
  }
  // With no engineering slot, or an empty one, nothing is deducted.
  if (const int slot = t->findEngineeringSlot(); slot >= 0 && t->getAmmo(slot) > 0) t->useAmmo(slot);
  if (m_pRedrawMask) m_pRedrawMask->setBit(t->m_col, t->m_row);
}

// The troop is named only to be given experience, and the hex is cleared even if that troop no
// longer lives. A pillbox hex without a record still turns into wasteland.
void KRVCGame::removePillbox(int list, int index, int col, int row) {
  const int land = m_tables.getSpecialLand(KRVCWorldTables::WastelandLand);
  if (!isOnMap(col, row) || land < 0) return;
  KRVCMapCell& cell = getCell(col, row);
  if (m_tables.getLandCategory(cell.m_land) != kPillboxCategory) return;
  cell.m_land = static_cast<std::uint8_t>(land);
  cell.m_image = static_cast<std::uint16_t>(m_tables.getLandImage(land));
  noteTerrainChanged();
  if (KRVCTroop* t = findLiveTroop(list, index)) t->gainBattleExperience();
  if (const int p = findPillbox(col, row); p >= 0) {
    const std::lock_guard<std::mutex> lock(m_criticalSection);
    // Erasing moves the later records down by one: after number 3 goes, number 5 becomes number 4.
    // An index kept across this call may name another pillbox.
    m_pillboxes.erase(m_pillboxes.begin() + p);
  }
  if (m_pRedrawMask) m_pRedrawMask->setBit(col, row);
}

void KRVCGame::buildBridge(int list, int index, int col, int row) {
  KRVCTroop* t = findLiveTroop(list, index);
  const int land = m_tables.getSpecialLand(KRVCWorldTables::BridgeLand);
  // Only first-list troops may build, because their list number is the country that becomes the
  // bridge's owner.
  if (t == nullptr || land < 0 || !isOnMap(col, row) || list >= kCountries) return;
  int direction = -1;
  // Finds which side of the builder the river hex lies on. The direction stays -1 if the hex is
  // not a neighbour, which the test below refuses.
  for (int d = 0; d < kHexDirections && direction < 0; ++d) {
    KRVCPoint n;
    getNeighbourHex(n, t->m_col, t->m_row, d);
    if (n.x == col && n.y == row) direction = d;
  }
  KRVCMapCell& cell = getCell(col, row);
  // A bridge spans from the builder's bank: the river hex must be next to it.
  if (direction < 0 || !(m_tables.getLandFlags(cell.m_land) & KRVCLandBridgeBuildable)) return;
  if (findBuildingAt(col, row) != nullptr) return;
  cell.m_land = static_cast<std::uint8_t>(land);
  // The bridge pictures follow each other from the land's own image: with a base of 100, direction
  // 3 gives 100 + 2 and direction 4 gives 100 + 0.
  cell.m_image = static_cast<std::uint16_t>(m_tables.getLandImage(land) + kBridgeOrientation[direction]);
  cell.m_mapByte = 0;
  cell.m_reserved5 = 0;
  t->gainBattleExperience();
  KRVCBuilding bridge;
  bridge.m_land = static_cast<std::uint8_t>(land);
  bridge.m_owner = static_cast<std::uint8_t>(list + 1);
  bridge.m_col = col;
  bridge.m_row = row;
  bridge.m_durability = static_cast<std::uint8_t>(m_tables.getLandDurability(land));
  bridge.m_occupation = static_cast<std::uint8_t>(m_tables.getLandOccupation(land));
  {
    const std::lock_guard<std::mutex> lock(m_criticalSection);
    m_buildings.push_back(bridge);
    // The hex stores the building's number counted from 1, which is the list size right after the
    // append: with 4 buildings before, the new one is number 5.
    getOccupancy(col, row).m_building = static_cast<std::uint16_t>(m_buildings.size());
  }
  noteTerrainChanged();
  if (const int slot = t->findEngineeringSlot(); slot >= 0 && t->getAmmo(slot) > 0) t->useAmmo(slot);
  if (m_pRedrawMask) m_pRedrawMask->setBit(col, row);
}
