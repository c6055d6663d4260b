// Makes maps through the map file's own records, for test fixtures and the sample map: a filled
// terrain, sides, buildings, labels and troops, written as the editor writes a map file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/data/weapon.h"
#include "world/files/map_file.h"

class KRVCMapBuilder {
 public:
  // A width x height map of one terrain (all sides not taking part, rule block of set 0).
  KRVCMapBuilder(int width, int height, int land, int image = 0);

  KRVCMapBuilder& name(const char* text);
  KRVCMapBuilder& dayLimit(int days);
  // control 0 not taking part, 1 human, 2 computer; alliance without the own bit.
  KRVCMapBuilder& side(int s, const char* name, int control, int alliance = 0, int money = 0, int troopLimit = 99);
  KRVCMapBuilder& terrain(int col, int row, int land, int image = 0);
  // A building terrain owned by side (-1 neutral).
  KRVCMapBuilder& building(int col, int row, int land, int side, int image = 0);
  KRVCMapBuilder& roads(int col, int row, int bits);
  // The river's links to its neighbours (bit per direction), which its drawing follows.
  KRVCMapBuilder& riverLines(int col, int row, int bits);
  KRVCMapBuilder& label(int slot, const char* text, int col, int row, bool victory);
  KRVCMapBuilder& rule(int option, int value);
  KRVCMapBuilder& productType(int side, const KRVCProductType& type);

  // Places a troop of the weapon in the side's next free slot (or slot when given); returns the
  // slot. flags: KRVCTroop::Stored, KRVCTroop::Carried, ...
  int troop(int side, int weapon, int col, int row, std::uint16_t flags = 0, int slot = -1);
  // Puts the troop in slot cargo aboard the carrier in slot carrier (same side).
  void carry(int side, int carrier, int cargo);
  KRVCTroop& troopAt(int side, int slot) { return m_map.troops[side][slot]; }
  // Gives every placed troop what the editor gives a troop it places: the weapon's name, full
  // strength and the weapon's default pack filled.
  void equipAsPlaced(const std::vector<KRVCWeapon>& weapons);

  KRVCMapData& data() { return m_map; }
  std::vector<std::uint8_t> image();
  void write(const char* path);

 private:
  KRVCMapData m_map;
};
