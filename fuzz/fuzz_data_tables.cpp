// The data tables: the first byte chooses one file of the program folder's data set (bits 0-6) and
// the program (bit 7: the map editor), the rest replaces the file, and the tables are loaded as
// that program loads them at start. For the game, a refused set must leave the tables already held
// as they were, and an accepted one must carry a world that loads the sample map (or refuses it
// with a message); the editor's document, made on the set, must open the sample map and save it,
// or refuse it with a message.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "framework/base/error.h"
#include "editor/document/document.h"
#include "fuzz/program_folder.h"
#include "world/data/game_tables.h"
#include "world/model/game.h"

namespace {

const char* const kFiles[] = {"land.dat",   "warm.dat", "weapon.dat", "producttype.dat", "productutype.dat",
                              "class0.rul", "anthem.lst", "gcnt.dat",  "gcnt.txt"};

struct DataSet {
  FuzzProgramFolder folder{"game"};
  std::vector<std::optional<std::vector<char>>> pristine;
  KRVCGameTables tables;

  DataSet() {
    silenceMessageBoxes();
    tables.loadAll(folder.file(""));  // makes gcnt.dat from gcnt.txt
    for (const char* name : kFiles) {
      std::ifstream in(folder.file(name), std::ios::binary);
      if (in) pristine.emplace_back(std::vector<char>(std::istreambuf_iterator<char>(in), {}));
      else pristine.emplace_back();
    }
  }
  void restore() {
    for (std::size_t i = 0; i < std::size(kFiles); ++i) {
      std::filesystem::remove(folder.file(kFiles[i]));
      if (!pristine[i]) continue;
      std::ofstream out(folder.file(kFiles[i]), std::ios::binary);
      out.write(pristine[i]->data(), static_cast<std::streamsize>(pristine[i]->size()));
    }
  }
};

// The sizes of the tables held: what a refused load must not change.
std::vector<std::size_t> tableSizes(const KRVCGameTables& t) {
  return {t.lands.size(), t.armaments.size(), t.weapons.size(), t.products.builtIn().size(), t.products.user().size(),
          t.anthems.names().size()};
}

// The map editor starting on the set: its document loads the tables its own way, then the map.
void startEditor(const DataSet& set) {
  try {
    KRVMECDocument document(set.folder.file(""), KRVMECDataLoad::Files);
    if (document.openMap(set.folder.storedFile("map/sample.krm").c_str()))
      document.saveMap(set.folder.storedFile("saved.krm").c_str());
  } catch (qkCError* error) {
    delete error;  // the start is refused with the file named
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static DataSet set;
  if (size == 0) return 0;
  const std::string name = kFiles[(data[0] & 0x7F) % std::size(kFiles)];
  if (name == "gcnt.txt") std::filesystem::remove(set.folder.file("gcnt.dat"));  // read only without it
  set.folder.writeFile(name, data + 1, size - 1);
  if (data[0] & 0x80) {
    startEditor(set);
    set.restore();
    return 0;
  }

  const auto before = tableSizes(set.tables);
  try {
    set.tables.loadAll(set.folder.file(""));
  } catch (qkCError* error) {
    delete error;
    if (tableSizes(set.tables) != before) std::abort();  // a refused set changed the tables
    set.restore();
    return 0;
  }
  try {
    KRVCSettingsStore settings;
    KRVCGame world(set.folder.file(""), settings);
    world.loadMapFile(set.folder.storedFile("map/sample.krm").c_str());
  } catch (qkCError* error) {
    delete error;
  }
  set.restore();
  return 0;
}
