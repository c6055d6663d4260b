// The full-scale world's minute in which every troop marches, shared by its benchmark and by the test
// that pins where it ends: the game clock's world-changing steps, the world saved and brought back
// between minutes, the march ordered, and a digest of where every troop stands and what it plans next.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/world/full_scale_world.h"
#include "engine/clock/engine_ports.h"
#include "engine/executor/troop_executor.h"
#include "world/model/action_codes.h"
#include "world/model/game.h"

namespace marching_minute {

// The C library generator's seed the full-scale world was built with.
constexpr unsigned int kSeed = 1;

// The world-changing steps of one minute of the game clock, in its order.
class MinuteRunner {
 public:
  explicit MinuteRunner(KRVCGame& world) : m_world(world), m_services(world) {}

  void play() {
    m_world.getCommandQueue().flipSelector();
    m_world.getCommandQueue().applyOrders(m_world, m_services, false);
    m_services.clearJammingMarks(m_world);
    m_executor.runMinute(m_world);
    m_services.updateSideMaps(m_world);
    ++m_world.getGameStatus().m_clock;
  }

 private:
  KRVCGame& m_world;
  KRVCWorldMinuteServices m_services;
  KRVCWorldTroopExecutor m_executor;
};

// Of this process alone: a paired run of another build beside it must not write over the world read back.
inline std::string savePath() {
  return (std::filesystem::temp_directory_path() / ("krv_full_scale_bench_" + std::to_string(::getpid()) + ".sav")).string();
}

inline std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A digest of where every troop stands and what it plans next, so that a faster minute can be
// checked to end in the same world as before.
inline std::uint32_t troopDigest(const KRVCGame& world) {
  std::uint32_t h = 2166136261u;
  auto mix = [&h](std::uint32_t v) { h = (h ^ v) * 16777619u; };
  for (int s = 0; s < FullScaleWorld::kSides; ++s) {
    for (int i = 0; i < world.getTroopCount(s); ++i) {
      const KRVCTroop& t = world.getTroop(s, i);
      mix(t.m_col | t.m_row << 8 | t.m_nextCol << 16 | static_cast<std::uint32_t>(t.m_nextRow) << 24);
      mix(t.m_countdown | static_cast<std::uint32_t>(t.m_workValue) << 16);
      mix(t.m_fuel | static_cast<std::uint32_t>(t.m_strength) << 16);
    }
  }
  return h;
}

// The world as saved, brought back between minutes so that every one is the same minute; false
// when the image does not load.
inline bool restore(KRVCGame& world, const std::vector<std::uint8_t>& image) {
  if (!world.loadGameFromMemory(image.data(), image.size(), false)) return false;
  world.updateViewerMasks();
  world.updateVisibility();
  world.updateInterceptJamMaps();
  return true;
}

// The saved game of the world; empty when it could not be written.
inline std::vector<std::uint8_t> savedImage(KRVCGame& world) {
  const std::string path = savePath();
  std::vector<std::uint8_t> image;
  if (world.saveGame(path.c_str(), false, false)) image = readFile(path);
  std::remove(path.c_str());
  return image;
}

// Every troop of every side is ordered 12 hexes towards the map's centre, and three minutes are
// played: from there each minute's troops plan their next step with the movement search.
inline void startMarch(KRVCGame& world, MinuteRunner& runner) {
  world.getGameStatus().m_clock = 1;
  for (int s = 0; s < FullScaleWorld::kSides; ++s) {
    for (int i = 0; i < world.getTroopCount(s); ++i) {
      const KRVCTroop& t = world.getTroop(s, i);
      const int col = t.m_col + (t.m_col < 64 ? 12 : -12);
      const int row = t.m_row + (t.m_row < 64 ? 12 : -12);
      world.issueTroopCommand(s, i, col, row, KRVCActionMove, 0, 0, 0, true, nullptr);
    }
  }
  for (int minute = 0; minute < 3; ++minute) runner.play();
}

}  // namespace marching_minute
