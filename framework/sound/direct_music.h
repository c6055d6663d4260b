// Music and effects through DirectMusic: audio paths and loaded segments kept under integer ids,
// segments played as secondary segments so that they overlap. Safe to call from any thread.
#pragma once

#include <mutex>
#include <vector>

#include "platform/media/direct_music.h"

struct qkCDirectMusicSegment {
  IDirectMusicSegment8* segment;
  int id;
  IDirectMusicPerformance8* performance;  // the one it was downloaded to
  void release();
};

struct qkCDirectMusicAudioPath {
  IDirectMusicAudioPath8* path;
  int id;
  void release();
};

// True when the name is longer than 4 characters and ends in ".mid" in any case.
bool isMidiFileName(const char* name);

class qkCDirectMusic {
 public:
  qkCDirectMusic();
  ~qkCDirectMusic();
  qkCDirectMusic(const qkCDirectMusic&) = delete;
  qkCDirectMusic& operator=(const qkCDirectMusic&) = delete;

  // Returns the loader's creation result; an unusable player shows itself by loadSegment failing.
  HRESULT init(HWND window);
  void createAudioPath(int id);
  void setVolume(int audioPathId, LONG volume);
  bool loadSegment(int id, const char* fileName);
  HRESULT play(int audioPathId, int segmentId);
  HRESULT playLoop(int audioPathId, int segmentId);
  void stop(int segmentId);
  void unloadSegment(int segmentId);
  bool isPlaying(int segmentId);
  static bool isMidiFile(const char* name) { return isMidiFileName(name); }

 private:
  using SegmentList = std::vector<qkCDirectMusicSegment*>;
  using AudioPathList = std::vector<qkCDirectMusicAudioPath*>;
  SegmentList::iterator findSegment(int id);
  AudioPathList::iterator findAudioPath(int id);
  HRESULT playSegment(int audioPathId, int segmentId, DWORD repeats);

  std::recursive_mutex m_lock;
  IDirectMusicPerformance8* m_pPerformance = nullptr;
  IDirectMusicLoader8* m_pLoader = nullptr;
  SegmentList m_segments;
  AudioPathList m_audioPaths;
};
