// The troop's own rule queries: units, supply, weapons, experience and action durations.
#include "world/model/troop.h"

#include <algorithm>

#include "world/model/game.h"

namespace {

// getGame() is used without a null test, so a game must exist before a query here reads the
// tables.
const KRVCWorldTables& tables() { return getGame()->getTables(); }

// Entry r is the least experience of rank r. The values must ascend and kTopRank must stay the
// last index, because rankAt reads the entry after the current rank.
constexpr int kRankThresholds[] = {0, 200, 500, 1000, 1700, 2500};
constexpr int kTopRank = 5;

// These three enums are compared with numbers from the weapon table, so a value can change only
// together with the table.
enum ArmamentType { BallisticMissile = 2, Ecm = 9, Supply = 5, Engineering = 10 };
enum UnitClass { TankerAircraft = 11, SupplyVehicle = 36, Headquarters = 39, SupplyShip = 53 };
enum ServiceGroup { VtolGroup = 1, HelicopterGroup = 2 };

// Entries of the action counts.
enum Count {
  // Passed to getActionCount as the entry number, so the numbering must follow the table's order.
  CaptureCount = 0, TransformCount = 1, PillboxCount = 2, BridgeCount = 3, DestroyCount = 4, RepairCount = 5,
  ArmsChangeCount = 6, JammingCount = 7, SupplyCount = 8, SplitCount = 9, MergeCount = 10, LoadCount = 11,
  DisbandCount = 12,
};

// Rounds up for a of 0 or more and b above 0: 21 by 10 gives 3. The 64-bit arguments leave room
// for the cost products of getSupplyCost.
int ceilDiv(long long a, long long b) { return static_cast<int>((a + b - 1) / b); }

}  // namespace

int KRVCTroop::getUnits() const {
  const int s = tables().getStrengthPerUnit(m_weapon);
  // A damaged unit still counts as one: strength 21 at 10 per unit gives 3 units. A weapon without
  // strength per unit gives 0 instead of a division by zero.
  return s <= 0 ? 0 : ceilDiv(m_strength, s);
}

std::uint64_t KRVCTroop::getUnitsAndRemainder() const {
  const int s = tables().getStrengthPerUnit(m_weapon);
  if (s <= 0) return 0;
  // A one-unit weapon counts in tenths of its unit.
  const int scaled = tables().getUnitsPerTroop(m_weapon) > 1 ? m_strength : 10 * m_strength;
  // With several units per troop, strength 25 at 10 per unit gives 3 units and remainder 4; a last
  // unit at full strength leaves 9, not 0. A one-unit weapon with strength 45 of 100 is scaled to
  // 450 and gives 5 tenths.
  const std::uint32_t units = static_cast<std::uint32_t>((scaled + s - 1) / s);
  const std::uint32_t remainder = static_cast<std::uint32_t>((scaled + s - 1) % s);
  return units | (std::uint64_t{remainder} << 32);
}

int KRVCTroop::getFullStrength() const {
  return tables().getUnitsPerTroop(m_weapon) * tables().getStrengthPerUnit(m_weapon);
}

bool KRVCTroop::isFitForAction() const {
  // Only a troop at exactly kMaxFatigue is unfit, and only while the fatigue rule is on.
  return !(getGame()->isRuleOn(KRVCGame::kRuleFatigue) && m_fatigue == kMaxFatigue);
}

void KRVCTroop::clearCommand() {
  m_actionState = 0;
  m_command = KRVCTroopCommand{};
  // Set after the command is blanked, since that assignment replaces the flags too. The standing
  // task is dropped with the command; the deploy memo and the event stay.
  m_command.flags |= KRVCTroopCommand::Intercept;
  clearActionState(7);
}

// A kind other than 0, 4 or 7 changes nothing, and the result is 0 in every case.
int KRVCTroop::clearActionState(int kind) {
  switch (kind) {
    case 0: deployMemo = KRVCDeployMemo{}; break;
    case 4: aiEvent = KRVCAiEvent{}; break;
    case 7: aiTask = KRVCAiTask{}; break;
    default: break;
  }
  return 0;
}

bool KRVCTroop::isCommandLocked() const {
  if (m_command.code == KRVCActionOccupy || m_command.code == KRVCActionStore) return true;
  // The make-way task locks the troop only outside network games; the two order codes above lock
  // it in both.
  return !getGame()->isNetworkGame() && aiTask.kind == kAiTaskMakeWay;
}

std::string KRVCTroop::getServiceStateText() const {
  switch (m_actionState) {
    // A one-unit weapon has no units to refill, so it reads as under repair. Others read so only
    // when they already count 10 units.
    case 9: return tables().getUnitsPerTroop(m_weapon) == 1 || getFineUnits() == 10 ? "修理中" : "補充中";
    case 8: return "補給中";
    case 11: return "武装中";
    default: return "収納中";
  }
}

void KRVCTroop::getActionIconCell(int& x, int& y) const {
  auto cell = [&](int cx, int cy) { x = cx; y = cy; };
  const bool oneUnit = tables().getUnitsPerTroop(m_weapon) == 1;
  // Jamming takes precedence over whatever the action state would show.
  if (m_jammingCountdown > 0) return cell(128, 136);
  switch (m_actionState) {
    case 15: return cell(64, 136);
    case 14: return cell(0, 136);
    case 9: return oneUnit ? cell(256, 120) : cell(256, 104);
    case 11: case 34: case 35: return cell(192, 120);
    case 7: case 8: case 28: case 31: return cell(128, 120);
    case 4: return cell(64, 120);
    case 6: return cell(0, 120);
    case 18: case 30: return cell(192, 104);
    case 12: case 29: return cell(0, 104);
    case 13: return cell(64, 104);
    case 33: return cell(128, 104);
    case 24: case 25: return cell(256, 88);
    case 19: return cell(192, 88);
    case 2: return cell(128, 88);
    case 22: return cell(64, 88);
    case 21: case 23: return cell(0, 88);
    case 16: return cell(192, 72);
    case 5: return cell(128, 72);
    case 0: case 3: return cell(0, 72);
    default: break;
  }
  // Reached only by states without a cell of their own; the order's FastMove flag then picks
  // between the last two cells.
  if (m_command.flags & KRVCTroopCommand::FastMove) return cell(64, 72);
  cell(256, 72);
}

// The order code decides how the target is packed into the arguments. list and index are written
// even when no record is found. The result is the raw m_inUse, not getAliveState, so a troop still
// in production does not read as 0 here.
std::uint8_t KRVCTroop::getCommandTargetTroop(int& list, int& index) const {
  const std::int32_t a1 = m_command.argument1;
  const std::int32_t a2 = m_command.argument2;
  list = -1;
  index = 0;
  switch (m_command.code) {
    case 4:
      // The list is stored plus 1, so 0 can mean that there is no target.
      if (a1 != 0) { list = a1 - 1; index = a2; }
      break;
    case 5: case 6: case 11: case 14: case 29: case 30: case 31:
      list = lowHalf(a1);
      // The cast turns a high half of 0xFFFF into -1 instead of 65535.
      index = static_cast<std::int16_t>(highHalf(a1));
      break;
    case 13:
      // The packed reference is stored plus 1, again to keep 0 for no target.
      if (a2 != 0) { list = unpackTroopRef(a2 - 1).list; index = unpackTroopRef(a2 - 1).index; }
      break;
    case 16: list = a1; index = a2; break;
    default: break;
  }
  const KRVCTroop* target = getGame()->findTroop(list, index);
  return target == nullptr ? 0 : target->m_inUse;
}

// Each order code is matched and emptied in its own storage form, the forms that
// getCommandTargetTroop reads. The code itself stays, so the order is left without that troop
// rather than cancelled. True means that an argument was changed.
bool forgetNamedTroop(KRVCTroopCommand& order, int list, int index) {
  const auto names = [&](std::int32_t packed) {
    const KRVCUnpackedTroopRef ref = unpackTroopRef(packed);
    return ref.list == list && ref.index == index;
  };
  // The same reference with an index no record has: every lookup of the troop then finds none.
  const auto nameNone = [](std::int32_t packed) { return packTroopRef(unpackTroopRef(packed).list, 0xFFFF); };
  switch (order.code) {
    case KRVCActionIntercept:
      if (order.argument1 == 0 || order.argument1 - 1 != list || order.argument2 != index) return false;
      order.argument1 = order.argument2 = 0;
      return true;
    case KRVCActionEscort:
      // An escort order can hold a second reference in argument2, stored plus 1. If that one names
      // the troop, it is removed, and argument1 is emptied as well when it names the same troop.
      // Otherwise the shared test of argument1 below decides.
      if (order.argument2 != 0 && names(order.argument2 - 1)) {
        order.argument2 = 0;
        if (names(order.argument1)) order.argument1 = nameNone(order.argument1);
        return true;
      }
      [[fallthrough]];
    case KRVCActionAttack:
    case KRVCActionFire:
    case KRVCActionSupply:
    case KRVCActionMerge:
    case KRVCActionSeekSupply:
    case KRVCActionApproach:
      if (!names(order.argument1)) return false;
      order.argument1 = nameNone(order.argument1);
      return true;
    case KRVCActionChangeArms:
      if (order.argument2 == 0 || !names(order.argument2 - 1)) return false;
      // The 1 is taken off before unpacking and added again, so the result does not turn into the
      // 0 that means no reference.
      order.argument2 = nameNone(order.argument2 - 1) + 1;
      return true;
    case KRVCActionBoard:
      if (order.argument1 != list || order.argument2 != index) return false;
      // Here list and index are stored plainly, so the index alone is replaced.
      order.argument2 = 0xFFFF;
      return true;
    default: return false;
  }
}

bool forgetNamedTroop(KRVCAiTask& task, int holderList, int list, int index) {
  bool names = false;
  switch (task.kind) {
    case KRVCAiTaskAttackChance:
    case KRVCAiTaskDefendHq:
      // These tasks store both list and index, so the holder's own list plays no part.
      names = task.targetA == list && task.targetB == index;
      break;
    // These name a troop of the holder's own list.
    case KRVCAiTaskSupplyTroops:
    case KRVCAiTaskFetchInfantry:
    case KRVCAiTaskBoardWaitingCarrier:
    case KRVCAiTaskBoardCarrier:
    case KRVCAiTaskPickUpBoarder:
    case KRVCAiTaskEscortTransport:
    case KRVCAiTaskEscortInfantry:
    case KRVCAiTaskMerge:
      // Only an index is stored, so the holder's list must be compared, or a troop of another list
      // with the same index would match.
      names = holderList == list && task.targetA == index;
      break;
    default: break;
  }
  // Unlike an order, the task is dropped whole and its kind returns to 0.
  if (names) task = KRVCAiTask{};
  return names;
}

// Clears reached and unusable points while it searches, so a call can change the command. Points
// are stored plus 1, with (0, 0) for an empty entry: (5, 8) is handed out as column 4, row 7. On
// false, col and row are left as they were.
bool KRVCTroop::getNextWaypoint(int& col, int& row) {
  const bool aboard = hasFlag(Carried) || hasFlag(Stored);
  for (KRVCPoint& p : m_command.points) {
    if (p.x == 0 && p.y == 0) continue;
    // A way-point off the map (only a damaged file holds one) can never be reached, and one at the
    // bottom of the int range could not even be handed out or removed: it is dropped.
    if (p.x < 1 || p.y < 1 || !getGame()->isOnMap(p.x - 1, p.y - 1)) {
      p = KRVCPoint();
      continue;
    }
    // A troop that is carried or stored does not use up a way-point by being on its hex.
    if (p.x - 1 == m_col && p.y - 1 == m_row && !aboard) {
      p = KRVCPoint();  // reached
      continue;
    }
    col = p.x - 1;
    row = p.y - 1;
    return true;
  }
  return false;
}

bool KRVCTroop::hasNoFurtherWaypoints() const {
  // Entry 0 is left out, so a troop whose only way-point is there answers true. Removed points
  // leave gaps and later ones do not move up: a single point in entry 3 answers false.
  for (int i = 1; i <= 7; ++i) {
    if (m_command.points[i] != KRVCPoint()) return false;
  }
  return true;
}

void KRVCTroop::removeWaypoint(int col, int row) {
  for (KRVCPoint& p : m_command.points) {
    // The arguments count from 0, the stored points from 1. Only the first match is cleared; a
    // duplicate further on stays.
    if (p == KRVCPoint(col + 1, row + 1)) {
      p = KRVCPoint();
      return;
    }
  }
}

int KRVCTroop::getMaxAmmo(int slot) const {
  const int own = tables().getPackAmmo(m_weapon, m_pack, slot);
  const int other = tables().getTransformWeapon(m_weapon);
  // Both forms of a transformable weapon share the ammunition counters, so the larger load is the
  // limit: 4 and 6 give 6. A negative number means that there is no other form.
  return other < 0 ? own : std::max(own, tables().getPackAmmo(other, m_pack, slot));
}

int KRVCTroop::getAmmoPrice(int slot) const {
  const auto& t = tables();
  int price = t.hasArmament(m_weapon, slot) ? t.getSlotShotPrice(m_weapon, slot) : 0;
  const int other = t.getTransformWeapon(m_weapon);
  // The dearer of the two forms sets the price; a slot that neither form has costs 0.
  if (other >= 0 && t.hasArmament(other, slot)) price = std::max(price, t.getSlotShotPrice(other, slot));
  return price;
}

int KRVCTroop::useAmmo(int slot) {
  // The test keeps the unsigned counter from wrapping below 0. The reload time is set even when
  // the slot was already empty.
  if (m_ammo[slot] > 0) --m_ammo[slot];
  m_reload[slot] = static_cast<std::uint16_t>(tables().getSlotReloadTime(m_weapon, slot));
  return m_ammo[slot];
}

void KRVCTroop::tickReloadCounters() {
  for (auto& counter : m_reload) {
    if (counter > 0) --counter;
  }
}

int KRVCTroop::getFuelCapacity() const { return tables().getPackFuelCapacity(m_weapon, m_pack); }

bool KRVCTroop::needsFuel() const { return m_fuel < getFuelCapacity(); }

bool KRVCTroop::needsAmmo() const {
  for (int s = 0; s < kSlotCount; ++s) {
    if (m_ammo[s] < getMaxAmmo(s)) return true;
  }
  return false;
}

bool KRVCTroop::needsCombatAmmo() const {
  for (int s = 0; s < kSlotCount; ++s) {
    const int type = tables().getSlotArmamentType(m_weapon, s);
    // Supply and engineering slots are left out, so a troop short of only those does not count as
    // needing combat ammunition.
    if (type != Supply && type != Engineering && m_ammo[s] < getMaxAmmo(s)) return true;
  }
  return false;
}

bool KRVCTroop::needsReplenishment() const {
  // A headquarters never asks for replenishment, whatever its strength.
  return tables().getUnitClass(m_weapon) != Headquarters && m_strength != getFullStrength();
}

int KRVCTroop::getFuelPercent() const {
  const int capacity = getFuelCapacity();
  // A weapon without a tank reads as full, which also avoids dividing by zero. The share is
  // rounded down: 1 of 300 gives 0.
  return capacity == 0 ? 100 : m_fuel * 100 / capacity;
}

int KRVCTroop::getAmmoPercent() const {
  int lowest = 100;
  for (int s = 0; s < kSlotCount; ++s) {
    const int max = getMaxAmmo(s);
    // The emptiest slot decides: 4 of 4 and 1 of 3 give 33. Slots that hold nothing are passed
    // over, and with no others the result stays 100.
    if (max > 0) lowest = std::min(lowest, m_ammo[s] * 100 / max);
  }
  return lowest;
}

int KRVCTroop::findSlotOfType(int armamentType) const {
  for (int s = 0; s < kSlotCount; ++s) {
    // An empty slot is skipped, so -1 means either that the weapon has no such armament or that
    // its rounds are spent.
    if (tables().hasArmament(m_weapon, s) && tables().getSlotArmamentType(m_weapon, s) == armamentType && m_ammo[s] > 0) return s;
  }
  return -1;
}

bool KRVCTroop::hasSupplyAmmo() const { return findSlotOfType(Supply) >= 0; }
int KRVCTroop::findBallisticMissileSlot() const { return findSlotOfType(BallisticMissile); }
int KRVCTroop::findEngineeringSlot() const { return findSlotOfType(Engineering); }
int KRVCTroop::findEcmSlot() const { return findSlotOfType(Ecm); }

void KRVCTroop::setPack(int pack) {
  const auto& t = tables();
  // Must come before the fuel is filled at the end, because getFuelCapacity reads m_pack.
  m_pack = static_cast<std::uint8_t>(pack);
  for (int s = 0; s < kSlotCount; ++s) {
    if (t.hasArmament(m_weapon, s)) m_ammo[s] = static_cast<std::uint8_t>(t.getPackAmmo(m_weapon, pack, s));
  }
  const int other = t.getTransformWeapon(m_weapon);
  if (other >= 0) {
    for (int s = 0; s < kSlotCount; ++s) {
      // Where both forms use the slot, the larger load wins, in line with getMaxAmmo.
      if (t.hasArmament(other, s)) m_ammo[s] = static_cast<std::uint8_t>(std::max<int>(m_ammo[s], t.getPackAmmo(other, pack, s)));
    }
  }
  m_fuel = static_cast<std::uint16_t>(getFuelCapacity());
}

int KRVCTroop::getMoveRange() const { return std::min<int>(tables().getPackMovePoints(m_weapon, m_pack), m_fuel); }

int KRVCTroop::resetFuelCountdown() {
  const int points = tables().getPackMovePoints(m_weapon, m_pack);
  int countdown = 0;
  // Based on the hex the troop stands on: cost 50 with 8 points gives 6, and cost 5 is raised from
  // 0 to 1. Without movement points the countdown is 0.
  if (points > 0) countdown = std::max(1, getGame()->getMoveCost(m_col, m_row, tables().getMoveType(m_weapon)) / points);
  m_fuelCountdown = static_cast<std::uint8_t>(countdown);
  return countdown;
}

int KRVCTroop::getSupplyCost() const {
  const long long perTroop = tables().getUnitsPerTroop(m_weapon);
  if (perTroop <= 0) return 0;
  const long long units = getUnits();
  // Each missing point of fuel costs 1 for a troop at full units, and less in proportion for a
  // weakened one: 5 missing with 7 of 10 units gives 35 / 10, rounded up to 4.
  long long cost = ceilDiv(units * std::max(0, getFuelCapacity() - m_fuel), perTroop);
  for (int s = 0; s < kSlotCount; ++s) {
    const int max = getMaxAmmo(s);
    const int price = getAmmoPrice(s);
    // Each slot is rounded up by itself: price 30, 7 of 10 units and 2 missing rounds add 42.
    if (max > m_ammo[s] && price > 0) cost += ceilDiv(price * units * (max - m_ammo[s]), perTroop);
  }
  return static_cast<int>(cost);
}

int KRVCTroop::getReplenishCost(int country) const {
  // The price is divided first, so its last digit is lost: 1259 with 7 fine units costs 125 * 3 =
  // 375.
  return tables().getProductionPrice(m_weapon, country) / 10 * (10 - getFineUnits());
}

bool KRVCTroop::canSupply(int list, int index, int col, int row) const {
  const KRVCGame& world = *getGame();
  const KRVCTroop* target = world.findLiveTroop(list, index);
  if (target == nullptr) return false;
  const int unitClass = tables().getUnitClass(m_weapon);
  // The bit stands for the supplier's class in the target's mask of accepted suppliers. A supplier
  // of any other class keeps 0 and is refused.
  int acceptBit = 0;
  if (unitClass == SupplyVehicle) acceptBit = 1;
  if (unitClass == TankerAircraft) acceptBit = 2;
  if (unitClass == SupplyShip) acceptBit = 4;
  if (acceptBit == 0 || (tables().getSuppliableBy(target->m_weapon) & acceptBit) == 0) return false;
  const int group = tables().getServiceGroup(target->m_weapon);
  // The hex matters only for a supply vehicle serving these two groups; a col of -1 leaves the
  // place test out.
  if (unitClass == SupplyVehicle && col != -1 && (group == VtolGroup || group == HelicopterGroup)) {
    return group == VtolGroup ? world.canVtolLoadAt(col, row) : world.canHeliLoadAt(col, row);
  }
  return hasSupplyAmmo();
}

bool KRVCTroop::canFireBallisticMissile() const {
  if (!isFitForAction()) return false;
  const auto& t = tables();
  for (int s = 0; s < kSlotCount; ++s) {
    // The slot must be ready now: it needs a round, a damage value above 0 and a finished reload.
    if (t.hasArmament(m_weapon, s) && t.getSlotArmamentType(m_weapon, s) == BallisticMissile && t.getSlotDamage(m_weapon, s) > 0 &&
        m_ammo[s] > 0 && m_reload[s] == 0) return true;
  }
  return false;
}

bool KRVCTroop::canAttackKind(int kind) const {
  if (!isFitForAction()) return false;
  const auto& t = tables();
  for (int s = 0; s < kSlotCount; ++s) {
    // The reload counter is not looked at, so a troop between two shots still counts as able to
    // attack.
    if (t.hasArmament(m_weapon, s) && m_ammo[s] > 0 && t.getSlotAttack(m_weapon, s, kind) > 0) return true;
  }
  return false;
}

int KRVCTroop::getMaxRangeAgainst(int kind) const {
  const auto& t = tables();
  int best = 0;
  for (int s = 0; s < kSlotCount; ++s) {
    // Same slot test as canAttackKind but without the fitness test, so an exhausted troop still
    // reports its range. 0 means that no loaded slot can hit this kind.
    if (t.hasArmament(m_weapon, s) && m_ammo[s] > 0 && t.getSlotAttack(m_weapon, s, kind) > 0) {
      best = std::max(best, t.getSlotRange(m_weapon, s));
    }
  }
  return best;
}

int KRVCTroop::getSearchRange(int layer) const {
  // A jammed troop sees 1 hex in every layer, whatever its weapon.
  return m_jammedBy != 0 ? 1 : tables().getSearchRange(m_weapon, layer);
}

namespace {
void gainExperience(KRVCTroop& t, int amount) {
  if (!getGame()->isRuleOn(KRVCGame::kRuleExperience)) return;
  // The sum is an int and is capped before it is narrowed: 2540 + 50 becomes 2550.
  t.m_experience = static_cast<std::uint16_t>(std::min(KRVCTroop::kMaxExperience, t.m_experience + amount));
}
}  // namespace

// Ten points for every two units, an odd one rounded up: 7 units gain 40.
void KRVCTroop::gainBattleExperience() { gainExperience(*this, (getUnits() + 1) / 2 * 10); }
void KRVCTroop::gainExperience10() { gainExperience(*this, 10); }
void KRVCTroop::gainExperience50() { gainExperience(*this, 50); }

int KRVCTroop::getRank() const { return rankAt(m_experience); }

int KRVCTroop::rankAt(int experience) {
  // Climbs while the next threshold is reached: 600 passes 200 and 500 but not 1000, so the rank
  // is 2. A value below 0 also gives rank 0.
  int rank = 0;
  while (rank < kTopRank && experience >= kRankThresholds[rank + 1]) ++rank;
  return rank;
}

int KRVCTroop::getRankProgress() const {
  const int rank = getRank();
  // The top rank has no next threshold to measure against, so it reads as complete.
  if (rank == kTopRank) return 100;
  // The share of the way between two thresholds: 600 lies 100 into the 500 from rank 2 to 3 and
  // gives 20.
  return (m_experience - kRankThresholds[rank]) * 100 / (kRankThresholds[rank + 1] - kRankThresholds[rank]);
}

void KRVCTroop::getRankProgressValues(int& gained, int& needed) const {
  const int rank = getRank();
  if (rank == kTopRank) {
    gained = needed = 100;
    return;
  }
  // Both values are in tens of points, so 600 reads as 10 of 50.
  gained = (m_experience - kRankThresholds[rank]) / 10;
  needed = (kRankThresholds[rank + 1] - kRankThresholds[rank]) / 10;
}

int getTroopRankOf(int list, int index) {
  const KRVCTroop* t = getGame()->findTroop(list, index);
  // A missing record gives the same 0 as a troop of the lowest rank.
  return t == nullptr ? 0 : t->getRank();
}

int KRVCTroop::getActionDuration() const {
  // The split time is worked out from the order's own argument, so it holds only while that order
  // is set. A code not listed takes 0.
  switch (m_command.code) {
    case 7: return getDestroyDuration();
    case 8: return getRepairDuration();
    case 9: return getTransformDuration();
    case 10: return getCaptureDuration();
    case 11: case 28: return getSupplyDuration();
    case 12: return getReplenishDuration();
    case 13: return getArmsChangeDuration();
    case 14: return getMergeDuration();
    case 15: return getSplitDuration();
    case 16: return getLoadDuration();
    case 18: return getDisbandDuration();
    case 19: return getPillboxDuration();
    case 20: return getBridgeDuration();
    case 21: return getJammingDuration();
    default: return 0;
  }
}

int KRVCTroop::getDestroyDuration() const { return tables().getActionCount(DestroyCount); }
int KRVCTroop::getRepairDuration() const { return tables().getActionCount(RepairCount); }
int KRVCTroop::getTransformDuration() const { return tables().getActionCount(TransformCount); }
int KRVCTroop::getCaptureDuration() const { return tables().getActionCount(CaptureCount); }
int KRVCTroop::getSupplyDuration() const {
  // The count is a percentage of the weapon's production time: 10 with a time of 240 gives 24. A
  // result that rounds to 0 becomes 1.
  return std::max(1, tables().getActionCount(SupplyCount) * tables().getProductionTime(m_weapon) / 100);
}
// A tenth of the production time, rounded up: 45 gives 5.
int KRVCTroop::getReplenishDuration() const { return (tables().getProductionTime(m_weapon) + 9) / 10; }
int KRVCTroop::getArmsChangeDuration() const { return tables().getActionCount(ArmsChangeCount); }
int KRVCTroop::getMergeDuration() const { return tables().getActionCount(MergeCount); }
int KRVCTroop::getSplitDuration() const {
  // The step onto the target hex comes on top of the split itself; argument1 holds its column in
  // the low half and its row in the high half.
  return getMoveStepDuration(lowHalf(m_command.argument1), highHalf(m_command.argument1)) + tables().getActionCount(SplitCount);
}
int KRVCTroop::getLoadDuration() const { return tables().getActionCount(LoadCount); }
int KRVCTroop::getDisbandDuration() const { return tables().getActionCount(DisbandCount); }
int KRVCTroop::getPillboxDuration() const { return tables().getActionCount(PillboxCount); }
int KRVCTroop::getBridgeDuration() const { return tables().getActionCount(BridgeCount); }
int KRVCTroop::getJammingDuration() const { return tables().getActionCount(JammingCount); }

int KRVCTroop::getMoveStepDuration(int col, int row) const {
  const auto& t = tables();
  const bool fast = (m_command.flags & KRVCTroopCommand::FastMove) != 0;
  const int points = fast ? t.getPackFastMovePoints(m_weapon, m_pack) : t.getPackMovePoints(m_weapon, m_pack);
  // A pack that cannot move in the chosen mode gives 0, which also guards the division below.
  if (points == 0) return 0;
  const KRVCGame& world = *getGame();
  // A hex off the map (a bad argument of a split order) costs nothing to look at.
  const int cost = world.isOnMap(col, row) ? world.getMoveCost(col, row, t.getMoveType(m_weapon)) : 0;
  // Any step of a troop that can move takes at least 1: cost 50 with 20 points gives 2, and an
  // off-map cost of 0 gives 1.
  return std::max(1, cost / points);
}
