/*
 * Checks DirectSound buffers and PlaySoundA by pulling mixed frames from the memory output and
 * comparing exact sample values. Sound advances only by the frames a test pulls, so positions are
 * predictable without waiting. Most tests play a ramp in which each sample equals its frame
 * number, so a pulled value tells the position it came from.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/media/audio_mixer.h"
#include "platform/media/direct_sound.h"
#include "platform/media/play_sound.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/temp_dir.h"

using namespace media_test;

namespace {

class SoundBufferTest : public MemoryAudioTest {
 protected:
  void SetUp() override {
    // The base fixture is set up before the device is created and torn down after the device is
    // released.
    MemoryAudioTest::SetUp();
    ASSERT_EQ(DirectSoundCreate(nullptr, &m_device, nullptr), DS_OK);
  }
  void TearDown() override {
    // Every buffer made by rampBuffer is released here, before its device; tests do not release
    // them.
    for (auto* b : m_buffers) b->Release();
    m_device->Release();
    MemoryAudioTest::TearDown();
  }
  // A mono 16-bit buffer at 44100 Hz holding 0, 1, 2, ...
  IDirectSoundBuffer* rampBuffer(int frames) {
    // PCM, one channel, 44100 frames a second, 88200 bytes a second, 2 bytes a frame, 16 bits.
    WAVEFORMATEX format{1, 1, 44100, 88200, 2, 16, 0};
    DSBUFFERDESC desc;
    desc.dwSize = sizeof desc;
    desc.dwBufferBytes = static_cast<DWORD>(frames * 2);
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    void* p1;
    DWORD n1;
    // Locking the whole buffer from offset 0 cannot wrap, so no second region is asked for.
    EXPECT_EQ(buffer->Lock(0, desc.dwBufferBytes, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    auto* samples = static_cast<std::int16_t*>(p1);
    for (int i = 0; i < frames; ++i) samples[i] = static_cast<std::int16_t>(i);
    buffer->Unlock(p1, n1, nullptr, 0);
    m_buffers.push_back(buffer);
    return buffer;
  }
  DWORD status(IDirectSoundBuffer* b) {
    DWORD s = 0;
    b->GetStatus(&s);
    return s;
  }

  IDirectSound* m_device = nullptr;
  std::vector<IDirectSoundBuffer*> m_buffers;
};

}  // namespace

TEST_F(SoundBufferTest, StopKeepsThePositionAndAOneShotRewindsAtItsEnd) {
  IDirectSoundBuffer* b = rampBuffer(100);
  b->Play(0, 0, 0);
  EXPECT_EQ(leftChannel(pull(3)), (std::vector<int>{0, 1, 2}));
  b->Stop();
  EXPECT_TRUE(allSilent(pull(5)));
  b->Play(0, 0, 0);
  EXPECT_EQ(leftChannel(pull(2)), (std::vector<int>{3, 4}));
  b->SetCurrentPosition(0);
  EXPECT_EQ(leftChannel(pull(1)), (std::vector<int>{0}));
  // One frame has been played since the rewind and 99 remain, so 200 runs past the end; the buffer
  // stops and goes back to frame 0.
  pull(200);
  EXPECT_EQ(status(b) & DSBSTATUS_PLAYING, 0u);
  b->Play(0, 0, 0);
  EXPECT_EQ(leftChannel(pull(1)), (std::vector<int>{0}));
}

TEST_F(SoundBufferTest, LoopingWrapsAndFrequencyAndVolumeApply) {
  IDirectSoundBuffer* b = rampBuffer(4);
  b->Play(0, 0, DSBPLAY_LOOPING);
  // Six frames from a buffer of four wrap once and leave the position at 2.
  EXPECT_EQ(leftChannel(pull(6)), (std::vector<int>{0, 1, 2, 3, 0, 1}));
  EXPECT_EQ(status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  b->SetFrequency(88200);
  // At twice the buffer's own rate each output frame moves two frames on: 2, then 4, which wraps
  // to 0.
  EXPECT_EQ(leftChannel(pull(2)), (std::vector<int>{2, 0}));
  EXPECT_EQ(b->SetFrequency(50), DSERR_INVALIDPARAM);
  b->SetFrequency(DSBFREQUENCY_ORIGINAL);
  b->SetVolume(DSBVOLUME_MIN);
  EXPECT_TRUE(allSilent(pull(8)));
  // Volume is an attenuation with 0 as the loudest, so any positive value is out of range.
  EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
}

TEST_F(SoundBufferTest, RefusesBadDescriptions) {
  WAVEFORMATEX adpcm{2, 1, 44100, 88200, 2, 16, 0};
  // Two 16-bit channels make 4 bytes a frame, so the 3 bytes of the third case hold less than one.
  WAVEFORMATEX pcm{1, 2, 44100, 176400, 4, 16, 0};
  struct Case {
    const char* what;
    WAVEFORMATEX* format;
    DWORD bytes;
    HRESULT expected;
  } cases[] = {
      {"no format", nullptr, 4, DSERR_BADFORMAT},
      {"compressed", &adpcm, 4, DSERR_BADFORMAT},
      {"shorter than one frame", &pcm, 3, DSERR_INVALIDPARAM},
      {"too large", &pcm, 0x7FFFFFFF, DSERR_INVALIDPARAM},
  };
  for (const auto& c : cases) {
    DSBUFFERDESC desc;
    desc.dwSize = sizeof desc;
    desc.dwBufferBytes = c.bytes;
    desc.lpwfxFormat = c.format;
    // Starts as a non-null value, so the null check below shows that the failing call cleared it.
    IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(1);
    EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &buffer, nullptr), c.expected) << c.what;
    EXPECT_EQ(buffer, nullptr) << c.what;
  }
}

TEST_F(SoundBufferTest, BuffersPlayedFromTwoThreadsAtOnce) {
  IDirectSoundBuffer* a = rampBuffer(64);
  IDirectSoundBuffer* b = rampBuffer(64);
  auto player = [](IDirectSoundBuffer* buffer) {
    for (int i = 0; i < 2000; ++i) {
      buffer->Stop();
      buffer->SetCurrentPosition(0);
      // The last round, i = 1999, is odd, so both buffers are left looping.
      buffer->Play(0, 0, i % 2 ? DSBPLAY_LOOPING : 0);
      buffer->SetVolume(-(i % 100));
    }
  };
  std::thread first(player, a);
  std::thread second(player, b);
  // Mixes while both threads change their buffers. What is pulled depends on timing and is not
  // compared.
  for (int i = 0; i < 200; ++i) pull(32);
  first.join();
  second.join();
  // Both end looping at full position control; the mix is their sum.
  a->SetVolume(0);
  // The threads end at a volume of -99, which would scale the samples and spoil the exact sums
  // below.
  b->SetVolume(0);
  a->SetCurrentPosition(0);
  b->SetCurrentPosition(0);
  EXPECT_EQ(leftChannel(pull(3)), (std::vector<int>{0, 2, 4}));
}

TEST_F(SoundBufferTest, DeviceCannotBeCreatedWithoutOutput) {
  platform::audio::selectOutput(platform::audio::OutputKind::Unavailable);
  IDirectSound* device = reinterpret_cast<IDirectSound*>(1);
  EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(device, nullptr);
  EXPECT_FALSE(PlaySoundA("anything.wav", nullptr, SND_FILENAME | SND_ASYNC));
}

TEST_F(SoundBufferTest, PlaySoundPlaysOneSoundAtATime) {
  TempDir dir;
  TempDir::writeFile(dir.file("low.wav"), constantWave(1000, 1000));
  TempDir::writeFile(dir.file("high.wav"), constantWave(1000, 3000));
  // 30 bytes are fewer than the 12 of a RIFF header and the 24 of a PCM format chunk, so the file
  // breaks off before any samples.
  TempDir::writeFile(dir.file("broken.wav"), constantWave(10, 5).substr(0, 30));
  ASSERT_TRUE(PlaySoundA(dir.file("low.wav").c_str(), nullptr, SND_FILENAME | SND_ASYNC));
  EXPECT_EQ(leftChannel(pull(1)), (std::vector<int>{1000}));
  ASSERT_TRUE(PlaySoundA(dir.file("high.wav").c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_LOOP));
  // 3000 and not 4000: the new sound replaces the first instead of being mixed with it.
  EXPECT_EQ(leftChannel(pull(2)), (std::vector<int>{3000, 3000}));
  pull(2000);
  EXPECT_TRUE(platform::isPlaySoundActive());
  // A file that cannot be played leaves the current sound alone.
  EXPECT_FALSE(PlaySoundA(dir.file("broken.wav").c_str(), nullptr, SND_FILENAME | SND_ASYNC));
  EXPECT_FALSE(PlaySoundA(dir.file("missing.wav").c_str(), nullptr, SND_FILENAME | SND_ASYNC));
  EXPECT_EQ(leftChannel(pull(1)), (std::vector<int>{3000}));
  // The looping sound would never end by itself; a null name with SND_PURGE stops it.
  PlaySoundA(nullptr, nullptr, SND_PURGE);
  EXPECT_FALSE(platform::isPlaySoundActive());
  EXPECT_TRUE(allSilent(pull(10)));
}
