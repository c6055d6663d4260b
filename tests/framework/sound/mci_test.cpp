/*
 * Drives the MCI sequencer wrapper with a half-second tune on a memory output. The tune moves
 * forward only while a test pulls samples, so a test decides when it ends. Notifications that
 * would be posted to a window are caught by a replacement poster and kept in a list. The tests
 * follow play with a window, which returns at once, play without one, which blocks, and files that
 * cannot be opened.
 */
#include "framework/sound/mci.h"

#include <gtest/gtest.h>

#include <mutex>
#include <atomic>
#include <thread>

#include "platform/media/audio_mixer.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"

using namespace media_test;

namespace {

struct Notice {
  HWND window;
  WPARAM code;
  LPARAM device;
};

class MciTest : public MemoryAudioTest {
 protected:
  void SetUp() override {
    MemoryAudioTest::SetUp();
    // Half a second of music.
    TempDir::writeFile(m_dir.file("tune.mid"), makeMidi({{60, 0, 480}}));
    // The replacement may be called from a thread other than the test's, hence the lock around the
    // list. The poster it displaces is kept for TearDown.
    m_previous = platform::setMciNotifyPoster([this](HWND w, UINT message, WPARAM code, LPARAM device) {
      EXPECT_EQ(message, MM_MCINOTIFY);
      std::lock_guard<std::mutex> guard(m_lock);
      m_notices.push_back({w, code, device});
    });
  }
  void TearDown() override {
    // The lambda holds this fixture's address, so it must be taken out before the fixture goes
    // away.
    platform::setMciNotifyPoster(m_previous);
    MemoryAudioTest::TearDown();
  }
  std::vector<Notice> notices() {
    // Returns a copy made under the lock, so callers can look through it while further notices
    // arrive.
    std::lock_guard<std::mutex> guard(m_lock);
    return m_notices;
  }
  std::string path(const char* name) const { return m_dir.file(name); }

  TempDir m_dir;
  std::mutex m_lock;
  std::vector<Notice> m_notices;
  platform::MciNotifyPoster m_previous;
  // Not a real window: the value is only carried through the notification and compared.
  HWND m_window = reinterpret_cast<HWND>(0x42);
};

}  // namespace

TEST_F(MciTest, PlayWithWindowNotifiesAtTheEnd) {
  qkCMCI music("sequencer", path("tune.mid").c_str());
  EXPECT_EQ(music.setTimeFormat(MCI_FORMAT_MILLISECONDS, nullptr), 0u);
  EXPECT_EQ(music.play(m_window), 0u);
  EXPECT_EQ(music.getStatus(MCI_STATUS_MODE), MCI_MODE_PLAY);
  EXPECT_FALSE(allSilent(pull(4410)));
  // Only a tenth of a second of the half has been pulled, so the end cannot have been announced.
  EXPECT_TRUE(notices().empty());
  pull(2 * 44100);
  EXPECT_EQ(music.getStatus(MCI_STATUS_MODE), MCI_MODE_STOP);
  auto seen = notices();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].window, m_window);
  EXPECT_EQ(seen[0].code, MCI_NOTIFY_SUCCESSFUL);
  EXPECT_EQ(seen[0].device, static_cast<LPARAM>(music.getDevice()));
}

TEST_F(MciTest, StopAbortsAndPlayResumes) {
  qkCMCI music("sequencer", path("tune.mid").c_str());
  music.play(m_window);
  pull(4410);
  EXPECT_EQ(music.command(MCI_STOP, nullptr), 0u);
  EXPECT_EQ(music.getStatus(MCI_STATUS_MODE), MCI_MODE_STOP);
  EXPECT_TRUE(allSilent(pull(100)));
  // Stopping settles the pending notification as aborted, so the window hears of the play once,
  // though the tune never reached its end.
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_EQ(notices()[0].code, MCI_NOTIFY_ABORTED);
  music.play(m_window);
  EXPECT_EQ(music.getStatus(MCI_STATUS_MODE), MCI_MODE_PLAY);
  music.close();
  // A closed device has no mode to report, and the status falls back to 0.
  EXPECT_EQ(music.getStatus(MCI_STATUS_MODE), 0u);
}

TEST_F(MciTest, PlayWithoutWindowWaitsForTheEnd) {
  qkCMCI music("sequencer", path("tune.mid").c_str());
  std::atomic<bool> returned{false};
  // Play without a window blocks until the tune ends, and the tune advances only when pulled, so
  // playing and pulling need separate threads.
  std::thread player([&] {
    music.play(nullptr);
    returned = true;
  });
  // The tune starts once its synthesiser is made; then pull until the waiting play has seen the
  // end, which cannot come before 0.5 s are rendered.
  while (music.getStatus(MCI_STATUS_MODE) != MCI_MODE_PLAY && !returned) std::this_thread::yield();
  int pulled = 0;
  while (!returned && pulled < 10 * 44100) {
    pull(441);
    pulled += 441;
    std::this_thread::yield();
  }
  player.join();
  // A play that returned early would have left fewer than 22050 samples pulled, which is half a
  // second at 44100.
  EXPECT_GE(pulled, 44100 / 2);
  EXPECT_EQ(music.getStatus(MCI_STATUS_MODE), MCI_MODE_STOP);
}

TEST_F(MciTest, OpenFailuresThrowWithTheFileName) {
  // The file opens with a MIDI file's signature but has no valid header after it, so it fails on
  // its content, where the other name fails for want of a file.
  TempDir::writeFile(path("text.mid"), "MThd but nothing else");
  MessageBoxRecorder boxes;
  for (const char* name : {"missing.mid", "text.mid"}) {
    // The constructor itself throws, so no device object exists afterwards. The caught error is
    // reported first, then deleted here.
    try {
      qkCMCI music("sequencer", path(name).c_str());
      ADD_FAILURE() << name << " opened";
    } catch (qkCMCIError* error) {
      EXPECT_EQ(error->getCode(), qkCMCIError::OpenFailed);
      error->report(nullptr);
      delete error;
    }
  }
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text, "マルチメディアデバイスをオープンできませんでした");
  // The caption carries the path that failed, which tells apart two boxes with the same kind of
  // message.
  EXPECT_EQ(boxes.boxes()[0].caption, path("missing.mid"));
}
