/*
 * Builds history events from the state of the world and keeps them in one locked store that can be
 * written to and read from a file. An adder makes a local event, lets fillParty copy in the clock
 * and the troop, packs the numbers of its kind into fields such as valueA, weapon1 or side1, and
 * hands it to append. The same field therefore means different things by kind, and a reader must
 * look at the kind first. m_lock guards the events but not m_pWorld, so attach belongs before the
 * adders run.
 */
#include "world/model/action_history.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/core/files.h"
#include "world/model/game.h"
#include "world/model/record_stream.h"

namespace {
// The bytes from the read position to the end of the file; the position stays where it was.
std::uint64_t bytesLeft(qkCFile& file) {
  // The seek to the end yields the file's length but moves the position, so the position is noted
  // first and put back afterwards.
  const DWORD position = file.getPosition();
  const DWORD end = file.seek(0, FILE_END);
  file.seek(static_cast<LONG>(position), FILE_BEGIN);
  // The operands are unsigned: without the comparison, a position past the end would wrap to a
  // huge remainder.
  return end > position ? end - position : 0;
}
}  // namespace

int KRVCActionHistory::append(const KRVCHistoryEvent& event) {
  // m_lock is not recursive: code that holds it must not call append, getCount or another locking
  // method, or the thread blocks itself.
  std::lock_guard<std::mutex> guard(m_lock);
  m_events.push(event);
  // Read under the same lock as the push, so another thread's append cannot slip in between and
  // change the count.
  return m_events.size();
}

int KRVCActionHistory::getCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_events.size();
}

int KRVCActionHistory::getCapacity() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_events.capacity();
}

KRVCHistoryEvent KRVCActionHistory::getEntry(int i) const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_events.get(i);
}

void KRVCActionHistory::clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_events.clear();
}

void KRVCActionHistory::save(qkCFile& file) const {
  // Held for the whole write, so that the count in the header matches the events that follow it;
  // adders wait meanwhile.
  std::lock_guard<std::mutex> guard(m_lock);
  writeI32(file, static_cast<std::int32_t>(recordFileSize<KRVCHistoryEvent>()));
  writeI32(file, static_cast<std::int32_t>(m_events.size()));
  // Written a block of records at a time: a long game's log holds millions.
  std::vector<std::uint8_t> run;
  for (int i = 0; i < m_events.size(); ++i) {
    const auto bytes = recordToBytes(m_events.get(i));
    run.insert(run.end(), bytes.begin(), bytes.end());
    // The second test flushes the last, partly filled block: a log of two blocks and five records
    // makes three writes. An empty log writes just the two header numbers.
    if (run.size() == bytes.size() * KRVCHistoryRecords::kBlockSize || i + 1 == m_events.size()) {
      file.write(run.data(), static_cast<DWORD>(run.size()));
      run.clear();
    }
  }
}

void KRVCActionHistory::load(qkCFile& file) {
  const std::int32_t size = readStoredRecordSize(file, "履歴");
  const std::int32_t count = readStoredCount(file, std::numeric_limits<std::int32_t>::max(), "履歴");
  // The writer always stores 90-byte records: records of no size carry nothing, so a count of them
  // is a damaged header, not a log. A count the rest of the file cannot hold is refused before
  // anything is read or held.
  if (size == 0 && count > 0) refuseStoredData("履歴のレコード長が正しくありません");
  // Both factors are widened before multiplying, because a 32-bit product could wrap and pass: 90
  // bytes times 50,000,000 records is 4,500,000,000, beyond 32 bits.
  if (static_cast<std::uint64_t>(size) * static_cast<std::uint64_t>(count) > bytesLeft(file))
    refuseStoredData("履歴の数が正しくありません");
  // Read aside, so that a file that fails part-way leaves the log as it was. Records are read a
  // block at a time: a long game's log holds millions.
  KRVCHistoryRecords events;
  const auto stored = static_cast<std::size_t>(size);
  std::vector<std::uint8_t> run;
  for (std::int32_t done = 0; done < count;) {
    // The last block takes what is left. With a count of 0 the loop never runs and an empty log is
    // swapped in.
    const std::int32_t n = std::min(count - done, KRVCHistoryRecords::kBlockSize);
    run.resize(stored * static_cast<std::size_t>(n));
    file.readExact(run.data(), static_cast<DWORD>(run.size()));
    for (std::int32_t i = 0; i < n; ++i) {
      KRVCHistoryEvent event;
      // Records are cut at multiples of the stored length, not of the present one, so that a file
      // with another record length stays aligned.
      readStoredRecordBytes(std::span<const std::uint8_t>(run).subspan(stored * static_cast<std::size_t>(i), stored), event);
      events.push(event);
    }
    done += n;
  }
  // Locked only for the swap, so file reading holds up no other thread. The old events move into
  // the local store, which is destroyed after the guard has released the lock.
  std::lock_guard<std::mutex> guard(m_lock);
  m_events.swap(events);
}

// Overwrites the minute and hex on each call but adds to sidesInvolved, so after two calls the
// event names both countries and has the hex of the party filled last. Without a world the event
// is left untouched.
void KRVCActionHistory::fillParty(KRVCHistoryEvent& event, int slot, int side, int troop) const {
  if (m_pWorld == nullptr) return;
  event.minute = static_cast<std::uint32_t>(m_pWorld->getGameStatus().m_clock);
  const int country = KRVCGame::countryOfList(side);
  // One bit per country: country 2 sets 0x04.
  if (country >= 0 && country < KRVCGame::kCountries) event.sidesInvolved |= static_cast<std::uint8_t>(1 << country);
  std::uint8_t sideByte = static_cast<std::uint8_t>(country);
  const KRVCTroop* t = m_pWorld->findTroop(side, troop);
  // Without such a troop the event still gets its minute, country bit and side byte; the hex,
  // weapon and name stay as they were. addProductionFailed relies on this.
  if (t == nullptr) {
    (slot == 0 ? event.side0 : event.side1) = sideByte;
    return;
  }
  const KRVCTroopRef ref{static_cast<std::int16_t>(side), static_cast<std::int16_t>(troop), static_cast<std::int16_t>(country)};
  // Visibility is judged now and stored with the event, so later changes of sight do not alter the
  // entry. Country 3 becomes 0x83 when hidden.
  if (!m_pWorld->isTroopVisibleToMask(m_pWorld->getGameStatus().m_viewerMask, ref)) sideByte |= kHiddenBit;
  event.col = t->m_col;
  event.row = t->m_row;
  if (slot == 0) {
    event.side0 = sideByte;
    event.weapon0 = t->m_weapon;
    std::memcpy(event.name0, t->m_name, kNameBytes);
  } else {
    event.side1 = sideByte;
    event.weapon1 = t->m_weapon;
    std::memcpy(event.name1, t->m_name, kNameBytes);
  }
}

// The kind is set even when no world is attached, so the adders that use this still log an entry.
KRVCHistoryEvent KRVCActionHistory::start(KRVCHistoryKind kind, int side, int troop) const {
  KRVCHistoryEvent event;
  fillParty(event, 0, side, troop);
  event.kind = kind;
  return event;
}

void KRVCActionHistory::addOwner(KRVCHistoryEvent& event, int owner) const {
  // Owners count from 1, so owner 3 is country 2 and sets 0x04; owner 0 adds no bit.
  if (owner > 0 && owner <= KRVCGame::kCountries) event.sidesInvolved |= static_cast<std::uint8_t>(1 << (owner - 1));
}

namespace {
// The low half is masked because a negative value would otherwise set the bits of the high half
// too. packHalves(40, 25) gives 0x00280019.
std::uint32_t packHalves(int high, int low) {
  return static_cast<std::uint32_t>(high) << 16 | (static_cast<std::uint32_t>(low) & 0xFFFF);
}
// Owner 3 and land 12 give 0x030C; a land number above 255 would lose its upper bits.
std::uint16_t packOwnerLand(int owner, int land) {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(owner) << 8 | (static_cast<std::uint32_t>(land) & 0xFF));
}
}  // namespace

void KRVCActionHistory::addRepair(int side, int troop, int durabilityAfter, int durabilityBefore, int fullDurability, int owner,
                                  int land) {
  KRVCHistoryEvent e = start(KRVCHistoryRepair, side, troop);
  e.valueA = packHalves(durabilityBefore, durabilityAfter);
  // A repair has no second party, so side1 carries the full durability in one byte and weapon1 the
  // owner and land.
  e.side1 = static_cast<std::uint8_t>(fullDurability);
  e.weapon1 = packOwnerLand(owner, land);
  addOwner(e, owner);
  append(e);
}

void KRVCActionHistory::addProductionFailed(int side, int weapon, int col, int row, int reason) {
  KRVCHistoryEvent e;
  fillParty(e, 0, side, -1);  // the minute and the side: no troop was made
  e.kind = KRVCHistoryProductionStart;
  // Set by hand, since fillParty finds no troop here to take a hex from.
  e.col = static_cast<std::uint8_t>(col);
  e.row = static_cast<std::uint8_t>(row);
  e.weapon0 = static_cast<std::uint16_t>(weapon);
  // The weapon number is checked before it indexes the table. At most 33 bytes of the name are
  // copied, leaving the last of the 34 as the event had it.
  if (m_pWorld != nullptr && weapon >= 0 && weapon < m_pWorld->getTables().getWeaponCount())
    std::strncpy(e.name0, m_pWorld->getTables().getWeaponName(weapon), kNameBytes - 1);
  e.valueA = static_cast<std::uint32_t>(reason);
  append(e);
}

void KRVCActionHistory::addTransform(int side, int troop, int weaponBefore) {
  KRVCHistoryEvent e = start(KRVCHistoryTransform, side, troop);
  fillParty(e, 1, side, troop);
  // Must follow fillParty, which puts the troop's present weapon in weapon1. weapon0 keeps that
  // present weapon, so the call belongs after the change.
  e.weapon1 = static_cast<std::uint16_t>(weaponBefore);
  append(e);
}

void KRVCActionHistory::addOccupy(int side, int troop, int strengthAfter, int strengthBefore, int ownerBefore, int land) {
  KRVCHistoryEvent e = start(KRVCHistoryOccupy, side, troop);
  e.valueA = packHalves(strengthBefore, strengthAfter);
  e.weapon1 = packOwnerLand(ownerBefore, land);
  // Adds the country that lost the place to the one that took it; a place without an owner adds
  // none.
  addOwner(e, ownerBefore);
  append(e);
}

void KRVCActionHistory::addSupply(int side, int troop, bool success) {
  KRVCHistoryEvent e = start(KRVCHistorySupply, side, troop);
  e.valueA = success ? 1 : 0;
  append(e);
}

void KRVCActionHistory::addReplenish(int side, int troop, int unitsBefore) {
  KRVCHistoryEvent e = start(KRVCHistoryReplenish, side, troop);
  if (const KRVCTroop* t = m_pWorld ? m_pWorld->findTroop(side, troop) : nullptr) {
    // The units after come from the troop itself, so this must be called once it has been
    // replenished. weapon1 then tells whether it reached full strength.
    e.valueA = packHalves(unitsBefore, t->getUnits());
    e.weapon1 = t->m_strength == t->getFullStrength() ? 1 : 0;
  }
  append(e);
}

void KRVCActionHistory::addArmsChange(int side, int troop, int newPack, int oldPack) {
  KRVCHistoryEvent e = start(KRVCHistoryArmsChange, side, troop);
  e.valueA = packHalves(oldPack, newPack);
  append(e);
}

void KRVCActionHistory::addMerge(int side, int troop, int unitsLeft) {
  KRVCHistoryEvent e = start(KRVCHistoryMerge, side, troop);
  const KRVCTroop* t = m_pWorld ? m_pWorld->findTroop(side, troop) : nullptr;
  // A unitsLeft of -1 is stored as all ones rather than packed, so a reader can test one value.
  // Otherwise 3 left and 7 in the troop give 0x00030007.
  e.valueA = unitsLeft == -1 ? 0xFFFFFFFFu : packHalves(unitsLeft, t ? t->getUnits() : 0);
  append(e);
}

void KRVCActionHistory::addSplit(int side, int troop, int unitsLeft) {
  KRVCHistoryEvent e = start(KRVCHistorySplit, side, troop);
  const KRVCTroop* t = m_pWorld ? m_pWorld->findTroop(side, troop) : nullptr;
  // Same layout as in addMerge, with all ones for -1.
  e.valueA = unitsLeft == -1 ? 0xFFFFFFFFu : packHalves(unitsLeft, t ? t->getUnits() : 0);
  append(e);
}

void KRVCActionHistory::addStore(int side, int troop) {
  KRVCHistoryEvent e = start(KRVCHistoryStore, side, troop);
  const KRVCTroop* t = m_pWorld ? m_pWorld->findTroop(side, troop) : nullptr;
  const KRVCBuilding* b = t ? m_pWorld->findBuildingAt(t->m_col, t->m_row) : nullptr;
  // Land is in the high half and owner in the low one, the reverse of packOwnerLand, and each has
  // 16 bits.
  if (b != nullptr) e.valueA = packHalves(b->m_land, b->m_owner);
  append(e);
}

void KRVCActionHistory::addDestroy(int side, int troop, int durabilityAfter, int durabilityBefore, int owner, int land) {
  KRVCHistoryEvent e = start(KRVCHistoryDestroy, side, troop);
  e.valueA = packHalves(durabilityBefore, durabilityAfter);
  e.weapon1 = packOwnerLand(owner, land);
  addOwner(e, owner);
  append(e);
}

void KRVCActionHistory::addBattle(int side, int troop, int otherSide, int otherTroop, int unitsAfter, int unitsBefore,
                                  int otherUnitsAfter, int otherUnitsBefore, bool oneSided) {
  KRVCHistoryEvent e = start(oneSided ? KRVCHistoryOneSidedBattle : KRVCHistoryBattle, side, troop);
  // The second fill replaces the hex with the other troop's; if that troop is not found, the first
  // one's hex stays.
  fillParty(e, 1, otherSide, otherTroop);
  auto byte = [](int v) { return static_cast<std::uint32_t>(v) & 0xFF; };
  // One byte per count, the other side's in the upper half: 10 to 6 for it and 8 to 7 for the
  // first party give 0x0A060807. Counts above 255 would lose their upper bits.
  e.valueA = byte(otherUnitsBefore) << 24 | byte(otherUnitsAfter) << 16 | byte(unitsBefore) << 8 | byte(unitsAfter);
  append(e);
}

void KRVCActionHistory::addBoard(int side, int troop, int carrierSide, int carrierTroop) {
  KRVCHistoryEvent e = start(KRVCHistoryBoard, side, troop);
  fillParty(e, 1, carrierSide, carrierTroop);
  append(e);
}

void KRVCActionHistory::addArrival(int side, int troop, int next) {
  KRVCHistoryEvent e = start(KRVCHistoryArrival, side, troop);
  e.valueA = static_cast<std::uint32_t>(next);
  // An arrival has no second party, so weapon1 carries the fuel left.
  if (const KRVCTroop* t = m_pWorld ? m_pWorld->findTroop(side, troop) : nullptr) e.weapon1 = t->m_fuel;
  append(e);
}

void KRVCActionHistory::addMissileLaunch(int launcherSide, int launcherIndex, int targetKind, int targetIndex) {
  // Unlike the other adders, this one logs nothing without a world.
  if (m_pWorld == nullptr) return;
  KRVCHistoryEvent e;
  e.kind = KRVCHistoryMissileLaunch;
  const auto& buildings = m_pWorld->getBuildings();
  // A building is in no troop list, so fillParty is passed over and the minute and hex are set
  // here.
  if (launcherSide == kBuildingParty) {
    e.minute = static_cast<std::uint32_t>(m_pWorld->getGameStatus().m_clock);
    if (launcherIndex >= 0 && static_cast<std::size_t>(launcherIndex) < buildings.size()) {
      const KRVCBuilding& b = buildings[static_cast<std::size_t>(launcherIndex)];
      e.col = static_cast<std::uint8_t>(b.m_col);
      e.row = static_cast<std::uint8_t>(b.m_row);
      // An unowned building leaves side0 at its default, though weapon0 still records its land.
      if (b.m_owner != 0) {
        e.side0 = kBuildingParty;
        addOwner(e, b.m_owner);
      }
      e.weapon0 = packOwnerLand(b.m_owner, b.m_land);
    }
  } else {
    fillParty(e, 0, launcherSide, launcherIndex);
    if (const KRVCTroop* t = m_pWorld->findTroop(launcherSide, launcherIndex)) {
      // A negative slot means the launcher has no ballistic missile, logged as 0. The ammunition
      // is the amount held at the time of the call.
      const int slot = t->findBallisticMissileSlot();
      e.valueA = slot >= 0 ? static_cast<std::uint32_t>(t->getAmmo(slot)) : 0;
    }
  }
  // The target does not go through fillParty: the hex stays the launcher's, the target's country
  // is not added to sidesInvolved, and side1 holds the raw kind or list code without the hidden
  // bit.
  e.side1 = static_cast<std::uint8_t>(targetKind);
  if (targetKind == 8) {
    if (targetIndex >= 0 && static_cast<std::size_t>(targetIndex) < buildings.size()) {
      const KRVCBuilding& b = buildings[static_cast<std::size_t>(targetIndex)];
      e.weapon1 = packOwnerLand(b.m_owner, b.m_land);
    }
  } else if (targetKind == 9) {
    // A pillbox has no owner, so just the land byte is filled.
    e.weapon1 = static_cast<std::uint16_t>(m_pWorld->getTables().getSpecialLand(KRVCWorldTables::PillboxLand) & 0xFF);
  } else if (const KRVCTroop* target = m_pWorld->findTroop(targetKind, targetIndex)) {
    e.weapon1 = target->m_weapon;
    std::memcpy(e.name1, target->m_name, kNameBytes);
  }
  append(e);
}
