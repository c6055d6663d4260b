// The building and pillbox records the windows draw and offer, copied under the world's lock:
// the game thread grows their lists (a bridge or a pillbox built), and a grown list moves its
// storage. A window paints from the copy, never holding the lock across a display hand-off.
#pragma once

#include <optional>

#include "world/model/game.h"

inline std::optional<KRVCBuilding> copyBuildingAt(const KRVCGame& world, int col, int row) {
  return world.readLocked([&]() -> std::optional<KRVCBuilding> {
    const KRVCBuilding* b = world.findBuildingAt(col, row);
    return b != nullptr ? std::optional<KRVCBuilding>(*b) : std::nullopt;
  });
}

// The building with that list index (0-based), or none past the list.
inline std::optional<KRVCBuilding> copyBuilding(const KRVCGame& world, int index) {
  return world.readLocked([&]() -> std::optional<KRVCBuilding> {
    const auto& list = world.getBuildings();
    return index >= 0 && index < static_cast<int>(list.size()) ? std::optional<KRVCBuilding>(list[index]) : std::nullopt;
  });
}

inline std::optional<KRVCPillbox> copyPillbox(const KRVCGame& world, int index) {
  return world.readLocked([&]() -> std::optional<KRVCPillbox> {
    const auto& list = world.getPillboxes();
    return index >= 0 && index < static_cast<int>(list.size()) ? std::optional<KRVCPillbox>(list[index]) : std::nullopt;
  });
}
