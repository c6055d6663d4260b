// The main window's sound engines and music state as the main window drives them. The program
// installs the real engines at start-up; without them the game runs silent.
#pragma once

#include <memory>

#include "platform/core/win_types.h"
#include "windows/conditions/sound_access.h"

class KRVCGame;
class KRVCMainWindow;
class qkCWindow;

class KRVCGameSound {
 public:
  virtual ~KRVCGameSound() = default;
  virtual void initSoundEngines() = 0;
  virtual void playSoundEffect(int id) = 0;
  // Starts the effect only when it is not sounding already (a preview asks it hex after hex).
  virtual void playSoundEffectUnlessPlaying(int id) = 0;
  virtual void playAlertSound() = 0;
  // Background track (0 the start jingle, 1-8 a side's music ...), looping when asked.
  virtual void playBgm(int track, bool loop) = 0;
  virtual void stopMusic() = 0;
  virtual void restartMusic() = 0;
  virtual void pickBgm() = 0;
  virtual void playFanfare() = 0;
  virtual void resumeBgmAfterFanfare() = 0;
  virtual void applyBgmVolume() = 0;
  // The window was activated: the music volume is applied again shortly.
  virtual void onActivationChanged() = 0;
  // Timers 2 (volume re-apply) and 3 (music watch) of the main window.
  virtual void onTimer(int id) = 0;
  virtual void destroyEngines() = 0;
  virtual KRVCSoundAccess access() = 0;
};

using KRVCGameSoundFactory = std::unique_ptr<KRVCGameSound> (*)(HWND mainWindow, KRVCGame& world);
// The opening (movies and the title), made with the main window as owner; it posts
// WM_MAIN_GAME_LAYOUT when the title hands over. Null when it could not be made.
using KRVCOpeningFactory = qkCWindow* (*)(KRVCMainWindow& main, KRVCGameSound* sound);
// The environment settings dialog, run modally; answers its result (IDOK on OK).
using KRVCEnvironmentRunner = int (*)(KRVCMainWindow& main, const KRVCSoundAccess* sound);

void registerGameSoundFactory(KRVCGameSoundFactory factory);
void registerOpeningFactory(KRVCOpeningFactory factory);
void registerEnvironmentRunner(KRVCEnvironmentRunner runner);
KRVCGameSoundFactory getGameSoundFactory();
KRVCOpeningFactory getOpeningFactory();
KRVCEnvironmentRunner getEnvironmentRunner();
