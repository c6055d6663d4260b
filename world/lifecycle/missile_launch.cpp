// Launching a ballistic missile: the missile is a troop of the side's second list that flies to its
// target, which the record keeps in its computer-player words.
#include <algorithm>
#include <cstring>

#include "platform/core/cp932.h"
#include "world/model/game.h"

namespace {

// A missile is no computer player's troop: its target lives in the words that hold the deployment
// memo of other troops (record offsets 72, 74 and 76).
std::uint16_t& targetWord(KRVCTroop& t, int offset) {
  // Any offset other than 72 and 74 ends up at the row, so only 72, 74 and 76 may be passed.
  return offset == 72 ? t.deployMemo.building : offset == 74 ? t.deployMemo.col : t.deployMemo.row;
}

void putWord(KRVCTroop& t, int offset, int value) { targetWord(t, offset) = static_cast<std::uint16_t>(value); }

// The const is cast away only to share targetWord; the word is read and never written here.
int getWord(const KRVCTroop& t, int offset) { return targetWord(const_cast<KRVCTroop&>(t), offset); }

}  // namespace

// For buildings and pillboxes, target is an index into the list; any other kind is taken as a
// country whose first-list troop is meant. On false, out is left as it was.
bool KRVCGame::getTargetPosition(KRVCPoint& out, int kind, int target) const {
  if (kind == BuildingTarget) {
    if (target < 0 || target >= static_cast<int>(m_buildings.size())) return false;
    out = KRVCPoint{m_buildings[static_cast<std::size_t>(target)].m_col, m_buildings[static_cast<std::size_t>(target)].m_row};
    return true;
  }
  if (kind == PillboxTarget) {
    if (target < 0 || target >= static_cast<int>(m_pillboxes.size())) return false;
    out = KRVCPoint{m_pillboxes[static_cast<std::size_t>(target)].m_col, m_pillboxes[static_cast<std::size_t>(target)].m_row};
    return true;
  }
  const KRVCTroop* t = kind >= 0 && kind < kCountries ? findTroop(kind, target) : nullptr;
  if (t == nullptr) return false;
  out = KRVCPoint{t->m_col, t->m_row};
  return true;
}

// Reads back what launchMissile wrote. The pillbox test must come first, as a column above 0 in
// word 72 would otherwise pass for a building. Building 4 is stored as 5 in word 72; troop 17 of
// country 2 has 0 there, then 2 and 17.
void KRVCGame::getMissileTarget(const KRVCTroop& missile, int& kind, int& target) {
  const int first = getWord(missile, 72);
  const int second = getWord(missile, 74);
  if (second == PillboxTarget) {
    kind = PillboxTarget;
    target = first;  // the pillbox's column; its row is in word 76
  } else if (first > 0) {
    kind = BuildingTarget;
    target = first - 1;
  } else {
    kind = second;
    target = getWord(missile, 76);
  }
}

// Everything that can refuse the launch is checked before the new troop is filled in, so a false
// result costs the shooter no ammunition and puts no missile on the map.
bool KRVCGame::launchMissile(int list, int index, int kind, int target) {
  const bool fromBuilding = list == BuildingTarget;
  int side = -1;
  int weapon = -1;
  KRVCPoint centre{-1, -1};
  if (fromBuilding) {
    if (index < 0 || index >= static_cast<int>(m_buildings.size())) return false;
    const KRVCBuilding& b = m_buildings[static_cast<std::size_t>(index)];
    // A building fires for its owner; an unowned one has no side to fire for.
    if (b.m_owner == 0 || b.m_missileWeapon == 0 || b.m_missileWeapon > m_tables.getWeaponCount()) return false;
    side = b.m_owner - 1;
    // The building stores its weapon plus 1, with 0 for none.
    weapon = b.m_missileWeapon - 1;
    centre = KRVCPoint{b.m_col, b.m_row};
  } else {
    const KRVCTroop* shooter = list >= 0 && list < kCountries ? findTroop(list, index) : nullptr;
    if (shooter == nullptr) return false;
    side = list;
    weapon = m_tables.getMissileWeapon(shooter->m_weapon);
    centre = KRVCPoint{shooter->m_col, shooter->m_row};
  }
  KRVCPoint aim;
  if (weapon < 0 || !isOnMap(centre.x, centre.y) || !getTargetPosition(aim, kind, target)) return false;

  // The launch hex: the shooter's own hex when free, else the free neighbour of the highest direction.
  const int layer = m_tables.getDomain(weapon);
  KRVCPoint launch{-1, -1};
  // Later finds replace earlier ones, and the last round tries the centre itself. If directions 1
  // and 4 are free the missile starts at 4, unless the shooter's own hex is free and wins.
  for (int d = 0; d <= kHexDirections; ++d) {
    KRVCPoint h = centre;
    if (d < kHexDirections) getNeighbourHex(h, centre.x, centre.y, d);
    if (h.x >= 0 && isOnMap(h.x, h.y) && !isHexLayerTaken(h.x, h.y, layer)) launch = h;
  }
  if (launch.x < 0) return false;
  const int missileList = kSecondListBase + side;
  // The record is taken only once a launch hex is known, so a failed search leaves none allocated.
  const int slot = allocateTroop(missileList);
  if (slot < 0) return false;

  KRVCTroop& m = getTroop(missileList, slot);
  // The slot must start from a fresh record: each kind of target below writes only some of the
  // three words, and getMissileTarget reads the others as well.
  m = KRVCTroop{};
  m.m_inUse = 1;
  // The name is cut one byte short of the field, so the copy never reaches its last byte.
  const std::string name = cp932::truncate(m_tables.getWeaponName(weapon), sizeof m.m_name - 1);
  std::memcpy(m.m_name, name.data(), name.size());
  m.m_weapon = static_cast<std::uint16_t>(weapon);
  m.m_strength = static_cast<std::uint8_t>(m_tables.getUnitsPerTroop(weapon) * m_tables.getStrengthPerUnit(weapon));
  m.m_col = static_cast<std::uint8_t>(launch.x);
  m.m_row = static_cast<std::uint8_t>(launch.y);
  noteTroopPlaced(m);
  m.setPack(m_tables.getDefaultPack(weapon));
  m.m_fuel = static_cast<std::uint16_t>(m.getFuelCapacity());
  m.m_flags = KRVCTroop::MissileInFlight;
  if (kind == BuildingTarget) {
    putWord(m, 72, target + 1);
  } else if (kind == PillboxTarget) {
    // A pillbox is kept by its hex, not its index, which shifts when an earlier pillbox is
    // removed.
    putWord(m, 72, aim.x);
    putWord(m, 74, PillboxTarget);
    putWord(m, 76, aim.y);
  } else {
    putWord(m, 74, kind);
    putWord(m, 76, target);
  }
  m.m_command = KRVCTroopCommand{};
  m.m_command.code = 6;
  // The hex is the target's position at launch; a target troop that moves later does not change
  // these fields.
  m.m_command.targetCol = static_cast<std::int16_t>(aim.x);
  m.m_command.targetRow = static_cast<std::int16_t>(aim.y);
  m.m_command.argument1 = packOrderArgument(kind, target);
  m.m_actionState = 23;
  m.m_countdown = 1;

  // Only a troop pays with ammunition and gains experience; a launch from a building costs nothing
  // here.
  if (!fromBuilding) {
    KRVCTroop& shooter = getTroop(list, index);
    if (const int s = shooter.findBallisticMissileSlot(); s >= 0) shooter.useAmmo(s);
    shooter.gainExperience50();
  }
  m_history.addMissileLaunch(list, index, kind, target);
  // The hex takes the list code as it is for a second-list troop, whereas first-list troops are
  // entered as country plus 1.
  setHexTroop(launch.x, launch.y, layer, missileList, slot);
  if (m_pRedrawMask) m_pRedrawMask->setBit(centre.x, centre.y);
  return true;
}
