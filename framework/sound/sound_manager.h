// The program's sound effects by integer id: DirectSound when it can be had, the one-at-a-time
// PlaySound otherwise, or nothing at all when DirectSound is present but cannot start. Safe to call
// from any thread (the game thread plays the hourly chime).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/core/win_types.h"

class qkCDirectSound;

class qkCSoundManager {
 public:
  // Reports a start-up failure with window as owner; the mode is then fixed for the manager's life.
  explicit qkCSoundManager(HWND window);
  ~qkCSoundManager();
  qkCSoundManager(const qkCSoundManager&) = delete;
  qkCSoundManager& operator=(const qkCSoundManager&) = delete;

  void load(const char* fileName, int id);
  // mode 0 stop, 1 once, 2 loop, 3 once from the start.
  void play(int id, int mode);
  void remove(int id);
  void removeAll();
  bool isPlaying(int id);
  void setVolume(int id, LONG volume);
  int findIndex(int id);

  bool isDisabled() const { return m_bDisabled; }
  bool hasDirectSound() const { return m_pDirectSound != nullptr; }

 private:
  struct Sound {
    std::string fileName;
    int id;
  };
  int findIndexLocked(int id) const;
  void playLocked(int id, int mode);

  std::recursive_mutex m_lock;
  qkCDirectSound* m_pDirectSound = nullptr;
  std::vector<Sound> m_sounds;
  bool m_bDisabled = false;
};
