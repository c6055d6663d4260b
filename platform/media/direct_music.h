// Music and sound segments in the shape the framework's DirectMusic player drives: a performance
// with audio paths, a loader of WAVE and MIDI files, and segments played as overlapping secondary
// segments, once or repeating. Everything is mixed by the platform's mixer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/com_types.h"
#include "platform/media/wave_image.h"

// Result codes of the music interfaces (the values are this platform's own).
constexpr HRESULT DMUS_E_LOADER_FAILEDOPEN = static_cast<HRESULT>(0x88781197u);
constexpr HRESULT DMUS_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x88781168u);
constexpr HRESULT DMUS_E_NOT_INIT = static_cast<HRESULT>(0x88781192u);
constexpr HRESULT DMUS_E_NOT_DOWNLOADED = static_cast<HRESULT>(0x887810B7u);
constexpr HRESULT DMUS_E_NO_SOUNDFONT = static_cast<HRESULT>(0x887810C8u);

constexpr DWORD DMUS_APATH_DYNAMIC_STEREO = 7;
constexpr DWORD DMUS_AUDIOF_ALL = 0x3F;
constexpr DWORD DMUS_SEGF_SECONDARY = 0x80;
constexpr DWORD DMUS_SEG_REPEAT_INFINITE = 0xFFFFFFFF;
constexpr DWORD DMUS_SEG_ALLTRACKS = 0x80000000;
constexpr LONG DMUS_VOLUME_MIN = -9600;
constexpr DWORD CLSCTX_INPROC = 0x3;
using MUSIC_TIME = LONG;
using REFERENCE_TIME = std::int64_t;

extern const GUID CLSID_DirectMusicPerformance;
extern const GUID CLSID_DirectMusicLoader;
extern const GUID CLSID_DirectMusicSegment;
extern const GUID IID_IDirectMusicPerformance8;
extern const GUID IID_IDirectMusicLoader8;
extern const GUID IID_IDirectMusicSegment8;
extern const GUID GUID_StandardMIDIFile;

namespace platform::audio {
class Voice;
}

class IDirectMusicPerformance8;

class IDirectMusicAudioPath8 : public IUnknown {
 public:
  // Hundredths of a decibel, 0 loudest; the change takes effect at once whatever the duration.
  HRESULT SetVolume(LONG volume, DWORD durationMs);

 private:
  friend class IDirectMusicPerformance8;
  IDirectMusicAudioPath8();
  ~IDirectMusicAudioPath8() override = default;
  std::shared_ptr<float> m_gain;
};

class IDirectMusicSegment8 : public IUnknown {
 public:
  HRESULT SetRepeats(DWORD repeats);
  // GUID_StandardMIDIFile marks a MIDI segment as a standard MIDI file; other parameters are refused.
  HRESULT SetParam(REFGUID type, DWORD groupBits, DWORD index, MUSIC_TIME time, void* data);
  HRESULT Download(IDirectMusicPerformance8* performance);
  HRESULT Unload(IDirectMusicPerformance8* performance);

 private:
  friend class IDirectMusicLoader8;
  friend class IDirectMusicPerformance8;
  IDirectMusicSegment8() = default;
  ~IDirectMusicSegment8() override;

  std::shared_ptr<const std::string> m_image;
  bool m_bMidi = false;
  bool m_bMarkedMidi = false;
  platform::WaveLayout m_wave;
  DWORD m_repeats = 0;
  std::vector<IDirectMusicPerformance8*> m_downloadedTo;
  std::vector<std::weak_ptr<platform::audio::Voice>> m_playing;
};

class IDirectMusicLoader8 : public IUnknown {
 public:
  // Loads a WAVE or MIDI file named by a stored (CP932) path as a segment.
  HRESULT LoadObjectFromFile(REFCLSID classId, REFIID interfaceId, const char* fileName, void** object);

 private:
  friend HRESULT CoCreateInstance(REFCLSID, IUnknown*, DWORD, REFIID, void**);
  IDirectMusicLoader8() = default;
  ~IDirectMusicLoader8() override = default;
};

class IDirectMusicPerformance8 : public IUnknown {
 public:
  // DMUS_E_NOT_INIT... when no audio output can be had (the performance stays unusable).
  HRESULT InitAudio(void** music, void** sound, HWND window, DWORD defaultPathType, DWORD channels, DWORD flags,
                    void* params);
  HRESULT CreateStandardAudioPath(DWORD type, DWORD channels, BOOL activate, IDirectMusicAudioPath8** path);
  HRESULT PlaySegmentEx(IDirectMusicSegment8* segment, const char* name, IUnknown* transition, DWORD flags,
                        REFERENCE_TIME start, void** state, IUnknown* from, IDirectMusicAudioPath8* path);
  HRESULT StopEx(IDirectMusicSegment8* segment, REFERENCE_TIME time, DWORD flags);
  // Null segment: stops everything the performance plays.
  HRESULT Stop(IDirectMusicSegment8* segment, void* state, MUSIC_TIME time, DWORD flags);
  // S_OK while any play of the segment sounds, S_FALSE otherwise.
  HRESULT IsPlaying(IDirectMusicSegment8* segment, void* state);
  HRESULT CloseDown();

 private:
  friend HRESULT CoCreateInstance(REFCLSID, IUnknown*, DWORD, REFIID, void**);
  friend class IDirectMusicSegment8;
  IDirectMusicPerformance8() = default;
  ~IDirectMusicPerformance8() override;
  bool m_bInitialised = false;
  std::vector<std::weak_ptr<platform::audio::Voice>> m_playing;
};

HRESULT CoInitialize(void* reserved);
void CoUninitialize();
HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID interfaceId, void** object);

namespace platform {
// Makes a class creatable or not (all are at start), for tests of the callers' fallbacks.
void setComClassAvailable(const GUID& classId, bool available);
}  // namespace platform
