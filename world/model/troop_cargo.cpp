// Carrying, strength with its cascade into the cargo, and the activity lock. Cargo links come from
// files and peers, so every walk down a chain checks each link and stops at the depth a list allows.
#include <algorithm>

#include "world/model/game.h"
#include "world/model/troop.h"

namespace {

const KRVCWorldTables& tables() { return getGame()->getTables(); }

// Carry classes that board wherever their carrier stands.
constexpr int kSelfBoardingClasses = 0x80 | 0x40 | 0x20 | 0x01;

// One lookup serves the const queries and the methods that change cargo. The const_cast is why a
// const method must only read through the result. Callers treat null as a slot with nobody aboard.
KRVCTroop* cargoOf(int list, const KRVCTroop& carrier, int slot) {
  return const_cast<KRVCTroop*>(getGame()->getCargoTroop(list, carrier, slot));
}

}  // namespace

// Slot types are handed out afresh on each call, and the new class bit is then tried on what is
// left. With masks 0x03 and 0x01 and a passenger of class 0x01 aboard, the passenger takes 0x01,
// so 0x03 stays open for a newcomer of class 0x02. Had the passenger taken 0x03, that newcomer
// would be refused.
bool KRVCTroop::canCarry(int carryBit, int list) const {
  const auto& t = tables();
  int masks[kCargoSlots];
  bool assigned[kCargoSlots] = {};
  for (int j = 0; j < kCargoSlots; ++j) masks[j] = t.getCargoSlotMask(m_weapon, j);
  // Each troop aboard takes the narrowest slot type that accepts it.
  for (int s = 0; s < kCargoSlots; ++s) {
    const KRVCTroop* cargo = cargoOf(list, *this, s);
    if (cargo == nullptr) continue;
    const int bit = t.getCarryClass(cargo->m_weapon);
    int best = -1;
    for (int j = 0; j < kCargoSlots; ++j) {
      if (assigned[j] || (masks[j] & bit) == 0) continue;
      // Masks compare as plain numbers, and on a tie the lower slot number stays chosen.
      if (best < 0 || masks[j] < masks[best]) best = j;
    }
    if (best >= 0) assigned[best] = true;
  }
  for (int j = 0; j < kCargoSlots; ++j) {
    if (!assigned[j] && (masks[j] & carryBit) != 0) return true;
  }
  return false;
}

// Writes only the carrier's side, the cargo link and the Carrying flag. The passenger's own
// Carried flag and m_carrier are left to the caller. On false, nothing has changed.
bool KRVCTroop::addCarried(int list, int index) {
  KRVCGame& world = *getGame();
  const KRVCTroop* newcomer = world.findLiveTroop(list, index);
  if (newcomer == nullptr || newcomer == this) return false;
  // A troop that carries this one, however far up, cannot board it: that would close a cycle.
  const KRVCTroop* up = this;
  for (int depth = 0; up->m_carrier != 0 && depth < KRVCGame::kMaxCargoDepth; ++depth) {
    up = world.findTroop(list, up->m_carrier - 1);
    if (up == nullptr) break;
    if (up == newcomer) return false;
  }
  if (!canCarry(tables().getCarryClass(newcomer->m_weapon), list)) return false;
  for (int s = 0; s < kCargoSlots; ++s) {
    // The link goes into the first free slot, whatever class that slot's mask names, because
    // canCarry has already shown that the load fits and assigns slot types by itself. With masks
    // 0x01 and 0x02 on an empty carrier, a newcomer of class 0x02 is linked in slot 0. A stale
    // link that yields no troop counts as free and is overwritten.
    if (tables().getCargoSlotMask(m_weapon, s) == 0 || cargoOf(list, *this, s) != nullptr) continue;
    // Links hold index + 1, so that 0 can mean an empty slot. Troop 0 is stored as 1.
    m_cargo[s] = static_cast<std::uint16_t>(index + 1);
    m_flags |= Carrying;
    return true;
  }
  return false;
}

// Clears each slot that names the troop, so a link held twice goes too. The passenger's record is
// not touched; leaveShelter clears that side.
void KRVCTroop::removeCarried(int list, int index) {
  for (auto& slot : m_cargo) {
    if (slot == index + 1) slot = 0;
  }
  dropCarryingIfEmpty(list);
}

void KRVCTroop::dropCarryingIfEmpty(int list) {
  // A passenger lost aboard keeps its link until its record is taken again; it carries nothing.
  for (int s = 0; s < kCargoSlots; ++s)
    if (cargoOf(list, *this, s) != nullptr) return;
  m_flags &= static_cast<std::uint16_t>(~Carrying);
}

void KRVCTroop::moveCarriedWith(int list) { moveCarriedGuarded(list, 0); }

// Works from the top down: each passenger gets this troop's hex first and then passes it on to its
// own cargo. The depth limit ends the walk if damaged links form a loop.
void KRVCTroop::moveCarriedGuarded(int list, int depth) {
  if (depth >= KRVCGame::kMaxCargoDepth) return;
  for (int s = 0; s < kCargoSlots; ++s) {
    KRVCTroop* cargo = cargoOf(list, *this, s);
    if (cargo == nullptr) continue;
    cargo->m_col = m_col;
    cargo->m_row = m_row;
    // noteTroopPlaced reads the hex from the record, so it has to come after both coordinates are
    // written.
    getGame()->noteTroopPlaced(*cargo);
    cargo->moveCarriedGuarded(list, depth + 1);
  }
}

// On its own, the troop is judged by its weapon and hex. Aboard another, each carrier's weapon is
// tested on this troop's hex, which stands for the carrier's too because moveCarriedWith gives
// cargo its carrier's hex. A carrier link that finds no record refuses the loading.
bool KRVCTroop::placeSuitsLoading(int list) const {
  const KRVCGame& world = *getGame();
  const int country = KRVCGame::countryOfList(list);
  if (!hasFlag(Carried)) return tables().canTransportLoadAt(m_weapon, m_col, m_row, country);
  // Aboard another troop: every carrier up the chain must be able to load here.
  const KRVCTroop* up = this;
  for (int depth = 0; up->m_carrier != 0 && depth < KRVCGame::kMaxCargoDepth; ++depth) {
    up = world.findTroop(list, up->m_carrier - 1);
    if (up == nullptr) return false;
    if (!tables().canTransportLoadAt(up->m_weapon, m_col, m_row, country)) return false;
  }
  return true;
}

// Steps 1 and 2 of taking a troop aboard: room for its carry class and a place that suits loading.
bool KRVCTroop::canTakeAboardHere(int list, int index, bool requireFreeSlot) const {
  const KRVCTroop* candidate = getGame()->findLiveTroop(list, index);
  if (candidate == nullptr || candidate == this) return false;
  const int bit = tables().getCarryClass(candidate->m_weapon);
  // With requireFreeSlot the passengers already aboard count through canCarry. Without it, one
  // slot mask that accepts the class is enough, even on a full carrier.
  if (requireFreeSlot) {
    if (!canCarry(bit, list)) return false;
  } else {
    bool accepted = false;
    for (int j = 0; j < kCargoSlots; ++j) accepted = accepted || (tables().getCargoSlotMask(m_weapon, j) & bit) != 0;
    if (!accepted) return false;
  }
  return (bit & kSelfBoardingClasses) != 0 || placeSuitsLoading(list);
}

bool KRVCTroop::canTakeAboard(int list, int index, bool requireFreeSlot) const {
  if (!canTakeAboardHere(list, index, requireFreeSlot)) return false;
  if (!getGame()->isRuleOn(KRVCGame::kRuleCarryLimit)) return true;
  // getTroop needs no check of its own here, since canTakeAboardHere has already found the troop
  // alive. Under the rule, a carrier of 6 fine units takes a troop of 6 but not one of 7.
  return getFineUnits() >= getGame()->getTroop(list, index).getFineUnits();
}

bool KRVCTroop::canTakeAboardNested(int list, int index, bool needSupply, bool requireFreeSlot) const {
  return canTakeAboardNestedGuarded(list, index, needSupply, requireFreeSlot, 0);
}

// Asks this troop first and its cargo, depth first, only if this troop has no room or place. Once
// this troop fits, its supply or strength test decides alone and the cargo is not tried.
bool KRVCTroop::canTakeAboardNestedGuarded(int list, int index, bool needSupply, bool requireFreeSlot, int depth) const {
  if (depth >= KRVCGame::kMaxCargoDepth) return false;
  if (canTakeAboardHere(list, index, requireFreeSlot)) {
    // When supply is needed, the ammunition test takes the place of the strength limit.
    if (needSupply) return hasSupplyAmmo();
    return !getGame()->isRuleOn(KRVCGame::kRuleCarryLimit) || getFineUnits() >= getGame()->getTroop(list, index).getFineUnits();
  }
  for (int s = 0; s < kCargoSlots; ++s) {
    const KRVCTroop* cargo = cargoOf(list, *this, s);
    // Carriers further down are asked without the supply need and without a free slot: their class
    // masks, the place and the strength limit decide.
    if (cargo != nullptr && cargo->canTakeAboardNestedGuarded(list, index, false, false, depth + 1)) return true;
  }
  return false;
}

void KRVCTroop::setStrength(int list, int strength, int attacker) { setStrengthGuarded(list, strength, attacker, 0); }

// Sets the strength, cuts the cargo to match, then books this troop's losses. Each passenger goes
// through the same method, so its own cargo shrinks and its losses are booked under the same
// attacker.
void KRVCTroop::setStrengthGuarded(int list, int strength, int attacker, int depth) {
  KRVCGame& world = *getGame();
  const int fineBefore = getFineUnits();
  const int unitsBefore = getUnits();
  // The clamp keeps the narrowing cast from wrapping: 300 is stored as 255 and -5 as 0.
  m_strength = static_cast<std::uint8_t>(std::clamp(strength, 0, 255));
  const int fineAfter = getFineUnits();
  const int unitsAfter = getUnits();

  if (depth < KRVCGame::kMaxCargoDepth) {
    const bool carryLimit = world.isRuleOn(KRVCGame::kRuleCarryLimit);
    for (int s = 0; s < kCargoSlots; ++s) {
      KRVCTroop* cargo = cargoOf(list, *this, s);
      if (cargo == nullptr) continue;
      const int fine = cargo->getFineUnits();
      int kept;
      if (carryLimit) {
        // Under the carry limit, cargo that still fits is left whole. With 4 fine units left in
        // the carrier, a passenger of 3 keeps 3 and one of 5 drops to 4.
        if (fine <= fineAfter) continue;
        kept = fineAfter;
      } else {
        // The cargo shrinks in proportion; a carrier that had nothing left has nothing to share out.
        kept = fineBefore > 0 ? fineAfter * fine / fineBefore : fine;
        // Integer division may round a small passenger down to nothing, so it keeps 1 while the
        // carrier lives. A carrier going from 10 to 4 turns cargo of 5 into 2; going from 10 to 1
        // would give 0, which becomes 1.
        if (kept == 0 && fineAfter > 0) kept = 1;
      }
      // A carrier that gains strength does not strengthen its cargo, as kept is then not below
      // fine.
      if (fine - kept <= 0) continue;
      // Turns fine units back into strength. For a weapon with one unit per troop, ten fine units
      // make one unit's strength: 4 fine units at 20 strength per unit give 8, for other weapons
      // 80.
      const int divisor = tables().getUnitsPerTroop(cargo->m_weapon) == 1 ? 10 : 1;
      cargo->setStrengthGuarded(list, kept * tables().getStrengthPerUnit(cargo->m_weapon) / divisor, attacker, depth + 1);
    }
  }

  // A gain or an unchanged count books nothing, so setting a destroyed troop to 0 again does not
  // count it twice.
  if (fineBefore - fineAfter < 1) return;
  const int country = KRVCGame::countryOfList(list);
  const int lost = unitsBefore - unitsAfter;
  world.recordKills(attacker, lost);
  world.recordLosses(country, m_weapon, lost);
  world.getCountry(country).m_unitsLost += lost;
  if (fineAfter == 0) {
    if (attacker >= 0 && attacker < KRVCGame::kCountries) ++world.getCountry(attacker).m_enemyTroopsDestroyed;
    ++world.getCountry(country).m_troopsLost;
  }
}

// Looks for the activity that justifies the lock instead of trusting the stored number. Lock 5
// asks the world about busy cargo, 6 and 7 look at this troop's own passengers, and 1 to 4 search
// this hex and its neighbours. Other values count as not held.
bool KRVCTroop::isActivityLockHeld(int list, int index) const {
  const KRVCGame& world = *getGame();
  switch (m_activityLock) {
    case 5: return world.hasBusyCargo(list, index);
    case 6:
    case 7: {
      const int state = m_activityLock == 6 ? KRVCStateGoingAboard : KRVCStateMoving;
      for (int s = 0; s < kCargoSlots; ++s) {
        const KRVCTroop* cargo = cargoOf(list, *this, s);
        if (cargo != nullptr && cargo->m_actionState == state) return true;
      }
      return false;
    }
    case 1: case 2: case 3: case 4: break;
    default: return false;
  }

  const int kind = m_activityLock;
  const int country = KRVCGame::countryOfList(list);
  const std::int32_t packedSelf = packTroopRef(list, index);
  auto holds = [&](const KRVCTroopRef& ref) {
    if (ref.country != country || (ref.list == list && ref.index == index)) return false;
    const KRVCTroop* other = world.findLiveTroop(ref.list, ref.index);
    if (other == nullptr) return false;
    const KRVCTroopCommand& c = other->m_command;
    switch (kind) {
      case 1: return other->m_actionState == KRVCStateMerging && c.argument1 == packedSelf;
      case 3: return other->m_actionState == KRVCStateTroopSupply && c.argument1 == packedSelf;
      case 2:
        if (other->m_actionState != KRVCStateGoingAboard) return false;
        // An arms change holds the packed reference plus one in argument2, while a boarding order
        // holds list and index in separate arguments.
        return c.code == KRVCActionChangeArms ? c.argument2 - 1 == packedSelf : (c.argument1 == list && c.argument2 == index);
      default: return other->canSupply(list, index, -1, -1);
    }
  };
  std::vector<KRVCTroopRef> troops;
  std::vector<std::uint32_t> cargo;
  for (int d = 0; d <= kHexDirections; ++d) {
    KRVCPoint p(m_col, m_row);
    if (d < kHexDirections) world.getNeighbourHex(p, m_col, m_row, d);  // own hex last
    if (!world.isOnMap(p.x, p.y)) continue;
    troops.clear();
    world.listHexTroops(p.x, p.y, troops);
    // A troop about to board may itself be stationed in a building or riding another troop, so
    // lock 2 searches those as well.
    if (kind == 2) {
      world.listStationedTroops(p.x, p.y, troops);
      cargo.clear();
      for (const auto& ref : troops) {
        const KRVCTroop* t = world.findTroop(ref.list, ref.index);
        if (t != nullptr && t->hasFlag(Carrying)) world.appendCargoTroops(ref.list, ref.index, cargo);
      }
      // The passengers are gathered in a separate vector first, because appending to troops while
      // looping over it would invalidate the loop's iterators.
      for (std::uint32_t packed : cargo) {
        const KRVCUnpackedTroopRef aboard = unpackTroopRef(packed);
        troops.push_back({static_cast<std::int16_t>(aboard.list), static_cast<std::int16_t>(aboard.index),
                          static_cast<std::int16_t>(KRVCGame::countryOfList(aboard.list))});
      }
    }
    for (const auto& ref : troops) {
      if (holds(ref)) return true;
    }
  }
  return false;
}

// Undoes both sides of a stay in a building or aboard a carrier and returns bits for what was
// left, or 0 for a missing troop or one in neither. The building is found by the troop's present
// hex, so call this before moving it.
int KRVCGame::leaveShelter(int list, int index) {
  KRVCTroop* t = findTroop(list, index);
  if (t == nullptr) return 0;
  int left = 0;
  if (t->hasFlag(KRVCTroop::Stored)) {
    t->m_flags &= static_cast<std::uint16_t>(~KRVCTroop::Stored);
    if (KRVCBuilding* b = findBuildingAt(t->m_col, t->m_row)) b->removeStationed(list, index);
    left |= LeftBuilding;
  }
  if (t->hasFlag(KRVCTroop::Carried)) {
    t->m_flags &= static_cast<std::uint16_t>(~KRVCTroop::Carried);
    if (t->m_carrier != 0)
      if (KRVCTroop* carrier = findTroop(list, t->m_carrier - 1)) carrier->removeCarried(list, index);
    // Cleared only after the lookup above has used it, and also when the carrier's record is gone.
    t->m_carrier = 0;
    left |= LeftCarrier;
  }
  return left;
}
