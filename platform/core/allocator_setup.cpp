/*
 * Caps glibc's malloc at two arenas; does nothing with other libraries.
 */
#include "platform/core/allocator_setup.h"

#include <malloc.h>

namespace platform {

void limitAllocatorArenas() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 2);
#endif
}

}  // namespace platform
