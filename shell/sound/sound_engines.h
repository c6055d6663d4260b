// The game's sound: one of two engines (the music player, or the sound manager when the player
// cannot load the effects), the background music with its MIDI sequencer, the effects by their
// identifiers, the fanfare, and the music watch and volume re-apply timers of the main window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/main/game_sound.h"

class qkCDirectMusic;
class qkCMCI;
class qkCSoundManager;

// The effect identifiers: 1 fanfare, 2-9 krse00-07, 10-12 explosions, 13 button, 14 chime,
// 15 call, 16 alert, 17 income; 0 is the background track.
enum KRVCSoundId { SoundBgm = 0, SoundFanfare = 1, SoundChime = 14, SoundAlert = 16, SoundIncome = 17 };

class KRVCSoundEngines : public KRVCGameSound {
 public:
  KRVCSoundEngines(HWND mainWindow, KRVCGame& world);
  ~KRVCSoundEngines() override;

  void initSoundEngines() override;
  void playSoundEffect(int id) override;
  void playSoundEffectUnlessPlaying(int id) override;
  void playAlertSound() override { playSoundEffect(SoundAlert); }
  void playIncomeSound() { playSoundEffect(SoundIncome); }
  void postPlayBgm(int track, bool loop);
  void playBgm(int track, bool loop) override;
  void stopMusic() override;
  void restartMusic() override;
  bool isMusicPlaying();
  void pickBgm() override;
  void startBgm();
  void playFanfare() override;
  void resumeBgmAfterFanfare() override;
  void applyBgmVolume() override;
  void onActivationChanged() override;
  void onTimer(int id) override;
  void destroyEngines() override;
  KRVCSoundAccess access() override;

  qkCDirectMusic* musicPlayer() const { return m_pMusic.get(); }
  qkCSoundManager* soundManager() const { return m_pSounds.get(); }
  qkCMCI* sequencer() const { return m_pSequencer.get(); }
  const std::string& musicFile() const { return m_musicFile; }
  bool isPlayRequestPending() const { return m_bPlayPending != 0; }
  bool isFanfarePlaying() const { return m_bFanfare != 0; }
  // Tests: the music player gives up as if the effects could not be loaded.
  static void forceSoundManagerForTesting(bool force);

  static constexpr int kVolumeTimer = 2;
  static constexpr int kMusicWatchTimer = 3;

 private:
  void closeSequencer();
  bool startSequencer();
  void startSoundManagerTrack();

  HWND m_mainWindow;
  KRVCGame& m_world;
  std::unique_ptr<qkCDirectMusic> m_pMusic;
  std::unique_ptr<qkCSoundManager> m_pSounds;
  std::unique_ptr<qkCMCI> m_pSequencer;
  std::uint8_t m_bPlayPending = 0;
  std::string m_musicFile;
  // The file the sound manager holds as the music's channel; empty when none.
  std::string m_soundTrack;
  std::uint8_t m_bLoops = 0;
  std::uint8_t m_bFanfare = 0;
};

