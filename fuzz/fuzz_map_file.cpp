// The game's map file reader: the bytes as a map file the game is asked to load (the same reader
// serves the file menu and the map a network host sends). The world holds the sample map first; a
// refused file must leave it exactly as it was.
#include <cstdlib>

#include "fuzz/game_under_test.h"
#include "fuzz/world_digest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static GameUnderTest game;
  const WorldDigest before(*game.world);
  if (!game.world->loadMapData(data, size)) {
    if (!(WorldDigest(*game.world) == before)) std::abort();  // a refused map changed the world
    return 0;
  }
  // An accepted map replaced the world: the next input starts from the sample map again.
  game.reset();
  return 0;
}
