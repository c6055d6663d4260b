// The game's saved-game readers: the bytes as a saved game (a network game when they carry that
// magic, as the host's game reaches a joining player), first as the load dialog previews the file,
// then loaded. The world holds the sample map first; a refused file must leave it exactly as it was.
#include <cstdlib>
#include <cstring>

#include "fuzz/game_under_test.h"
#include "fuzz/world_digest.h"
#include "world/files/saved_game.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static GameUnderTest game;
  const bool network = size >= 16 && std::memcmp(data, kNetworkSavedGameMagic, 16) == 0;
  KRVCSavedGamePreview preview;
  game.world->peekSavedGame(game.folder.writeFile("peeked.rkd", data, size).c_str(), preview, network);
  const WorldDigest before(*game.world);
  if (!game.world->loadGameFromMemory(data, size, network)) {
    if (!(WorldDigest(*game.world) == before)) std::abort();  // a refused game changed the world
    return 0;
  }
  game.reset();
  return 0;
}
