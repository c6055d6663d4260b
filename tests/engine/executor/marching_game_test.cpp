// A generated game in which every troop marches: the game minute (orders, the troop pass and the side
// maps) runs again and again while hundreds of troops plan their steps around each other, through
// zones of control, stacked layers and watched hexes, and fight where interceptors wait. The saved
// game after each stretch of minutes is pinned, so a faster route planner must leave exactly the
// same world behind, ties included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/world/full_scale_world.h"
#include "engine/clock/engine_ports.h"
#include "engine/executor/troop_executor.h"
#include "platform/core/crt_random.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kSize = 64;
constexpr int kSides = 4;
constexpr int kTroopsPerSide = 250;

class MarchingGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = std::make_unique<KRVCGame>(tables, settings);
    KRVCGame& w = *world;
    ASSERT_TRUE(w.setMapSize(kSize, kSize));
    installCombatRules(w);
    w.setRuleValue(KRVCRuleZoc, 1);
    w.setRuleValue(KRVCGame::kRuleStacking, 1);
    w.setRuleValue(KRVCRuleSearch, 1);
    w.setRuleValue(KRVCRuleSearchByLayer, 1);
    w.setRuleValue(KRVCRuleInterception, 1);
    for (int r = 0; r < kSize; ++r) {
      for (int c = 0; c < kSize; ++c) {
        w.getCell(c, r).m_land = static_cast<std::uint8_t>(FullScaleWorld::hash(c, r) % FullScaleTables::kLands);
      }
    }
    // Sides 0 and 1 are allies; the others stand alone. Each holds a 32 x 32 quarter.
    for (int s = 0; s < kSides; ++s) {
      KRVCCountry& country = w.getCountry(s);
      country.m_alliance = static_cast<std::uint8_t>(s < 2 ? 0x03 : 1 << s);
      country.m_control = KRVCCountry::Computer;
      country.m_playState = KRVCCountry::InPlay;
      country.m_troopLimit = kTroopsPerSide;
      w.setHqPosition(s, KRVCPoint{(s % 2) * 32 + 16, (s / 2) * 32 + 16});
    }
    placeTroops();
    w.setLocalCountry(0);
    platform::crtSrand(7);
    w.getRandomPool().fill();
    w.updateViewerMasks();
    w.updateVisibility();
    w.updateInterceptJamMaps();
  }

  void placeTroops() {
    KRVCGame& w = *world;
    static constexpr int kMix[8] = {FullScaleTables::Tank,    FullScaleTables::Tank,       FullScaleTables::Tank,
                                    FullScaleTables::Tank,    FullScaleTables::Fighter,    FullScaleTables::Helicopter,
                                    FullScaleTables::Ship,    FullScaleTables::Submarine};
    for (int s = 0; s < kSides; ++s) {
      for (int k = 0; k < kTroopsPerSide; ++k) {
        const int weapon = k % 50 == 49 ? FullScaleTables::Jammer : kMix[k % 8];
        const int layer = tables.getDomain(weapon);
        const std::uint32_t h = FullScaleWorld::hash(static_cast<std::uint32_t>(s * 7919 + k), 999);
        const bool raider = k % 10 == 9;
        int col = raider ? static_cast<int>(h % kSize) : (s % 2) * 32 + static_cast<int>(h % 32);
        int row = raider ? static_cast<int>((h >> 8) % kSize) : (s / 2) * 32 + static_cast<int>((h >> 16) % 32);
        while (w.isHexLayerTaken(col, row, layer)) {
          col = (col + 1) % kSize;
          if (col == 0) row = (row + 1) % kSize;
        }
        const int index = w.allocateTroop(s);
        KRVCTroop& t = w.getTroop(s, index);
        t.m_weapon = static_cast<std::uint16_t>(weapon);
        t.m_col = static_cast<std::uint8_t>(col);
        t.m_row = static_cast<std::uint8_t>(row);
        t.m_strength = static_cast<std::uint8_t>(t.getFullStrength());
        // Some run low on fuel on the way, so that the step limit bites.
        t.m_fuel = static_cast<std::uint16_t>(k % 7 == 3 ? 9 : 200);
        t.m_ammo[0] = 10;
        if (weapon == FullScaleTables::Fighter || weapon == FullScaleTables::Tank) {
          t.m_command.flags |= KRVCTroopCommand::Intercept;
        }
        w.setHexTroop(col, row, layer, s + 1, index);
      }
    }
  }

  // Every troop is sent 12 hexes towards the centre (some at high speed, some by the player, some
  // to a hex beyond their reach), the minutes are played, and each stretch's saved game is hashed.
  std::vector<std::string> march(int stretches, int minutesPerStretch) {
    KRVCGame& w = *world;
    for (int s = 0; s < kSides; ++s) {
      for (int i = 0; i < w.getTroopCount(s); ++i) {
        const KRVCTroop& t = w.getTroop(s, i);
        const int reach = i % 23 == 5 ? 30 : 12;
        const int col = std::clamp(t.m_col + (t.m_col < kSize / 2 ? reach : -reach), 0, kSize - 1);
        const int row = std::clamp(t.m_row + (t.m_row < kSize / 2 ? reach : -reach), 0, kSize - 1);
        const int flags = i % 5 == 2 ? KRVCTroopCommand::FastMove : 0;
        const bool computer = i % 3 != 1;
        w.issueTroopCommand(s, i, col, row, KRVCActionMove, flags, 0, 0, computer, nullptr);
      }
    }
    KRVCWorldMinuteServices services(w);
    KRVCWorldTroopExecutor executor;
    std::vector<std::string> digests;
    w.getGameStatus().m_clock = 1;
    for (int stretch = 0; stretch < stretches; ++stretch) {
      for (int minute = 0; minute < minutesPerStretch; ++minute) {
        w.getCommandQueue().flipSelector();
        w.getCommandQueue().applyOrders(w, services, false);
        services.clearJammingMarks(w);
        executor.runMinute(w);
        services.updateSideMaps(w);
        ++w.getGameStatus().m_clock;
      }
      digests.push_back(savedGameDigest());
    }
    return digests;
  }

  // FNV-1a of the saved game's bytes.
  std::string savedGameDigest() {
    const std::string path = dir.file("march.sav");
    EXPECT_TRUE(world->saveGame(path.c_str(), false, false)) << world->getLastFileError();
    const std::string bytes = TempDir::readFile(path);
    std::uint64_t h = 1469598103934665603ull;
    for (const char ch : bytes) h = (h ^ static_cast<std::uint8_t>(ch)) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
  }

  std::vector<KRVCPoint> positions() const {
    std::vector<KRVCPoint> at;
    for (int s = 0; s < kSides; ++s) {
      for (int i = 0; i < world->getTroopCount(s); ++i) {
        const KRVCTroop& t = world->getTroop(s, i);
        at.emplace_back(t.m_col, t.m_row);
      }
    }
    return at;
  }

  FullScaleTables tables;
  NoSettings settings;
  std::unique_ptr<KRVCGame> world;
  TempDir dir;
};

TEST_F(MarchingGameTest, SavedGamesAfterEachStretchOfMarchingArePinned) {
  const std::vector<KRVCPoint> before = positions();
  const std::vector<std::string> digests = march(4, 5);
  // Most troops have been on the move, so the pins cover many planned steps.
  const std::vector<KRVCPoint> after = positions();
  ASSERT_EQ(after.size(), before.size());
  int moved = 0;
  for (std::size_t k = 0; k < after.size(); ++k) moved += after[k] == before[k] ? 0 : 1;
  EXPECT_GT(moved, kSides * kTroopsPerSide / 2);
  const std::vector<std::string> expected = {"7214437f8004854c", "c0e75186fe680fae", "77df8d5e0244196e",
                                             "300c560fa2b2f063"};
  EXPECT_EQ(digests, expected);
}

}  // namespace
