/*
 * Plays a WAVE file through the mixer as a voice that owns the file's bytes. PlaySoundA reads and
 * parses the file, puts the new voice in currentVoice under lock(), and for a synchronous call
 * waits on doneSignal. The voice adds samples in mixInto until mixPcm reports the end, and finish
 * then wakes the waiter.
 */
#include "platform/media/play_sound.h"

#include <condition_variable>
#include <memory>
#include <string>

#include "platform/media/audio_mixer.h"
#include "platform/media/pcm_playback.h"

namespace platform::audio {
namespace {

// WAVE files larger than this are refused rather than held in memory.
constexpr std::size_t kMaxWaveFileBytes = 64u << 20;

class OneShotVoice : public Voice {
 public:
  OneShotVoice(std::string image, const WaveLayout& layout, bool loop) : m_image(std::move(image)) {
    m_source.format = layout.format;
    // Points into m_image, so the voice must stay where it was built; make_shared constructs it in
    // place and only pointers to it are passed on.
    m_source.data = reinterpret_cast<const std::uint8_t*>(m_image.data()) + layout.dataOffset;
    m_source.bytes = layout.dataSize;
    m_cursor.playing = true;
    m_cursor.looping = loop;
  }
  bool mixInto(float* out, int frames) override {
    if (!m_cursor.playing) return false;
    if (mixPcm(m_source, m_source.format.nSamplesPerSec, 1.0f, m_cursor, out, frames)) {
      finish();
      return false;
    }
    return true;
  }
  // Reached at the end of the sound and from stopCurrentLocked when it is cut off, so a
  // synchronous caller wakes in both cases.
  void finish() {
    m_cursor.playing = false;
    m_done = true;
    defer([] { doneSignal().notify_all(); });
  }
  bool done() const { return m_done; }

  static std::condition_variable_any& doneSignal() {
    static std::condition_variable_any signal;
    return signal;
  }

 private:
  std::string m_image;
  PcmSource m_source;
  PcmCursor m_cursor;
  bool m_done = false;
};

std::shared_ptr<OneShotVoice>& currentVoice() {
  static std::shared_ptr<OneShotVoice> voice;
  return voice;
}

void stopCurrentLocked() {
  auto& current = currentVoice();
  if (!current) return;
  removeVoice(current.get());
  current->finish();
  current.reset();
}

}  // namespace
}  // namespace platform::audio

using namespace platform::audio;

BOOL PlaySoundA(LPCSTR name, HMODULE, DWORD flags) {
  if (!name || (flags & SND_PURGE)) {
    auto guard = lock();
    stopCurrentLocked();
    return TRUE;
  }
  if (!outputAvailable()) return FALSE;
  std::string image;
  platform::WaveLayout layout;
  if (!platform::readWholeFile(name, kMaxWaveFileBytes, image) ||
      !platform::parseWaveImage(reinterpret_cast<const std::uint8_t*>(image.data()), image.size(), layout, nullptr))
    return FALSE;
  auto voice = std::make_shared<OneShotVoice>(std::move(image), layout, (flags & SND_LOOP) != 0);
  // Taken only now, so that the file is read and parsed without holding the lock.
  auto guard = lock();
  if ((flags & SND_NOSTOP) && currentVoice()) return FALSE;
  stopCurrentLocked();
  currentVoice() = voice;
  addVoice(voice);
  // A loop has no end to wait for, so SND_LOOP returns at once even without SND_ASYNC.
  if (!(flags & SND_ASYNC) && !(flags & SND_LOOP)) {
    // The wait releases guard, so another call can get in and stop this sound; the local voice
    // keeps the object alive when that happens.
    OneShotVoice::doneSignal().wait(guard, [&voice] { return voice->done(); });
  }
  return TRUE;
}

namespace platform {

bool isPlaySoundActive() {
  auto guard = lock();
  auto& current = currentVoice();
  return current && !current->done();
}

}  // namespace platform
