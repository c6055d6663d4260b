/*
 * Routes sound effects to one of three modes settled in the constructor: DirectSound, the
 * PlaySound fallback, or disabled. load records each id with its file name and, with DirectSound,
 * also creates a buffer under the same id, so the list and the buffer table are kept in step by
 * load, remove and removeAll. Public methods that work on sounds take the recursive lock; the
 * Locked helpers expect it to be held.
 */
#include "framework/sound/sound_manager.h"

#include "framework/sound/direct_sound.h"
#include "framework/sound/direct_sound_error.h"
#include "platform/media/play_sound.h"

qkCSoundManager::qkCSoundManager(HWND window) {
  try {
    m_pDirectSound = new qkCDirectSound;
    m_pDirectSound->initialize(window);
  } catch (qkCError* error) {
    // A missing library leaves the PlaySound fallback; any other failure switches sound off.
    if (error->getCode() != qkCDirectSoundError::LibraryMissing) m_bDisabled = true;
    // If the wrapper's constructor threw, the pointer is still null and this does nothing; if
    // initialize threw, it frees the wrapper.
    delete m_pDirectSound;
    m_pDirectSound = nullptr;
    error->report(window, nullptr);
    // Errors are thrown as heap pointers, so whoever catches one frees it.
    delete error;
  }
}

qkCSoundManager::~qkCSoundManager() {
  // Must come before the delete, since it removes the buffers through the wrapper.
  removeAll();
  delete m_pDirectSound;
}

void qkCSoundManager::load(const char* fileName, int id) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_bDisabled) return;
  const int loaded = findIndexLocked(id);
  if (m_pDirectSound) {
    // The new buffer is added before the old one goes: if reading the file throws, the earlier
    // sound and its list entry stay usable.
    m_pDirectSound->addWaveCopy(id, fileName);
    // The new sound takes the id's place: the older buffer comes first and goes.
    if (loaded >= 0) m_pDirectSound->remove(id);
  }
  const std::string name = fileName ? fileName : "";
  if (loaded >= 0) m_sounds[static_cast<std::size_t>(loaded)].fileName = name;
  else m_sounds.push_back({name, id});
}

void qkCSoundManager::play(int id, int mode) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  playLocked(id, mode);
}

void qkCSoundManager::playLocked(int id, int mode) {
  if (m_bDisabled) return;
  if (m_pDirectSound) {
    // Frequency 0 plays the sound at its own rate.
    m_pDirectSound->play(id, mode, 0);
    return;
  }
  int index = findIndexLocked(id);
  if (index < 0) return;
  // PlaySound has a single voice and no resume, so modes 1 and 3 act alike here and both start
  // from the beginning.
  if (mode == 0)
    PlaySoundA(nullptr, nullptr, SND_PURGE);
  else if (mode == 2)
    PlaySoundA(m_sounds[index].fileName.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_LOOP);
  else
    PlaySoundA(m_sounds[index].fileName.c_str(), nullptr, SND_FILENAME | SND_ASYNC);
}

void qkCSoundManager::remove(int id) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_bDisabled) return;
  // Sounds come and go for the whole run (the music, the fanfare, an anthem's preview): an id
  // removed leaves nothing behind.
  if (m_pDirectSound) m_pDirectSound->remove(id);
  else playLocked(id, 0);
  int index = findIndexLocked(id);
  if (index >= 0) m_sounds.erase(m_sounds.begin() + index);
}

void qkCSoundManager::removeAll() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_bDisabled) return;
  // The list is cleared only after the loop, because playLocked looks the id up in it.
  for (const Sound& sound : m_sounds) {
    if (m_pDirectSound)
      m_pDirectSound->remove(sound.id);
    else
      playLocked(sound.id, 0);
  }
  m_sounds.clear();
}

bool qkCSoundManager::isPlaying(int id) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // PlaySound offers no status query, so the fallback reports false even while a sound is heard.
  if (m_bDisabled || !m_pDirectSound) return false;
  return (m_pDirectSound->getStatus(id) & DSBSTATUS_PLAYING) != 0;
}

void qkCSoundManager::setVolume(int id, LONG volume) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_bDisabled || !m_pDirectSound) return;
  m_pDirectSound->setVolume(id, volume);
}

int qkCSoundManager::findIndex(int id) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_bDisabled) return -1;
  return findIndexLocked(id);
}

// Takes no lock itself. load keeps ids unique in the list, so the first match is the only one.
int qkCSoundManager::findIndexLocked(int id) const {
  for (std::size_t i = 0; i < m_sounds.size(); ++i)
    if (m_sounds[i].id == id) return static_cast<int>(i);
  return -1;
}
