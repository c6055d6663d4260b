// Armaments (warm.dat) and weapons (weapon.dat): the unit types of the game and what they fire.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

enum KRVCDomain : std::uint8_t { KRVCDomainHighAir = 0, KRVCDomainLowAir = 1, KRVCDomainGround = 2,
                                 KRVCDomainSea = 3, KRVCDomainUnderwater = 4 };

enum KRVCTargetKind : std::uint8_t { KRVCTargetHighAir = 0, KRVCTargetLowAir = 1, KRVCTargetHardGround = 2,
                                     KRVCTargetSea = 3, KRVCTargetUnderwater = 4, KRVCTargetSoftGround = 5,
                                     KRVCTargetWarhead = 6 };

enum KRVCArmamentType : std::uint8_t { KRVCArmamentNormal = 0, KRVCArmamentMissile = 1, KRVCArmamentBallistic = 2,
                                       KRVCArmamentAntiAir = 3, KRVCArmamentTorpedo = 4, KRVCArmamentSupply = 5,
                                       KRVCArmamentCannon = 6, KRVCArmamentBomb = 7, KRVCArmamentWarhead = 8,
                                       KRVCArmamentEcm = 9, KRVCArmamentEngineering = 10 };

enum KRVCTransportClass : std::uint16_t { KRVCTransportNone = 0, KRVCTransportAircraft = 1, KRVCTransportVtol = 2,
                                          KRVCTransportHelicopter = 3, KRVCTransportVehicle = 4, KRVCTransportShip = 5,
                                          KRVCTransportLandingShip = 6, KRVCTransportHovercraft = 7 };

enum KRVCMoveGroup { KRVCMoveGroupAir = 0, KRVCMoveGroupTracked = 1, KRVCMoveGroupWheeled = 2,
                     KRVCMoveGroupInfantry = 3, KRVCMoveGroupNaval = 4, KRVCMoveGroupHovercraft = 5 };

// The group of a move type: which terrain cost column and which rules of movement apply.
constexpr KRVCMoveGroup getMoveGroup(int moveType) {
  if (moveType >= 2 && moveType <= 5) return KRVCMoveGroupTracked;
  if (moveType >= 6 && moveType <= 8) return KRVCMoveGroupWheeled;
  if (moveType >= 9 && moveType <= 11) return KRVCMoveGroupInfantry;
  if (moveType >= 12 && moveType <= 16) return KRVCMoveGroupNaval;
  if (moveType == 17) return KRVCMoveGroupHovercraft;
  return KRVCMoveGroupAir;
}

// The attack group of a unit class: 0 anti-air, 2 ground attack, 3 anti-ship, 4 anti-submarine, 5 other.
int getAttackGroupOfClass(int unitClass);

// Armament flag bits (warm.dat columns 14..20).
enum KRVCArmamentFlag : std::uint8_t {
  KRVCArmamentNear = 0x01,        // may fire at distance 0 or 1
  KRVCArmamentFar = 0x02,         // may fire at distance 2 or more
  KRVCArmamentArea = 0x04,        // also hits the six hexes around the target
  KRVCArmamentAttack = 0x08,      // usable to attack
  KRVCArmamentReturnFire = 0x10,  // usable for return fire
  KRVCArmamentGuided = 0x40,
  KRVCArmamentFlag7 = 0x80,
};

// Weapon flag bits (weapon.dat columns 12..21). The high byte is what the computer player calls the
// weapon's flag byte (0x01 and 0x10 construction, 0x02 air refuelling, 0x04 air-droppable).
enum KRVCWeaponFlag : std::uint16_t {
  KRVCWeaponSeenClose = 0x0008,
  KRVCWeaponCanHide = 0x0010,
  KRVCWeaponStealth = 0x0020,
  KRVCWeaponDeepSight = 0x0040,
  KRVCWeaponMayOccupy = 0x0080,
  KRVCWeaponWorksBuildings = 0x0100,
  KRVCWeaponAirRefuel = 0x0200,  // takes fuel from tankers; no column of weapon.dat sets it
  KRVCWeaponAirborne = 0x0400,
  KRVCWeaponProducible = 0x0800,
  KRVCWeaponEngineering = 0x1000,
  KRVCWeaponHardArmoured = 0x2000,
  // Either mark lets a troop demolish, repair and build.
  KRVCWeaponConstruction = KRVCWeaponWorksBuildings | KRVCWeaponEngineering,
};

constexpr int KRVC_ARMAMENT_NAME_SIZE = 18;
constexpr int KRVC_ARMAMENT_SUBNAME_SIZE = 10;
constexpr int KRVC_WEAPON_NAME_SIZE = 34;
constexpr int KRVC_SLOT_COUNT = 5;
constexpr int KRVC_PACK_COUNT = 4;
constexpr int KRVC_LAYER_COUNT = 5;
constexpr int KRVC_CARGO_SLOT_COUNT = 6;
// Production types keep one bit per weapon.
constexpr int KRVC_MAX_WEAPONS = 2000;
constexpr int KRVC_ARMAMENT_COLUMN_COUNT = 21;
constexpr int KRVC_WEAPON_COLUMN_COUNT = 120;

struct KRVCArmament {
  char name[KRVC_ARMAMENT_NAME_SIZE];
  char subName[KRVC_ARMAMENT_SUBNAME_SIZE];
  std::uint8_t range;
  std::uint8_t damagePerHit;
  std::uint8_t attack[7];  // by KRVCTargetKind
  std::uint8_t demolitionPower;
  std::uint8_t type;  // KRVCArmamentType
  std::uint16_t shotPrice;
  std::uint8_t flags;  // KRVCArmamentFlag
};

struct KRVCArmamentSlot {
  char name[KRVC_ARMAMENT_NAME_SIZE];
  char subName[KRVC_ARMAMENT_SUBNAME_SIZE];
  std::uint8_t count;
  std::uint16_t reloadTime;
  std::int16_t armamentIndex;  // 1-based into the armament table, 0 = empty
  // The resolved armament, copied in by the loader so that slot queries need no table.
  KRVCArmament armament;
};

struct KRVCPack {
  std::uint8_t ammunition[KRVC_SLOT_COUNT];
  std::uint8_t movePoints;
  std::uint8_t fastMovePoints;
  std::uint8_t evasion;
  std::uint16_t fuelCapacity;
};

struct KRVCWeapon {
  std::uint16_t number;
  char name[KRVC_WEAPON_NAME_SIZE];
  std::uint8_t included;
  std::uint16_t productionMinutesPerUnit;
  std::uint8_t domain;     // KRVCDomain
  std::uint8_t moveType;   // KRVCMoveType
  std::uint8_t role;       // KRVCWeaponRole
  std::uint8_t unitClass;  // KRVCUnitClass
  std::uint8_t unitsPerTroop;
  std::uint16_t flags;  // KRVCWeaponFlag
  std::uint8_t strengthPerUnit;  // at least 1: troop strength is divided by it
  std::uint8_t searchRange[KRVC_LAYER_COUNT];
  std::uint8_t interceptRange[KRVC_LAYER_COUNT];
  std::int32_t price;  // in tens
  std::uint8_t cargoSlotMasks[KRVC_CARGO_SLOT_COUNT];
  std::uint8_t carryClass;
  std::uint16_t transportClass;  // KRVCTransportClass
  std::uint16_t defence[6];      // by base target kind
  std::uint8_t suppliableBy;     // bit 0 supply vehicle, 1 tanker aircraft, 2 supply ship
  std::uint8_t furtherFlags;
  std::uint8_t defaultPack;
  std::uint16_t transformWeapon;  // index + 1, 0 none
  std::uint16_t missileWeapon;    // index + 1, 0 none
  KRVCArmamentSlot slots[KRVC_SLOT_COUNT];
  KRVCPack packs[KRVC_PACK_COUNT];
  std::uint16_t pictureNumber;
  std::uint16_t moveSound;
  std::uint16_t unitPicture;
  std::uint16_t smallUnitPicture;
  std::uint16_t unitIcon;

  bool hasFlag(KRVCWeaponFlag flag) const { return (flags & flag) != 0; }
  bool isIncluded() const { return included != 0; }
  bool isProducible() const { return hasFlag(KRVCWeaponProducible); }

  KRVCDomain getDomain() const { return static_cast<KRVCDomain>(domain); }
  KRVCTargetKind getTargetKind() const;
  KRVCTargetKind getBaseTargetKind() const;
  int getServiceGroup() const;
  KRVCMoveGroup getMoveGroup() const;
  int getAttackGroup() const;
  bool isJammingClass() const;
  int getProductionTime() const { return unitsPerTroop * productionMinutesPerUnit; }
  int countCarrySlots() const;

  bool hasArmament(int slot) const { return slots[slot].armamentIndex > 0; }
  const char* getSlotName(int slot) const { return slots[slot].name; }
  int getSlotCount(int slot) const { return slots[slot].count; }
  int getSlotReloadTime(int slot) const { return slots[slot].reloadTime; }
  // The slot's armament fields; callers test hasArmament first (an empty slot reads zeros).
  int getSlotRange(int slot) const { return slots[slot].armament.range; }
  int getSlotShots(int slot) const { return slots[slot].armament.damagePerHit; }
  int getSlotArmamentColumn11(int slot) const { return slots[slot].armament.demolitionPower; }
  int getSlotArmamentColumn13(int slot) const { return slots[slot].armament.shotPrice; }
  int getSlotArmamentFlags(int slot) const { return slots[slot].armament.flags; }
  int getSlotAttack(int slot, int kind) const { return slots[slot].armament.attack[kind]; }
  int getSlotDamage(int slot) const { return slots[slot].armament.damagePerHit * slots[slot].count; }
  // For an empty slot, the type of the transform weapon's armament in the same slot.
  int getSlotArmamentType(int slot, std::span<const KRVCWeapon> weapons) const;

  bool isPackUsable(int pack) const;
  // Whether a slot with ammunition in the pack attacks the target kind; a slot attacking kind 5
  // counts for kind 2 too, and one attacking kind 6 for kind 0. Out-of-range values give false.
  bool canPackAttack(int pack, int kind) const;
  bool hasSeveralPacks() const;
  bool hasFastMove(int pack) const { return packs[pack].fastMovePoints > packs[pack].movePoints; }
  int divideByMovePoints(int value, int pack) const { return dividePoints(value, packs[pack].movePoints); }
  int divideByFastMovePoints(int value, int pack) const { return dividePoints(value, packs[pack].fastMovePoints); }
  int getLargestColumn22To26Index() const;
  bool hasColumns27To31() const;
  bool hasColumn11Armament() const;
  int getPackColumn11Range(int pack) const;
  bool hasSupplyArmament() const { return hasArmamentOfType(KRVCArmamentSupply); }
  bool hasEcmArmament() const { return hasArmamentOfType(KRVCArmamentEcm); }
  bool hasBallisticMissile() const;
  KRVCTargetKind getPackMainTargetKind(int pack, std::span<const KRVCWeapon> weapons) const;
  int getIconCode(std::span<const KRVCWeapon> weapons) const;
  // The transform weapon, or null when there is none or it lies outside the table.
  const KRVCWeapon* getTransformWeapon(std::span<const KRVCWeapon> weapons) const;

 private:
  static int dividePoints(int value, int points);
  bool hasArmamentOfType(int type) const;
  KRVCTargetKind ownPackMainTargetKind(int pack) const;
};

// Parses one warm.dat line.
KRVCArmament parseArmamentRow(char* line);

// 1-based index of the first armament with both names, 0 when none.
std::int16_t findArmament(std::span<const KRVCArmament> armaments, const char* name, const char* subName);

// Parses one weapon.dat line. Slots naming an armament that is not in the table are left empty and
// reported through onMissingArmament (slot name, slot sub-name).
using KRVCMissingArmamentHandler = std::function<void(const KRVCWeapon& weapon, int slot)>;
KRVCWeapon parseWeaponRow(char* line, std::span<const KRVCArmament> armaments,
                          const KRVCMissingArmamentHandler& onMissingArmament);

// Reads the eight "0"/"1" characters of a cargo mask column; the first gives bit 7, characters
// beyond the field's end count as "0".
std::uint8_t parseCargoMask(const char* field);

// A transform or missile weapon number beyond the table names no weapon: it is cleared, so that
// nothing reads past the table and no order is offered for it.
void dropLinksBeyondTable(std::vector<KRVCWeapon>& weapons);
