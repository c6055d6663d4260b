/*
 * Plays music and effects through one of two engines: qkCDirectMusic, or qkCSoundManager when the
 * first cannot load a probe file. initSoundEngines leaves just one of them set, and the playing
 * methods branch on which pointer is there. Picking a track only posts a message to the main
 * window; playBgm is what resolves the track to a file and starts it, and a watch timer picks
 * again once the music has ended. Beside the sound manager, MIDI files go to a separate MCI
 * sequencer. m_musicFile and m_bLoops remember the last track for restartMusic.
 */
#include "shell/sound/sound_engines.h"

#include <atomic>
#include <cstdio>
#include <vector>

#include "framework/app/application.h"
#include "framework/base/error.h"
#include "framework/sound/direct_music.h"
#include "framework/sound/mci.h"
#include "framework/sound/sound_manager.h"
#include "platform/core/timer.h"
#include "platform/win32.h"
#include "shell/main/window_messages.h"
#include "windows/common/file_preview_panel.h"
#include "world/data/data_path.h"
#include "world/model/game.h"

namespace {

// The re-apply counter is process-wide, as the main window is one.
std::atomic<int> g_volumeReapplies{0};
// Read only while initSoundEngines chooses an engine, so a change has no effect on engines that
// already exist.
bool g_forceSoundManager = false;

std::string wavePath(const char* name) { return makeDataPath(name, KRVCDataFolderWave); }

// A sound file that is missing or cannot be read leaves its effect silent; the game goes on.
void loadIfPresent(qkCSoundManager& sounds, const std::string& path, int id) {
  if (!filepreview::fileExists(path)) return;
  try {
    sounds.load(path.c_str(), id);
  } catch (qkCError* error) {
    // The error is thrown as a pointer, so the handler owns it and must delete it.
    delete error;
  }
}

// The effect files by identifier, 2 to 17.
std::string effectFile(int id) {
  char name[16];
  // Identifier 2 gives krse00.wav and 9 gives krse07.wav; the named list below starts at 10.
  if (id >= 2 && id <= 9) {
    std::snprintf(name, sizeof name, "krse%02d.wav", id - 2);
    return name;
  }
  static const char* const kNamed[] = {"exp0.wav", "exp1.wav", "exp2.wav", "button.wav", "chime00.wav", "call00.wav", "alert00.wav", "Krse11.wav"};
  return id >= 10 && id <= 17 ? kNamed[id - 10] : "";
}

}  // namespace

void KRVCSoundEngines::forceSoundManagerForTesting(bool force) { g_forceSoundManager = force; }

KRVCSoundEngines::KRVCSoundEngines(HWND mainWindow, KRVCGame& world) : m_mainWindow(mainWindow), m_world(world) {}

KRVCSoundEngines::~KRVCSoundEngines() { destroyEngines(); }

void KRVCSoundEngines::destroyEngines() {
  closeSequencer();
  // This name records what the sound manager has loaded, so it is dropped together with the
  // manager.
  m_soundTrack.clear();
  m_pSounds.reset();
  m_pMusic.reset();
}

void KRVCSoundEngines::initSoundEngines() {
  if (m_pMusic || m_pSounds) return;
  const KRVCEnvironment& env = m_world.environment();
  m_pMusic = std::make_unique<qkCDirectMusic>();
  m_pMusic->init(m_mainWindow);
  m_pMusic->createAudioPath(0);
  m_pMusic->createAudioPath(1);
  // Path 0 carries the music and path 1 the effects, which keeps their volumes independent.
  m_pMusic->setVolume(0, env.WaveVolume);
  m_pMusic->setVolume(1, env.SeVolume);
  // exp0.wav is both the probe and effect 10, so the loop skips 10. If it fails to load, the whole
  // engine is given up for the sound manager.
  if (!g_forceSoundManager && m_pMusic->loadSegment(10, wavePath("exp0.wav").c_str())) {
    for (int id = 2; id <= 17; ++id)
      if (id != 10) m_pMusic->loadSegment(id, wavePath(effectFile(id).c_str()).c_str());
    return;
  }
  m_pMusic.reset();
  m_pSounds = std::make_unique<qkCSoundManager>(m_mainWindow);
  for (int id = 2; id <= 17; ++id) loadIfPresent(*m_pSounds, wavePath(effectFile(id).c_str()), id);
  for (int id = 2; id <= 18; ++id) m_pSounds->setVolume(id, env.SeVolume);
}

void KRVCSoundEngines::playSoundEffect(int id) {
  if (m_pMusic) {
    m_pMusic->play(1, id);
  } else if (m_pSounds) {
    m_pSounds->play(id, 1);
  }
}

void KRVCSoundEngines::playSoundEffectUnlessPlaying(int id) {
  if (m_pMusic) {
    if (!m_pMusic->isPlaying(id)) m_pMusic->play(1, id);
  } else if (m_pSounds) {
    if (!m_pSounds->isPlaying(id)) m_pSounds->play(id, 1);
  }
}

void KRVCSoundEngines::postPlayBgm(int track, bool loop) {
  if (!m_pMusic && !m_pSounds) return;
  // Until playBgm clears this flag, isMusicPlaying answers true, so the watch timer cannot pick a
  // second track while the message is still queued.
  m_bPlayPending = 1;
  PostMessageA(m_mainWindow, WM_MAIN_PLAY_BGM, static_cast<WPARAM>(track), loop ? 1 : 0);
}

void KRVCSoundEngines::closeSequencer() {
  if (!m_pSequencer) return;
  m_pSequencer->command(MCI_STOP, nullptr);
  m_pSequencer->close();
  // isMusicPlaying asks the sequencer whenever this pointer is set, so it must be null once the
  // tune is closed.
  m_pSequencer.reset();
}

bool KRVCSoundEngines::startSequencer() {
  // Closing first also means that a failed open below leaves m_pSequencer null.
  closeSequencer();
  try {
    m_pSequencer = std::make_unique<qkCMCI>("sequencer", m_musicFile.c_str());
  } catch (qkCError* error) {
    // A tune the sequencer cannot open leaves the music silent; the watch picks the next one.
    delete error;
    return false;
  }
  m_pSequencer->setTimeFormat(MCI_FORMAT_MILLISECONDS, nullptr);
  m_pSequencer->play(m_mainWindow);
  return true;
}

void KRVCSoundEngines::startSoundManagerTrack() {
  // The same track again (a side's anthem after itself, the music after a fanfare or a preview)
  // is played from its start as it is loaded: only another track is read from disk.
  if (m_soundTrack != m_musicFile || m_pSounds->findIndex(SoundBgm) < 0) {
    m_pSounds->remove(SoundBgm);
    m_soundTrack.clear();
    loadIfPresent(*m_pSounds, m_musicFile, SoundBgm);
    // loadIfPresent swallows failures, so the name is recorded only when the sound is really
    // there. After a failed load it stays empty and the next call reads the file again.
    if (m_pSounds->findIndex(SoundBgm) >= 0) m_soundTrack = m_musicFile;
  }
  m_pSounds->setVolume(SoundBgm, m_world.environment().WaveVolume);
  m_pSounds->play(SoundBgm, 3);
  if (m_bLoops) m_pSounds->play(SoundBgm, 2);
}

void KRVCSoundEngines::playBgm(int track, bool loop) {
  if (!m_pMusic && !m_pSounds) return;
  if (m_pMusic) m_pMusic->unloadSegment(SoundBgm);
  if (m_pSounds) m_pSounds->play(SoundBgm, 0);  // kept loaded: the next track may be the same
  closeSequencer();
  // The path and the loop flag are stored even when PlayBGM is off, so restartMusic can start this
  // track once music is switched on.
  m_world.getMusicFilePath(m_musicFile, track);
  m_bLoops = loop ? 1 : 0;
  if (!m_musicFile.empty() && filepreview::fileExists(m_musicFile) && m_world.environment().PlayBGM) {
    if (m_pMusic) {
      if (m_pMusic->loadSegment(SoundBgm, m_musicFile.c_str())) {
        m_pMusic->setVolume(0, m_world.environment().WaveVolume);
        if (loop) m_pMusic->playLoop(0, SoundBgm);
        else m_pMusic->play(0, SoundBgm);
      }
    } else if (isMidiFileName(m_musicFile.c_str())) {
      startSequencer();  // the music volume does not reach the sequencer
    } else {
      startSoundManagerTrack();
    }
  }
  // Reached even when nothing could be started. If the flag stayed set, the music would count as
  // playing and the watch would not pick another track.
  m_bPlayPending = 0;
}

// Replays the remembered track from its start with the loop flag playBgm stored. PlayBGM and the
// file's presence are checked afresh, as both may have changed since.
void KRVCSoundEngines::restartMusic() {
  const bool playable = m_world.environment().PlayBGM && !m_musicFile.empty() && filepreview::fileExists(m_musicFile);
  if (m_pMusic) {
    m_pMusic->unloadSegment(SoundBgm);
    if (playable && m_pMusic->loadSegment(SoundBgm, m_musicFile.c_str())) {
      if (m_bLoops) m_pMusic->playLoop(0, SoundBgm);
      else m_pMusic->play(0, SoundBgm);
    }
  } else if (m_pSounds) {
    m_pSounds->play(SoundBgm, 0);
    if (!playable) return;
    if (isMidiFileName(m_musicFile.c_str())) startSequencer();
    else startSoundManagerTrack();
  }
}

void KRVCSoundEngines::stopMusic() {
  if (m_pMusic) m_pMusic->stop(SoundBgm);
  if (m_pSounds) m_pSounds->play(SoundBgm, 0);
  closeSequencer();
}

bool KRVCSoundEngines::isMusicPlaying() {
  if (m_bPlayPending) return true;
  if (m_pMusic) return m_pMusic->isPlaying(SoundBgm);
  if (m_pSounds) {
    // While a sequencer exists it carries the music, so its mode decides; the manager's own music
    // sound was stopped before the tune began.
    if (m_pSequencer) return m_pSequencer->getStatus(MCI_STATUS_MODE) == MCI_MODE_PLAY;
    return m_pSounds->isPlaying(SoundBgm);
  }
  return false;
}

void KRVCSoundEngines::pickBgm() {
  std::vector<int> candidates;
  const int current = m_world.getGameStatus().m_localCountry;
  // A valid local side hears only its own track. Without one, a random living side is chosen, and
  // with none alive nothing is posted.
  if (current >= 0 && current < KRVCGame::kCountries) {
    candidates.push_back(current);
  } else {
    for (int s = 0; s < KRVCGame::kCountries; ++s)
      if (m_world.isCountryAlive(s)) candidates.push_back(s);
  }
  if (candidates.empty()) return;
  const int pick = candidates[static_cast<std::size_t>(randomInRange(0, static_cast<int>(candidates.size()) - 1))];
  // Tracks for sides start at 1, so side 0 plays track 1. It does not loop, which lets the watch
  // pick again at its end.
  postPlayBgm(pick + 1, false);
}

void KRVCSoundEngines::startBgm() {
  pickBgm();
  // Without a callback the timer arrives as WM_TIMER at the main window, which has to pass the
  // identifier to onTimer. Up to about two seconds of silence can separate two tracks.
  SetTimer(m_mainWindow, kMusicWatchTimer, 2000, nullptr);
}

void KRVCSoundEngines::playFanfare() {
  const std::string fanfare = wavePath("FANFARE.wav");
  if (m_pMusic) {
    // Keeps the watch from taking the stopped music for an ended track and starting another over
    // the fanfare.
    m_bFanfare = 1;
    stopMusic();
    m_pMusic->unloadSegment(SoundFanfare);
    if (m_pMusic->loadSegment(SoundFanfare, fanfare.c_str())) m_pMusic->play(0, SoundFanfare);
  } else if (m_pSounds) {
    m_bFanfare = 1;
    stopMusic();
    m_pSounds->remove(SoundFanfare);
    loadIfPresent(*m_pSounds, fanfare, SoundFanfare);
    m_pSounds->setVolume(SoundFanfare, m_world.environment().WaveVolume);
    m_pSounds->play(SoundFanfare, 1);
  }
}

// Has to follow every playFanfare: the watch picks no music until the flag is cleared here.
void KRVCSoundEngines::resumeBgmAfterFanfare() {
  if (m_pMusic) m_pMusic->unloadSegment(SoundFanfare);
  else if (m_pSounds) m_pSounds->remove(SoundFanfare);
  restartMusic();
  m_bFanfare = 0;
}

void KRVCSoundEngines::applyBgmVolume() {
  if (!m_pSounds) return;
  // Set twice so that the buffer takes the volume even when it did not change.
  const int volume = m_world.environment().WaveVolume;
  m_pSounds->setVolume(SoundBgm, volume - 1);
  m_pSounds->setVolume(SoundBgm, volume);
}

void KRVCSoundEngines::onActivationChanged() {
  // Each change refills the counter to 20, but only a counter at rest starts the timer. A second
  // change during a run therefore prolongs it.
  if (g_volumeReapplies.exchange(20) == 0) SetTimer(m_mainWindow, kVolumeTimer, 20, nullptr);
}

void KRVCSoundEngines::onTimer(int id) {
  if (id == kVolumeTimer) {
    // The tick that reaches zero stops the timer and still applies the volume, so one undisturbed
    // run applies it 20 times.
    if (--g_volumeReapplies <= 0) {
      g_volumeReapplies = 0;
      KillTimer(m_mainWindow, kVolumeTimer);
    }
    applyBgmVolume();
  } else if (id == kMusicWatchTimer) {
    if (!m_bFanfare && !isMusicPlaying()) pickBgm();
  }
}

// The engine pointers are borrowed and both callbacks capture this object, so the result must not
// be used after the engines are destroyed.
KRVCSoundAccess KRVCSoundEngines::access() {
  KRVCSoundAccess a;
  a.music = m_pMusic.get();
  a.sounds = m_pSounds.get();
  a.stopMusic = [this] { stopMusic(); };
  a.restartMusic = [this] { restartMusic(); };
  return a;
}

