#include "platform/core/crt_random.h"

#include <cstdint>

namespace platform {

namespace {
thread_local std::uint32_t t_state = 1;
}

void crtSrand(unsigned int seed) { t_state = seed; }

int crtRand() {
  t_state = t_state * 214013u + 2531011u;
  return static_cast<int>((t_state >> 16) & 0x7FFF);
}

}  // namespace platform
