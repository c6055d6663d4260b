// Terrain and troop operations, undo and redo over each of them, the map check and the resize.
#include <functional>

#include "tests/editor/document/document_fixture.h"

namespace {

// The whole map state as the file would hold it, plus the cell records.
struct Snapshot {
  std::vector<std::uint8_t> image;
  std::vector<KRVMECCellRecord> cells;
  bool operator==(const Snapshot&) const = default;
};

class EditTest : public DocumentTest {
 protected:
  Snapshot snapshot() {
    KRVCMapData data = doc.toMapData();
    // An undone placement leaves the slot count as it was: free slots at the end do not count.
    for (auto& list : data.troops)
      while (!list.empty() && list.back().m_inUse == 0) list.pop_back();
    KRVCMapFileDescriptor d;
    d.assign(&data);
    Snapshot s{d.writeImage(), {}};
    // Takes only the first width x height records, 64 x 64 = 4096 on a new map, so whatever the
    // vector may hold beyond them has no part in the comparison.
    s.cells.assign(doc.map().cells.begin(), doc.map().cells.begin() + doc.getWidth() * doc.getHeight());
    return s;
  }
  std::vector<KRVMECMapCheckItem> check() {
    std::vector<KRVMECMapCheckItem> items;
    doc.checkMap(items);
    return items;
  }
};

struct UndoCase {
  const char* what;
  std::function<void(KRVMECDocument&)> prepare;  // not undone
  std::function<void(KRVMECDocument&)> step;
};

TEST_F(EditTest, UndoRestoresAndRedoReplaysEveryOperation) {
  // Paints nothing itself: the returned function only sets the terrain choice, in the order set,
  // owner, land, image, and leaves the painting to the step.
  auto paint = [](int land, int owner) {
    return [land, owner](KRVMECDocument& d) {
      d.terrainChoice = {1, static_cast<std::uint16_t>(owner), static_cast<std::uint16_t>(land), d.land(land).image};
    };
  };
  const UndoCase cases[] = {
      {"stroke over one hex three times", paint(City, 1),
       [](KRVMECDocument& d) {
         d.clearHistory();
         // Three city paints and a mountain paint fall on the same hex. One undo has to bring back
         // the plain from before them, not the city in between.
         for (int i = 0; i < 3; ++i) d.paintTerrain(2, 2);
         d.terrainChoice.land = Mountain;
         d.paintTerrain(2, 2);
       }},
      {"linear paint and roads", paint(River, 0),
       [](KRVMECDocument& d) {
         d.clearHistory();
         d.paintLinearTerrain(3, 3, 0b001001);
         d.addRoadBits(4, 3, 0b000001);
       }},
      {"road delete with neighbours",
       [](KRVMECDocument& d) {
         d.addRoadBits(2, 2, 0b001000);
         d.addRoadBits(3, 2, 0b000001);
       },
       [](KRVMECDocument& d) {
         d.clearHistory();
         d.deleteRoad(2, 2);
       }},
      {"mega-hex copy", paint(Capital, 2),
       [](KRVMECDocument& d) {
         d.clearHistory();
         d.paintTerrain(1, 1);
         d.penSize = KRVMECPenMega;
         d.copyCells({1, 1}, {2, 2}, {5, 4});
       }},
      {"placement", nullptr, [](KRVMECDocument& d) { d.placeTroop(2, 2, 0, Tank, KRVMECPlaceOnMap); }},
      {"building painted over stored troops",
       [](KRVMECDocument& d) {
         d.terrainChoice = {1, 1, City, d.land(City).image};
         d.paintTerrain(4, 4);
         d.placeTroop(4, 4, 0, Tank, KRVMECPlaceStored);
         d.placeTroop(4, 4, 0, Tank, KRVMECPlaceStored);
         d.terrainChoice = {1, 0, Sea, d.land(Sea).image};
       },
       [](KRVMECDocument& d) {
         d.clearHistory();
         d.paintTerrain(4, 4);
       }},
      {"deleting a carrier with two troops aboard",
       [](KRVMECDocument& d) {
         const int truck = d.placeTroop(3, 3, 1, Truck, KRVMECPlaceOnMap);
         for (int k = 0; k < 2; ++k) {
           const int cargo = d.addTroop(1, Tank);
           // A carried troop is linked both ways by hand: m_carrier holds the carrier's slot plus
           // one, 0 + 1 = 1 here, and addCarried enters the cargo in the carrier. moveCarriedWith
           // then gives the cargo the carrier's place.
           d.troop(1, cargo).m_flags |= KRVCTroop::Carried;
           d.troop(1, cargo).m_carrier = static_cast<std::uint16_t>(truck + 1);
           d.addCarried(d.troop(1, truck), 1, cargo);
         }
         d.moveCarriedWith(d.troop(1, truck), 1);
       },
       [](KRVMECDocument& d) { d.deleteTroop(1, 0, true, false); }},
      {"deleting a carried troop",
       [](KRVMECDocument& d) {
         const int truck = d.placeTroop(3, 3, 1, Truck, KRVMECPlaceOnMap);
         const int cargo = d.addTroop(1, Tank);
         d.troop(1, cargo).m_flags |= KRVCTroop::Carried;
         d.troop(1, cargo).m_carrier = static_cast<std::uint16_t>(truck + 1);
         d.addCarried(d.troop(1, truck), 1, cargo);
       },
       [](KRVMECDocument& d) { d.deleteTroop(1, 1, true, false); }},
  };
  for (const UndoCase& c : cases) {
    doc.newMap();
    paintPlain(8);
    if (c.prepare) c.prepare(doc);
    // Closes off what prepare did, so before is the state that a single undo returns to.
    doc.clearHistory();
    const Snapshot before = snapshot();
    c.step(doc);
    const Snapshot after = snapshot();
    // Without a visible change the comparisons below would hold even if undo did nothing.
    ASSERT_FALSE(before == after) << c.what;
    ASSERT_TRUE(doc.canUndo()) << c.what;
    doc.undo();
    EXPECT_TRUE(snapshot() == before) << c.what;
    EXPECT_FALSE(doc.canUndo());
    doc.redo();
    EXPECT_TRUE(snapshot() == after) << c.what;
    doc.undo();
    EXPECT_TRUE(snapshot() == before) << c.what;
    EXPECT_TRUE(check().empty() || check().front().code == KRVMECCheckNoSide) << c.what;
  }
}

TEST_F(EditTest, EmptyUndoOnlyEmptiesRedo) {
  paintPlain(4);
  doc.placeTroop(1, 1, 0, Tank, KRVMECPlaceOnMap);
  doc.undo();
  ASSERT_TRUE(doc.canRedo());
  doc.undo();
  EXPECT_FALSE(doc.canRedo());
  EXPECT_EQ(doc.troop(0, 0).m_inUse, 0);
  EXPECT_EQ(doc.getTroopCount(0), 1);  // the freed slot is reused next
  EXPECT_EQ(doc.placeTroop(1, 1, 0, Tank, KRVMECPlaceOnMap), 0);
}

TEST_F(EditTest, PaintingSideEffects) {
  paintPlain(6);
  choose(Capital, 1);
  doc.paintTerrain(1, 1);
  doc.setLabel(1, 1, "首都", 1);
  choose(City, 1);
  // The hex does change from capital to city here, but the result is false; it is true for Sea
  // below, where the mark is lost.
  EXPECT_FALSE(doc.paintTerrain(1, 1));  // a building keeps the victory mark
  EXPECT_EQ(doc.label(0).m_kind, 1);
  choose(Sea);
  EXPECT_TRUE(doc.paintTerrain(1, 1));
  EXPECT_EQ(doc.label(0).m_kind, 0);

  // Owner 1 below is side 0, whose type 0 makes the launcher at price 50 but not the one at 80.
  // The base stores the warhead as index plus one, 5 + 1 = 6.
  doc.map().countries[0].productTypeId = 0;
  choose(MissileBase, 1);
  doc.paintTerrain(2, 2);
  EXPECT_EQ(doc.hex(2, 2).missileKind, Warhead + 1);  // the dearer launcher is not in type 0
  EXPECT_EQ(doc.hex(2, 2).missileInterval, 5);
  EXPECT_EQ(doc.hex(2, 2).missileCount, 2);
  doc.hex(2, 2).missileCount = 7;
  doc.paintTerrain(2, 2);
  EXPECT_EQ(doc.hex(2, 2).missileCount, 7);
  choose(Plain);
  doc.paintTerrain(2, 2);
  EXPECT_EQ(doc.hex(2, 2).missileKind, 0);

  // A road between two hexes is stored as one bit in each. Painting the mountain on (3, 3) also
  // has to clear the half at (4, 3), which is not painted itself.
  doc.addRoadBits(3, 3, 1 << DirRight);
  doc.addRoadBits(4, 3, 1 << DirLeft);
  choose(Mountain);
  doc.paintTerrain(3, 3);  // no road on a mountain
  EXPECT_EQ(doc.hex(3, 3).roads, 0);
  EXPECT_EQ(doc.hex(4, 3).roads, 0);
}

TEST_F(EditTest, RoadDeleteAtTheEdgeAndMegaCopyAtTheEdge) {
  paintPlain(4);
  // All six directions are set at column 0, so some point off the map; deletion has to pass over
  // those and still clear the half at (1, 1).
  doc.addRoadBits(0, 1, 0b111111);
  doc.addRoadBits(1, 1, 1 << DirLeft);
  EXPECT_TRUE(doc.deleteRoad(0, 1));
  EXPECT_EQ(doc.hex(1, 1).roads, 0);
  EXPECT_FALSE(doc.deleteRoad(0, 1));

  choose(City, 3);
  doc.paintTerrain(1, 1);
  doc.penSize = KRVMECPenMega;
  doc.copyCells({1, 1}, {1, 1}, {10, 11});
  // The mega pen copies the centre and its six neighbours, 7 hexes. The ground around the target
  // is still sea and the 5 x 5 window reaches one hex past that ring, so a copy that spilled over
  // would raise the count.
  int copied = 0;
  for (int r = 9; r < 14; ++r)
    for (int c = 8; c < 13; ++c) copied += doc.hex(c, r).land != Sea ? 1 : 0;
  EXPECT_EQ(copied, 7);
  doc.clearHistory();
  doc.copyCells({0, 0}, {0, 0}, {0, 63});  // half the ring lies off the map both times
  EXPECT_EQ(doc.hex(0, 63).land, Plain);
}

TEST_F(EditTest, NormalisingBeforeSaving) {
  paintPlain(4);
  // Written straight into the cells, past the rules of painting. A river without lines turns into
  // land 1 with that row's picture, 100 + 1 = 101, and a frozen one into snowfield; with a line
  // set the river stays, and the city loses its roads.
  doc.hex(0, 0).land = River;
  doc.hex(1, 0).land = FrozenRiver;
  doc.hex(2, 0).land = River;
  doc.hex(2, 0).lines = 1;
  doc.hex(3, 0).land = City;
  doc.hex(3, 0).roads = 3;
  doc.normalizeCells();
  EXPECT_EQ(doc.hex(0, 0).land, 1);
  EXPECT_EQ(doc.hex(0, 0).image, doc.land(1).image);
  EXPECT_EQ(doc.hex(1, 0).land, Snowfield);
  EXPECT_EQ(doc.hex(2, 0).land, River);
  EXPECT_EQ(doc.hex(3, 0).roads, 0);
}

TEST_F(EditTest, TroopPlacementRules) {
  paintPlain(6);
  doc.map().countries[0].troopLimit = 3;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(doc.placeTroop(i, 0, 0, Tank, KRVMECPlaceOnMap), i);
  doc.deleteTroop(0, 1, true, false);
  doc.placeTroop(1, 0, 0, Tank, KRVMECPlaceOnMap);
  EXPECT_EQ(doc.placeTroop(3, 0, 0, Tank, KRVMECPlaceOnMap), kPlaceOverLimit);
  EXPECT_EQ(doc.placeTroop(10, 10, 1, Tank, KRVMECPlaceOnMap), kPlaceImpassable);  // sea
  EXPECT_EQ(doc.placeTroop(10, 10, 1, Tank, KRVMECPlaceStored), 0);                // stored ignores the cost
  EXPECT_FALSE(doc.canPlaceWeapon(0, 0, Tank));
  EXPECT_FALSE(doc.canPlaceWeapon(0, 0, Fighter));  // one layer without stacking
  // Stacking gives air and ground troops separate layers, so the fighter fits over the tank at (4,
  // 4) but a second tank does not.
  doc.map().rules.options[KRVCRuleStacking] = 1;
  doc.placeTroop(4, 4, 1, Tank, KRVMECPlaceOnMap);
  EXPECT_TRUE(doc.canPlaceWeapon(4, 4, Fighter));
  EXPECT_FALSE(doc.canPlaceWeapon(4, 4, Tank));
  // With stacking off every layer is layer 0.
  doc.map().rules.options[KRVCRuleStacking] = 0;
  // Layer 3 is asked for but layer 0 is written. The list value is the side plus one, 2 for side
  // 1, since 0 marks an empty layer; the slot, 7, counts from 0.
  doc.setCellTroop(5, 5, 3, 2, 7);
  EXPECT_EQ(doc.cell(5, 5).layerList[0], 2);
  EXPECT_EQ(doc.cell(5, 5).layerList[3], 0);
}

TEST_F(EditTest, RenumberingSortsByClassAndFollowsTheLinks) {
  paintPlain(6);
  doc.placeTroop(0, 0, 0, Tank, KRVMECPlaceOnMap);
  doc.placeTroop(1, 0, 0, Truck, KRVMECPlaceOnMap);       // class 20
  doc.placeTroop(2, 0, 0, Tank, KRVMECPlaceOnMap);
  doc.placeTroop(3, 0, 0, Fighter, KRVMECPlaceStored);    // class 0
  const int cargo = doc.addTroop(0, Tank);
  doc.troop(0, cargo).m_flags |= KRVCTroop::Carried;
  doc.troop(0, cargo).m_carrier = 2;
  doc.addCarried(doc.troop(0, 1), 0, cargo);
  doc.deleteTroop(0, 0, true, false);
  doc.deleteTroop(0, 2, true, false);
  // Slots 1, 3 and 4 are left: truck (class 20), fighter (0) and tank (19). Sorted by class they
  // become 2, 0 and 1, so the tank's carrier turns from 2 into 2 + 1 = 3 and the truck's cargo
  // entry into 1 + 1 = 2.
  doc.renumberTroops();
  EXPECT_EQ(doc.getTroopCount(0), 3);
  EXPECT_EQ(doc.troop(0, 0).m_weapon, Fighter);
  EXPECT_EQ(doc.troop(0, 1).m_weapon, Tank);
  EXPECT_EQ(doc.troop(0, 2).m_weapon, Truck);
  EXPECT_EQ(doc.troop(0, 1).m_carrier, 3);
  EXPECT_EQ(doc.troop(0, 2).m_cargo[0], 2);
  EXPECT_EQ(doc.cell(1, 0).layerSlot[0], 2);
  EXPECT_FALSE(doc.canUndo());
  // The fighter is stored where no building stands, but side 0 takes no part, so its troops give
  // one finding with their number, 3.
  EXPECT_EQ(check(), (std::vector<KRVMECMapCheckItem>{{5, 0, 0}, {11, 0, 3}}));
}

TEST_F(EditTest, StorageAndCarryingRules) {
  paintPlain(6);
  choose(City, 2);  // owned by side 1
  doc.paintTerrain(1, 1);
  choose(City, 0);
  doc.paintTerrain(2, 1);
  choose(Airport, 1);
  doc.paintTerrain(3, 1);
  // Bit n stands for side n: 0b10 makes side 1 an ally of side 0, and 0b01 is the way back.
  doc.map().countries[0].alliance = 0b10;
  doc.map().countries[1].alliance = 0b01;
  EXPECT_TRUE(doc.canStoreInBuilding(1, 1, 0, Tank, true));   // an ally's city
  EXPECT_FALSE(doc.canStoreInBuilding(1, 1, 2, Tank, true));  // a third side's
  EXPECT_FALSE(doc.canStoreInBuilding(2, 1, 0, Tank, true));  // unowned
  EXPECT_FALSE(doc.canStoreInBuilding(1, 1, 0, Headquarters, true));
  EXPECT_FALSE(doc.canStoreInBuilding(3, 1, 0, Tank, true));  // the airport serves aircraft
  EXPECT_TRUE(doc.canStoreInBuilding(3, 1, 0, Fighter, true));
  doc.placeTroop(1, 1, 1, Tank, KRVMECPlaceStored);
  doc.placeTroop(1, 1, 1, Tank, KRVMECPlaceStored);
  EXPECT_FALSE(doc.canStoreInBuilding(1, 1, 0, Tank, true));  // capacity 2
  // A last argument of false leaves out the test for free room, so the full city passes.
  EXPECT_TRUE(doc.canStoreInBuilding(1, 1, 0, Tank, false));

  const int truck = doc.placeTroop(4, 4, 0, Truck, KRVMECPlaceOnMap);
  for (int k = 0; k < 2; ++k) EXPECT_TRUE(doc.addCarried(doc.troop(0, truck), 0, doc.addTroop(0, Tank)));
  EXPECT_FALSE(doc.canCarryWeapon(doc.troop(0, truck), 0, Tank));
  EXPECT_FALSE(doc.addCarried(doc.troop(0, truck), 0, truck));  // never itself
}

struct CheckCase {
  const char* what;
  std::function<void(EditTest&, KRVMECDocument&)> build;
  std::vector<KRVMECMapCheckItem> expected;
};

TEST_F(EditTest, MapCheckFindings) {
  auto capital = [](KRVMECDocument& d, int col, int owner) {
    d.terrainChoice = {1, static_cast<std::uint16_t>(owner), Capital, d.land(Capital).image};
    d.paintTerrain(col, 0);
  };
  auto sides = [](KRVMECDocument& d) {
    d.map().countries[0].control = 1;
    d.map().countries[1].control = 2;
  };
  const CheckCase cases[] = {
      {"new map", [](EditTest&, KRVMECDocument&) {}, {{5, 0, 0}}},
      {"two sides with a capital each", [&](EditTest&, KRVMECDocument& d) { sides(d); capital(d, 0, 1); capital(d, 1, 2); }, {}},
      {"one side, neutral capital, headquarters instead of a capital",
       [&](EditTest&, KRVMECDocument& d) {
         d.map().countries[0].control = 1;
         capital(d, 0, 0);
         d.placeTroop(2, 2, 0, Headquarters, KRVMECPlaceOnMap);
       },
       {{6, 0, 0}, {1, 1, 0}}},
      {"absent side with capitals and cities",
       [&](EditTest&, KRVMECDocument& d) {
         sides(d);
         capital(d, 0, 1);
         capital(d, 1, 2);
         capital(d, 2, 4);
         capital(d, 3, 4);
         // Owner 4 is side 3, already reported for its 2 capitals, so its three cities add
         // nothing. Side 4 has only a city and gets {8, 4, 1}.
         d.terrainChoice = {1, 4, City, d.land(City).image};
         for (int c = 0; c < 3; ++c) d.paintTerrain(c, 2);
         d.terrainChoice = {1, 5, City, d.land(City).image};
         d.paintTerrain(4, 2);
       },
       {{4, 3, 2}, {8, 4, 1}}},
      {"troops: absent side, impassable, stacked layer, storage, carrier, limit",
       [&](EditTest&, KRVMECDocument& d) {
         sides(d);
         capital(d, 0, 1);
         capital(d, 1, 1);
         capital(d, 2, 2);
         d.placeTroop(3, 3, 5, Tank, KRVMECPlaceOnMap);
         d.map().rules.options[KRVCRuleStacking] = 1;
         // Placed as stored because that skips the cost test; clearing the flags then leaves slot
         // 0 of side 0 on terrain it cannot enter, reported as {12, 0, 0}.
         d.placeTroop(3, 3, 0, Ship, KRVMECPlaceStored);
         d.troop(0, 0).m_flags = 0;  // a ship standing on land
         d.placeTroop(4, 4, 0, Tank, KRVMECPlaceOnMap);  // entered in the ground layer while stacking
         d.map().rules.options[KRVCRuleStacking] = 0;
         d.placeTroop(5, 5, 1, Tank, KRVMECPlaceStored);  // no building there
         const int lost = d.addTroop(1, Tank);
         d.troop(1, lost).m_flags = KRVCTroop::Carried;
         d.troop(1, lost).m_carrier = 0;
         // Side 1 holds 2 troops against a limit of 1, which gives {15, 1, 2}: the stored tank in
         // slot 0 and the one without a carrier in slot 1.
         d.map().countries[1].troopLimit = 1;
       },
       {{3, 0, 2}, {12, 0, 0}, {14, 0, 1}, {13, 1, 0}, {26, 1, 1}, {15, 1, 2}, {11, 5, 1}}},
      // The game ends at once under a limit below one day and plays at most 99.
      {"day limit 0", [&](EditTest&, KRVMECDocument& d) { sides(d); capital(d, 0, 1); capital(d, 1, 2); d.map().info.m_dayLimit = 0; },
       {{27, 0, 0}}},
      {"negative day limit", [&](EditTest&, KRVMECDocument& d) { sides(d); capital(d, 0, 1); capital(d, 1, 2); d.map().info.m_dayLimit = -1; },
       {{27, -1, 0}}},
      {"day limit 100", [&](EditTest&, KRVMECDocument& d) { sides(d); capital(d, 0, 1); capital(d, 1, 2); d.map().info.m_dayLimit = 100; },
       {{27, 100, 0}}},
      {"day limit 1 is played", [&](EditTest&, KRVMECDocument& d) { sides(d); capital(d, 0, 1); capital(d, 1, 2); d.map().info.m_dayLimit = 1; },
       {}},
      // A side that would be saved with no production type produces nothing in the game; one of a
      // user type renamed since keeps the definition the map came with.
      {"production types: an empty user slot, a renamed one",
       [&](EditTest&, KRVMECDocument& d) {
         sides(d);
         capital(d, 0, 1);
         capital(d, 1, 2);
         // User slot 1 is empty in the fixture's tables and the map's own definition is empty too,
         // so side 0 is reported. Side 1 keeps a named definition, and side 2 has no control
         // value.
         d.map().countries[0].productTypeId = KRVC_USER_PRODUCT_ID_BASE + 1;
         d.setMapProductType(0, KRVCProductType{});
         d.map().countries[1].productTypeId = KRVC_USER_PRODUCT_ID_BASE;
         KRVCProductType kept{};
         std::strcpy(kept.name, "持参");
         d.setMapProductType(1, kept);
         d.map().countries[2].productTypeId = KRVC_USER_PRODUCT_ID_BASE + 1;  // not taking part
       },
       {{28, 0, 0}}},
  };
  for (const CheckCase& c : cases) {
    doc.newMap();
    paintPlain(8);
    c.build(*this, doc);
    EXPECT_EQ(check(), c.expected) << c.what;
  }
}

TEST_F(EditTest, ResizeKeepsWhatFitsAtTheAnchor) {
  paintPlain(64);
  choose(City, 1);
  doc.paintTerrain(0, 0);
  doc.paintTerrain(63, 63);
  doc.setLabel(40, 40, "遠い", 0);
  doc.setLabel(3, 3, "近い", 1);
  const int truck = doc.placeTroop(50, 50, 0, Truck, KRVMECPlaceOnMap);
  const int cargo = doc.addTroop(0, Tank);
  doc.troop(0, cargo).m_flags |= KRVCTroop::Carried;
  doc.troop(0, cargo).m_carrier = static_cast<std::uint16_t>(truck + 1);
  doc.addCarried(doc.troop(0, truck), 0, cargo);
  doc.placeTroop(5, 6, 0, Tank, KRVMECPlaceOnMap);

  // Anchor 4 keeps the middle: (80 - 64) / 2 = 8 is added to every column and row, so (63, 63)
  // goes to (71, 71), and the new border is sea. The cargo, never placed by hand, takes its
  // carrier's column, 50 + 8 = 58.
  doc.resizeMap(80, 80, 4);
  EXPECT_EQ(doc.hex(8, 8).land, City);
  EXPECT_EQ(doc.hex(71, 71).land, City);
  EXPECT_EQ(doc.hex(7, 8).land, Sea);
  EXPECT_EQ(doc.findLabel(48, 48), 0);
  EXPECT_EQ(doc.troop(0, cargo).m_col, 58);
  EXPECT_EQ(doc.getRedrawMask()->getWidth(), 80);

  // Anchor 0 keeps the top left corner, so columns and rows from 32 on are cut: the label at (48,
  // 48), and the truck at (58, 58) with its cargo. The tank keeps slot 2, at (13, 14), so the
  // count stays 3 with two free slots before it.
  doc.resizeMap(32, 32, 0);  // (8, 8) is again the old (0, 0)
  EXPECT_EQ(doc.hex(8, 8).land, City);
  EXPECT_EQ(doc.getLabelCount(), 1);
  EXPECT_STREQ(doc.label(0).m_text, "近い");
  EXPECT_EQ(doc.getCellLabel(11, 11), 1);
  EXPECT_EQ(doc.troop(0, truck).m_inUse, 0);
  EXPECT_EQ(doc.troop(0, cargo).m_inUse, 0);
  EXPECT_EQ(doc.getTroopCount(0), 3);
  EXPECT_EQ(doc.cell(13, 14).layerList[0], 1);

  // Anchor 8 keeps the bottom right corner: 22 columns and 20 rows go from the other sides, so (9,
  // 11) is the old (31, 31).
  doc.resizeMap(10, 12, 8);
  EXPECT_EQ(doc.getWidth(), 10);
  EXPECT_EQ(doc.hex(9, 11).land, Plain);
  EXPECT_FALSE(doc.canUndo());
  EXPECT_TRUE(check().front().code == KRVMECCheckNoSide);
}

TEST_F(EditTest, LabelSlotsAndNumbers) {
  for (int i = 0; i < 8; ++i) doc.setLabel(i, 0, "L", 0);
  // Deleting closes the gap in the numbers: the label at (7, 0) moves from index 7 to 1, which
  // getCellLabel reports as 1 + 1 = 2.
  for (int i = 1; i < 7; ++i) doc.deleteLabel(i, 0);
  EXPECT_EQ(doc.getLabelCount(), 2);
  EXPECT_EQ(doc.getCellLabel(7, 0), 2);
  doc.setLabel(7, 0, "同じ札", 1);
  EXPECT_EQ(doc.findLabel(7, 0), 1);
  doc.setLabel(5, 5, "とても長いラベルの名前はここで切られます", 0);
  EXPECT_LE(std::strlen(doc.label(2).m_text), 33u);
  // The count runs to the last used slot, so filling index 9 makes it 10 although 3 to 8 are
  // empty.
  doc.map().labels[9] = doc.label(2);
  doc.map().labels[9].m_col = 9;
  EXPECT_EQ(doc.getLabelCount(), 10);
  EXPECT_EQ(doc.getProductType(150).name[0], 0);
  EXPECT_EQ(doc.getProductType(230).name[0], 0);
  EXPECT_STREQ(doc.getProductType(200).name, "自作");
}

}  // namespace
