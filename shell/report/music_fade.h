// The music's fade before the staff roll's ending music: the background track's volume goes from
// the music setting down to silence, one step every 50 ms, on the calling thread.
#pragma once

#include <functional>

#include "windows/conditions/sound_access.h"

constexpr int kMusicFadeFloor = -4000;  // hundredths of a decibel
constexpr int kMusicFadeStep = 100;
constexpr int kMusicFadeStepMs = 50;

// Sets the volumes fromVolume, fromVolume - 100, ... down to -4000 on the one engine that exists,
// pausing after each; answers how many volumes were set (0 without an engine).
int fadeMusicOut(const KRVCSoundAccess& sound, int fromVolume, const std::function<void(int)>& pause);
