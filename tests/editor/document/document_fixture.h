// An editor document on small hand-made tables: every terrain kind the operations look up (44 rows,
// so that the sibling formats' terrain codes all name a row) and a handful of weapons.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/document/document.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"

// Each value is a row number in the land table that fillDocumentTables builds. The gaps still name
// rows: they hold the default terrain, apart from the extra factory rows set there.
enum DocLand {
  Plain = 0, Grass = 1, River = 2, DeepRiver = 3, FrozenRiver = 4, Snowfield = 5, Sea = 6, Shallows = 7, Road = 8,
  Mountain = 9, Capital = 10, City = 11, Airport = 12, MissileBase = 13, Bridge = 14, Factory = 28, Base = 36,
  kDocLandCount = 44,
};
// The values have to match the push_back order in fillDocumentTables, since the tests index the
// weapon table with them.
enum DocWeapon { Tank = 0, Truck = 1, Ship = 2, Headquarters = 3, Launcher = 4, Warhead = 5, Fighter = 6, BigLauncher = 7 };

inline KRVCLand makeLand(const char* name, int category, int image, int groundCost, int navalCost) {
  KRVCLand l{};
  std::strncpy(l.name, name, sizeof(l.name) - 1);
  l.category = static_cast<std::uint8_t>(category);
  l.image = static_cast<std::uint16_t>(image);
  // Move types 0 and 1 cost 1 on every terrain, 12 to 16 take the naval cost and the rest the
  // ground cost. Sea is set with 0 and 2, so a Tank (type 2) gets 0, which placement treats as
  // impassable, and a Ship (type 12) gets 2.
  for (int m = 0; m < KRVC_MOVE_TYPE_COUNT; ++m) {
    const bool naval = m >= 12 && m <= 16;
    const bool air = m <= 1;
    l.moveCost[m] = static_cast<std::uint8_t>(air ? 1 : naval ? navalCost : groundCost);
  }
  return l;
}

inline KRVCWeapon makeWeapon(const char* name, int unitClass, int domain, int moveType) {
  KRVCWeapon w{};
  std::strncpy(w.name, name, sizeof(w.name) - 1);
  w.included = 1;
  w.unitClass = static_cast<std::uint8_t>(unitClass);
  w.domain = static_cast<std::uint8_t>(domain);
  w.moveType = static_cast<std::uint8_t>(moveType);
  w.unitsPerTroop = 5;
  w.strengthPerUnit = 10;
  w.slots[0].armamentIndex = 1;
  // Ammunition 10 + p and fuel 100 + p differ from pack to pack, so a value shows which pack it
  // came from.
  for (int p = 0; p < KRVC_PACK_COUNT; ++p) {
    w.packs[p].ammunition[0] = static_cast<std::uint8_t>(10 + p);
    w.packs[p].fuelCapacity = static_cast<std::uint16_t>(100 + p);
  }
  return w;
}

// Fills the tables of a document made without data files.
inline void fillDocumentTables(KRVCGameTables& t) {
  t.lands.clear();
  // All 44 rows exist before set replaces some of them by index; the picture number 100 + i stays
  // different in every row.
  for (int i = 0; i < kDocLandCount; ++i) t.lands.push_back(makeLand("野原", 0, 100 + i, 3, 0));
  auto set = [&](int i, const char* name, int category, int ground, int naval) { t.lands[i] = makeLand(name, category, 100 + i, ground, naval); };
  set(River, "河川", 1, 4, 0);
  set(DeepRiver, "深い河", 2, 0, 0);
  set(FrozenRiver, "凍結河川", 3, 4, 0);
  set(Snowfield, "雪原", 4, 4, 0);
  set(Sea, "海", 6, 0, 2);
  set(Shallows, "浅瀬", 5, 6, 2);
  set(Road, "道路", 9, 1, 0);
  set(Mountain, "山岳", 0, 0, 0);
  set(Capital, "首都", 11, 2, 0);
  set(City, "中都市", 13, 2, 0);
  set(Airport, "空港", 15, 2, 0);
  set(MissileBase, "ミサイル基地", 22, 2, 0);
  set(Bridge, "橋", 19, 1, 0);
  for (int i : {25, 26, 27, 28, 30, 33, 34, 37}) set(i, "工場", 17, 2, 0);
  set(Base, "基地", 18, 2, 0);
  // set writes a whole new row with zeroed capacity and masks, so these lines have to come after
  // it.
  t.lands[City].capacity = 2;
  t.lands[Airport].capacity = 4;
  t.lands[Airport].refuelMask = 1 << KRVCServiceAircraft;
  t.lands[Capital].capacity = 3;
  t.specialLands = findSpecialLands(t.lands);

  t.weapons.clear();
  t.weapons.push_back(makeWeapon("戦車", 19, KRVCDomainGround, 2));
  t.weapons.push_back(makeWeapon("輸送車", 20, KRVCDomainGround, 6));
  t.weapons.push_back(makeWeapon("輸送艦", 45, KRVCDomainSea, 12));
  t.weapons.push_back(makeWeapon("司令部", 39, KRVCDomainGround, 9));
  t.weapons.push_back(makeWeapon("発射車", 33, KRVCDomainGround, 6));
  t.weapons.push_back(makeWeapon("弾頭", 34, KRVCDomainHighAir, 0));
  t.weapons.push_back(makeWeapon("戦闘機", 0, KRVCDomainHighAir, 0));
  t.weapons.push_back(makeWeapon("大型発射車", 33, KRVCDomainGround, 6));
  t.weapons[Tank].carryClass = 0x08;
  t.weapons[Headquarters].carryClass = 0x08;
  t.weapons[Truck].carryClass = 0x10;
  // A slot takes a weapon whose carryClass bit is in its mask: the truck has two slots for 0x08,
  // so two tanks fill it, while the ship's first slot, 0x18, covers the truck's 0x10 as well.
  t.weapons[Truck].cargoSlotMasks[0] = 0x08;
  t.weapons[Truck].cargoSlotMasks[1] = 0x08;
  t.weapons[Ship].cargoSlotMasks[0] = 0x18;
  t.weapons[Ship].cargoSlotMasks[1] = 0x08;
  t.weapons[Launcher].missileWeapon = Warhead + 1;
  t.weapons[BigLauncher].missileWeapon = Warhead + 1;
  // The big launcher is the dearer one, but the standard product type below leaves it out.
  t.weapons[Launcher].price = 50;
  t.weapons[BigLauncher].price = 80;
  t.weapons[Tank].defaultPack = 1;

  t.ruleSets[0].reset(0);
  t.ruleSets[1].reset(1);
  t.ruleSets[1].values.options[KRVCRuleZoc] = 1;
  KRVCProductType standard{};
  std::strcpy(standard.name, "標準");
  for (int w = 0; w < static_cast<int>(t.weapons.size()); ++w) standard.setWeapon(w, w != BigLauncher);
  t.products.setProductType(0, standard);
  KRVCProductType user{};
  std::strcpy(user.name, "自作");
  user.setWeapon(Tank, true);
  t.products.setUserProductType(0, user);
}

class DocumentTest : public ::testing::Test {
 protected:
  DocumentTest() : doc(std::string(), KRVMECDataLoad::None) {
    fillDocumentTables(doc.tables());
    doc.newMap();
  }

  // The owner counts from 1, with 0 for unowned: owner 2 is side 1.
  void choose(int land, int owner = 0) {
    doc.terrainChoice.set = 1;
    doc.terrainChoice.land = static_cast<std::uint16_t>(land);
    doc.terrainChoice.owner = static_cast<std::uint16_t>(owner);
    doc.terrainChoice.image = doc.land(land).image;
  }
  // Paints a plain square of size x size from the top-left corner, as one finished step.
  void paintPlain(int size) {
    choose(Plain);
    for (int r = 0; r < size; ++r)
      for (int c = 0; c < size; ++c) doc.paintTerrain(c, r);
    // Drops the fill from the undo history, so a test's first undo cannot reach it.
    doc.clearHistory();
  }
  void takePart(int side, int control = 1) { doc.map().countries[side].control = static_cast<std::uint8_t>(control); }

  // Declared before doc, so both are ready when the document is built and are destroyed after it.
  MessageBoxRecorder boxes;
  TempDir dir;
  KRVMECDocument doc;
};
