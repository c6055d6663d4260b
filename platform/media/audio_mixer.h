// The process's one audio mixer. Every sound, tune and movie clock is a voice mixed into one
// stereo output: the audio device, a null sink that keeps time and discards, or a memory sink
// that tests pull from. One lock guards the mixer and every voice's state, so sounds may be
// started and stopped from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/win_types.h"

namespace platform::audio {

constexpr int kOutputRate = 44100;

enum class OutputKind {
  Null,         // no device: rendered in real time and discarded (the headless default)
  Memory,       // rendered only when a test pulls frames
  Device,       // the SDL audio device
  Unavailable,  // as Null, but sound output reports that no device can be had
};

// A source of sound. mixInto adds frames of interleaved stereo at kOutputRate to out and returns
// false once the voice has ended for good (the mixer then drops it). Called with the mixer lock held.
class Voice {
 public:
  virtual ~Voice() = default;
  virtual bool mixInto(float* out, int frames) = 0;
  // False while the voice adds nothing and needs no time to pass (stopped or paused). While no
  // voice is active the null sink's clock sleeps, so whatever makes a voice active again (under the
  // mixer lock) calls voiceActivated().
  virtual bool active() const { return true; }
  // True while nothing waits on when the voice's frames are rendered: a loop that sounds until its
  // owner stops it. While every active voice says so, the null sink renders the time gone by in
  // one go twice a second instead of a block every 10 ms.
  virtual bool loopsUntilStopped() const { return false; }
};

// Chooses the output; the previous one is closed. Device falls back to Unavailable (and returns
// false) when the device cannot be opened.
bool selectOutput(OutputKind kind);
OutputKind currentOutput();
// False when the chosen output is Unavailable: the sound interfaces then refuse to start.
bool outputAvailable();

using Lock = std::unique_lock<std::recursive_mutex>;
Lock lock();

void addVoice(std::shared_ptr<Voice> voice);
void removeVoice(const Voice* voice);
// Wakes the null sink's clock if it sleeps: a voice may have started to sound.
void voiceActivated();

// Blocks the null sink has rendered since the process began (for tests: it stands still while no
// voice is active).
std::uint64_t nullSinkBlocksRendered();
// Times the null sink's clock has woken to render since the process began (for tests).
std::uint64_t nullSinkWakeups();

// Runs action after the render pass in progress, outside the lock (for notifications and waking
// waiters); called outside a render pass it runs at once.
void defer(std::function<void()> action);

// Memory output only: renders frames and returns them as interleaved 16-bit stereo.
std::vector<std::int16_t> pullFrames(int frames);

// Gain of a volume in hundredths of a decibel: 0 is full, -10000 and below silent.
float gainOfVolume(LONG volume);

}  // namespace platform::audio
