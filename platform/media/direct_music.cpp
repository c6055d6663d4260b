/*
 * Plays WAVE and MIDI files through the shared mixer behind DirectMusic-shaped objects.
 * CoCreateInstance makes a performance or a loader; the loader turns a file into a segment that
 * keeps the whole image in memory, and an audio path supplies a gain its voices share. A segment
 * must be downloaded to an initialised performance before PlaySegmentEx accepts it, and each play
 * makes a new voice, so plays of one segment can overlap. Segment and performance both keep weak
 * references to those voices, so either can stop them; the lists are changed under the mixer lock.
 */
#include "platform/media/direct_music.h"

#include <algorithm>
#include <mutex>

#include "platform/media/audio_mixer.h"
#include "platform/media/midi_voice.h"
#include "platform/media/pcm_playback.h"

const GUID CLSID_DirectMusicPerformance = {0x6b7c0a01, 0x4b52, 0x4b56, {'k', 'r', 'v', 'p', 'e', 'r', 'f', 1}};
const GUID CLSID_DirectMusicLoader = {0x6b7c0a02, 0x4b52, 0x4b56, {'k', 'r', 'v', 'l', 'o', 'a', 'd', 1}};
const GUID CLSID_DirectMusicSegment = {0x6b7c0a03, 0x4b52, 0x4b56, {'k', 'r', 'v', 's', 'e', 'g', 'm', 1}};
const GUID IID_IDirectMusicPerformance8 = {0x6b7c0a11, 0x4b52, 0x4b56, {'k', 'r', 'v', 'p', 'e', 'r', 'f', 8}};
const GUID IID_IDirectMusicLoader8 = {0x6b7c0a12, 0x4b52, 0x4b56, {'k', 'r', 'v', 'l', 'o', 'a', 'd', 8}};
const GUID IID_IDirectMusicSegment8 = {0x6b7c0a13, 0x4b52, 0x4b56, {'k', 'r', 'v', 's', 'e', 'g', 'm', 8}};
const GUID GUID_StandardMIDIFile = {0x6b7c0a21, 0x4b52, 0x4b56, {'k', 'r', 'v', 's', 'm', 'f', 0, 0}};

namespace {

using platform::audio::Voice;

// MIDI and WAVE files larger than this are refused rather than held in memory.
constexpr std::size_t kMaxSegmentFileBytes = 64u << 20;

// One play of a WAVE segment on an audio path.
class WaveSegmentVoice : public Voice {
 public:
  WaveSegmentVoice(std::shared_ptr<const std::string> image, const platform::WaveLayout& layout, bool loop,
                   std::shared_ptr<const float> pathGain)
      : m_image(std::move(image)), m_pathGain(std::move(pathGain)) {
    m_source.format = layout.format;
    // The source points into the string owned by m_image, so the voice shares that ownership and
    // the samples stay valid for as long as the voice exists.
    m_source.data = reinterpret_cast<const std::uint8_t*>(m_image->data()) + layout.dataOffset;
    m_source.bytes = layout.dataSize;
    m_cursor.playing = true;
    m_cursor.looping = loop;
  }
  bool mixInto(float* out, int frames) override {
    // The gain is read through the shared pointer on each pass, so a SetVolume on the path reaches
    // sounds that are already playing.
    platform::audio::mixPcm(m_source, m_source.format.nSamplesPerSec, *m_pathGain, m_cursor, out, frames);
    return m_cursor.playing;
  }
  bool loopsUntilStopped() const override { return m_cursor.looping; }

 private:
  std::shared_ptr<const std::string> m_image;
  std::shared_ptr<const float> m_pathGain;
  platform::audio::PcmSource m_source;
  platform::audio::PcmCursor m_cursor;
};

// The caller holds the mixer lock. Each locked pointer keeps its voice alive through removeVoice,
// and voices that have already gone are skipped.
void stopAll(std::vector<std::weak_ptr<Voice>>& voices) {
  for (auto& weak : voices)
    if (auto voice = weak.lock()) platform::audio::removeVoice(voice.get());
  voices.clear();
}

// A voice counts as playing for as long as it exists, so this relies on finished voices being
// destroyed. Expired entries are pruned first, under the caller's mixer lock.
bool anyPlaying(std::vector<std::weak_ptr<Voice>>& voices) {
  std::erase_if(voices, [](const std::weak_ptr<Voice>& v) { return v.expired(); });
  return !voices.empty();
}

struct ComState {
  std::mutex mutex;
  // Classes switched off by setComClassAvailable; an empty list means that none is.
  std::vector<GUID> unavailable;
};
ComState& com() {
  static ComState s;
  return s;
}

}  // namespace

IDirectMusicAudioPath8::IDirectMusicAudioPath8() : m_gain(std::make_shared<float>(1.0f)) {}

// Out-of-range volumes are clamped, not refused: 200 becomes 0 and -12000 becomes -9600.
HRESULT IDirectMusicAudioPath8::SetVolume(LONG volume, DWORD) {
  auto guard = platform::audio::lock();
  *m_gain = platform::audio::gainOfVolume(std::clamp<LONG>(volume, DMUS_VOLUME_MIN, 0));
  return S_OK;
}

// Releasing the last reference ends the segment's plays, so a caller must keep the segment for as
// long as it should be heard.
IDirectMusicSegment8::~IDirectMusicSegment8() {
  auto guard = platform::audio::lock();
  stopAll(m_playing);
}

HRESULT IDirectMusicSegment8::SetRepeats(DWORD repeats) {
  m_repeats = repeats;
  return S_OK;
}

HRESULT IDirectMusicSegment8::SetParam(REFGUID type, DWORD, DWORD, MUSIC_TIME, void*) {
  if (!(type == GUID_StandardMIDIFile)) return E_INVALIDARG;
  m_bMarkedMidi = true;
  return S_OK;
}

HRESULT IDirectMusicSegment8::Download(IDirectMusicPerformance8* performance) {
  if (!performance) return E_POINTER;
  if (!performance->m_bInitialised) return DMUS_E_NOT_INIT;
  if (m_bMidi && platform::audio::soundFontPath().empty()) return DMUS_E_NO_SOUNDFONT;
  // The pointer serves only as an identity to compare, and no reference is taken. Downloading
  // twice adds two entries, which take two Unload calls to remove.
  m_downloadedTo.push_back(performance);
  return S_OK;
}

HRESULT IDirectMusicSegment8::Unload(IDirectMusicPerformance8* performance) {
  auto it = std::find(m_downloadedTo.begin(), m_downloadedTo.end(), performance);
  if (it == m_downloadedTo.end()) return DMUS_E_NOT_DOWNLOADED;
  m_downloadedTo.erase(it);
  return S_OK;
}

HRESULT IDirectMusicLoader8::LoadObjectFromFile(REFCLSID classId, REFIID interfaceId, const char* fileName,
                                                void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!(classId == CLSID_DirectMusicSegment) || !(interfaceId == IID_IDirectMusicSegment8)) return E_NOINTERFACE;
  auto image = std::make_shared<std::string>();
  if (!platform::readWholeFile(fileName, kMaxSegmentFileBytes, *image)) return DMUS_E_LOADER_FAILEDOPEN;
  // The new segment starts with one reference, which passes to the caller on success. The failure
  // path below gives it up with Release, since the destructor is not public.
  auto* segment = new IDirectMusicSegment8;
  // The content decides the kind, not the file name: whatever is not a standard MIDI file must
  // parse as WAVE.
  if (platform::audio::isStandardMidiFile(*image)) {
    segment->m_bMidi = true;
  } else if (!platform::parseWaveImage(reinterpret_cast<const std::uint8_t*>(image->data()), image->size(),
                                       segment->m_wave, nullptr)) {
    segment->Release();
    return DMUS_E_UNSUPPORTED_STREAM;
  }
  segment->m_image = std::move(image);
  *object = segment;
  return S_OK;
}

IDirectMusicPerformance8::~IDirectMusicPerformance8() { CloseDown(); }

// The two leading out-pointers are not written, so a caller cannot rely on them after success.
HRESULT IDirectMusicPerformance8::InitAudio(void**, void**, HWND, DWORD, DWORD, DWORD, void*) {
  if (!platform::audio::outputAvailable()) return DMUS_E_NOT_INIT;
  m_bInitialised = true;
  return S_OK;
}

HRESULT IDirectMusicPerformance8::CreateStandardAudioPath(DWORD type, DWORD, BOOL, IDirectMusicAudioPath8** path) {
  if (!path) return E_POINTER;
  *path = nullptr;
  if (!m_bInitialised) return DMUS_E_NOT_INIT;
  if (type != DMUS_APATH_DYNAMIC_STEREO) return E_INVALIDARG;
  *path = new IDirectMusicAudioPath8;
  return S_OK;
}

HRESULT IDirectMusicPerformance8::PlaySegmentEx(IDirectMusicSegment8* segment, const char*, IUnknown*, DWORD,
                                                REFERENCE_TIME, void**, IUnknown*, IDirectMusicAudioPath8* path) {
  if (!segment || !path) return E_POINTER;
  if (!m_bInitialised) return DMUS_E_NOT_INIT;
  if (std::find(segment->m_downloadedTo.begin(), segment->m_downloadedTo.end(), this) == segment->m_downloadedTo.end())
    return DMUS_E_NOT_DOWNLOADED;
  // The repeat setting is read here, when a play starts, so a later SetRepeats does not alter
  // plays already sounding.
  bool loop = segment->m_repeats == DMUS_SEG_REPEAT_INFINITE;
  std::shared_ptr<Voice> voice;
  if (segment->m_bMidi) {
    // The synthesiser is made outside the mixer lock: loading its soundfont takes a moment.
    auto midi = platform::audio::MidiVoice::create(*segment->m_image, loop);
    if (!midi) return DMUS_E_NO_SOUNDFONT;
    midi->followGain(path->m_gain);
    voice = midi;
  } else {
    voice = std::make_shared<WaveSegmentVoice>(segment->m_image, segment->m_wave, loop, path->m_gain);
  }
  auto guard = platform::audio::lock();
  // Both lists take their weak references before the pointer is moved into the mixer; after the
  // move it would be empty.
  segment->m_playing.push_back(voice);
  m_playing.push_back(voice);
  platform::audio::addVoice(std::move(voice));
  return S_OK;
}

// Time and flags are ignored, so the stop is immediate.
HRESULT IDirectMusicPerformance8::StopEx(IDirectMusicSegment8* segment, REFERENCE_TIME, DWORD) {
  return Stop(segment, nullptr, 0, 0);
}

HRESULT IDirectMusicPerformance8::Stop(IDirectMusicSegment8* segment, void*, MUSIC_TIME, DWORD) {
  auto guard = platform::audio::lock();
  if (segment)
    stopAll(segment->m_playing);
  else
    stopAll(m_playing);
  return S_OK;
}

HRESULT IDirectMusicPerformance8::IsPlaying(IDirectMusicSegment8* segment, void*) {
  if (!segment) return E_POINTER;
  auto guard = platform::audio::lock();
  // S_FALSE is also a success code, so callers must compare with S_OK; SUCCEEDED would be true
  // either way.
  return anyPlaying(segment->m_playing) ? S_OK : S_FALSE;
}

// Can be called repeatedly, and the destructor does so too. Playing again needs a new InitAudio,
// while downloads stay recorded in their segments.
HRESULT IDirectMusicPerformance8::CloseDown() {
  auto guard = platform::audio::lock();
  stopAll(m_playing);
  m_bInitialised = false;
  return S_OK;
}

HRESULT CoInitialize(void*) { return S_OK; }
void CoUninitialize() {}

// Availability is checked first, so a class switched off reports as unregistered whatever
// interface is asked for. Segments cannot be created here, only through the loader.
HRESULT CoCreateInstance(REFCLSID classId, IUnknown*, DWORD, REFIID interfaceId, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  {
    ComState& s = com();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (std::find(s.unavailable.begin(), s.unavailable.end(), classId) != s.unavailable.end())
      return REGDB_E_CLASSNOTREG;
  }
  if (classId == CLSID_DirectMusicPerformance) {
    if (!(interfaceId == IID_IDirectMusicPerformance8)) return E_NOINTERFACE;
    *object = new IDirectMusicPerformance8;
    return S_OK;
  }
  if (classId == CLSID_DirectMusicLoader) {
    if (!(interfaceId == IID_IDirectMusicLoader8)) return E_NOINTERFACE;
    *object = new IDirectMusicLoader8;
    return S_OK;
  }
  return REGDB_E_CLASSNOTREG;
}

namespace platform {

void setComClassAvailable(const GUID& classId, bool available) {
  ComState& s = com();
  std::lock_guard<std::mutex> guard(s.mutex);
  // Erasing before adding keeps at most one entry per class, so disabling twice is undone by
  // enabling once.
  std::erase_if(s.unavailable, [&](const GUID& g) { return g == classId; });
  if (!available) s.unavailable.push_back(classId);
}

}  // namespace platform
