#include "shell/report/music_fade.h"

#include <algorithm>

#include "framework/sound/direct_music.h"
#include "framework/sound/sound_manager.h"
#include "shell/sound/sound_engines.h"

int fadeMusicOut(const KRVCSoundAccess& sound, int fromVolume, const std::function<void(int)>& pause) {
  if (!sound.music && !sound.sounds) return 0;
  int steps = 0;
  // A volume above full (a hand-edited setting) fades from full: the fade never takes longer.
  for (int volume = std::min(fromVolume, 0); volume >= kMusicFadeFloor; volume -= kMusicFadeStep) {
    // The background track plays on the player's first audio path, or as the manager's sound 0.
    if (sound.music) sound.music->setVolume(0, volume);
    else sound.sounds->setVolume(SoundBgm, volume);
    ++steps;
    if (pause) pause(kMusicFadeStepMs);
  }
  return steps;
}
