// Under the leak checker, two libraries the SDL window brings in leave memory behind at exit that
// is not this program's: the desktop bus (its failed autolaunch when no session bus runs; the
// checker is told to leave that library alone) and the graphics driver, whose global data turns
// into a leak only because SDL unloads the driver before the check (so it is kept loaded).
#pragma once

namespace platform::backend {

// Call while the SDL window still exists; does nothing outside the sanitizer build.
void keepGraphicsDriverNamedForLeakCheck();

}  // namespace platform::backend
