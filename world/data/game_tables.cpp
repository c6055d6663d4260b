#include "world/data/game_tables.h"

#include <string>

#include "framework/base/error.h"
#include "framework/base/file.h"
#include "platform/core/message_box.h"
#include "world/data/data_path.h"
#include "world/data/text_reader.h"

namespace {

// A required table file that is missing: the user is told which one, and the start ends.
void requireFile(const char* path, const char* text) {
  if (fileExists(path)) return;
  MessageBoxA(nullptr, text, "警告", MB_OK | MB_ICONERROR);
  throw new qkCError(0, static_cast<const char*>(nullptr));
}

// Calls onLine with every data line of the file (lines whose first field is empty are skipped).
template <typename OnLine>
void forEachDataLine(const char* path, OnLine onLine) {
  KRVCTextReader reader(path);
  forEachTextLine(reader, [&onLine](char* line) {
    if (line[0] == '\0' || line[0] == ',') return;
    onLine(line);
  });
}

}  // namespace

void KRVCGameTables::loadLands(const char* path) {
  requireFile(path, "地形データ land.dat が見つかりません");
  std::vector<KRVCLand> table;
  forEachDataLine(path, [&table](char* line) {
    // A terrain index is one byte in cells and buildings: rows beyond 256 cannot be used.
    if (table.size() < KRVC_MAX_LANDS) table.push_back(parseLandRow(line));
  });
  specialLands = findSpecialLands(table);
  lands = std::move(table);
}

void KRVCGameTables::loadArmaments(const char* path) {
  requireFile(path, "兵装データ warm.dat が見つかりません");
  std::vector<KRVCArmament> table;
  // Slots keep a 1-based i16 index.
  forEachDataLine(path, [&table](char* line) {
    if (table.size() < 0x7FFF) table.push_back(parseArmamentRow(line));
  });
  armaments = std::move(table);
}

void KRVCGameTables::loadWeapons(const char* path) {
  requireFile(path, "兵器データ weapon.dat が見つかりません");
  std::vector<KRVCWeapon> table;
  auto onMissing = [](const KRVCWeapon& weapon, int slot) {
    std::string text = std::string("一致する武装がみつかりませんでした。\n") + weapon.slots[slot].name + " " +
                       weapon.slots[slot].subName;
    MessageBoxA(nullptr, text.c_str(), weapon.name, MB_OK);
  };
  forEachDataLine(path, [&](char* line) {
    // Production types keep one bit per weapon: rows beyond the 2000th are left out.
    if (table.size() < KRVC_MAX_WEAPONS) table.push_back(parseWeaponRow(line, armaments, onMissing));
  });
  dropLinksBeyondTable(table);
  weapons = std::move(table);
}

std::int16_t KRVCGameTables::findArmament(const char* name, const char* subName) const {
  return ::findArmament(armaments, name, subName);
}

void KRVCGameTables::loadAll(const std::string& folder) {
  std::string base = folder;
  if (base.empty()) {
    makeDataPath(base, "", KRVCDataFolderProgram);
  }
  auto path = [&base](const char* name) {
    std::string out;
    makeDataPathIn(out, base, name, KRVCDataFolderProgram);
    return out;
  };
  KRVCGameTables loaded;
  loaded.m_folder = base;
  try {
    loaded.loadLands(path("land.dat").c_str());
    loaded.loadArmaments(path("warm.dat").c_str());
    loaded.loadWeapons(path("weapon.dat").c_str());
    loaded.products.loadProductTypes(path("producttype.dat").c_str());
    loaded.products.loadUserProductTypes(path("productutype.dat").c_str());
    loaded.ruleSets.loadRuleSets(base);
    loaded.anthems.loadAnthems(path("anthem.lst").c_str());
    // gcnt.dat is made here when it is missing, so its checksum below is that of the file in use.
    loaded.actionCounts = std::make_unique<KRVCActionCounts>(path("gcnt.dat").c_str());
  } catch (qkCFileError* error) {
    // The file error names the file; it is reported here so that the start never ends silently.
    error->report(nullptr, nullptr);
    delete error;
    throw new qkCError(0, static_cast<const char*>(nullptr));
  }
  const char* checksummed[4] = {"warm.dat", "weapon.dat", "gcnt.dat", "land.dat"};
  for (int i = 0; i < 4; ++i) computeDataFileChecksums(path(checksummed[i]).c_str(), loaded.checksums[i]);

  m_folder = std::move(loaded.m_folder);
  lands = std::move(loaded.lands);
  specialLands = loaded.specialLands;
  armaments = std::move(loaded.armaments);
  weapons = std::move(loaded.weapons);
  products = std::move(loaded.products);
  for (int i = 0; i < KRVC_RULE_SET_COUNT; ++i) ruleSets[i] = loaded.ruleSets[i];
  anthems = std::move(loaded.anthems);
  actionCounts = std::move(loaded.actionCounts);
  for (int i = 0; i < 4; ++i) checksums[i] = loaded.checksums[i];
}
