// A world on small tables with the terrain kinds that maps need, and a map builder over them.
#pragma once

#include <cstring>

#include "tests/support/message_box_recorder.h"
#include "tests/world/model/world_fixture.h"
#include "world/files/map_builder.h"

enum FixtureLand {
  Plain = 0, Sea = 1, Shallows = 2, Pillbox = 3, Capital = 4, LargeCity = 5, City = 6, Port = 7,
  Wasteland = 8, Bridge = 9, River = 10, Field = 11
};
enum FixtureWeapon { Tank = 0, Ship = 1 };

class MapWorldTest : public ::testing::Test {
 protected:
  MapWorldTest() {
    tables.lands = {FakeLand{.category = 0, .image = 1},
                    FakeLand{.category = 6, .image = 2},
                    FakeLand{.category = 5, .image = 3},
                    FakeLand{.category = 7, .durability = 40, .image = 4},
                    FakeLand{.category = 11, .durability = 90, .occupation = 80, .image = 5, .income = 50},
                    FakeLand{.category = 12, .durability = 60, .occupation = 30, .image = 6, .income = 30},
                    FakeLand{.category = 13, .durability = 40, .occupation = 20, .capacity = 2, .image = 7, .income = 20},
                    FakeLand{.category = 16, .image = 8, .income = 10},
                    FakeLand{.category = 8, .image = 9},
                    FakeLand{.category = 19, .durability = 30, .occupation = 10, .image = 20},
                    FakeLand{.category = 1, .flags = 0x20, .image = 11},  // bridges may be built
                    FakeLand{.category = 0, .flags = 0x40, .image = 12}};  // pillboxes may be built
    tables.special = {-1, LargeCity, Pillbox, Wasteland, Bridge, -1};
    tables.weapons.push_back(FakeWeapon{.name = "tank"});
    tables.weapons.push_back(FakeWeapon{.name = "ship", .unitsPerTroop = 1, .domain = 3, .price = 70});
    world = std::make_unique<KRVCGame>(tables, settings);
  }

  // Three sides on an 8 x 6 plain: BLUE (human) and RED (computer) allied, GREEN (computer) alone,
  // YELLOW not taking part; each has a capital and a city; a sea corner and a pillbox.
  KRVCMapBuilder threeSides() {
    KRVCMapBuilder map(8, 6, Plain);
    map.name("fixture").side(0, "BLUE", 1, 0b10, 1000).side(1, "RED", 2, 0b01, 900).side(2, "GREEN", 2, 0b1000, 800);
    map.side(3, "YELLOW", 0);
    map.building(1, 1, Capital, 0).building(2, 1, City, 0);
    map.building(6, 1, Capital, 1).building(6, 2, City, 1);
    map.building(1, 4, Capital, 2).building(2, 4, City, 2);
    map.building(4, 4, Capital, 3).building(5, 4, City, 3);
    map.terrain(7, 5, Sea).terrain(6, 5, Shallows).terrain(4, 2, Pillbox);
    return map;
  }

  bool load(KRVCMapBuilder& map) {
    const auto image = map.image();
    return world->loadMapData(image.data(), image.size());
  }

  FakeTables tables;
  CountingSettings settings;
  MessageBoxRecorder boxes;
  std::unique_ptr<KRVCGame> world;
};
