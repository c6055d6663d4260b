// The C library's 15-bit generator, one state per thread: each thread seeds its own, as the system's
// threads expect, and one thread's draws never disturb another's sequence.
#pragma once

namespace platform {

constexpr int kCrtRandMax = 0x7FFF;

void crtSrand(unsigned int seed);
// 0 to 32767.
int crtRand();

}  // namespace platform
