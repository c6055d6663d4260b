// Who stands where: the layer and production slots of a hex, the troops in its building and their
// cargo, and the relations between countries that the rules build on.
#include "world/model/game.h"

namespace {

// Decodes one occupancy slot: value 3 gives list 2, while 103 stays list 103. An empty slot
// returns false and leaves out untouched, so callers must test the result before using the
// reference.
bool refFromSlot(std::uint16_t value, std::uint16_t index, KRVCTroopRef& out) {
  if (value == 0) return false;
  // First-list troops are stored as country + 1, second-list troops as their list code.
  const int list = value >= KRVCGame::kSecondListBase ? value : value - 1;
  out.list = static_cast<std::int16_t>(list);
  out.country = static_cast<std::int16_t>(KRVCGame::countryOfList(list));
  out.index = static_cast<std::int16_t>(index);
  return true;
}

}  // namespace

bool KRVCGame::getHexTroop(int col, int row, int layer, KRVCTroopRef& out) const {
  const KRVCHexOccupancy& o = getOccupancy(col, row);
  const int l = hexLayer(layer);
  return refFromSlot(o.m_troopList[l], o.m_troopIndex[l], out);
}

bool KRVCGame::getHexProducingTroop(int col, int row, int layer, KRVCTroopRef& out) const {
  const KRVCHexOccupancy& o = getOccupancy(col, row);
  const int l = hexLayer(layer);
  return refFromSlot(o.m_producingList[l], o.m_producingIndex[l], out);
}

// Writes the slot as given, without looking at who held it. listValue is the stored form that
// refFromSlot decodes (country + 1, or the second-list code), not a plain list number; 0 empties
// the slot.
void KRVCGame::setHexTroop(int col, int row, int layer, int listValue, int index) {
  KRVCHexOccupancy& o = getOccupancy(col, row);
  const int l = hexLayer(layer);
  o.m_troopList[l] = static_cast<std::uint16_t>(listValue);
  o.m_troopIndex[l] = static_cast<std::uint16_t>(index);
}

void KRVCGame::setHexProducingTroop(int col, int row, int layer, int listValue, int index) {
  KRVCHexOccupancy& o = getOccupancy(col, row);
  const int l = hexLayer(layer);
  o.m_producingList[l] = static_cast<std::uint16_t>(listValue);
  o.m_producingIndex[l] = static_cast<std::uint16_t>(index);
}

bool KRVCGame::isHexLayerTaken(int col, int row, int layer) const {
  return getOccupancy(col, row).m_troopList[hexLayer(layer)] != 0;
}

// Production has slots of its own, so a layer can be producing while isHexLayerTaken finds it
// free.
bool KRVCGame::isHexLayerProducing(int col, int row, int layer) const {
  return getOccupancy(col, row).m_producingList[hexLayer(layer)] != 0;
}

// Appends to out without clearing it, so callers that reuse a vector must clear it first. Returns
// only the number added here.
int KRVCGame::listHexTroops(int col, int row, std::vector<KRVCTroopRef>& out) const {
  // Without the stacking rule only layer 0 is looked at.
  const int layers = isRuleOn(kRuleStacking) ? KRVCHexOccupancy::kLayers : 1;
  int added = 0;
  for (int layer = 0; layer < layers; ++layer) {
    KRVCTroopRef ref;
    if (getHexTroop(col, row, layer, ref)) {
      out.push_back(ref);
      ++added;
    }
  }
  return added;
}

// Appends the troops in the building's slots, after whatever out already holds; a hex without a
// building adds none.
int KRVCGame::listStationedTroops(int col, int row, std::vector<KRVCTroopRef>& out) const {
  const KRVCBuilding* b = findBuildingAt(col, row);
  if (b == nullptr) return 0;
  int added = 0;
  for (int s = 0; s < KRVCBuilding::kSlots; ++s) {
    if (b->m_slotList[s] == 0) continue;
    // Building slots store list + 1, with 0 for empty, and are decoded here without refFromSlot's
    // second-list case.
    const int list = b->m_slotList[s] - 1;
    out.push_back({static_cast<std::int16_t>(list), static_cast<std::int16_t>(b->m_slotIndex[s]),
                   static_cast<std::int16_t>(countryOfList(list))});
    ++added;
  }
  return added;
}

// Appends everything the troop carries, directly or inside its cargo, as packed references. The
// troop itself is not added.
void KRVCGame::appendCargoTroops(int list, int index, std::vector<std::uint32_t>& out) const {
  appendCargoGuarded(list, index, out, 0);
}

// Depth-first: each carried troop is followed by its own cargo before the next slot is read.
void KRVCGame::appendCargoGuarded(int list, int index, std::vector<std::uint32_t>& out, int depth) const {
  const KRVCTroop* t = findTroop(list, index);
  // The depth limit ends the recursion even if cargo references form a loop.
  if (t == nullptr || depth >= kMaxCargoDepth) return;
  for (int s = 0; s < KRVCTroop::kCargoSlots; ++s) {
    if (getCargoTroop(list, *t, s) == nullptr) continue;
    // A cargo slot holds index + 1 within the carrier's own list, so the same list serves for the
    // whole chain.
    const int cargo = t->m_cargo[s] - 1;
    out.push_back(static_cast<std::uint32_t>(packTroopRef(list, cargo)));
    appendCargoGuarded(list, cargo, out, depth + 1);
  }
}

// False for an empty layer as well as for a friendly troop.
bool KRVCGame::isHexLayerHostile(int col, int row, int layer, int country) const {
  KRVCTroopRef ref;
  return getHexTroop(col, row, layer, ref) && !isFriendlyCountry(country, ref.country);
}

bool KRVCGame::hasHostileTroopAt(int col, int row, int country) const {
  std::vector<KRVCTroopRef> troops;
  listHexTroops(col, row, troops);
  for (const auto& ref : troops) {
    if (!isFriendlyCountry(country, ref.country)) return true;
  }
  return false;
}

// Layer 5, one past the last real layer, means any layer; other values test just that one.
bool KRVCGame::hasFriendlyTroopAt(int col, int row, int layer, int country) const {
  for (int l = 0; l < KRVCHexOccupancy::kLayers; ++l) {
    if (layer != 5 && l != layer) continue;
    KRVCTroopRef ref;
    if (getHexTroop(col, row, l, ref) && isFriendlyCountry(country, ref.country)) return true;
  }
  return false;
}

bool KRVCGame::isHexLayerHeldBy(int col, int row, int layer, int list, int index) const {
  KRVCTroopRef ref;
  return getHexTroop(col, row, layer, ref) && ref.list == list && ref.index == index;
}

// Not the opposite of isHexLayerHeldBy: on an empty layer both return false.
bool KRVCGame::isHexLayerHeldByOther(int col, int row, int layer, int list, int index) const {
  KRVCTroopRef ref;
  return getHexTroop(col, row, layer, ref) && !(ref.list == list && ref.index == index);
}

// A troop never blocks itself, so its own hex counts as open to it.
bool KRVCGame::isHexLayerBlocked(int col, int row, int layer, int list, int index) const {
  KRVCTroopRef other;
  if (!getHexTroop(col, row, layer, other)) return false;
  if (other.list == list && other.index == index) return false;
  // An enemy that the troop's country cannot see does not block it.
  return isTroopVisibleTo(countryOfList(list), other);
}

// True when a troop on the hex can be seen by the countries in countryMask. Troops in production
// count only on request.
bool KRVCGame::hasVisibleTroopAt(int col, int row, int countryMask, bool includeProduction) const {
  std::vector<KRVCTroopRef> troops;
  listHexTroops(col, row, troops);
  for (const auto& ref : troops) {
    if (isTroopVisibleToMask(countryMask, ref)) return true;
  }
  if (!includeProduction) return false;
  const KRVCHexOccupancy& o = getOccupancy(col, row);
  // Reads the production slots of all layers directly, whether or not the stacking rule is on.
  for (int l = 0; l < KRVCHexOccupancy::kLayers; ++l) {
    KRVCTroopRef ref;
    if (refFromSlot(o.m_producingList[l], o.m_producingIndex[l], ref) && isTroopVisibleToMask(countryMask, ref)) return true;
  }
  return false;
}

// Looks at the neighbouring hexes only; an enemy on the hex itself does not count. Always false
// when the zone rule is off.
bool KRVCGame::isInEnemyZoc(int col, int row, int listOrCountry, int targetKind) const {
  if (!isRuleOn(kRuleZoc)) return false;
  // Accepts either form: 3 and list code 103 both mean country 3.
  const int country = listOrCountry > 99 ? listOrCountry - kSecondListBase : listOrCountry;
  const bool needsWeapon = isRuleOn(kRuleZocNeedsWeapon);
  std::vector<KRVCTroopRef> troops;
  for (int d = 0; d < kHexDirections; ++d) {
    KRVCPoint n;
    getNeighbourHex(n, col, row, d);
    // A negative column marks a direction with no neighbour on the map.
    if (n.x < 0) continue;
    troops.clear();
    listHexTroops(n.x, n.y, troops);
    for (const auto& ref : troops) {
      if (isFriendlyCountry(country, ref.country)) continue;
      // Without the weapon rule any unfriendly neighbour is enough; with it, the search goes on
      // until one can attack targetKind.
      if (!needsWeapon) return true;
      const KRVCTroop* t = troopOfRef(ref);
      if (t != nullptr && t->canAttackKind(targetKind)) return true;
    }
  }
  return false;
}

// Looks for one particular troop on the hex or its neighbours, optionally also inside buildings
// and carriers.
bool KRVCGame::isTroopAdjacent(int col, int row, int list, int index, bool includeStationedAndCargo) const {
  std::vector<KRVCTroopRef> troops;
  std::vector<std::uint32_t> cargo;
  for (int d = 0; d <= kHexDirections; ++d) {
    KRVCPoint p(col, row);
    if (d < kHexDirections) getNeighbourHex(p, col, row, d);  // the hex itself comes last
    if (!isOnMap(p.x, p.y)) continue;
    troops.clear();
    listHexTroops(p.x, p.y, troops);
    if (includeStationedAndCargo) {
      // Stationed troops join the list before cargo is gathered, so the loads of carriers inside a
      // building are searched too.
      listStationedTroops(p.x, p.y, troops);
      cargo.clear();
      for (const auto& ref : troops) {
        const KRVCTroop* t = troopOfRef(ref);
        if (t != nullptr && t->hasFlag(KRVCTroop::Carrying)) appendCargoTroops(ref.list, ref.index, cargo);
      }
      for (std::uint32_t packed : cargo) {
        const KRVCUnpackedTroopRef carried = unpackTroopRef(packed);
        if (carried.list == list && carried.index == index) return true;
      }
    }
    for (const auto& ref : troops) {
      if (ref.list == list && ref.index == index) return true;
    }
  }
  return false;
}

int KRVCGame::getLabelAt(int col, int row) const {
  return isOnMap(col, row) ? getOccupancy(col, row).m_label : 0;
}

// Returns a 0-based list index, or -1 for none or off the map. Test it with >= 0, since 0 is a
// valid pillbox.
int KRVCGame::findPillbox(int col, int row) const {
  if (!isOnMap(col, row)) return -1;
  for (std::size_t i = 0; i < m_pillboxes.size(); ++i) {
    if (m_pillboxes[i].m_col == col && m_pillboxes[i].m_row == row) return static_cast<int>(i);
  }
  return -1;
}

// Checks the hex's own terrain first, then what is built on it, using the flags of the special
// terrain that stands for a pillbox or a road.
bool KRVCGame::hasLoadingFlag(int col, int row, int flag) const {
  if (!isOnMap(col, row)) return false;
  const KRVCMapCell& cell = getCell(col, row);
  if (m_tables.getLandFlags(cell.m_land) & flag) return true;
  // A pillbox decides the answer: on a hex with both, the road's flags are not consulted.
  if (findPillbox(col, row) >= 0) {
    const int pillboxLand = m_tables.getSpecialLand(KRVCWorldTables::PillboxLand);
    return pillboxLand >= 0 && (m_tables.getLandFlags(pillboxLand) & flag) != 0;
  }
  if (cell.m_roads != 0) {
    const int roadLand = m_tables.getSpecialLand(KRVCWorldTables::RoadLand);
    return roadLand >= 0 && (m_tables.getLandFlags(roadLand) & flag) != 0;
  }
  return false;
}
