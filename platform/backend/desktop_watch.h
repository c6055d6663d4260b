// When the real window's thread looks at the desktop for changes. It does not look at a still
// desktop at a fixed quick pace: what may change the desktop says so (a thread that has handled its
// messages and waits for more, a window DC being made for drawing), and the desktop is looked at
// within a frame of that. While it moves, or input comes, it is looked at every frame; once it has
// stood still, only now and then, for a change made some other way.
#pragma once

#include <cstdint>

namespace platform::backend {

constexpr std::uint32_t kFrameMs = 16;
// A desktop that has not changed for this long counts as still.
constexpr std::uint32_t kStillAfterMs = 2000;
// How often a still desktop is looked at when nothing said it may have changed.
constexpr std::uint32_t kIdleLookMs = 500;

// Milliseconds to wait (at most) before the next look, given the times (ms, one wrapping clock) of
// the last look and of the last change or input, and whether a change was signalled since the
// last look.
std::uint32_t waitBeforeLook(std::uint32_t now, std::uint32_t lastLook, std::uint32_t lastChange, bool changeSignalled);

// The one function told when the desktop may have changed; null for none. It is called from any
// thread, sometimes with the desktop locked: it must be quick and call nothing of the window layer.
using DesktopChangeListener = void (*)();
void setDesktopChangeListener(DesktopChangeListener listener);
// Tells the listener, if any.
void desktopMayHaveChanged();

}  // namespace platform::backend
