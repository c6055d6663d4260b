// Sound buffers in the shape the framework's DirectSound wrapper drives: one device object and
// static secondary buffers that hold a whole sound, played by the mixer.
#pragma once

#include <memory>

#include "platform/media/com_types.h"
#include "platform/media/wave_image.h"

constexpr HRESULT DS_OK = S_OK;
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_GENERIC = E_FAIL;
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);

constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr DWORD DSBCAPS_STATIC = 0x2;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;
constexpr DWORD DSBPLAY_LOOPING = 0x1;
constexpr DWORD DSBSTATUS_PLAYING = 0x1;
constexpr DWORD DSBSTATUS_LOOPING = 0x4;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

struct DSBUFFERDESC {
  DWORD dwSize = 0;
  DWORD dwFlags = 0;
  DWORD dwBufferBytes = 0;
  DWORD dwReserved = 0;
  WAVEFORMATEX* lpwfxFormat = nullptr;
  GUID guid3DAlgorithm{};
};

namespace platform::audio {
class SoundBufferVoice;
}

class IDirectSoundBuffer : public IUnknown {
 public:
  HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2, DWORD flags);
  HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2);
  // Plays from the current position, once or looping.
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags);
  // Stops and keeps the position.
  HRESULT Stop();
  HRESULT SetCurrentPosition(DWORD bytePosition);
  HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor);
  HRESULT SetFrequency(DWORD frequency);
  HRESULT SetVolume(LONG volume);
  HRESULT GetVolume(LONG* volume);
  HRESULT GetStatus(DWORD* status);

 private:
  friend class IDirectSound;
  explicit IDirectSoundBuffer(std::shared_ptr<platform::audio::SoundBufferVoice> voice);
  ~IDirectSoundBuffer() override;
  std::shared_ptr<platform::audio::SoundBufferVoice> m_voice;  // null for the primary buffer
};

class IDirectSound : public IUnknown {
 public:
  HRESULT SetCooperativeLevel(HWND window, DWORD level);
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, IUnknown* outer);

 private:
  friend HRESULT DirectSoundCreate(const GUID*, IDirectSound**, IUnknown*);
  IDirectSound() = default;
  ~IDirectSound() override = default;
};

// Creates the device object on the default device; DSERR_NODRIVER when no audio output can be had.
HRESULT DirectSoundCreate(const GUID* device, IDirectSound** out, IUnknown* outer);
