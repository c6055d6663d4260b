// The game's saved-game readers: the bytes as a saved game, first as the load dialog previews the
// file, then loaded: from the file as the File menu loads it, or, when they carry the network
// game's magic, from memory as the host's game reaches a joining player. The world holds the
// sample map first; a refused file must leave it exactly as it was.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/game_under_test.h"
#include "fuzz/world_digest.h"
#include "world/files/saved_game.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static GameUnderTest game;
  const bool network = size >= 16 && std::memcmp(data, kNetworkSavedGameMagic, 16) == 0;
  KRVCSavedGamePreview preview;
  const std::string path = game.folder.writeFile("peeked.rkd", data, size);
  game.world->peekSavedGame(path.c_str(), preview, network);
  const WorldDigest before(*game.world);
  const bool loaded = network ? game.world->loadGameFromMemory(data, size, true) : game.world->loadGame(path.c_str(), false);
  if (!loaded) {
    if (!(WorldDigest(*game.world) == before)) std::abort();  // a refused game changed the world
    return 0;
  }
  game.reset();
  return 0;
}
