#include "shell/sound/sound_engines.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "framework/sound/direct_music.h"
#include "framework/sound/mci.h"
#include "framework/sound/sound_manager.h"
#include "platform/media/audio_mixer.h"
#include "platform/win32.h"
#include "shell/main/window_messages.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/windows/conditions/condition_fixture.h"

namespace {

// The engines on the copied program folder, with a window that stands in for the main window and
// the mixer rendering only what a test pulls.
class SoundEngines : public ConditionTest {
 protected:
  void SetUp() override {
    ConditionTest::SetUp();
    if (HasFatalFailure()) return;
    platform::audio::selectOutput(platform::audio::OutputKind::Memory);
    main = CreateWindowExA(0, "WindowTestRunner", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    engines.reset();
    KRVCSoundEngines::forceSoundManagerForTesting(false);
    DestroyWindow(main);
    platform::audio::selectOutput(platform::audio::OutputKind::Null);
    ConditionTest::TearDown();
  }
  void make(bool fallback) {
    KRVCSoundEngines::forceSoundManagerForTesting(fallback);
    engines = std::make_unique<KRVCSoundEngines>(main, *game);
    engines->initSoundEngines();
  }
  // The WM_MAIN_PLAY_BGM requests queued for the stand-in main window.
  std::vector<WPARAM> queuedTracks() {
    std::vector<WPARAM> tracks;
    MSG msg;
    while (PeekMessageA(&msg, main, WM_MAIN_PLAY_BGM, WM_MAIN_PLAY_BGM, PM_REMOVE)) tracks.push_back(msg.wParam);
    return tracks;
  }
  static bool sounding(int frames) {
    for (std::int16_t v : platform::audio::pullFrames(frames))
      if (v != 0) return true;
    return false;
  }

  HWND main = nullptr;
  std::unique_ptr<KRVCSoundEngines> engines;
};

}  // namespace

TEST_F(SoundEngines, TheAlertPlaysOnWhicheverEngineExists) {
  for (bool fallback : {false, true}) {
    make(fallback);
    EXPECT_EQ(engines->musicPlayer() == nullptr, fallback);
    EXPECT_EQ(engines->soundManager() != nullptr, fallback);
    engines->playAlertSound();
    if (fallback) EXPECT_TRUE(engines->soundManager()->isPlaying(SoundAlert));
    else EXPECT_TRUE(engines->musicPlayer()->isPlaying(SoundAlert));
    EXPECT_TRUE(sounding(2000)) << fallback;
    engines.reset();
  }
}

// The route preview asks for the move sound at every hex: a sound still playing goes on as it was,
// neither restarted nor doubled, on either engine.
TEST_F(SoundEngines, AnEffectStillPlayingIsNotStartedAgain) {
  const int moveSound = 2;
  for (bool fallback : {false, true}) {
    SCOPED_TRACE(fallback);
    make(fallback);
    engines->playSoundEffect(moveSound);
    const std::vector<std::int16_t> once = platform::audio::pullFrames(8000);
    engines.reset();
    make(fallback);
    engines->playSoundEffectUnlessPlaying(moveSound);
    std::vector<std::int16_t> asked = platform::audio::pullFrames(2000);
    ASSERT_TRUE(fallback ? engines->soundManager()->isPlaying(moveSound) : engines->musicPlayer()->isPlaying(moveSound));
    engines->playSoundEffectUnlessPlaying(moveSound);
    const std::vector<std::int16_t> rest = platform::audio::pullFrames(6000);
    asked.insert(asked.end(), rest.begin(), rest.end());
    EXPECT_EQ(asked, once);
    EXPECT_TRUE(std::any_of(once.begin(), once.end(), [](std::int16_t v) { return v != 0; }));
    engines.reset();
  }
}

TEST_F(SoundEngines, TheStartTrackLoopsUnlessMusicIsOffOrMissing) {
  make(false);
  engines->playBgm(0, true);
  EXPECT_NE(engines->musicFile().find("START.wav"), std::string::npos);
  EXPECT_TRUE(engines->isMusicPlaying());
  engines->stopMusic();
  EXPECT_FALSE(engines->isMusicPlaying());
  game->environment().PlayBGM = 0;
  engines->playBgm(0, true);
  EXPECT_FALSE(engines->isMusicPlaying());
  game->environment().PlayBGM = 1;
  engines->restartMusic();
  EXPECT_TRUE(engines->isMusicPlaying());
  std::remove(platform::hostPath(engines->musicFile()).c_str());
  engines->playBgm(0, true);
  EXPECT_FALSE(engines->isMusicPlaying());
}

TEST_F(SoundEngines, APendingRequestCountsAsPlayingAndTheLocalSideIsPicked) {
  loadSampleMap();
  make(true);
  game->setLocalCountry(2);
  engines->pickBgm();
  EXPECT_TRUE(engines->isPlayRequestPending());
  EXPECT_TRUE(engines->isMusicPlaying());
  // The watch finds the request pending and picks nothing more.
  engines->onTimer(KRVCSoundEngines::kMusicWatchTimer);
  EXPECT_EQ(queuedTracks(), (std::vector<WPARAM>{3}));
  engines->playBgm(3, false);
  EXPECT_FALSE(engines->isPlayRequestPending());
  game->setLocalCountry(-1);
  for (int i = 0; i < 20; ++i) engines->pickBgm();
  for (WPARAM track : queuedTracks()) EXPECT_TRUE(track >= 1 && track <= 3) << track;
}

TEST_F(SoundEngines, TheFanfareHoldsTheMusicAndItResumesAfterwards) {
  make(false);
  engines->playBgm(0, true);
  engines->playFanfare();
  EXPECT_TRUE(engines->isFanfarePlaying());
  EXPECT_FALSE(engines->musicPlayer()->isPlaying(SoundBgm));
  EXPECT_TRUE(engines->musicPlayer()->isPlaying(SoundFanfare));
  engines->onTimer(KRVCSoundEngines::kMusicWatchTimer);  // no pick while the fanfare plays
  EXPECT_TRUE(queuedTracks().empty());
  engines->resumeBgmAfterFanfare();
  EXPECT_FALSE(engines->isFanfarePlaying());
  EXPECT_TRUE(engines->musicPlayer()->isPlaying(SoundBgm));
}

// On the fallback engine a MIDI tune of the user's music folder goes to the sequencer, whose mode
// then says whether music plays; the music volume is not the sequencer's.
TEST_F(SoundEngines, AMidiTrackPlaysThroughTheSequencerOnTheFallbackEngine) {
  loadSampleMap();
  make(true);
  game->collectUserBgmFiles();
  const std::vector<std::string>& user = game->getUserBgmPaths();
  const auto march = std::find(user.begin(), user.end(), "bgm\\march.mid");
  ASSERT_NE(march, user.end());
  game->getCountry(0).m_bgm = static_cast<std::uint16_t>(1000 + (march - user.begin()));
  engines->playBgm(1, false);
  ASSERT_NE(engines->sequencer(), nullptr);
  EXPECT_FALSE(engines->soundManager()->isPlaying(SoundBgm));
  EXPECT_TRUE(engines->isMusicPlaying());
  engines->sequencer()->command(MCI_STOP, nullptr);  // the tune ends on its own
  EXPECT_FALSE(engines->isMusicPlaying());
  engines->restartMusic();
  ASSERT_NE(engines->sequencer(), nullptr);
  EXPECT_TRUE(engines->isMusicPlaying());
  // The fanfare holds the tune; afterwards a new sequencer plays it again.
  engines->playFanfare();
  EXPECT_EQ(engines->sequencer(), nullptr);
  EXPECT_TRUE(engines->soundManager()->isPlaying(SoundFanfare));
  engines->resumeBgmAfterFanfare();
  EXPECT_NE(engines->sequencer(), nullptr);
  // A wave track afterwards closes the sequencer.
  engines->playBgm(0, true);
  EXPECT_EQ(engines->sequencer(), nullptr);
  EXPECT_TRUE(engines->soundManager()->isPlaying(SoundBgm));
}

// On the fallback engine the same track chosen again (a side's anthem after itself, the music after
// a fanfare or an anthem's preview) plays again from its start as it was read: only another track
// is read from disk, and the fanfare leaves nothing behind in the sound manager.
TEST_F(SoundEngines, TheFallbackPlaysTheSameTrackAgainWithoutReadingItAgain) {
  make(true);
  game->environment().WaveVolume = 0;
  engines->playBgm(0, true);
  const std::string start = platform::hostPath(engines->musicFile());
  TempDir::writeFile(start, media_test::rampWave(4000));
  engines->playBgm(11, false);  // another track, then the start track as the file now holds it
  engines->playBgm(0, true);
  EXPECT_EQ(media_test::leftChannel(platform::audio::pullFrames(3)), (std::vector<int>{0, 1, 2}));
  // From here the file on disk differs from the track as it was read.
  TempDir::writeFile(start, media_test::constantWave(4000, 1234));
  const std::vector<int> fromTheStart{0, 1, 2};
  engines->playBgm(0, true);
  EXPECT_EQ(media_test::leftChannel(platform::audio::pullFrames(3)), fromTheStart) << "chosen again";
  platform::audio::pullFrames(100);
  engines->restartMusic();
  EXPECT_EQ(media_test::leftChannel(platform::audio::pullFrames(3)), fromTheStart) << "restarted";
  engines->playFanfare();
  engines->resumeBgmAfterFanfare();
  EXPECT_EQ(media_test::leftChannel(platform::audio::pullFrames(3)), fromTheStart) << "after the fanfare";
  EXPECT_EQ(engines->soundManager()->findIndex(SoundFanfare), -1);
  EXPECT_TRUE(engines->soundManager()->isPlaying(SoundBgm));
  // Another track in between: the start track is read again.
  engines->playBgm(11, false);
  engines->playBgm(0, true);
  EXPECT_EQ(media_test::leftChannel(platform::audio::pullFrames(3)), (std::vector<int>{1234, 1234, 1234}));
}
