// The game's history reader: the bytes as the companion file beside a saved game, which the game
// reads as it loads the game from the File menu. The saved game itself is sound, so it always
// loads, the same whatever lies beside it; the log then holds exactly the records that the file
// holds whole, each cut or zero-filled to the event's own size, or nothing for a file it refused.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/game_under_test.h"
#include "fuzz/world_digest.h"
#include "world/model/record_io.h"

namespace {

// The sample map saved once as a game; every input lies beside it as its history file.
struct SavedGameBeside {
  GameUnderTest game;
  std::string path = game.folder.storedFile("game.rkd");
  WorldDigest loaded{*game.world};

  SavedGameBeside() {
    game.world->getGameStatus().m_clock = 1234;
    if (!game.world->saveGame(path.c_str(), false, false) || !game.world->loadGame(path.c_str(), false)) std::abort();
    loaded = WorldDigest(*game.world);
  }
};

std::int32_t readI32At(const std::uint8_t* data) {
  std::int32_t value;
  std::memcpy(&value, data, 4);
  return value;
}

// The records a file backs whole after a sound header: -1 for a file the reader must refuse.
std::int64_t recordsBacked(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return -1;
  const std::int64_t recordSize = readI32At(data), count = readI32At(data + 4);
  if (recordSize < 0 || recordSize > 4096 || count < 0 || (recordSize == 0 && count > 0)) return -1;
  if (recordSize * count > static_cast<std::int64_t>(size - 8)) return -1;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static SavedGameBeside saved;
  KRVCGame& world = *saved.game.world;
  // A log the game already holds, which the load must replace either way.
  world.getHistory().clear();
  world.getHistory().addCrash(0, 0);
  saved.game.folder.writeFile("game.hst", data, size);
  if (!world.loadGame(saved.path.c_str(), false)) std::abort();  // a history file cost the game itself
  if (!(WorldDigest(world) == saved.loaded)) std::abort();        // the history file changed the game

  const std::int64_t backed = recordsBacked(data, size);
  const KRVCActionHistory& history = world.getHistory();
  if (history.getCount() != std::max<std::int64_t>(backed, 0)) std::abort();
  if (backed <= 0) return 0;
  const std::size_t recordSize = static_cast<std::size_t>(readI32At(data));
  for (int i = 0; i < history.getCount(); ++i) {
    KRVCRecordBytes<KRVCHistoryEvent> expected{};
    std::memcpy(expected.data(), data + 8 + recordSize * static_cast<std::size_t>(i), std::min(recordSize, expected.size()));
    if (recordToBytes(history.getEntry(i)) != expected) std::abort();  // a record read back otherwise than stored
  }
  return 0;
}
