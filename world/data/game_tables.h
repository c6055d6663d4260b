// All of the game's data tables, loaded from the program folder in one go. The world object's data
// part builds on this; the map editor can use it without a world.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "world/data/action_counts.h"
#include "world/data/anthem_list.h"
#include "world/data/checksum.h"
#include "world/data/land.h"
#include "world/data/product_type.h"
#include "world/data/rule_set.h"
#include "world/data/weapon.h"

// The four checksummed files, in the order in which their triples travel.
enum KRVCChecksummedFile { KRVCChecksumWarm = 0, KRVCChecksumWeapon = 1, KRVCChecksumGcnt = 2, KRVCChecksumLand = 3 };

class KRVCGameTables {
 public:
  KRVCGameTables() = default;
  KRVCGameTables(const KRVCGameTables&) = delete;
  KRVCGameTables& operator=(const KRVCGameTables&) = delete;

  // Loads everything from folder (the program folder when empty), in order: land.dat, warm.dat,
  // weapon.dat, producttype.dat, productutype.dat, the 23 rule files, anthem.lst, gcnt.dat, then the
  // checksums (after gcnt.dat exists). A missing required file shows its box; a file that cannot be
  // read is reported with its path; both then throw a qkCError* with code 0 that needs no further
  // report. On a throw the tables hold what they held before.
  void loadAll(const std::string& folder = std::string());

  // The single loaders; each throws on a missing or unreadable file (the required ones with their
  // box). They replace their table only when the whole file was read.
  void loadLands(const char* path);
  void loadArmaments(const char* path);
  void loadWeapons(const char* path);
  const std::string& getFolder() const { return m_folder; }

  std::int16_t findArmament(const char* name, const char* subName) const;
  void getAnthemFile(int index, std::string& out) const { anthems.getAnthemFile(index, out); }

  std::vector<KRVCLand> lands;
  KRVCSpecialLands specialLands;
  std::vector<KRVCArmament> armaments;
  std::vector<KRVCWeapon> weapons;
  KRVCProductLibrary products;
  KRVCRuleSets ruleSets;
  KRVCAnthemList anthems;
  std::unique_ptr<KRVCActionCounts> actionCounts;
  KRVCChecksumTriple checksums[4];

 private:
  std::string m_folder;
};
