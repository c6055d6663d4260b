// The scene's own small sound player: 34 buffer slots filled per scene from the cue files of the
// data folder, several copies of the cues that may overlap, played from the draw thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "battle/skirmex_types.h"

class IDirectSound;
class IDirectSoundBuffer;

constexpr int kSkirmexSoundSlots = 34;
constexpr int kSkirmexCueCopies[5] = {1, 5, 1, 5, 5};

// The cue number of each cue index for a side, -1 for none.
void chooseSceneCues(const KRVCSkirmexSide& side, const KRVCSkirmexSide& other, int cues[5]);

class KRVCSkirmexSound {
 public:
  ~KRVCSkirmexSound() { stopSceneSound(); }

  bool startSceneSound(HWND owner);
  void stopSceneSound();
  bool available() const { return m_device != nullptr; }

  // Loads both sides' cues into their soundCues; false at the first cue that cannot be loaded.
  bool loadSceneSounds(const std::string& dataFolder, KRVCSkirmexSide sides[kSkirmexSides]);
  int loadSceneSound(const std::string& storedPath, int copies);
  void releaseSceneSounds();
  void playSceneCue(const KRVCSkirmexSide& side, int cue);
  bool playSceneSlot(int slot);

  // The effect volume in hundredths of a decibel, read at each play.
  void setVolumeSource(std::function<long()> volume) { m_volume = std::move(volume); }
  // Slots played, for whoever wants to know what was heard.
  void setPlayObserver(std::function<void(int slot)> observer) { m_observer = std::move(observer); }
  int nextFreeSlot() const { return m_nextFree; }

 private:
  IDirectSound* m_device = nullptr;
  IDirectSoundBuffer* m_primary = nullptr;
  IDirectSoundBuffer* m_slots[kSkirmexSoundSlots] = {};
  int m_nextFree = 0;
  int m_rotation[5] = {};
  std::function<long()> m_volume;
  std::function<void(int)> m_observer;
};
