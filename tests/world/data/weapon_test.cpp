/*
 * Feeds hand-built comma-separated lines to the armament and weapon parsers and checks the records
 * that come back. Armament rows must be parsed first where a weapon names armaments, because the
 * weapon parser resolves its slots against that table. Other tests skip parsing and set fields on
 * a zeroed weapon, so a query sees just the values written there. Armament and transform weapon
 * numbers start at 1, which leaves 0 for none.
 */
#include "world/data/weapon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A weapon.dat line from (column, text) pairs; all other columns empty.
std::string weaponLine(std::vector<std::pair<int, std::string>> set) {
  // A column number must be below the count, since it indexes the vector unchecked. Empty columns
  // still get their commas, so later ones keep their places.
  std::vector<std::string> columns(KRVC_WEAPON_COLUMN_COUNT);
  for (auto& [column, text] : set) columns[column] = text;
  std::string line;
  for (int i = 0; i < KRVC_WEAPON_COLUMN_COUNT; ++i) line += (i ? "," : "") + columns[i];
  return line;
}

// Both rows share the first name and differ in the second, so a lookup by the first name alone
// could not tell them apart.
std::vector<KRVCArmament> armaments() {
  std::string gun = "砲,A,2,3,0,0,40,0,0,0,0,0,大砲,5,○,,,○,○,,";
  std::string gunB = "砲,B,5,4,0,0,10,0,0,0,0,0,大砲,5,,○,,○,,○,";
  return {parseArmamentRow(gun.data()), parseArmamentRow(gunB.data())};
}

TEST(Armament, ReadsAttackColumnsByTargetKindAndFlags) {
  std::string line = "ミサイル,改,3,2,10,11,12,15,13,14,16,5,ﾐｻｲﾙ,7,○,○,,,,○,○";
  KRVCArmament a = parseArmamentRow(line.data());
  // The file's order is not that of the kinds: columns 4 to 6 fill kinds 0 to 2, column 7 (15)
  // goes to kind 5, columns 8 and 9 (13 and 14) to kinds 3 and 4, and column 10 to kind 6.
  const int expected[7] = {10, 11, 12, 13, 14, 15, 16};
  for (int kind = 0; kind < 7; ++kind) EXPECT_EQ(a.attack[kind], expected[kind]) << kind;
  EXPECT_EQ(a.type, KRVCArmamentMissile);
  EXPECT_EQ(a.flags, KRVCArmamentNear | KRVCArmamentFar | KRVCArmamentGuided | KRVCArmamentFlag7);
}

TEST(Weapon, ResolvesSlotsByBothNamesAndReportsMissingOnes) {
  auto table = armaments();
  // Slot 0 starts at column 59 and slot 1 at 63. 砲/B is the table's second row, hence index 2,
  // range 5 and damage 2 x 4 = 8. 砲/C matches by its first name only, so slot 1 is reported and
  // stays empty.
  std::string line = weaponLine({{0, "1"}, {1, "戦車"}, {59, "砲"}, {60, "B"}, {61, "2"}, {63, "砲"}, {64, "C"}});
  std::vector<int> missing;
  KRVCWeapon w = parseWeaponRow(line.data(), table, [&](const KRVCWeapon&, int slot) { missing.push_back(slot); });
  EXPECT_EQ(w.slots[0].armamentIndex, 2);
  EXPECT_EQ(w.getSlotRange(0), 5);
  EXPECT_EQ(w.getSlotDamage(0), 8);
  EXPECT_FALSE(w.hasArmament(1));
  EXPECT_EQ(missing, std::vector<int>{1});
  EXPECT_EQ(w.strengthPerUnit, 1);  // an empty strength would divide by zero later
}

// A troop's strength is one byte: a record whose full troop would pass 255 has its strength per
// unit cut so that a full troop fits and still counts all its units; fitting records stay as read.
TEST(Weapon, AFullTroopsStrengthFitsInItsByte) {
  struct Case {
    const char* units;
    const char* strength;
    int strengthPerUnit;
  } cases[] = {{"10", "25", 25}, {"15", "17", 17}, {"1", "255", 255}, {"20", "20", 12}, {"255", "2", 1}, {"2", "200", 127}};
  for (const Case& c : cases) {
    std::string line = weaponLine({{0, "1"}, {7, c.units}, {8, c.strength}});
    KRVCWeapon w = parseWeaponRow(line.data(), {}, nullptr);
    EXPECT_EQ(w.unitsPerTroop, std::stoi(c.units)) << c.units << " x " << c.strength;
    // The cap is 255 divided by the units, rounded down: 20 units of 20 would make 400, so each
    // gets 12 and the troop 240. 15 x 17 is exactly 255 and stays.
    EXPECT_EQ(w.strengthPerUnit, c.strengthPerUnit) << c.units << " x " << c.strength;
    EXPECT_LE(w.unitsPerTroop * w.strengthPerUnit, 255);
  }
}

TEST(Weapon, FlagsTargetKindsAndCargoMasks) {
  std::string line = weaponLine({{0, "1"}, {3, "地上"}, {6, "主力戦車"}, {20, "○"}, {21, "○"}, {18, "○"},
                                 {33, "10000001"}, {34, "1"}, {35, "1111111111"}, {39, "重車両"}, {40, "揚陸艦"}});
  KRVCWeapon w = parseWeaponRow(line.data(), {}, nullptr);
  EXPECT_EQ(w.flags, KRVCWeaponProducible | KRVCWeaponHardArmoured | KRVCWeaponEngineering);
  EXPECT_EQ(w.getTargetKind(), KRVCTargetHardGround);
  // The leftmost digit is the highest bit, and digits past the eighth are ignored, as the ten ones
  // of column 35 show.
  EXPECT_EQ(w.cargoSlotMasks[0], 0x81);
  EXPECT_EQ(w.cargoSlotMasks[1], 0x80);  // positions beyond a short field count as "0"
  EXPECT_EQ(w.cargoSlotMasks[2], 0xFF);
  EXPECT_EQ(w.countCarrySlots(), 3);
  EXPECT_EQ(w.carryClass, 0x10);
  EXPECT_EQ(w.transportClass, KRVCTransportLandingShip);
  w.domain = KRVCDomainSea;
  // The hard-armour flag is still set, yet at sea the domain decides the kind.
  EXPECT_EQ(w.getTargetKind(), KRVCTargetSea);
  w.domain = KRVCDomainHighAir;
  w.unitClass = 34;
  // Class 34 overrides the high-air domain here, while the base kind below leaves the class out.
  EXPECT_EQ(w.getTargetKind(), KRVCTargetWarhead);
  EXPECT_EQ(w.getBaseTargetKind(), KRVCTargetHighAir);
}

TEST(Weapon, PackMainTargetKindPrefersTheLargestSlotDamage) {
  KRVCWeapon w{};
  for (int s = 0; s < 3; ++s) {
    w.slots[s].armamentIndex = 1;
    w.slots[s].count = 1;
    w.packs[0].ammunition[s] = 1;
  }
  // Slots 0 and 1 tie at damage 4, and slot 1 wins with attack 50 against 30. Slot 2 has the
  // highest attack, 90, but its damage of 2 rules it out.
  w.slots[0].armament.damagePerHit = 4, w.slots[0].armament.attack[KRVCTargetSea] = 30;
  w.slots[1].armament.damagePerHit = 4, w.slots[1].armament.attack[KRVCTargetLowAir] = 50;
  w.slots[2].armament.damagePerHit = 2, w.slots[2].armament.attack[KRVCTargetHighAir] = 90;
  EXPECT_EQ(w.getPackMainTargetKind(0, {}), KRVCTargetLowAir);
  // Without a kind of its own the pack asks its transform weapon, once even when the two loop.
  std::vector<KRVCWeapon> pair(2);
  // The two weapons name each other and neither has an armament, so the search must end by itself
  // and fall back to soft ground.
  pair[0].transformWeapon = 2, pair[1].transformWeapon = 1;
  EXPECT_EQ(pair[0].getPackMainTargetKind(0, pair), KRVCTargetSoftGround);
  pair[1] = w;
  EXPECT_EQ(pair[0].getPackMainTargetKind(0, pair), KRVCTargetLowAir);
}

TEST(Weapon, SmallQueries) {
  KRVCWeapon w{};
  w.packs[1].movePoints = 5;
  // A zero amount still costs 1, 12 / 5 is rounded down to 2, and a pack without move points gives
  // 0 instead of a division by zero.
  EXPECT_EQ(w.divideByMovePoints(0, 1), 1);
  EXPECT_EQ(w.divideByMovePoints(12, 1), 2);
  EXPECT_EQ(w.divideByMovePoints(12, 0), 0);
  w.searchRange[2] = 3, w.searchRange[4] = 3;
  // Two ranges tie at 3; the lower index wins.
  EXPECT_EQ(w.getLargestColumn22To26Index(), 2);
  w.defaultPack = 2;
  EXPECT_TRUE(w.isPackUsable(2));
  // Pack 1 has move points but no ammunition, so it does not count beside the default pack.
  EXPECT_FALSE(w.hasSeveralPacks());
  w.packs[3].ammunition[4] = 1;
  EXPECT_TRUE(w.hasSeveralPacks());
  std::memcpy(w.name, "民間人", sizeof "民間人");
  w.unitClass = 37;
  EXPECT_EQ(w.getIconCode({}), 64);
  struct Case { int unitClass, domain, group; } groups[] = {{4, 1, 1}, {13, 1, 2}, {1, 0, 0}, {19, 2, 3}, {44, 3, 4}, {54, 4, 4}};
  for (const auto& c : groups) {
    w.unitClass = static_cast<std::uint8_t>(c.unitClass), w.domain = static_cast<std::uint8_t>(c.domain);
    EXPECT_EQ(w.getServiceGroup(), c.group) << c.unitClass;
  }
}

}  // namespace

namespace {

// A slot counts for a target kind only with ammunition in the pack; soft ground (5) counts for
// ground (2) and submarines (6) for aircraft's kind 0 as the attack filter reads them.
TEST(Weapon, PackAttackNeedsAmmunitionAndReadsTheRelatedKinds) {
  KRVCWeapon w{};
  w.slots[0].armamentIndex = 1;
  w.slots[0].armament.attack[5] = 30;
  w.slots[2].armamentIndex = 2;
  w.slots[2].armament.attack[6] = 12;
  w.packs[0].ammunition[0] = 4;
  w.packs[1].ammunition[2] = 1;
  struct Case {
    int pack, kind;
    bool attacks;
  } cases[] = {{0, 5, true}, {0, 2, true}, {0, 0, false}, {1, 2, false}, {1, 0, true}, {1, 6, true},
               {2, 5, false}, {-1, 5, false}, {0, 7, false}};
  // Pack 1 fails against kind 2 because slot 0, which could attack it, has no ammunition there.
  // Pack -1 and kind 7, one past the last kind, give false rather than being used as an index.
  for (const Case& c : cases) EXPECT_EQ(w.canPackAttack(c.pack, c.kind), c.attacks) << c.pack << " " << c.kind;
}

}  // namespace
