/*
 * Plays music and effects through one DirectMusic performance. init creates the performance and
 * the loader; createAudioPath and loadSegment then fill two lists of heap records, and playSegment
 * joins one record from each by id to start a sound. Both adders stop early without a performance,
 * so the methods that find a record use the performance without checking it. Between construction
 * and destruction the lists are used under one recursive lock, which the two find helpers expect
 * their callers to hold.
 */
#include "framework/sound/direct_music.h"

#include <cstdio>
#include <cstring>

#include "platform/core/message_box.h"

bool isMidiFileName(const char* name) {
  if (!name) return false;
  std::size_t length = std::strlen(name);
  if (length <= 4) return false;
  // For "a.MID" the length is 5, so the tail starts at index 1 and covers ".MID".
  const char* tail = name + length - 4;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return tail[0] == '.' && lower(tail[1]) == 'm' && lower(tail[2]) == 'i' && lower(tail[3]) == 'd';
}

// Unload needs the segment still alive, so it comes before Release. Clearing the pointer makes a
// second call do nothing; the performance is only borrowed and is not released here.
void qkCDirectMusicSegment::release() {
  if (!segment) return;
  if (performance) segment->Unload(performance);
  segment->Release();
  segment = nullptr;
}

void qkCDirectMusicAudioPath::release() {
  if (path) path->Release();
  path = nullptr;
}

// COM is opened here and closed in the destructor, so both must run on the same thread.
qkCDirectMusic::qkCDirectMusic() { CoInitialize(nullptr); }

qkCDirectMusic::~qkCDirectMusic() {
  // Any creation in init may have failed: nothing is called through a null interface.
  if (m_pPerformance) m_pPerformance->Stop(nullptr, nullptr, 0, 0);
  for (auto* path : m_audioPaths) {
    path->release();
    delete path;
  }
  // Segments go while the performance still exists, because their release unloads them from it.
  for (auto* segment : m_segments) {
    segment->release();
    delete segment;
  }
  if (m_pLoader) m_pLoader->Release();
  if (m_pPerformance) {
    m_pPerformance->CloseDown();
    m_pPerformance->Release();
  }
  // Comes last: the interfaces above must be released before COM closes on this thread.
  CoUninitialize();
}

HRESULT qkCDirectMusic::init(HWND window) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  void* created = nullptr;
  CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC, IID_IDirectMusicPerformance8, &created);
  m_pPerformance = static_cast<IDirectMusicPerformance8*>(created);
  if (m_pPerformance)
    m_pPerformance->InitAudio(nullptr, nullptr, window, 0, 64, DMUS_AUDIOF_ALL, nullptr);
  // Cleared so that the performance pointer cannot be taken for a loader.
  created = nullptr;
  HRESULT result = CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC, IID_IDirectMusicLoader8, &created);
  m_pLoader = static_cast<IDirectMusicLoader8*>(created);
  return result;
}

void qkCDirectMusic::createAudioPath(int id) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_pPerformance) return;
  IDirectMusicAudioPath8* path = nullptr;
  if (SUCCEEDED(m_pPerformance->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_STEREO, 64, TRUE, &path)) && path)
    m_audioPaths.push_back(new qkCDirectMusicAudioPath{path, id});
}

void qkCDirectMusic::setVolume(int audioPathId, LONG volume) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  auto it = findAudioPath(audioPathId);
  if (it != m_audioPaths.end()) (*it)->path->SetVolume(volume, 0);
}

bool qkCDirectMusic::loadSegment(int id, const char* fileName) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_pLoader || !m_pPerformance || !fileName) return false;
  void* loaded = nullptr;
  if (FAILED(m_pLoader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, fileName, &loaded)) ||
      !loaded)
    return false;
  auto* segment = static_cast<IDirectMusicSegment8*>(loaded);
  // The segment must be marked as a standard MIDI file before Download, which picks the
  // instruments to send.
  if (isMidiFile(fileName)) segment->SetParam(GUID_StandardMIDIFile, 0xFFFFFFFF, 0, 0, nullptr);
  HRESULT result = segment->Download(m_pPerformance);
  if (FAILED(result)) {
    char text[64];
    std::snprintf(text, sizeof text, "DirectMusicのDownloadに失敗しました。\n%x", static_cast<unsigned>(result));
    MessageBoxA(nullptr, text, fileName, MB_OK);
    // The segment is not in the list yet, so nothing else would release it.
    segment->Release();
    return false;
  }
  m_segments.push_back(new qkCDirectMusicSegment{segment, id, m_pPerformance});
  return true;
}

HRESULT qkCDirectMusic::playSegment(int audioPathId, int segmentId, DWORD repeats) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  auto segment = findSegment(segmentId);
  auto path = findAudioPath(audioPathId);
  // S_FALSE marks an unknown id, yet SUCCEEDED accepts it; callers have to compare with S_OK.
  if (segment == m_segments.end() || path == m_audioPaths.end()) return S_FALSE;
  (*segment)->segment->SetRepeats(repeats);
  return m_pPerformance->PlaySegmentEx((*segment)->segment, nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, nullptr,
                                       nullptr, (*path)->path);
}

// Zero repeats means a single pass through the segment.
HRESULT qkCDirectMusic::play(int audioPathId, int segmentId) { return playSegment(audioPathId, segmentId, 0); }

HRESULT qkCDirectMusic::playLoop(int audioPathId, int segmentId) {
  return playSegment(audioPathId, segmentId, DMUS_SEG_REPEAT_INFINITE);
}

void qkCDirectMusic::stop(int segmentId) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  auto it = findSegment(segmentId);
  if (it != m_segments.end()) m_pPerformance->StopEx((*it)->segment, 0, 0);
}

void qkCDirectMusic::unloadSegment(int segmentId) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  auto it = findSegment(segmentId);
  if (it == m_segments.end()) return;
  // stop takes the lock again, which the recursive mutex allows. It leaves the list unchanged, so
  // the iterator stays valid for the release and erase below.
  stop(segmentId);
  (*it)->release();
  delete *it;
  m_segments.erase(it);
}

bool qkCDirectMusic::isPlaying(int segmentId) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  auto it = findSegment(segmentId);
  // IsPlaying answers S_FALSE for a silent segment, also a success code, hence the exact
  // comparison.
  return it != m_segments.end() && m_pPerformance->IsPlaying((*it)->segment, nullptr) == S_OK;
}

// Returns the oldest record with the id, or end(). The iterator holds only until the list changes,
// so callers keep the lock while they use it.
qkCDirectMusic::SegmentList::iterator qkCDirectMusic::findSegment(int id) {
  for (auto it = m_segments.begin(); it != m_segments.end(); ++it)
    if ((*it)->id == id) return it;
  return m_segments.end();
}

qkCDirectMusic::AudioPathList::iterator qkCDirectMusic::findAudioPath(int id) {
  for (auto it = m_audioPaths.begin(); it != m_audioPaths.end(); ++it)
    if ((*it)->id == id) return it;
  return m_audioPaths.end();
}
