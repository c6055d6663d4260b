/*
 * Implements DirectSound-style buffers as voices of the shared mixer. DirectSoundCreate gives a
 * device whose CreateSoundBuffer allocates a zero-filled secondary buffer; the caller fills it
 * through Lock and starts it with Play. Its voice is in the mixer from the buffer's construction
 * to its destruction, so Play and Stop only change cursor flags under the mixer lock. A primary
 * buffer has no voice, and the methods handle that case separately.
 */
#include "platform/media/direct_sound.h"

#include <cstring>
#include <vector>

#include "platform/media/audio_mixer.h"
#include "platform/media/pcm_playback.h"

namespace platform::audio {

// A static buffer's samples and play state; it stays in the mixer for the buffer's whole life.
class SoundBufferVoice : public Voice {
 public:
  SoundBufferVoice(const WAVEFORMATEX& format, DWORD bytes) : m_bytes(bytes, 0) {
    m_source.format = format;
    // The source points straight into m_bytes, so the vector must not be resized after this.
    m_source.data = m_bytes.data();
    m_source.bytes = bytes;
  }
  bool mixInto(float* out, int frames) override {
    // A frequency of 0 means the format's own rate: a 22050 Hz sound plays at 22050, and at double
    // speed once 44100 is set.
    mixPcm(m_source, m_frequency ? m_frequency : m_source.format.nSamplesPerSec, m_gain, m_cursor, out, frames);
    // Stays true after the sound has run out, so that the voice is kept for the next Play;
    // active() tells whether it is sounding.
    return true;
  }
  bool active() const override { return m_cursor.playing; }

  std::vector<std::uint8_t> m_bytes;
  PcmSource m_source;
  PcmCursor m_cursor;
  DWORD m_frequency = 0;
  LONG m_volume = 0;
  float m_gain = 1.0f;
};

}  // namespace platform::audio

using platform::audio::SoundBufferVoice;

IDirectSoundBuffer::IDirectSoundBuffer(std::shared_ptr<SoundBufferVoice> voice) : m_voice(std::move(voice)) {
  if (m_voice) platform::audio::addVoice(m_voice);
}

IDirectSoundBuffer::~IDirectSoundBuffer() {
  if (m_voice) platform::audio::removeVoice(m_voice.get());
}

HRESULT IDirectSoundBuffer::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                                 DWORD flags) {
  if (!m_voice || !part1 || !bytes1) return DSERR_INVALIDPARAM;
  DWORD size = static_cast<DWORD>(m_voice->m_bytes.size());
  if (flags & DSBLOCK_ENTIREBUFFER) {
    offset = 0;
    bytes = size;
  }
  // Refusing an offset at or past the end also keeps the subtraction below from wrapping round.
  if (offset >= size || bytes > size) return DSERR_INVALIDPARAM;
  // A region past the end wraps to the start, as on a circular buffer.
  DWORD first = std::min(bytes, size - offset);
  *part1 = m_voice->m_bytes.data() + offset;
  *bytes1 = first;
  // In a 1000-byte buffer, offset 800 with 300 bytes gives 200 bytes in part1 and 100 from the
  // start in part2. Without a wrap part2 is null and its count 0.
  if (part2) *part2 = bytes > first ? m_voice->m_bytes.data() : nullptr;
  if (bytes2) *bytes2 = bytes - first;
  return DS_OK;
}

// There is nothing to copy back, because Lock hands out pointers to the samples themselves.
HRESULT IDirectSoundBuffer::Unlock(void*, DWORD, void*, DWORD) { return m_voice ? DS_OK : DSERR_INVALIDCALL; }

// The position is left alone, so calling this on a playing buffer only updates its looping flag.
HRESULT IDirectSoundBuffer::Play(DWORD, DWORD, DWORD flags) {
  if (!m_voice) return DSERR_INVALIDCALL;
  auto guard = platform::audio::lock();
  m_voice->m_cursor.looping = (flags & DSBPLAY_LOOPING) != 0;
  m_voice->m_cursor.playing = true;
  platform::audio::voiceActivated();
  return DS_OK;
}

HRESULT IDirectSoundBuffer::Stop() {
  if (!m_voice) return DS_OK;
  auto guard = platform::audio::lock();
  m_voice->m_cursor.playing = false;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetCurrentPosition(DWORD bytePosition) {
  if (!m_voice) return DSERR_INVALIDCALL;
  auto guard = platform::audio::lock();
  if (bytePosition >= m_voice->m_bytes.size()) return DSERR_INVALIDPARAM;
  // The cursor counts whole frames, so the position rounds down: with 4-byte frames, byte 10
  // becomes frame 2 and reads back as byte 8.
  m_voice->m_cursor.position = bytePosition / m_voice->m_source.format.nBlockAlign;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) {
  if (!m_voice) return DSERR_INVALIDCALL;
  auto guard = platform::audio::lock();
  DWORD bytes = static_cast<DWORD>(m_voice->m_cursor.position) * m_voice->m_source.format.nBlockAlign;
  if (playCursor) *playCursor = bytes;
  if (writeCursor) *writeCursor = bytes;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetFrequency(DWORD frequency) {
  if (!m_voice) return DSERR_INVALIDCALL;
  if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
    return DSERR_INVALIDPARAM;
  auto guard = platform::audio::lock();
  m_voice->m_frequency = frequency;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::SetVolume(LONG volume) {
  if (!m_voice) return DSERR_INVALIDCALL;
  if (volume > DSBVOLUME_MAX || volume < DSBVOLUME_MIN) return DSERR_INVALIDPARAM;
  auto guard = platform::audio::lock();
  m_voice->m_volume = volume;
  // The gain is worked out once here for the mixer, while m_volume keeps the exact figure for
  // GetVolume.
  m_voice->m_gain = platform::audio::gainOfVolume(volume);
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetVolume(LONG* volume) {
  if (!m_voice || !volume) return DSERR_INVALIDPARAM;
  auto guard = platform::audio::lock();
  *volume = m_voice->m_volume;
  return DS_OK;
}

HRESULT IDirectSoundBuffer::GetStatus(DWORD* status) {
  if (!status) return DSERR_INVALIDPARAM;
  *status = 0;
  if (!m_voice) return DS_OK;
  auto guard = platform::audio::lock();
  // The looping bit is reported only together with playing, so a stopped looping buffer gives 0.
  if (m_voice->m_cursor.playing) *status = DSBSTATUS_PLAYING | (m_voice->m_cursor.looping ? DSBSTATUS_LOOPING : 0);
  return DS_OK;
}

HRESULT IDirectSound::SetCooperativeLevel(HWND, DWORD) { return DS_OK; }

HRESULT IDirectSound::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, IUnknown*) {
  if (!desc || !buffer || desc->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    *buffer = new IDirectSoundBuffer(nullptr);
    return DS_OK;
  }
  if (!desc->lpwfxFormat || !platform::isPlayablePcm(*desc->lpwfxFormat)) return DSERR_BADFORMAT;
  if (desc->dwBufferBytes < desc->lpwfxFormat->nBlockAlign || desc->dwBufferBytes > DSBSIZE_MAX)
    return DSERR_INVALIDPARAM;
  // Drops a trailing partial frame: 1003 bytes with 4-byte frames become 1000. The check above
  // guarantees at least one frame remains.
  DWORD bytes = desc->dwBufferBytes - desc->dwBufferBytes % desc->lpwfxFormat->nBlockAlign;
  *buffer = new IDirectSoundBuffer(std::make_shared<SoundBufferVoice>(*desc->lpwfxFormat, bytes));
  return DS_OK;
}

HRESULT DirectSoundCreate(const GUID*, IDirectSound** out, IUnknown*) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (!platform::audio::outputAvailable()) return DSERR_NODRIVER;
  *out = new IDirectSound;
  return DS_OK;
}
