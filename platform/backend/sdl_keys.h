// SDL key codes to the virtual-key codes the program's key messages carry.
#pragma once

#include <SDL2/SDL_keycode.h>

namespace platform::backend {

// 0 for a key the program has no code for.
int virtualKeyOf(SDL_Keycode key);

}  // namespace platform::backend
