// A troop the production dialog asks for, and its order. The order is given at once, as the map's
// orders are: it waits in the order lists (which every save holds) until its minute applies it on
// every machine, and a production that cannot be made then is told there, alike everywhere.
#pragma once

#include <cstdint>

class KRVCGame;

struct KRVCProductionRequest {
  std::int32_t col = 0;
  std::int32_t row = 0;
  std::int32_t side = 0;
  std::int32_t weapon = 0;
  std::int32_t pack = 0;
};
static_assert(sizeof(KRVCProductionRequest) == 20);

// Orders the production into the side's first record that holds no troop and that no waiting
// production has claimed (stored in the building under the storage rule). Returns that record, or -1
// when the request names no side, weapon or hex, or no record is left: then nothing is ordered.
int orderProduction(KRVCGame& world, const KRVCProductionRequest& request);
