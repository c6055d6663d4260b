/*
 * Minute services that hand each call on to the world; updateSideMaps fixes the order, with
 * visibility first, then the intercept and jam maps, and supply lines last and only when the world
 * has a request for them.
 */
#include "engine/clock/engine_ports.h"
#include "world/model/game.h"

void KRVCMinuteServices::updateSideMaps(KRVCGame& world) {
  updateVisibility(world);
  updateInterceptJamMaps(world);
  if (world.isSupplyLineUpdateRequested()) updateSupplyLines(world);
}

void KRVCWorldMinuteServices::updateVisibility(KRVCGame& world) { world.updateVisibility(); }

void KRVCWorldMinuteServices::clearJammingMarks(KRVCGame& world) { world.clearJammingMarks(); }

void KRVCWorldMinuteServices::updateInterceptJamMaps(KRVCGame& world) { world.updateInterceptJamMaps(); }

void KRVCWorldMinuteServices::updateSupplyLines(KRVCGame& world) { world.updateSupplyLines(); }

int KRVCWorldMinuteServices::produceTroop(int col, int row, int side, int weapon, bool stored, int index) {
  return m_world.produceTroop(col, row, side, weapon, stored, index);
}
