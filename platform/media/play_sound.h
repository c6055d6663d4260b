// PlaySoundA: one sound at a time for the whole process, from a WAVE file.
#pragma once

#include "platform/core/win_types.h"

constexpr DWORD SND_SYNC = 0x0;
constexpr DWORD SND_ASYNC = 0x1;
constexpr DWORD SND_NODEFAULT = 0x2;
constexpr DWORD SND_LOOP = 0x8;
constexpr DWORD SND_NOSTOP = 0x10;
constexpr DWORD SND_PURGE = 0x40;
constexpr DWORD SND_FILENAME = 0x20000;

// A new sound cuts off the one playing; a null name (or SND_PURGE) stops it. Returns FALSE when the
// file cannot be read or is not a playable WAVE file (nothing plays then), or when no audio output
// can be had. SND_SYNC waits for the end of the sound.
BOOL PlaySoundA(LPCSTR name, HMODULE module, DWORD flags);

namespace platform {
// True while the PlaySound voice is sounding.
bool isPlaySoundActive();
}  // namespace platform
