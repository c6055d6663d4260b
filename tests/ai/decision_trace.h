// A fingerprint of what the computer players decided: per live troop its place, its order and its
// standing task, folded minute by minute into one 64-bit FNV-1a value, so that a test can pin a
// whole game's decisions in one number.
#pragma once

#include <cstdint>
#include <string>

#include "world/model/game.h"

class DecisionTrace {
 public:
  void add(std::int64_t value) {
    for (int byte = 0; byte < 8; ++byte) {
      m_hash ^= static_cast<std::uint64_t>(value >> (8 * byte)) & 0xFF;
      m_hash *= 1099511628211ull;
    }
  }
  void add(const std::string& text) {
    for (char ch : text) add(static_cast<unsigned char>(ch));
  }
  void addTroops(const KRVCGame& world) {
    for (int side = 0; side < KRVCGame::kCountries; ++side) {
      for (int i = 0; i < world.getTroopCount(side); ++i) {
        const KRVCTroop& t = world.getTroop(side, i);
        if (t.m_inUse != 1) continue;
        for (int v : {side, i, int{t.m_col}, int{t.m_row}, int{t.m_weapon}, int{t.m_strength}, int{t.m_fuel},
                      int{t.m_command.code}, int{t.m_command.targetCol}, int{t.m_command.targetRow}, int{t.aiTask.kind},
                      int{t.aiTask.targetA}, int{t.aiTask.targetB}, int{t.aiTask.extra}, int{t.deployMemo.kind}})
          add(v);
      }
    }
  }
  std::uint64_t value() const { return m_hash; }

 private:
  std::uint64_t m_hash = 14695981039346656037ull;
};
