// Writes the seed corpora of the fuzz targets, all made by this build: the sample map, a saved game
// and a network game played from it, the history files written beside a saved game, an
// intermediate file, the sample data files (behind the byte that chooses them), the INI file the
// game writes and the heads of the sibling map formats.
// Usage: krv_fuzz_seeds <output folder>; one sub-folder per target.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/document/document.h"
#include "fuzz/program_folder.h"
#include "world/data/environment.h"
#include "world/model/game.h"

namespace fs = std::filesystem;

namespace {

std::vector<char> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void writeSeed(const fs::path& folder, const std::string& name, const std::vector<char>& bytes) {
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void copySeed(const fs::path& folder, const std::string& name, const std::string& from) {
  const std::vector<char> bytes = readBytes(from);
  if (bytes.empty()) {
    std::fprintf(stderr, "krv_fuzz_seeds: %s is missing or empty\n", from.c_str());
    std::exit(1);
  }
  writeSeed(folder, name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: krv_fuzz_seeds <output folder>\n");
    return 2;
  }
  const fs::path out = argv[1];
  silenceMessageBoxes();
  FuzzProgramFolder folder("game");
  const std::string sampleMap = folder.file("map/sample.krm");
  copySeed(out / "fuzz_map_file", "sample.krm", sampleMap);
  copySeed(out / "fuzz_editor_map", "sample.krm", sampleMap);
  {
    KRVMECDocument document;
    if (!document.openMap(folder.storedFile("map/sample.krm").c_str()) ||
        !document.saveIntermediate(folder.storedFile("sample.krt").c_str()))
      return 1;
  }
  copySeed(out / "fuzz_editor_map", "sample.krt", folder.file("sample.krt"));
  {
    KRVCSettingsStore settings;
    KRVCGame world(std::string(), settings);
    if (!world.loadMapFile(folder.storedFile("map/sample.krm").c_str()) ||
        !world.saveGame(folder.storedFile("sample.rkd").c_str(), false, false) ||
        !world.saveGame(folder.storedFile("sample.rkn").c_str(), false, true))
      return 1;
  }
  copySeed(out / "fuzz_saved_game", "sample.rkd", folder.file("sample.rkd"));
  copySeed(out / "fuzz_saved_game", "sample.rkn", folder.file("sample.rkn"));

  // A history the game writes beside a saved game: events of several kinds, named troops, and the
  // empty log of a game just begun.
  {
    KRVCSettingsStore settings;
    KRVCGame world(std::string(), settings);
    if (!world.loadMapFile(folder.storedFile("map/sample.krm").c_str())) return 1;
    world.environment().WriteHistory = 1;
    if (!world.saveGame(folder.storedFile("empty.rkd").c_str(), false, false)) return 1;
    KRVCActionHistory& history = world.getHistory();
    world.getGameStatus().m_clock = 75;
    history.addArrival(0, 0, 2);
    history.addBattle(0, 0, 1, 0, 3, 5, 0, 4, false);
    history.addOccupy(2, 1, 40, 100, 1, 5);
    history.addMissileLaunch(KRVCActionHistory::kBuildingParty, 0, 1, 0);
    history.addOutOfFuel(1, 3);
    if (!world.saveGame(folder.storedFile("events.rkd").c_str(), false, false)) return 1;
  }
  copySeed(out / "fuzz_history", "empty.hst", folder.file("empty.hst"));
  copySeed(out / "fuzz_history", "events.hst", folder.file("events.hst"));

  const char* const dataFiles[] = {"land.dat", "warm.dat", "weapon.dat", "producttype.dat", "",
                                   "class0.rul", "anthem.lst", "gcnt.dat", "gcnt.txt"};
  {
    KRVCGameTables tables;
    tables.loadAll(folder.file(""));  // makes gcnt.dat
  }
  for (std::size_t i = 0; i < std::size(dataFiles); ++i) {
    if (dataFiles[i][0] == 0) continue;
    std::vector<char> bytes = readBytes(folder.file(dataFiles[i]));
    bytes.insert(bytes.begin(), static_cast<char>(i));
    writeSeed(out / "fuzz_data_tables", dataFiles[i], bytes);
    bytes[0] = static_cast<char>(i | 0x80);  // the same file as the map editor reads it
    writeSeed(out / "fuzz_data_tables", std::string("editor-") + dataFiles[i], bytes);
  }

  // The INI file the game writes, with a key it does not hold.
  {
    const std::string ini = folder.file("game.ini");
    std::ofstream(ini) << "[Environment]\r\nHostName=host\r\n";
    KRVCEnvironment settings;
    settings.write();
  }
  copySeed(out / "fuzz_settings", "game.ini", folder.file("game.ini"));

  // Each sibling format's head, padded to the length its layout needs, and a small text map.
  const struct {
    std::string head;
    std::size_t length;
  } heads[] = {{std::string("KWMAP") + std::string(9, ' ') + "\x65", 136972},
               {std::string("KWMAP") + std::string(9, ' ') + "\x66", 200692},
               {std::string("QXMAP") + std::string(9, ' ') + "\x63", 20166},
               {std::string("QXMAP") + std::string(9, ' ') + "\x64", 41870},
               {"KR7MAPVER12", 17200},
               {"VK3SCENARIO00001", 4096},
               {"VK3SCENARIO00006", 4096},
               {"J6  MAP", 4608},
               {"jX", 35028}};
  int n = 0;
  for (const auto& [head, length] : heads) {
    std::vector<char> bytes(head.begin(), head.end());
    bytes.resize(length);
    writeSeed(out / "fuzz_series_import", "head" + std::to_string(n++), bytes);
  }
  std::string text = "KRVERMINAMAP0004\r\nmessage\\nline two\r\nname\r\n3,2,9,150\r\n";
  for (int side = 0; side < 8; ++side) text += "SIDE,1,2,3,0,99,5000,1\r\n";
  text += "1\r\n0,1,0,0\r\n";
  for (int hex = 0; hex < 6; ++hex) text += std::to_string(hex) + ",0,0,1,0\r\n";
  text += "LABEL,1,1,0\r\n";
  writeSeed(out / "fuzz_series_import", "text", std::vector<char>(text.begin(), text.end()));
  return 0;
}
