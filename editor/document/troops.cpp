// Troops of the eight sides: placing, creating, deleting and renumbering them, storing them in
// buildings and carrying them in other troops. Cargo links may come from files, so every walk down
// a chain of cargo stops at the depth a list allows.
#include <algorithm>
#include <cstring>
#include <numeric>

#include "editor/document/document.h"

namespace {

// Keeps the troop lists, the cell layers and the cargo links in step. Links in m_carrier and
// m_cargo, and the side in a cell layer, are stored plus one so that 0 means none, while a layer's
// slot is stored as it is. A deleted troop leaves a free slot inside the count, which the next new
// troop reuses; renumberTroops closes such gaps and rewrites the links. Operations that can be
// undone push their records before they touch a troop or cell.
constexpr int kHeadquartersClass = 39;

}  // namespace

int KRVMECDocument::getFullStrength(int weaponIndex) const {
  const KRVCWeapon* w = weapon(weaponIndex);
  return w ? w->unitsPerTroop * w->strengthPerUnit : 0;
}

// Loads ammunition and fuel for the pack; an unknown weapon or pack leaves the troop as it is.
// transformTroop does not reload, so the armaments of the other form are filled here too: a slot
// holding 4 rounds in one form and 6 in the other gets 6. Fuel comes from the present form alone.
void KRVMECDocument::setTroopPack(KRVCTroop& troop, int pack) const {
  const KRVCWeapon* w = weapon(troop.m_weapon);
  if (w == nullptr || pack < 0 || pack >= KRVC_PACK_COUNT) return;
  troop.m_pack = static_cast<std::uint8_t>(pack);
  for (int s = 0; s < KRVC_SLOT_COUNT; ++s)
    if (w->hasArmament(s)) troop.m_ammo[s] = w->packs[pack].ammunition[s];
  if (const KRVCWeapon* other = w->getTransformWeapon(tables().weapons)) {
    for (int s = 0; s < KRVC_SLOT_COUNT; ++s)
      if (other->hasArmament(s)) troop.m_ammo[s] = std::max(troop.m_ammo[s], other->packs[pack].ammunition[s]);
  }
  troop.m_fuel = w->packs[pack].fuelCapacity;
}

// A cost of 0 means the hex cannot be entered, and it is also the answer for a hex off the map or
// an unknown move type, so callers need only test for a positive value.
int KRVMECDocument::getMoveCost(int col, int row, int moveType) const {
  if (!isOnMap(col, row) || moveType < 0 || moveType >= KRVC_MOVE_TYPE_COUNT) return 0;
  const KRVCMapHex& h = hex(col, row);
  return combineMoveCost(land(h.land), h.roads != 0, land(tables().specialLands.road), moveType);
}

bool KRVMECDocument::canPlaceWeapon(int col, int row, int weaponIndex) const {
  const KRVCWeapon* w = weapon(weaponIndex);
  if (w == nullptr || !isOnMap(col, row)) return false;
  KRVMECTroopRef ref;
  if (getCellTroop(col, row, layerOf(weaponIndex), ref)) return false;
  return getMoveCost(col, row, w->moveType) > 0;
}

// The first free slot, or the count if there is no gap: with slots 0, 1 and 3 in use and a count
// of 4 it gives 2. A full list gives kTroopSlots, which callers must check before indexing.
int KRVMECDocument::getNextTroopIndex(int side) const {
  const int count = m_map.troopCounts[side];
  for (int i = 0; i < count; ++i)
    if (m_map.troops[side][i].m_inUse == 0) return i;
  return count;
}

// Fills the slot but puts the troop nowhere: position, cell layer and undo are placeTroop's part.
// The count grows only when the troop is appended; a reused gap already lies inside it.
int KRVMECDocument::addTroop(int side, int weaponIndex) {
  const KRVCWeapon* w = weapon(weaponIndex);
  const int slot = getNextTroopIndex(side);
  if (w == nullptr || slot >= kTroopSlots) return -1;
  KRVCTroop& t = m_map.troops[side][slot];
  t = KRVCTroop{};
  t.m_inUse = 1;
  std::memcpy(t.m_name, w->name, std::min(sizeof(t.m_name), sizeof(w->name)));
  t.m_name[sizeof(t.m_name) - 1] = 0;
  t.m_weapon = static_cast<std::uint16_t>(weaponIndex);
  t.m_strength = static_cast<std::uint8_t>(getFullStrength(weaponIndex));
  setTroopPack(t, w->defaultPack < KRVC_PACK_COUNT ? w->defaultPack : 0);
  if (slot == m_map.troopCounts[side]) ++m_map.troopCounts[side];
  return slot;
}

int KRVMECDocument::placeTroop(int col, int row, int side, int weaponIndex, int mode) {
  const KRVCWeapon* w = weapon(weaponIndex);
  if (side < 0 || side >= kEditorSides || w == nullptr || !isOnMap(col, row)) return kPlaceImpassable;
  if (countPlacedTroops(side) >= getTroopLimit(side)) return kPlaceOverLimit;
  if (mode != KRVMECPlaceStored && getMoveCost(col, row, w->moveType) < 1) return kPlaceImpassable;
  // The same slot addTroop will pick, since nothing changes the list in between. It is needed
  // early because the undo record has to hold the still empty slot and the hex without the troop.
  const int slot = getNextTroopIndex(side);
  if (slot >= kTroopSlots) return kPlaceOverLimit;
  clearHistory();
  pushTroopUndo(col, row, side, slot);
  addTroop(side, weaponIndex);
  KRVCTroop& t = m_map.troops[side][slot];
  t.m_col = static_cast<std::uint8_t>(col);
  t.m_row = static_cast<std::uint8_t>(row);
  if (mode == KRVMECPlaceStored) {
    t.m_flags |= KRVCTroop::Stored;
    cell(col, row).storedMark = 1;
  } else {
    setCellTroop(col, row, layerOf(weaponIndex), side + 1, slot);
  }
  markRedraw(col, row);
  saved = 0;
  return slot;
}

void KRVMECDocument::deleteTroop(int side, int slot, bool record, bool group) {
  deleteTroopGuarded(side, slot, record, group, 0);
}

void KRVMECDocument::deleteTroopGuarded(int side, int slot, bool record, bool group, int depth) {
  // The depth limit ends the recursion when cargo links from a file form a loop.
  if (side < 0 || side >= kEditorSides || slot < 0 || slot >= kTroopSlots || depth > KRVCGame::kMaxCargoDepth) return;
  auto& list = m_map.troops[side];
  KRVCTroop& t = list[slot];
  if (t.m_inUse == 0) return;
  const int col = t.m_col;
  const int row = t.m_row;
  const int carrier = t.hasFlag(KRVCTroop::Carried) && t.m_carrier >= 1 && t.m_carrier <= kTroopSlots ? t.m_carrier - 1 : -1;
  if (record) {
    // A single deletion starts a new undo step and records the hex as well. In a group the step is
    // already open, and clearing the history would lose the records made so far.
    if (!group) {
      clearHistory();
      pushTroopUndo(col, row, side, slot);
      // The carrier loses its cargo slot: recorded too, so an undo gives the troop back its place.
      if (carrier >= 0) pushCargoUndo(side, carrier);
    } else {
      pushCargoUndo(side, slot);
    }
  }
  // The troop itself is still in use and counted here, so a size of 1 means it is the last one
  // stored in the hex.
  if (t.hasFlag(KRVCTroop::Stored) && isOnMap(col, row) && collectStoredTroops(col, row).size() <= 1) cell(col, row).storedMark = 0;
  if (carrier >= 0) {
    KRVCTroop& c = list[carrier];
    bool occupied = false;
    for (auto& s : c.m_cargo) {
      if (s == slot + 1) s = 0;
      occupied = occupied || s != 0;
    }
    if (!occupied) c.m_flags &= static_cast<std::uint16_t>(~KRVCTroop::Carrying);
  }
  if (t.hasFlag(KRVCTroop::Carrying)) {
    // Works on a copy because each cargo troop, when deleted, clears its own entry in this troop's
    // m_cargo. The cargo is deleted as a group, so it joins the same undo step.
    std::uint16_t cargo[KRVCTroop::kCargoSlots];
    std::copy(std::begin(t.m_cargo), std::end(t.m_cargo), cargo);
    for (std::uint16_t c : cargo)
      if (c != 0 && c - 1 != slot) deleteTroopGuarded(side, c - 1, record, true, depth + 1);
  }
  KRVMECTroopRef ref;
  // Carried and stored troops have a position too but hold no layer. The layer is emptied only if
  // it names this very troop; otherwise the troop standing there would vanish from the map.
  if (isOnMap(col, row) && getCellTroop(col, row, layerOf(t.m_weapon), ref) && ref.side == side && ref.slot == slot)
    setCellTroop(col, row, layerOf(t.m_weapon), 0, 0);
  // Wiped last: the weapon, the flags and the cargo are all read above.
  t = KRVCTroop{};
  if (isOnMap(col, row)) markRedraw(col, row);
  saved = 0;
}

// Switches to the other form without touching strength, fuel or ammunition. A standing troop moves
// to the new form's layer, so the change is refused if another troop holds that layer.
bool KRVMECDocument::transformTroop(int side, int slot) {
  if (side < 0 || side >= kEditorSides || slot < 0 || slot >= kTroopSlots) return false;
  KRVCTroop& t = m_map.troops[side][slot];
  const KRVCWeapon* w = weapon(t.m_weapon);
  if (t.m_inUse == 0 || !w || w->transformWeapon == 0 || !weapon(w->transformWeapon - 1)) return false;
  const int next = w->transformWeapon - 1;
  const int col = t.m_col, row = t.m_row;
  // Only a troop standing on the map holds a layer of its hex.
  const bool standing = isOnMap(col, row) && !t.hasFlag(KRVCTroop::Stored) && !t.hasFlag(KRVCTroop::Carried);
  const int from = layerOf(t.m_weapon), to = layerOf(next);
  KRVMECTroopRef other;
  if (standing && from != to && getCellTroop(col, row, to, other)) return false;
  clearHistory();
  // pushTroopUndo ignores positions off the map, so such a troop is recorded without a hex.
  if (isOnMap(col, row)) pushTroopUndo(col, row, side, slot);
  else pushCargoUndo(side, slot);
  t.m_weapon = static_cast<std::uint16_t>(next);
  if (standing && from != to) {
    setCellTroop(col, row, from, 0, 0);
    setCellTroop(col, row, to, side + 1, slot);
  }
  if (isOnMap(col, row)) markRedraw(col, row);
  saved = 0;
  return true;
}

void KRVMECDocument::clearTroopTree(int side, int slot) { clearTroopTreeGuarded(side, slot, 0); }

// Only empties the troop records: cell layers, the carrier's link, undo and redraw are left to the
// caller. Each troop is wiped before its cargo is visited, so a loop of links ends at a slot no
// longer in use.
void KRVMECDocument::clearTroopTreeGuarded(int side, int slot, int depth) {
  if (slot < 0 || slot >= kTroopSlots || depth > KRVCGame::kMaxCargoDepth) return;
  KRVCTroop& t = m_map.troops[side][slot];
  if (t.m_inUse == 0) return;
  std::uint16_t cargo[KRVCTroop::kCargoSlots];
  std::copy(std::begin(t.m_cargo), std::end(t.m_cargo), cargo);
  t = KRVCTroop{};
  for (std::uint16_t c : cargo)
    if (c != 0) clearTroopTreeGuarded(side, c - 1, depth + 1);
}

void KRVMECDocument::deleteAllTroops(int side) {
  for (int i = 0; i < m_map.troopCounts[side]; ++i) deleteTroop(side, i, false, false);
  m_map.troopCounts[side] = 0;
  // Recorded troops would come back beyond the slot count.
  clearHistory();
}

// Closes the gaps, sorts each side by unit class and then weapon, and carries the new numbers into
// cells and cargo links. With slots 0, 2 and 3 in use, oldOf starts as 0, 2, 3; if the last troop
// sorts first and is swapped with the first, it becomes 3, 2, 0, so newSlot maps 3 to 0, 2 to 1
// and 0 to 2.
void KRVMECDocument::renumberTroops() {
  bool changed = false;
  for (int side = 0; side < kEditorSides; ++side) {
    auto& list = m_map.troops[side];
    const int oldCount = m_map.troopCounts[side];
    std::vector<int> newSlot(static_cast<std::size_t>(oldCount), -1);
    int count = 0;
    for (int i = 0; i < oldCount; ++i) {
      if (list[i].m_inUse == 0) continue;
      newSlot[i] = count;
      if (i != count) list[count] = list[i];
      ++count;
    }
    std::fill(list.begin() + count, list.begin() + oldCount, KRVCTroop{});
    m_map.troopCounts[side] = count;
    // position p holds the troop of old slot oldOf[p]
    std::vector<int> oldOf(static_cast<std::size_t>(count));
    for (int i = 0; i < oldCount; ++i)
      if (newSlot[i] >= 0) oldOf[newSlot[i]] = i;
    auto key = [&](int p) {
      const KRVCWeapon* w = weapon(list[p].m_weapon);
      return std::make_pair(w ? static_cast<int>(w->unitClass) : 0, static_cast<int>(list[p].m_weapon));
    };
    for (int i = 0; i + 1 < count; ++i) {
      int best = i;
      for (int j = i + 1; j < count; ++j)
        if (key(j) < key(best)) best = j;
      if (best == i) continue;
      std::swap(list[i], list[best]);
      std::swap(oldOf[i], oldOf[best]);
    }
    for (int p = 0; p < count; ++p) newSlot[oldOf[p]] = p;
    changed = changed || count != oldCount;
    for (int p = 0; p < count; ++p) changed = changed || oldOf[p] != p;
    // Gives -1 for a slot beyond the old count or one that was empty. A cargo or carrier link with
    // that answer is set to 0 below.
    auto renumber = [&](int oldSlot) { return oldSlot >= 0 && oldSlot < oldCount ? newSlot[oldSlot] : -1; };
    for (int i = 0; i < getWidth() * getHeight(); ++i) {
      KRVMECCellRecord& c = m_map.cells[i];
      for (int l = 0; l < kEditorLayers; ++l) {
        if (c.layerList[l] != side + 1) continue;
        const int n = renumber(c.layerSlot[l]);
        if (n >= 0) c.layerSlot[l] = static_cast<std::uint16_t>(n);
      }
    }
    for (int p = 0; p < count; ++p) {
      KRVCTroop& t = list[p];
      auto link = [&](std::uint16_t& v) {
        if (v == 0) return;
        const int n = renumber(v - 1);
        v = static_cast<std::uint16_t>(n >= 0 ? n + 1 : 0);
      };
      link(t.m_carrier);
      for (auto& c : t.m_cargo) link(c);
    }
  }
  // Recorded slots name the old numbers.
  clearHistory();
  resetRedrawMask();
  // New troop numbers are written to the file: leaving without saving must ask.
  if (changed) saved = 0;
}

std::vector<KRVMECTroopRef> KRVMECDocument::collectStoredTroops(int col, int row) const {
  std::vector<KRVMECTroopRef> out;
  for (int side = 0; side < kEditorSides; ++side)
    for (int i = 0; i < m_map.troopCounts[side]; ++i) {
      const KRVCTroop& t = m_map.troops[side][i];
      if (t.m_inUse != 0 && t.hasFlag(KRVCTroop::Stored) && t.m_col == col && t.m_row == row) out.push_back({side, i});
    }
  return out;
}

// The building needs room, an owner allied with the side, and service for the weapon's group,
// whose bit may stand in any of the three masks: group 2 is bit 4. A building with no masks at all
// takes ground troops only. Headquarters are never stored.
bool KRVMECDocument::canStoreInBuilding(int col, int row, int side, int weaponIndex, bool countCapacity) const {
  const KRVCWeapon* w = weapon(weaponIndex);
  if (w == nullptr || w->unitClass == kHeadquartersClass || side < 0 || side >= kEditorSides || !isOnMap(col, row))
    return false;
  const KRVCMapHex& h = hex(col, row);
  const KRVCLand& l = land(h.land);
  if (!isBuildingLand(h.land) || l.capacity == 0 || h.owner < 1 || h.owner > kEditorSides) return false;
  if (!isAllied(h.owner - 1, side)) return false;
  const int group = w->getServiceGroup();
  const int masks = l.refuelMask | l.rearmMask | l.replenishMask;
  const bool served = masks == 0 ? group == KRVCServiceGround : (masks & (1 << group)) != 0;
  if (!served) return false;
  return !countCapacity || static_cast<int>(collectStoredTroops(col, row).size()) < l.capacity;
}

// Null for an empty or out-of-range link, for a slot not in use and for a troop that names itself
// as cargo, so callers can follow the result without further checks.
const KRVCTroop* KRVMECDocument::cargoOf(const KRVCTroop& carrier, int side, int cargoSlot) const {
  const int c = carrier.m_cargo[cargoSlot];
  if (c < 1 || c > kTroopSlots) return nullptr;
  const KRVCTroop& t = m_map.troops[side][c - 1];
  return t.m_inUse != 0 && &t != &carrier ? &t : nullptr;
}

bool KRVMECDocument::canCarry(const KRVCTroop& carrier, int carryClass, int side) const {
  const KRVCWeapon* w = weapon(carrier.m_weapon);
  if (w == nullptr) return false;
  bool taken[KRVC_CARGO_SLOT_COUNT] = {};
  // Each troop aboard takes the narrowest carry slot that accepts it.
  for (int s = 0; s < KRVCTroop::kCargoSlots; ++s) {
    const KRVCTroop* cargo = cargoOf(carrier, side, s);
    if (cargo == nullptr) continue;
    const KRVCWeapon* cw = weapon(cargo->m_weapon);
    const int bit = cw ? cw->carryClass : 0;
    int best = -1;
    for (int j = 0; j < KRVC_CARGO_SLOT_COUNT; ++j) {
      if (taken[j] || (w->cargoSlotMasks[j] & bit) == 0) continue;
      // Narrowest is judged by the mask's number. With slots 0x1 and 0x3, a troop of class 0x1
      // takes the first, which leaves 0x3 free for a newcomer of class 0x2.
      if (best < 0 || w->cargoSlotMasks[j] < w->cargoSlotMasks[best]) best = j;
    }
    if (best >= 0) taken[best] = true;
  }
  for (int j = 0; j < KRVC_CARGO_SLOT_COUNT; ++j)
    if (!taken[j] && (w->cargoSlotMasks[j] & carryClass) != 0) return true;
  return false;
}

bool KRVMECDocument::canCarryWeapon(const KRVCTroop& carrier, int side, int weaponIndex) const {
  const KRVCWeapon* w = weapon(weaponIndex);
  return w != nullptr && canCarry(carrier, w->carryClass, side);
}

// Sets only the carrier's side of the link; the newcomer's own m_carrier, flag and position are
// not changed here.
bool KRVMECDocument::addCarried(KRVCTroop& carrier, int side, int slot) {
  if (slot < 0 || slot >= kTroopSlots) return false;
  auto& list = m_map.troops[side];
  const KRVCTroop& newcomer = list[slot];
  if (newcomer.m_inUse == 0 || &newcomer == &carrier) return false;
  // A troop that carries the carrier, however far up, cannot board it.
  const KRVCTroop* up = &carrier;
  for (int depth = 0; up->m_carrier != 0 && up->m_carrier <= kTroopSlots && depth < KRVCGame::kMaxCargoDepth; ++depth) {
    up = &list[up->m_carrier - 1];
    if (up == &newcomer) return false;
  }
  if (!canCarryWeapon(carrier, side, newcomer.m_weapon)) return false;
  const KRVCWeapon* w = weapon(carrier.m_weapon);
  // The entry used need not be the carry slot that canCarry matched: it works out the matching
  // afresh from the troops aboard each time.
  for (int s = 0; s < KRVCTroop::kCargoSlots; ++s) {
    if (w->cargoSlotMasks[s] == 0 || carrier.m_cargo[s] != 0) continue;
    carrier.m_cargo[s] = static_cast<std::uint16_t>(slot + 1);
    carrier.m_flags |= KRVCTroop::Carrying;
    return true;
  }
  return false;
}

void KRVMECDocument::moveCarriedWith(const KRVCTroop& carrier, int side, bool record) {
  moveCarriedGuarded(carrier, side, record, 0);
}

// Called once the carrier has its new position, which is passed down the chain level by level.
// Each cargo troop is recorded before its position is overwritten.
void KRVMECDocument::moveCarriedGuarded(const KRVCTroop& carrier, int side, bool record, int depth) {
  if (depth >= KRVCGame::kMaxCargoDepth) return;
  for (int s = 0; s < KRVCTroop::kCargoSlots; ++s) {
    KRVCTroop* cargo = const_cast<KRVCTroop*>(cargoOf(carrier, side, s));
    if (cargo == nullptr) continue;
    // The cargo's place goes back with the carrier's in the same undo step.
    if (record) pushCargoUndo(side, carrier.m_cargo[s] - 1);
    cargo->m_col = carrier.m_col;
    cargo->m_row = carrier.m_row;
    moveCarriedGuarded(*cargo, side, record, depth + 1);
  }
}
