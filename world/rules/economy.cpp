// Money and production: what a country's troops are worth, where it may produce, producing a
// troop and spending money with the money alarm.
#include <algorithm>
#include <mutex>

#include "world/model/game.h"
#include "world/model/new_troop.h"
#include "world/rules/production_check.h"

namespace {

// The limit is inclusive: 8 hexes from the headquarters is allowed, 9 is not.
constexpr int kMaxProductionDistance = 8;
// Each value is 1 shifted by its layer number, and getProductionLayers tests the mask that way, so
// the values must follow the order of the layers: sea is layer 3, hence 8.
enum LayerBit { HighAirBit = 1, LowAirBit = 2, GroundBit = 4, SeaBit = 8, UnderwaterBit = 16 };

// The layers that a building's production groups open: aircraft and VTOL fly high, helicopters
// low, naval groups both on and under the sea.
int layersOfGroups(int groups) {
  // Groups add up: a building with the aircraft and naval groups gives 1 + 8 + 16 = 25.
  int mask = 0;
  if (groups & ((1 << KRVCServiceAircraft) | (1 << KRVCServiceVtol))) mask |= HighAirBit;
  if (groups & (1 << KRVCServiceHelicopter)) mask |= LowAirBit;
  if (groups & (1 << KRVCServiceGround)) mask |= GroundBit;
  if (groups & (1 << KRVCServiceNaval)) mask |= SeaBit | UnderwaterBit;
  return mask;
}

// The headquarters' reach limits production unless the rule lifts it.
bool isBeyondHeadquarters(const KRVCGame& world, int col, int row, int country) {
  if (world.isRuleOn(KRVCRuleProductionDistance)) return false;
  const KRVCPoint hq = world.getHqPosition(country);
  // A country without a headquarters position counts as out of reach everywhere.
  return hq.x < 0 || getHexDistance(hq, {col, row}) > kMaxProductionDistance;
}

// What keeps the side's production building from producing, whatever stands on it.
KRVCProductionRefusal buildingRefusal(const KRVCGame& world, const KRVCBuilding& b, int country) {
  // Ownership and damage share one reason and are tested before the supply line, which matters
  // only under its rule.
  if (b.m_owner != country + 1 || !b.isIntact()) return KRVCProductionRefusal::Building;
  if (world.isRuleOn(KRVCGame::kRuleSupplyLines) && !(b.m_flags & KRVCBuilding::SupplyLine)) return KRVCProductionRefusal::SupplyLine;
  return KRVCProductionRefusal::None;
}

}  // namespace

// Returns the first obstacle found, so the order of the tests decides which reason is reported.
// Ownership, headquarters distance and other troops on the hex are not asked here;
// checkProductionSite and getProductionLayers deal with those.
KRVCProductionRefusal checkProduction(const KRVCGame& world, int col, int row, int country, int weapon, bool inBuilding) {
  const KRVCWorldTables& tables = world.getTables();
  // These bounds come first because the lookups below index tables and cells with the same values.
  if (country < 0 || country >= KRVCGame::kCountries || weapon < 0 || weapon >= tables.getWeaponCount() || !world.isOnMap(col, row))
    return KRVCProductionRefusal::Unplaced;
  const KRVCCountry& owner = world.getCountry(country);
  // The limit is the highest count allowed: with a limit of 10, the tenth troop can be made and
  // the eleventh cannot.
  if (world.countLiveTroops(country) >= owner.m_troopLimit) return KRVCProductionRefusal::TroopLimit;
  // Money equal to the price is enough.
  if (owner.m_money < tables.getProductionPrice(weapon, country)) return KRVCProductionRefusal::Money;
  // A move cost of 0 means that the weapon cannot enter the terrain. Production into a building
  // skips this, as the troop is not placed on the open hex.
  if (!inBuilding && tables.getLandMoveCost(world.getCell(col, row).m_land, tables.getMoveType(weapon)) == 0)
    return KRVCProductionRefusal::Terrain;
  // A troop made for a building must find a place in it: a troop in no slot would be lost.
  if (inBuilding) {
    const KRVCBuilding* building = world.findBuildingAt(col, row);
    if (building == nullptr) return KRVCProductionRefusal::Building;
    if (!building->hasFreeSlot()) return KRVCProductionRefusal::Slots;
  }
  return KRVCProductionRefusal::None;
}

// None is also the answer where there is no production building of this side to explain, such as
// off the map or at another country's building. It must not be read as permission to produce.
KRVCProductionRefusal checkProductionSite(const KRVCGame& world, int col, int row, int country) {
  if (!world.isOnMap(col, row) || country < 0 || country >= KRVCGame::kCountries) return KRVCProductionRefusal::None;
  if (world.getTables().getLandProductionGroups(world.getCell(col, row).m_land) == 0) return KRVCProductionRefusal::None;
  // The queue's lock first, as the production takes them: the side's waiting productions count
  // against its troop limit as its troops do.
  const std::lock_guard<std::recursive_mutex> queueLock(world.getCommandQueue().getLock());
  return world.readLocked([&] {
    const KRVCBuilding* b = world.findBuildingAt(col, row);
    if (b == nullptr || b->m_owner != country + 1) return KRVCProductionRefusal::None;
    // The owner was matched just above, so a Building refusal here means that the building is not
    // intact.
    if (const KRVCProductionRefusal r = buildingRefusal(world, *b, country); r != KRVCProductionRefusal::None) return r;
    if (isBeyondHeadquarters(world, col, row, country)) return KRVCProductionRefusal::Distance;
    // getProductionLayers returns 0 for the refusals above as well, so it has to be asked after
    // them for the reason to be right.
    if (world.getProductionLayers(col, row, country) == 0) return KRVCProductionRefusal::HexTaken;
    // 0x1F sets all five layer bits (1 + 2 + 4 + 8 + 16). The function takes an owner value, hence
    // country + 1.
    if (!world.canProduceAnyAt(col, row, country + 1, 0x1F)) return KRVCProductionRefusal::NoWeapon;
    // With a limit of 10, 8 live troops and 2 waiting productions already refuse another.
    const std::size_t troops = static_cast<std::size_t>(world.countLiveTroops(country)) +
                               world.getCommandQueue().waitingProductions(world, country).size();
    if (troops >= world.getCountry(country).m_troopLimit) return KRVCProductionRefusal::TroopLimit;
    return KRVCProductionRefusal::None;
  });
}

// The switch has no default, and a value outside the enumeration falls through to the empty text
// at the end. The returned texts are literals and must not be freed.
const char* productionRefusalShortText(KRVCProductionRefusal reason) {
  switch (reason) {
    case KRVCProductionRefusal::None: return "";
    case KRVCProductionRefusal::Money: return "軍資金不足";
    case KRVCProductionRefusal::TroopLimit: return "部隊数上限";
    case KRVCProductionRefusal::Slots: return "収納数上限";
    case KRVCProductionRefusal::HexTaken: return "他部隊あり";
    case KRVCProductionRefusal::Terrain: return "地形不適";
    case KRVCProductionRefusal::Building: return "建物なし";
    case KRVCProductionRefusal::Distance: return "司令部圏外";
    case KRVCProductionRefusal::SupplyLine: return "補給線なし";
    case KRVCProductionRefusal::NoWeapon: return "兵器なし";
    case KRVCProductionRefusal::Unplaced: return "配置不可";
  }
  return "";
}

// Follows the same cases as productionRefusalShortText, so a new reason needs an entry in both.
// Terrain and Unplaced share one sentence here, while their short texts differ.
const char* productionRefusalSentence(KRVCProductionRefusal reason) {
  switch (reason) {
    case KRVCProductionRefusal::None: return "";
    case KRVCProductionRefusal::Money: return "兵器を購入するための軍資金が足りません。";
    case KRVCProductionRefusal::TroopLimit: return "これ以上部隊を生産できません。";
    case KRVCProductionRefusal::Slots: return "建物の最大収納数を超えるため生産できません。";
    case KRVCProductionRefusal::HexTaken: return "他の部隊が存在するため生産できません。";
    case KRVCProductionRefusal::Terrain: return "この地点に兵器を生産することができませんでした。";
    case KRVCProductionRefusal::Building: return "建物が破壊されているため生産できません。";
    case KRVCProductionRefusal::Distance: return "司令部から離れすぎているため生産できません。";
    case KRVCProductionRefusal::SupplyLine: return "補給線がつながっていないため生産できません。";
    case KRVCProductionRefusal::NoWeapon: return "この建物で生産できる兵器がありません。";
    case KRVCProductionRefusal::Unplaced: return "この地点に兵器を生産することができませんでした。";
  }
  return "";
}

// Each troop in use counts at ten times its weapon's table price, whatever its losses: a price of
// 120 adds 1200. Only the list numbered as the country is summed.
int KRVCGame::getTroopValue(int country) const {
  if (country < 0 || country >= kCountries) return 0;
  int value = 0;
  for (int i = 0; i < getTroopCount(country); ++i) {
    const KRVCTroop& t = getTroop(country, i);
    if (t.m_inUse == 1) value += m_tables.getPrice(t.m_weapon) * 10;
  }
  return value;
}

// Returns a mask with one bit for each layer where the country may produce on this hex, from two
// sources: its own production building, and an own capital next to the hex. Being beyond the
// headquarters' reach closes both.
int KRVCGame::getProductionLayers(int col, int row, int country) const {
  if (!isOnMap(col, row) || country < 0 || country >= kCountries) return 0;
  if (isBeyondHeadquarters(*this, col, row, country)) return 0;
  const bool storing = isRuleOn(KRVCRuleStoring);
  int mask = 0;
  const int groups = m_tables.getLandProductionGroups(getCell(col, row).m_land);
  const KRVCBuilding* b = findBuildingAt(col, row);
  if (groups != 0 && b != nullptr && buildingRefusal(*this, *b, country) == KRVCProductionRefusal::None) {
    const int open = layersOfGroups(groups);
    for (int layer = 0; layer < KRVCHexOccupancy::kLayers; ++layer) {
      // Without storing, a layer must hold no troop and no production under way.
      if (!((open >> layer) & 1)) continue;
      // Stored troops wait inside the building, so the layers outside need not be free.
      if (storing || (!isHexLayerTaken(col, row, layer) && !isHexLayerProducing(col, row, layer))) mask |= 1 << layer;
    }
  }
  // Next to a capital only the ground layer opens, and only in games without storing.
  if (!storing && isRuleOn(KRVCRuleProductionNextToCapital)) {
    for (int d = 0; d < kHexDirections; ++d) {
      KRVCPoint n;
      getNeighbourHex(n, col, row, d);
      if (n.x < 0 || m_tables.getLandCategory(getCell(n.x, n.y).m_land) != KRVCLandCapital) continue;
      const KRVCBuilding* capital = findBuildingAt(n.x, n.y);
      if (capital == nullptr || capital->m_owner != country + 1) continue;
      if (!isHexLayerTaken(col, row, KRVCDomainGround) && !isHexLayerProducing(col, row, KRVCDomainGround)) mask |= GroundBit;
      // One own capital is enough; another could not change the mask.
      break;
    }
  }
  return mask;
}

// Takes the owner value, which is country + 1, so 0 for nobody is refused. Money and troop limit
// are not considered.
bool KRVCGame::canProduceAnyAt(int col, int row, int ownerValue, int layerMask) const {
  if (!isOnMap(col, row) || ownerValue < 1 || ownerValue > kCountries) return false;
  const KRVCProductType& type = m_countryProductTypes[ownerValue - 1];
  const int land = getCell(col, row).m_land;
  const int count = std::min(m_tables.getWeaponCount(), KRVC_MAX_WEAPONS);
  for (int w = 0; w < count; ++w) {
    if (!type.hasWeapon(w) || !m_tables.isWeaponIncluded(w)) continue;
    if (!(m_tables.getWeaponFlags(w) & KRVCWeaponProducible)) continue;
    // The weapon's domain is its bit number in the mask: a mask of 4 keeps only domain 2.
    if (!((layerMask >> m_tables.getDomain(w)) & 1)) continue;
    if (m_tables.getLandMoveCost(land, m_tables.getMoveType(w)) != 0) return true;
  }
  return false;
}

// -1 means that there is no gap among the records used so far, not that the list is full;
// produceTroop then tries to add a record at the end.
int KRVCGame::findFreeTroopSlot(int country) const {
  if (country < 0 || country >= kCountries) return -1;
  for (int i = 0; i < getTroopCount(country); ++i) {
    if (getTroop(country, i).m_inUse == 0) return i;
  }
  return -1;
}

// Every refusal comes before the first change, so a result of -1 leaves money, records and hex as
// they were. An index of -1 lets the function pick the record; any other value asks for that very
// record.
int KRVCGame::produceTroop(int col, int row, int country, int weapon, bool inBuilding, int index) {
  // The production dialog (user-interface thread), the computer players (AI thread) and the placement
  // of requests (game thread) all produce: one at a time, so that money, slots and records agree.
  // The queue's lock first: applying the orders holds it when a production order makes its troop,
  // and a record taken again rewrites the queued orders.
  const std::lock_guard<std::recursive_mutex> queueLock(m_queue.getLock());
  // Unlike the queue's lock this mutex is not recursive, so nothing called below may take it
  // again.
  std::lock_guard<std::mutex> lock(m_criticalSection);
  // Checked under the locks, because an answer obtained earlier may no longer hold by now.
  if (checkProduction(*this, col, row, country, weapon, inBuilding) != KRVCProductionRefusal::None) return -1;
  KRVCCountry& owner = m_countries[country];
  const int price = m_tables.getProductionPrice(weapon, country);
  // checkProduction has already found this building with a free slot, so the pointer is used below
  // without another test.
  KRVCBuilding* building = inBuilding ? findBuildingAt(col, row) : nullptr;

  // The record: never beyond the list, never over a troop that is still in use.
  int& count = m_firstCounts[country];
  // Gaps are filled before the list grows: with 5 records all in use the new index is 5, and the
  // count becomes 6.
  if (index == -1) {
    index = findFreeTroopSlot(country);
    if (index < 0) index = count;
  }
  // Also covers an index chosen by the caller, which may be out of range or name a record in use.
  if (index < 0 || index >= kTroopsPerList || (index < count && getTroop(country, index).m_inUse != 0)) return -1;
  // Only a record that existed before can be named by queued orders. They are dropped before the
  // record is refilled, or they would reach the new troop.
  if (index < count) forgetOrdersNaming(country, index);
  count = std::max(count, index + 1);

  KRVCTroop& t = getTroop(country, index);
  startNewTroop(t, m_tables, weapon, col, row);
  noteTroopPlaced(t);
  // Set after startNewTroop so that these values are the ones that stand.
  t.m_flags = inBuilding ? KRVCTroop::Stored : 0;
  t.m_actionState = KRVCStateOrdered;
  // Holds only while the clock is still 0; the countdown is then 1 instead of the weapon's
  // production time.
  const bool instant = isRuleOn(KRVCRuleInitialProduction) && m_gameStatus.m_clock == 0;
  t.m_countdown = static_cast<std::uint16_t>(instant ? 1 : m_tables.getProductionTime(weapon));

  owner.m_unitsProduced += m_tables.getUnitsPerTroop(weapon);
  spendMoney(country, static_cast<std::uint32_t>(price));
  owner.m_productionSpending += price;

  // The new troop is entered in one place only: the building's slots, or the hex layer of its
  // weapon's domain.
  if (inBuilding) {
    building->addStationed(country, index);
  } else {
    setHexProducingTroop(col, row, m_tables.getDomain(weapon), country + 1, index);
  }
  return index;
}

// Money never goes below 0, and only what was really there counts as spent: spending 130 out of
// 100 leaves 0 and adds 100 to m_moneySpent. The return value is the money left.
std::uint32_t KRVCGame::spendMoney(int country, std::uint32_t amount) {
  if (country < 0 || country >= kCountries) return 0;
  KRVCCountry& c = m_countries[country];
  // A negative balance counts as 0. The 64-bit type keeps the comparison and subtraction with the
  // unsigned amount from wrapping.
  const std::int64_t old = std::max<std::int32_t>(c.m_money, 0);
  const std::int64_t now = amount > old ? 0 : old - amount;
  c.m_money = static_cast<std::int32_t>(now);
  c.m_moneySpent += static_cast<std::uint64_t>(old - now);
  const KRVCEnvironment& settings = environment();
  // Sounds only when the balance crosses the threshold: with an alarm at 1000, going from 1200 to
  // 900 sounds, and going on to 700 does not.
  if (settings.PlayMoneyAlarm != 0 && country == getLocalCountry() && now < settings.MoneyAlarm && old >= settings.MoneyAlarm) {
    m_pHooks->playAlertSound();
  }
  return static_cast<std::uint32_t>(now);
}
