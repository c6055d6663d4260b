#include "platform/media/audio_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <thread>
#include <utility>

namespace platform::audio {
namespace {

// Frames rendered per step of the null sink: 10 ms.
constexpr int kNullStepFrames = kOutputRate / 100;

struct MixerState {
  std::recursive_mutex mutex;
  std::vector<std::shared_ptr<Voice>> voices;
  std::vector<std::function<void()>> deferred;
  std::vector<float> scratch;
  OutputKind kind = OutputKind::Null;

  std::thread clockThread;
  std::mutex clockMutex;
  std::condition_variable clockWake;
  bool clockStop = false;
  // Set by voiceActivated(); the clock clears it before it looks for active voices, so that an
  // activation between its look and its sleep is not missed.
  bool clockNudged = false;
  std::atomic<std::uint64_t> clockBlocks{0};
  std::atomic<std::uint64_t> clockWakeups{0};

  SDL_AudioDeviceID device = 0;
};

thread_local bool t_inRender = false;

MixerState& state();

// Mixes one block into out (interleaved stereo floats) and returns the actions voices deferred.
std::vector<std::function<void()>> renderLocked(MixerState& s, float* out, int frames) {
  std::fill(out, out + frames * 2, 0.0f);
  t_inRender = true;
  for (std::size_t i = 0; i < s.voices.size();) {
    std::shared_ptr<Voice> keep = s.voices[i];
    if (keep->mixInto(out, frames)) {
      ++i;
    } else {
      // mixInto may have removed voices itself; find this one again before dropping it.
      auto it = std::find(s.voices.begin(), s.voices.end(), keep);
      if (it != s.voices.end()) s.voices.erase(it);
      i = std::min<std::size_t>(i, s.voices.size());
    }
  }
  t_inRender = false;
  return std::exchange(s.deferred, {});
}

void runDeferred(std::vector<std::function<void()>>& actions) {
  for (auto& action : actions) action();
}

void render(float* out, int frames) {
  MixerState& s = state();
  std::vector<std::function<void()>> actions;
  {
    Lock guard(s.mutex);
    actions = renderLocked(s, out, frames);
  }
  runDeferred(actions);
}

void toInt16(const float* in, std::int16_t* out, int samples) {
  for (int i = 0; i < samples; ++i) {
    float scaled = std::nearbyint(in[i] * 32768.0f);
    out[i] = static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
  }
}

enum class Pace { Still, Blocks, Loose };

// Still while no voice is active; Loose while every active voice loops until stopped.
Pace paceOf(MixerState& s) {
  Lock guard(s.mutex);
  Pace pace = Pace::Still;
  for (const std::shared_ptr<Voice>& v : s.voices) {
    if (!v->active()) continue;
    if (!v->loopsUntilStopped()) return Pace::Blocks;
    pace = Pace::Loose;
  }
  return pace;
}

// How long the null sink sleeps between renders while only loops sound.
constexpr auto kLoosePace = std::chrono::milliseconds(500);

void clockLoop(MixerState* s) {
  std::vector<float> block(kNullStepFrames * 2);
  const auto step = std::chrono::milliseconds(10);
  auto next = std::chrono::steady_clock::now();
  Pace last = Pace::Still;
  std::unique_lock<std::mutex> guard(s->clockMutex);
  while (!s->clockStop) {
    const bool nudged = std::exchange(s->clockNudged, false);
    guard.unlock();
    const Pace pace = paceOf(*s);
    const auto now = std::chrono::steady_clock::now();
    // A voice started while only loops sounded starts now: the loops' time not yet rendered is
    // not made up in blocks that would play the new voice early.
    if (nudged && last == Pace::Loose && pace == Pace::Blocks && next + step < now) next = now;
    last = pace;
    // The blocks whose time has come (after a loose sleep, the half second gone by); none when
    // a voice's start woke the clock before the next block is due.
    if (pace != Pace::Still) s->clockWakeups.fetch_add(1);
    while (pace != Pace::Still && next <= now) {
      // Counted before the block is rendered: a sound seen to have ended has its last block counted.
      s->clockBlocks.fetch_add(1);
      render(block.data(), kNullStepFrames);
      next += step;
    }
    guard.lock();
    if (pace == Pace::Still) {
      // Nothing sounds and nothing keeps time: sleep until a voice starts, and take up the pace
      // from then rather than make up the blocks not rendered.
      s->clockWake.wait(guard, [s] { return s->clockStop || s->clockNudged; });
      next = std::chrono::steady_clock::now();
      continue;
    }
    // Pacing, not synchronisation: the null sink keeps the time a device would. A voice started
    // meanwhile wakes it at once.
    const auto wakeAt = pace == Pace::Loose ? next - step + kLoosePace : next;
    s->clockWake.wait_until(guard, wakeAt, [s] { return s->clockStop || s->clockNudged; });
  }
}

void startClock(MixerState& s) {
  s.clockStop = false;
  s.clockThread = std::thread(clockLoop, &s);
}

void stopClock(MixerState& s) {
  if (!s.clockThread.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(s.clockMutex);
    s.clockStop = true;
  }
  s.clockWake.notify_all();
  s.clockThread.join();
}

void SDLCALL deviceCallback(void*, Uint8* stream, int length) {
  int frames = length / static_cast<int>(2 * sizeof(std::int16_t));
  thread_local std::vector<float> block;
  block.resize(static_cast<std::size_t>(frames) * 2);
  render(block.data(), frames);
  toInt16(block.data(), reinterpret_cast<std::int16_t*>(stream), frames * 2);
}

bool openDevice(MixerState& s) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kOutputRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = deviceCallback;
  SDL_AudioSpec have{};
  s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (s.device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(s.device, 0);
  return true;
}

void closeOutput(MixerState& s) {
  stopClock(s);
  if (s.device != 0) {
    SDL_CloseAudioDevice(s.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.device = 0;
  }
}

void shutdownAtExit() { closeOutput(state()); }

MixerState& state() {
  // Never destroyed: voices held by static objects may still unregister during exit.
  static MixerState* s = [] {
    auto* created = new MixerState;
    startClock(*created);
    std::atexit(shutdownAtExit);
    return created;
  }();
  return *s;
}

}  // namespace

bool selectOutput(OutputKind kind) {
  MixerState& s = state();
  closeOutput(s);
  bool ok = true;
  if (kind == OutputKind::Device && !openDevice(s)) {
    kind = OutputKind::Unavailable;
    ok = false;
  }
  {
    Lock guard(s.mutex);
    s.kind = kind;
  }
  if (kind == OutputKind::Null || kind == OutputKind::Unavailable) startClock(s);
  return ok;
}

OutputKind currentOutput() {
  MixerState& s = state();
  Lock guard(s.mutex);
  return s.kind;
}

bool outputAvailable() { return currentOutput() != OutputKind::Unavailable; }

Lock lock() { return Lock(state().mutex); }

void addVoice(std::shared_ptr<Voice> voice) {
  MixerState& s = state();
  Lock guard(s.mutex);
  s.voices.push_back(std::move(voice));
  voiceActivated();
}

void removeVoice(const Voice* voice) {
  MixerState& s = state();
  Lock guard(s.mutex);
  std::erase_if(s.voices, [voice](const std::shared_ptr<Voice>& v) { return v.get() == voice; });
}

void voiceActivated() {
  MixerState& s = state();
  {
    std::lock_guard<std::mutex> guard(s.clockMutex);
    s.clockNudged = true;
  }
  s.clockWake.notify_all();
}

std::uint64_t nullSinkBlocksRendered() { return state().clockBlocks.load(); }

std::uint64_t nullSinkWakeups() { return state().clockWakeups.load(); }

void defer(std::function<void()> action) {
  MixerState& s = state();
  {
    Lock guard(s.mutex);
    if (t_inRender) {
      s.deferred.push_back(std::move(action));
      return;
    }
  }
  action();
}

std::vector<std::int16_t> pullFrames(int frames) {
  MixerState& s = state();
  std::vector<std::int16_t> out;
  if (frames <= 0) return out;
  std::vector<float> block(static_cast<std::size_t>(frames) * 2);
  {
    Lock guard(s.mutex);
    if (s.kind != OutputKind::Memory) return out;
  }
  render(block.data(), frames);
  out.resize(block.size());
  toInt16(block.data(), out.data(), frames * 2);
  return out;
}

float gainOfVolume(LONG volume) {
  if (volume >= 0) return 1.0f;
  if (volume <= -10000) return 0.0f;
  return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

}  // namespace platform::audio
