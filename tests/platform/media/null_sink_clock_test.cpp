// The null sink keeps time only while something sounds: it sleeps while every voice is stopped or
// paused, and a sound started while it sleeps plays (and ends) as before.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/media/audio_mixer.h"
#include "platform/media/direct_sound.h"

namespace {

using namespace std::chrono_literals;
using platform::audio::nullSinkBlocksRendered;
using platform::audio::nullSinkWakeups;

// A voice that counts the frames mixed into it: a loop until stopped, or a sound of a set length.
class CountingVoice : public platform::audio::Voice {
 public:
  explicit CountingVoice(int length) : m_length(length) {}
  bool mixInto(float*, int frames) override {
    m_mixed += frames;
    return m_length < 0 || m_mixed.load() < m_length;
  }
  bool loopsUntilStopped() const override { return m_length < 0; }
  int mixed() const { return m_mixed.load(); }

 private:
  const int m_length;  // frames; -1 loops
  std::atomic<int> m_mixed{0};
};

// Polls the condition until it holds or ten seconds have gone.
template <class Condition>
bool waitFor(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

class NullSinkClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::audio::selectOutput(platform::audio::OutputKind::Null));
    ASSERT_EQ(DirectSoundCreate(nullptr, &m_device, nullptr), DS_OK);
  }
  void TearDown() override {
    if (m_buffer) m_buffer->Release();
    m_device->Release();
  }
  // A mono 16-bit buffer at 44100 Hz of the given length, not playing.
  IDirectSoundBuffer* silentBuffer(int frames) {
    WAVEFORMATEX format{1, 1, 44100, 88200, 2, 16, 0};
    DSBUFFERDESC desc;
    desc.dwSize = sizeof desc;
    desc.dwBufferBytes = static_cast<DWORD>(frames * 2);
    desc.lpwfxFormat = &format;
    EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &m_buffer, nullptr), DS_OK);
    return m_buffer;
  }
  bool playing() {
    DWORD status = 0;
    m_buffer->GetStatus(&status);
    return (status & DSBSTATUS_PLAYING) != 0;
  }
  // Waits until the clock has stopped rendering (it may finish the block it was on), then says
  // whether it stays still for a while.
  static bool clockStaysStill() {
    std::uint64_t seen = nullSinkBlocksRendered();
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(20ms);
      std::uint64_t now = nullSinkBlocksRendered();
      if (now == seen) break;
      seen = now;
    }
    std::this_thread::sleep_for(100ms);
    return nullSinkBlocksRendered() == seen;
  }

  IDirectSound* m_device = nullptr;
  IDirectSoundBuffer* m_buffer = nullptr;
};

TEST_F(NullSinkClockTest, SleepsWhileNothingPlaysAndKeepsTimeForASoundStartedMeanwhile) {
  IDirectSoundBuffer* buffer = silentBuffer(4410);  // 100 ms
  EXPECT_TRUE(clockStaysStill()) << "a stopped buffer keeps the clock running";

  const std::uint64_t before = nullSinkBlocksRendered();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  while (playing() && std::chrono::steady_clock::now() - start < 10s) std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(playing()) << "a sound started while the clock slept never ended";
  // The sound took its own length of blocks (10 ms each), not fewer.
  EXPECT_GE(nullSinkBlocksRendered() - before, 10u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);

  EXPECT_TRUE(clockStaysStill()) << "the clock runs on after the sound ended";

  // Looping keeps it going until stopped.
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  const std::uint64_t looping = nullSinkBlocksRendered();
  std::this_thread::sleep_for(200ms);
  EXPECT_GT(nullSinkBlocksRendered(), looping);
  EXPECT_TRUE(playing());
  buffer->Stop();
  EXPECT_TRUE(clockStaysStill());
}

// A game at its main window plays a looping tune and nothing else: the clock then renders the time
// gone by a few times a second, not a block every 10 ms; a sound started meanwhile is played whole.
TEST_F(NullSinkClockTest, OnlyLoopsSoundingWakesTheClockAFewTimesASecondAndASoundStartedMeanwhilePlaysWhole) {
  EXPECT_TRUE(clockStaysStill());
  auto loop = std::make_shared<CountingVoice>(-1);
  platform::audio::addVoice(loop);
  // Past the first render, which the start takes at once.
  ASSERT_TRUE(waitFor([&] { return loop->mixed() > 0; }));
  const std::uint64_t blocks = nullSinkBlocksRendered();
  const std::uint64_t wakeups = nullSinkWakeups();
  ASSERT_TRUE(waitFor([&] { return nullSinkBlocksRendered() - blocks >= 100; }));  // a second of sound
  const std::uint64_t rendered = nullSinkBlocksRendered() - blocks;
  // At most one wake-up per ten blocks; a loaded machine wakes it later, not more often.
  EXPECT_LE((nullSinkWakeups() - wakeups) * 10, rendered + 10) << rendered << " blocks";

  constexpr int kSoundFrames = 5 * 441;  // 50 ms
  auto sound = std::make_shared<CountingVoice>(kSoundFrames);
  platform::audio::addVoice(sound);
  ASSERT_TRUE(waitFor([&] { return sound->mixed() >= kSoundFrames; }));
  EXPECT_EQ(sound->mixed(), kSoundFrames);
  platform::audio::removeVoice(loop.get());
  EXPECT_TRUE(clockStaysStill());
}

}  // namespace
