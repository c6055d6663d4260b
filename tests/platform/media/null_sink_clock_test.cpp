// The null sink keeps time only while something sounds: it sleeps while every voice is stopped or
// paused, and a sound started while it sleeps plays (and ends) as before.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/media/audio_mixer.h"
#include "platform/media/direct_sound.h"

namespace {

using namespace std::chrono_literals;
using platform::audio::nullSinkBlocksRendered;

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

}  // namespace
