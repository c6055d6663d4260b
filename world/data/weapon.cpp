/*
 * Turns comma-separated lines of the two data files into fixed-size records and answers questions
 * about those records. The armament table has to be filled before any weapon line is parsed,
 * because each weapon slot is looked up there by name and receives its own copy of the match.
 * Weapons refer to other weapons by 1-based number, so the queries that follow such a link take
 * the weapon table as an argument. Links can be checked against the table only once it has its
 * final size.
 */
#include "world/data/weapon.h"

#include <algorithm>
#include <cstring>

#include "world/data/names.h"
#include "world/data/text_reader.h"

// Reads fixed columns into a zeroed record, so flags start clear. The casts keep only the low bits
// of a number: 300 in a one-byte column is stored as 44.
KRVCArmament parseArmamentRow(char* line) {
  KRVCCsvRow row(line);
  KRVCArmament armament{};
  row.copyText(0, armament.name, sizeof armament.name);
  row.copyText(1, armament.subName, sizeof armament.subName);
  armament.range = static_cast<std::uint8_t>(row.number(2));
  armament.damagePerHit = static_cast<std::uint8_t>(row.number(3));
  // Columns 4..10 by target kind: kinds 3 and 4 come after soft ground in the file.
  static const int attackColumn[7] = {4, 5, 6, 8, 9, 7, 10};
  for (int kind = 0; kind < 7; ++kind) armament.attack[kind] = static_cast<std::uint8_t>(row.number(attackColumn[kind]));
  armament.demolitionPower = static_cast<std::uint8_t>(row.number(11));
  armament.type = static_cast<std::uint8_t>(findNameIndex(kArmamentTypeNames, row.text(12)));
  armament.shotPrice = static_cast<std::uint16_t>(row.number(13));
  // Entry i belongs to column 14 + i, so the gap shifts the last two: column 19 sets 0x40 and
  // column 20 sets 0x80.
  static const int flagBit[7] = {0, 1, 2, 3, 4, 6, 7};  // bit 5 is never set
  for (int i = 0; i < 7; ++i)
    if (row.yes(14 + i)) armament.flags |= static_cast<std::uint8_t>(1u << flagBit[i]);
  return armament;
}

// Both names must match exactly. Table and slot names are cut to the same field sizes, so an
// overlong name still matches itself. The bound 0x7FFF keeps i + 1 within the signed 16-bit
// result.
std::int16_t findArmament(std::span<const KRVCArmament> armaments, const char* name, const char* subName) {
  for (std::size_t i = 0; i < armaments.size() && i < 0x7FFF; ++i)
    if (std::strcmp(armaments[i].name, name) == 0 && std::strcmp(armaments[i].subName, subName) == 0)
      return static_cast<std::int16_t>(i + 1);
  return 0;
}

// For example "10100000" gives 0x80 | 0x20 = 0xA0, and the short field "01" gives 0x40. Testing
// for the NUL first keeps the loop inside a short field.
std::uint8_t parseCargoMask(const char* field) {
  std::uint8_t mask = 0;
  for (int i = 0; i < 8 && field[i] != '\0'; ++i)
    if (field[i] == '1') mask |= static_cast<std::uint8_t>(0x80u >> i);
  return mask;
}

KRVCWeapon parseWeaponRow(char* line, std::span<const KRVCArmament> armaments,
                          const KRVCMissingArmamentHandler& onMissingArmament) {
  KRVCCsvRow row(line);
  KRVCWeapon weapon{};
  auto u8 = [&row](int column) { return static_cast<std::uint8_t>(row.number(column)); };
  auto u16 = [&row](int column) { return static_cast<std::uint16_t>(row.number(column)); };
  weapon.number = u16(0);
  row.copyText(1, weapon.name, sizeof weapon.name);
  weapon.included = row.yes(2) ? 1 : 0;
  weapon.domain = static_cast<std::uint8_t>(findNameIndex(kDomainNames, row.text(3)));
  weapon.moveType = static_cast<std::uint8_t>(findNameIndex(kMoveTypeNames, row.text(4)));
  weapon.role = static_cast<std::uint8_t>(findNameIndex(kWeaponRoleNames, row.text(5)));
  weapon.unitClass = static_cast<std::uint8_t>(findNameIndex(kUnitClassNames, row.text(6)));
  // Read before the strength, whose limit depends on it: 20 units of strength 15 would make 300,
  // so the strength becomes 255 / 20 = 12 and a full troop has 240.
  weapon.unitsPerTroop = u8(7);
  // Strength is divided by this value everywhere; a zero would divide by zero.
  weapon.strengthPerUnit = u8(8) == 0 ? 1 : u8(8);
  // A troop's strength is one byte: a full troop whose units times strength per unit passed 255
  // would wrap to a weak one. The strength per unit is cut so that a full troop is at most 255,
  // keeping its units and the strength its units are counted by in step.
  if (weapon.unitsPerTroop > 0 && weapon.unitsPerTroop * weapon.strengthPerUnit > 255)
    weapon.strengthPerUnit = static_cast<std::uint8_t>(std::max(1, 255 / weapon.unitsPerTroop));
  weapon.productionMinutesPerUnit = u16(9);
  // The order breaks at column 18, which sets bit 12 (engineering); columns 19 and 20 then set
  // bits 10 and 11, and column 21 sets bit 13.
  static const int flagBit[10] = {3, 4, 5, 6, 7, 8, 12, 10, 11, 13};  // columns 12..21
  for (int i = 0; i < 10; ++i)
    if (row.yes(12 + i)) weapon.flags |= static_cast<std::uint16_t>(1u << flagBit[i]);
  for (int layer = 0; layer < KRVC_LAYER_COUNT; ++layer) {
    weapon.searchRange[layer] = u8(22 + layer);
    weapon.interceptRange[layer] = u8(27 + layer);
  }
  weapon.price = row.number(32);
  for (int i = 0; i < KRVC_CARGO_SLOT_COUNT; ++i) weapon.cargoSlotMasks[i] = parseCargoMask(row.text(33 + i));
  weapon.carryClass = findCarryClassBit(row.text(39));
  weapon.transportClass = static_cast<std::uint16_t>(findNameIndex(kTransportClassNames, row.text(40)));
  // Soft ground is kind 5 but sits in column 44, between hard ground (43) and sea (45). There is
  // no entry for warheads, so this array must not be indexed with KRVCTargetWarhead.
  static const int defenceColumn[6] = {41, 42, 43, 45, 46, 44};
  for (int kind = 0; kind < 6; ++kind) weapon.defence[kind] = u16(defenceColumn[kind]);
  // Columns and bits run in different orders: column 48 is bit 0, column 47 is bit 1 and column 49
  // is bit 2.
  if (row.yes(48)) weapon.suppliableBy |= 0x01;
  if (row.yes(47)) weapon.suppliableBy |= 0x02;
  if (row.yes(49)) weapon.suppliableBy |= 0x04;
  for (int bit = 0; bit < 6; ++bit)
    if (row.yes(50 + bit)) weapon.furtherFlags |= static_cast<std::uint8_t>(1u << bit);
  // The default pack serves as an index into packs, so a number of 4 or more falls back to pack 0.
  weapon.defaultPack = u8(56) < KRVC_PACK_COUNT ? u8(56) : 0;
  weapon.transformWeapon = u16(57);
  weapon.missileWeapon = u16(58);
  for (int s = 0; s < KRVC_SLOT_COUNT; ++s) {
    KRVCArmamentSlot& slot = weapon.slots[s];
    // Four columns per slot: slot 0 takes 59 to 62 and slot 4 takes 75 to 78, right before the
    // packs.
    int first = 59 + 4 * s;
    row.copyText(first, slot.name, sizeof slot.name);
    row.copyText(first + 1, slot.subName, sizeof slot.subName);
    slot.count = u8(first + 2);
    slot.reloadTime = u16(first + 3);
    // An unnamed slot is simply empty and is not reported; its index stays 0, which is what
    // hasArmament tests.
    if (slot.name[0] == '\0') continue;
    slot.armamentIndex = findArmament(armaments, slot.name, slot.subName);
    if (slot.armamentIndex == 0) {
      // The handler sees a weapon still being filled: the names and this slot are set, but the
      // packs and picture numbers are still zero.
      if (onMissingArmament) onMissingArmament(weapon, s);
    } else {
      slot.armament = armaments[slot.armamentIndex - 1];
    }
  }
  for (int p = 0; p < KRVC_PACK_COUNT; ++p) {
    KRVCPack& pack = weapon.packs[p];
    // Nine columns per pack: pack 0 starts at 79 and pack 3 ends at 114, just before the picture
    // number.
    int first = 79 + 9 * p;
    for (int s = 0; s < KRVC_SLOT_COUNT; ++s) pack.ammunition[s] = u8(first + s);
    pack.movePoints = u8(first + 5);
    pack.fastMovePoints = u8(first + 6);
    pack.evasion = u8(first + 7);
    pack.fuelCapacity = u16(first + 8);
  }
  weapon.pictureNumber = u16(115);
  weapon.moveSound = u16(116);
  weapon.unitPicture = u16(117);
  weapon.smallUnitPicture = u16(118);
  weapon.unitIcon = u16(119);
  return weapon;
}

// Domain and target kind share their numbers except that ground splits by armour. Ground is tested
// first, so unit class 34 counts as a warhead only outside the ground domain.
KRVCTargetKind KRVCWeapon::getTargetKind() const {
  if (domain == KRVCDomainGround) return hasFlag(KRVCWeaponHardArmoured) ? KRVCTargetHardGround : KRVCTargetSoftGround;
  if (unitClass == 34) return KRVCTargetWarhead;
  return static_cast<KRVCTargetKind>(domain);
}

// Like getTargetKind but without the warhead case, which makes the result fit the six defence
// entries.
KRVCTargetKind KRVCWeapon::getBaseTargetKind() const {
  if (domain == KRVCDomainGround) return hasFlag(KRVCWeaponHardArmoured) ? KRVCTargetHardGround : KRVCTargetSoftGround;
  return static_cast<KRVCTargetKind>(domain);
}

int KRVCWeapon::getServiceGroup() const {
  switch (domain) {
    case KRVCDomainHighAir:
    case KRVCDomainLowAir:
      if (unitClass == 4) return 1;
      if (unitClass >= 13 && unitClass <= 18) return 2;
      return 0;
    case KRVCDomainGround: return 3;
    default: return 4;
  }
}

// The leading :: is needed: inside the class the plain name would find this member instead of the
// free function.
KRVCMoveGroup KRVCWeapon::getMoveGroup() const { return ::getMoveGroup(moveType); }

int KRVCWeapon::getAttackGroup() const { return getAttackGroupOfClass(unitClass); }

int getAttackGroupOfClass(int unitClass) {
  switch (unitClass) {
    case 0: case 1: case 2: case 12: case 27: case 28: case 29: case 30: case 31: return 0;
    case 3: case 4: case 5: case 13: case 19: case 20: case 23: case 24: case 25: case 26: case 33: case 37: return 2;
    case 32: case 40: case 41: case 42: case 43: case 44: case 45: case 46: case 47: case 54: case 55: return 3;
    case 9: case 17: case 18: return 4;
    default: return 5;
  }
}

bool KRVCWeapon::isJammingClass() const { return unitClass == 6 || unitClass == 41 || unitClass == 43; }

int KRVCWeapon::countCarrySlots() const {
  int count = 0;
  for (std::uint8_t mask : cargoSlotMasks) count += mask != 0;
  return count;
}

// Number 3 in a table of three gives weapons[2]; 4 gives null. The pointer refers into the
// caller's table and is valid only as long as that storage is.
const KRVCWeapon* KRVCWeapon::getTransformWeapon(std::span<const KRVCWeapon> weapons) const {
  if (transformWeapon == 0 || transformWeapon > weapons.size()) return nullptr;
  return &weapons[transformWeapon - 1];
}

// A result of 0 is also KRVCArmamentNormal, so it does not tell an empty slot from a normal
// armament.
int KRVCWeapon::getSlotArmamentType(int slot, std::span<const KRVCWeapon> weapons) const {
  if (hasArmament(slot)) return slots[slot].armament.type;
  const KRVCWeapon* other = getTransformWeapon(weapons);
  if (other && other->hasArmament(slot)) return other->slots[slot].armament.type;
  return 0;
}

// The widening works one way: asking for kind 2 accepts an attack on kind 5, but asking for kind 5
// does not accept kind 2.
bool KRVCWeapon::canPackAttack(int pack, int kind) const {
  if (pack < 0 || pack >= KRVC_PACK_COUNT || kind < 0 || kind >= 7) return false;
  const int alsoKind = kind == 2 ? 5 : kind == 0 ? 6 : -1;
  for (int s = 0; s < KRVC_SLOT_COUNT; ++s) {
    if (!hasArmament(s) || packs[pack].ammunition[s] == 0) continue;
    if (getSlotAttack(s, kind) > 0 || (alsoKind >= 0 && getSlotAttack(s, alsoKind) > 0)) return true;
  }
  return false;
}

// The default pack counts even without ammunition. The pack number is not checked here and must be
// 0 to 3.
bool KRVCWeapon::isPackUsable(int pack) const {
  if (pack == defaultPack) return true;
  for (std::uint8_t ammunition : packs[pack].ammunition)
    if (ammunition != 0) return true;
  return false;
}

bool KRVCWeapon::hasSeveralPacks() const {
  int usable = 0;
  for (int p = 0; p < KRVC_PACK_COUNT; ++p) usable += isPackUsable(p);
  return usable > 1;
}

// Zero points give 0, not a division by zero; otherwise the result is at least 1: 25 / 10 gives 2
// and 7 / 10 gives 1.
int KRVCWeapon::dividePoints(int value, int points) {
  if (points == 0) return 0;
  int quotient = value / points;
  return quotient < 1 ? 1 : quotient;
}

// The strict comparison keeps the lowest layer on a tie, and gives 0 when all ranges are zero.
int KRVCWeapon::getLargestColumn22To26Index() const {
  int best = 0;
  for (int layer = 1; layer < KRVC_LAYER_COUNT; ++layer)
    if (searchRange[layer] > searchRange[best]) best = layer;
  return best;
}

bool KRVCWeapon::hasColumns27To31() const {
  for (std::uint8_t range : interceptRange)
    if (range != 0) return true;
  return false;
}

bool KRVCWeapon::hasColumn11Armament() const {
  for (int s = 0; s < KRVC_SLOT_COUNT; ++s)
    if (hasArmament(s) && slots[s].armament.demolitionPower > 0 && slots[s].armament.type != KRVCArmamentBallistic)
      return true;
  return false;
}

// Applies the same slot test as hasColumn11Armament and also requires ammunition in this pack; 0
// when no slot qualifies.
int KRVCWeapon::getPackColumn11Range(int pack) const {
  int longest = 0;
  for (int s = 0; s < KRVC_SLOT_COUNT; ++s) {
    const KRVCArmament& armament = slots[s].armament;
    if (hasArmament(s) && armament.demolitionPower > 0 && armament.type != KRVCArmamentBallistic &&
        packs[pack].ammunition[s] > 0 && armament.range > longest)
      longest = armament.range;
  }
  return longest;
}

bool KRVCWeapon::hasArmamentOfType(int type) const {
  for (int s = 0; s < KRVC_SLOT_COUNT; ++s)
    if (hasArmament(s) && slots[s].armament.type == type) return true;
  return false;
}

bool KRVCWeapon::hasBallisticMissile() const {
  for (int s = 0; s < KRVC_SLOT_COUNT; ++s)
    if (hasArmament(s) && slots[s].armament.type == KRVCArmamentBallistic && getSlotDamage(s) > 0) return true;
  return false;
}

// The slots with the highest damage decide, and among equals the strongest attack value, the
// earlier one winning ties. A higher damage discards the earlier choice: after a slot of damage 10
// that attacks sea, one of damage 20 that attacks only soft ground gives soft ground. Kinds 5 and
// 6 are not compared, so soft ground also means that nothing was found.
KRVCTargetKind KRVCWeapon::ownPackMainTargetKind(int pack) const {
  int best = 0;
  int bestDamage = 0;
  int result = KRVCTargetSoftGround;
  for (int s = 0; s < KRVC_SLOT_COUNT; ++s) {
    if (packs[pack].ammunition[s] == 0 || !hasArmament(s)) continue;
    int damage = getSlotDamage(s);
    if (damage < bestDamage) continue;
    if (damage > bestDamage) {
      best = 0;
      result = KRVCTargetSoftGround;
    }
    for (int kind = 0; kind <= 4; ++kind)
      if (getSlotAttack(s, kind) > best) {
        best = getSlotAttack(s, kind);
        result = kind;
      }
    if (damage > bestDamage) bestDamage = damage;
  }
  return static_cast<KRVCTargetKind>(result);
}

// Soft ground is taken as no answer, and the same pack number of the transform weapon is then
// asked.
KRVCTargetKind KRVCWeapon::getPackMainTargetKind(int pack, std::span<const KRVCWeapon> weapons) const {
  KRVCTargetKind result = ownPackMainTargetKind(pack);
  if (result != KRVCTargetSoftGround) return result;
  // One step only: a transform chain that loops back must not recurse.
  const KRVCWeapon* other = getTransformWeapon(weapons);
  return other ? other->ownPackMainTargetKind(pack) : result;
}

// The slower form of a transforming pair, judged by pack 0, gets its own code: class 27 with 3
// move points against 8 gives 58. A weapon with a transform link returns before the name test.
int KRVCWeapon::getIconCode(std::span<const KRVCWeapon> weapons) const {
  const KRVCWeapon* other = getTransformWeapon(weapons);
  if (other) {
    if (packs[0].movePoints < other->packs[0].movePoints) {
      static const int deployed[][2] = {{25, 57}, {27, 58}, {29, 59}, {31, 60}, {32, 61}, {33, 62}, {35, 63}};
      for (const auto& pair : deployed)
        if (unitClass == pair[0]) return pair[1];
    }
    return unitClass;
  }
  bool civilian = std::strncmp(name, "民間", std::strlen("民間")) == 0;
  if (civilian && unitClass == 37) return 64;
  if (civilian && unitClass == 21) return 65;
  return unitClass;
}

// Run this on the complete table: on a partly filled one it would clear links to weapons still to
// come. A number equal to the size is kept, as it names the last weapon.
void dropLinksBeyondTable(std::vector<KRVCWeapon>& weapons) {
  for (KRVCWeapon& w : weapons) {
    if (w.transformWeapon > weapons.size()) w.transformWeapon = 0;
    if (w.missileWeapon > weapons.size()) w.missileWeapon = 0;
  }
}
