// The window a movie device draws into: a disabled child of the window the device was given, so
// that clicks pass through to that window. It paints the newest picture stretched to its size.
#pragma once

#include <memory>

#include "platform/core/win_types.h"
#include "platform/media/movie_playback.h"

namespace platform::movie {

// Creates the display on the calling thread at place (left, top, width, height in the parent's
// client area); null when the parent is not a window.
HWND createDisplay(HWND parent, const RECT& place, std::shared_ptr<PictureStore> pictures);
// Has the display repaint with the newest picture; callable from any thread.
void announcePicture(HWND display);
// Destroys it, or has its own thread destroy it when called from another.
void destroyDisplay(HWND display);

}  // namespace platform::movie
