// Paths as the system stores them (CP932, "\" separators) mapped to the host's file system.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/win_types.h"

namespace platform {

// The host (UTF-8, "/") form of a stored path. "\" becomes "/"; a component that does not exist as
// written is looked up case-insensitively in its folder; components that exist in no form are
// kept as written, so the result also names files about to be created.
std::string hostPath(std::string_view storedPath);

// The stored (CP932) form of a host path.
std::string storedPath(std::string_view hostPath);

// A stored path as the player is shown it: the host form (one kind of separator, "/"), in CP932.
// Stored paths may join a host folder and a name with "\".
std::string shownPath(std::string_view storedPath);

// The running program's file name in stored form; tests may set it to simulate an installation.
std::string moduleFileName();
void setModuleFileNameForTesting(std::string_view storedPath);

}  // namespace platform

// Copies the program's file name into buffer (at most size - 1 bytes and a terminating 0, never
// splitting a double-byte character); returns the number of bytes copied.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
