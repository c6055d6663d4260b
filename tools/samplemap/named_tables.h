// The sample data tables a map-writing tool needs (terrain, armaments, weapons, production types,
// rule sets), read from a program folder, with terrains and weapons found by their names.
#pragma once

#include <cstring>
#include <stdexcept>
#include <string>

#include "world/data/data_path.h"
#include "world/data/game_tables.h"

struct KRVCNamedTables {
  KRVCGameTables data;

  explicit KRVCNamedTables(const std::string& folder) {
    std::string path;
    makeDataPathIn(path, folder, "land.dat", KRVCDataFolderProgram);
    data.loadLands(path.c_str());
    makeDataPathIn(path, folder, "warm.dat", KRVCDataFolderProgram);
    data.loadArmaments(path.c_str());
    makeDataPathIn(path, folder, "weapon.dat", KRVCDataFolderProgram);
    data.loadWeapons(path.c_str());
    makeDataPathIn(path, folder, "producttype.dat", KRVCDataFolderProgram);
    data.products.loadProductTypes(path.c_str());
    data.ruleSets.loadRuleSets(folder);
  }
  int land(const char* name) const {
    for (std::size_t i = 0; i < data.lands.size(); ++i)
      if (std::strcmp(data.lands[i].name, name) == 0) return static_cast<int>(i);
    throw std::runtime_error("terrain missing from land.dat");
  }
  int image(int land) const { return data.lands[land].image; }
  int weapon(const char* name) const {
    for (std::size_t i = 0; i < data.weapons.size(); ++i)
      if (std::strcmp(data.weapons[i].name, name) == 0) return static_cast<int>(i);
    throw std::runtime_error("weapon missing from weapon.dat");
  }
};
