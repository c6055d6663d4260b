/*
 * Answers which troops a building takes in and serves, and keeps the slots of those stationed
 * there. The rules combine the building's own state (owner, destruction, supply flag) with the
 * land tables and alliances of the game, so getGame must give a game before they are asked.
 * addStationed checks neither owner nor service; a caller asks canStation first.
 */
#include "world/model/building.h"

#include "world/model/game.h"

namespace {
// These values are passed on as the kind in getLandServiceMask, so they must keep to the table's
// numbering.
enum ServiceKind { Refuel = 0, Rearm = 1, Replenish = 2 };
}  // namespace

// Held to 0 to 6, so that loops over the capacity stay inside the slot arrays whatever the table
// says.
int KRVCBuilding::capacity() const {
  const int c = getGame()->getTables().getLandCapacity(m_land);
  return c < 0 ? 0 : (c > kSlots ? kSlots : c);
}

bool KRVCBuilding::ownerAdmits(int country) const {
  // The relation is read from the owner's side: its alliance mask must hold the country.
  return m_owner != 0 && getGame()->isFriendlyCountry(m_owner - 1, country);
}

bool KRVCBuilding::serves(int kind, int group) const {
  return (getGame()->getTables().getLandServiceMask(m_land, kind) >> group) & 1;
}

bool KRVCBuilding::isDamaged() const { return m_durability < getGame()->getTables().getLandDurability(m_land); }

bool KRVCBuilding::canStation(int country, int group, bool requireFreeSlot) const {
  if (m_owner == 0 || m_destroyed != 0) return false;
  // One of the three services is enough to station a troop of this group.
  if (!serves(Refuel, group) && !serves(Rearm, group) && !serves(Replenish, group)) return false;
  if (!ownerAdmits(country)) return false;
  return !requireFreeSlot || hasFreeSlot();
}

bool KRVCBuilding::hasFreeSlot() const {
  for (int s = 0; s < capacity(); ++s) {
    if (m_slotList[s] == 0) return true;
  }
  return false;
}

bool KRVCBuilding::canRefuel(int country, int group) const {
  return m_owner != 0 && isIntact() && serves(Refuel, group) && ownerAdmits(country) && (m_flags & SupplyLine);
}

bool KRVCBuilding::canRearm(int country, int group) const {
  // Allies may refuel but not rearm: country 2 needs owner 3 exactly.
  return m_owner == country + 1 && isIntact() && serves(Rearm, group) && (m_flags & SupplyLine);
}

bool KRVCBuilding::canReplenish(int country, int group) const {
  if (m_owner == 0 || m_owner != country + 1 || !isIntact() || !serves(Replenish, group)) return false;
  // The supply line counts here only while its rule is on, whereas refuelling and rearming always
  // need it.
  return !getGame()->isRuleOn(KRVCGame::kRuleSupplyLines) || (m_flags & SupplyLine);
}

int KRVCBuilding::countStationed() const {
  int n = 0;
  for (std::uint16_t list : m_slotList) n += list != 0 ? 1 : 0;
  return n;
}

bool KRVCBuilding::addStationed(int list, int index) {
  for (int s = 0; s < capacity(); ++s) {
    if (m_slotList[s] != 0) continue;
    m_slotList[s] = static_cast<std::uint16_t>(list + 1);
    m_slotIndex[s] = static_cast<std::uint16_t>(index);
    return true;
  }
  return false;
}

void KRVCBuilding::removeStationed(int list, int index) {
  // Searches all six slots rather than the capacity, so a troop in a slot beyond the present
  // capacity is found too.
  for (int s = 0; s < kSlots; ++s) {
    if (m_slotList[s] == list + 1 && m_slotIndex[s] == index) {
      m_slotList[s] = 0;
      m_slotIndex[s] = 0;
      return;
    }
  }
}
