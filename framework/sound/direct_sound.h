// Short sounds through DirectSound: one static buffer per sound, kept under an integer id.
#pragma once

#include <vector>

#include "platform/media/direct_sound.h"
#include "platform/media/library_modules.h"

class qkCWave;

class qkCDirectSound {
 public:
  // Loads "dsound.dll" for the first wrapper; throws qkCDirectSoundError 5 when it cannot be loaded.
  qkCDirectSound();
  ~qkCDirectSound();
  qkCDirectSound(const qkCDirectSound&) = delete;
  qkCDirectSound& operator=(const qkCDirectSound&) = delete;

  void reset();
  void releaseAll();
  // Creates the device object for window; throws qkCDirectSoundError 0 when it cannot be created.
  void initialize(HWND window);
  // Reads a WAVE file and adds it under id (file errors and code 4 pass through).
  void addWaveCopy(int id, const char* fileName);
  void addWave(const qkCWave& wave, int id);
  // mode 0 stop, 1 stop then play once, 2 play looping, 3 play once from the start;
  // frequency 0 is the sound's own rate. -1 when the id is absent.
  HRESULT play(int id, int mode, DWORD frequency);
  // Hundredths of a decibel; id -1 sets every sound.
  void setVolume(int id, LONG volume);
  int remove(int id);
  DWORD getStatus(int id);
  int find(int id) const;

 private:
  struct Entry {
    IDirectSoundBuffer* buffer;
    int id;
  };
  IDirectSound* m_pDirectSound = nullptr;
  IDirectSoundBuffer* m_pPrimaryBuffer = nullptr;
  std::vector<Entry> m_buffers;
};
