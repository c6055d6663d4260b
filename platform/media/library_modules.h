// Run-time loaded libraries. The platform's own interfaces stand in for the system libraries a
// program loads by name; tests can make a library unavailable to exercise the callers' fallbacks.
#pragma once

#include <string_view>

#include "platform/media/com_types.h"

// Returns a module handle for a library the platform provides ("dsound.dll"), null otherwise.
HMODULE LoadLibraryA(LPCSTR name);
BOOL FreeLibrary(HMODULE module);
// The entry point of a loaded library, or null when the library has no such entry.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

namespace platform {
// Makes a library loadable or not (all are loadable at start); returns the previous setting.
bool setLibraryAvailable(std::string_view name, bool available);
// Number of modules currently loaded and not freed, for tests of load and free pairs.
int loadedModuleCount();
}  // namespace platform
