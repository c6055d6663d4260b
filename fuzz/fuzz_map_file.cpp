// The game's map file reader: the bytes as a map file the game is asked to load (the same reader
// serves the file menu and the map a network host sends). The world holds the sample map first; a
// refused file must leave it exactly as it was.
#include <cstdlib>
#include <memory>

#include "fuzz/program_folder.h"
#include "fuzz/world_digest.h"
#include "world/model/game.h"

namespace {

struct GameUnderTest {
  FuzzProgramFolder folder{"game"};
  KRVCSettingsStore settings;
  std::unique_ptr<KRVCGame> world;

  GameUnderTest() {
    silenceMessageBoxes();
    world = std::make_unique<KRVCGame>(std::string(), settings);
    if (!world->loadMapFile(folder.storedFile("map/sample.krm").c_str())) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static GameUnderTest game;
  const WorldDigest before(*game.world);
  if (!game.world->loadMapData(data, size)) {
    if (!(WorldDigest(*game.world) == before)) std::abort();  // a refused map changed the world
    return 0;
  }
  // An accepted map replaced the world: the next input starts from the sample map again.
  if (!game.world->loadMapFile(game.folder.storedFile("map/sample.krm").c_str())) std::abort();
  return 0;
}
