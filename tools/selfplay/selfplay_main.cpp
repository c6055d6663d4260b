// krv_selfplay MAP DAYS SEED [SIDES]: plays the map with SIDES computer sides (default 3, the first
// sides that own a capital) for DAYS game days from the random SEED, headless, and prints a digest
// of the world per day and the winner or the standings at the end.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/base/error.h"
#include "platform/core/paths.h"
#include "tools/selfplay/headless_match.h"
#include "world/model/game.h"

namespace {
int usage() {
  std::fprintf(stderr, "usage: krv_selfplay MAP DAYS SEED [SIDES]\n");
  return 2;
}

bool parseNumber(const char* text, long low, long high, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end != text && *end == 0 && out >= low && out <= high;
}
}  // namespace

int main(int argc, char** argv) {
  long days = 0;
  long seed = 0;
  long sides = 3;
  if (argc < 4 || argc > 5 || !parseNumber(argv[2], 1, 3650, days) || !parseNumber(argv[3], 0, 0x7FFFFFFF, seed) ||
      (argc == 5 && !parseNumber(argv[4], 2, 8, sides))) {
    return usage();
  }
  std::error_code error;
  const std::filesystem::path map = std::filesystem::absolute(argv[1], error);
  if (error || !std::filesystem::is_regular_file(map)) {
    std::fprintf(stderr, "krv_selfplay: no map file %s\n", argv[1]);
    return 1;
  }
  // The data files sit in the program folder above the map folder.
  const std::filesystem::path folder = map.parent_path().parent_path();
  platform::setModuleFileNameForTesting(platform::storedPath((folder / "selfplay").string()));
  KRVCSettingsStore settings;
  std::unique_ptr<KRVCGame> world;
  try {
    world = std::make_unique<KRVCGame>(std::string(), settings);
  } catch (qkCError* error) {
    std::fprintf(stderr, "krv_selfplay: the data files in %s cannot be read: %s\n", folder.string().c_str(),
                 error->getMessage().c_str());
    delete error;
    return 1;
  }
  std::string reason;
  if (!startComputerMatch(*world, platform::storedPath(map.string()), static_cast<int>(sides), static_cast<unsigned int>(seed),
                          static_cast<int>(days), reason)) {
    std::fprintf(stderr, "krv_selfplay: %s\n", reason.c_str());
    return 1;
  }
  int chosen = 0;
  for (int s = 0; s < KRVCGame::kCountries; ++s) chosen += world->takesPart(s) ? 1 : 0;

  KRVCHeadlessMatch match(*world);
  std::printf("map %s, %d sides, %ld days, seed %ld\n", map.filename().string().c_str(), chosen, days, seed);
  bool going = true;
  while (going) {
    going = match.playMinute();
    const int clock = world->getGameStatus().m_clock;
    if (clock % 1440 == 0 || !going) {
      std::printf("day %d minute %d\n%s", clock / 1440, clock, match.digest().c_str());
      std::fflush(stdout);
    }
  }
  const int winner = match.winner();
  if (winner >= 0) {
    std::printf("winner: side %d\n", winner);
  } else {
    std::printf("standings (buildings, units):\n");
    for (int s = 0; s < KRVCGame::kCountries; ++s) {
      if (world->takesPart(s)) std::printf("  side %d: %d, %d\n", s, world->countBuildings(s), world->countUnits(s));
    }
  }
  world->resetGame();
  return 0;
}
