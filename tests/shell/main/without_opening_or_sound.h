// What a test that makes the main window itself, without the program around it, relies on: no
// opening (the layout follows at once) and no sound engines. A run of the program earlier in the
// same process installs both and leaves them installed; they are put back as they were afterwards.
#pragma once

#include "shell/main/game_sound.h"

class WithoutOpeningOrSound {
 public:
  WithoutOpeningOrSound() : m_opening(getOpeningFactory()), m_sound(getGameSoundFactory()) {
    registerOpeningFactory(nullptr);
    registerGameSoundFactory(nullptr);
  }
  ~WithoutOpeningOrSound() {
    registerOpeningFactory(m_opening);
    registerGameSoundFactory(m_sound);
  }
  WithoutOpeningOrSound(const WithoutOpeningOrSound&) = delete;
  WithoutOpeningOrSound& operator=(const WithoutOpeningOrSound&) = delete;

 private:
  KRVCOpeningFactory m_opening;
  KRVCGameSoundFactory m_sound;
};
