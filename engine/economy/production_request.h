// A troop the production window asks for: placed by the game clock after the minute's redraw.
#pragma once

#include <cstdint>

struct KRVCProductionRequest {
  std::int32_t col = 0;
  std::int32_t row = 0;
  std::int32_t side = 0;
  std::int32_t weapon = 0;
  std::int32_t pack = 0;
};
static_assert(sizeof(KRVCProductionRequest) == 20);
