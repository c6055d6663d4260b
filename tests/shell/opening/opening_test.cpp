/*
 * Drives the opening from logo through movie and title to its request for the game layout, against
 * a bare main window and a null audio output. Each test pumps the messages itself and looks for
 * the layout request in the queue. The movie runs a loop of its own inside a dispatched message,
 * so the tests' loops stand still meanwhile and a thread timer acts in their place.
 */
#include "shell/opening/opening_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>

#include "platform/backend/compositor.h"
#include "platform/media/audio_mixer.h"
#include "platform/win32.h"
#include "shell/main/window_messages.h"
#include "shell/opening/title_screen.h"
#include "shell/sound/sound_engines.h"
#include "tests/support/message_box_recorder.h"
#include "tests/windows/conditions/condition_fixture.h"

namespace {

class Opening : public ConditionTest {
 protected:
  void SetUp() override {
    ConditionTest::SetUp();
    // A fatal failure in the base set-up only returns from that function, so without this check
    // the lines below would go on to use a game that may not be there.
    if (HasFatalFailure()) return;
    platform::audio::selectOutput(platform::audio::OutputKind::Null);
    mainHandle = CreateWindowExA(0, "WindowTestRunner", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    attached = std::make_unique<qkCAttachedWindow>(mainHandle);
    main = attached.get();
    engines = std::make_unique<KRVCSoundEngines>(mainHandle, *game);
  }
  void TearDown() override {
    // The engines were built on the window and the game, so they go before either.
    engines.reset();
    DestroyWindow(mainHandle);
    attached.reset();
    ConditionTest::TearDown();
  }
  // Runs the message loop until the opening asks for the game layout, acting on each stage as it
  // comes; false when that does not happen within the time.
  bool runUntilLayout(std::deque<std::pair<std::function<bool()>, std::function<void()>>> stages) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    MSG msg;
    while (std::chrono::steady_clock::now() < end) {
      // At most one stage is met per pass, in order. The action is copied out and its entry popped
      // before it runs, since popping destroys the stored function.
      if (!stages.empty() && stages.front().first()) {
        auto act = stages.front().second;
        stages.pop_front();
        act();
      }
      // Taken ahead of the general peek, which would otherwise dispatch the request to the main
      // window unseen. A request that comes while stages are still unmet counts as a failure.
      if (PeekMessageA(&msg, mainHandle, WM_MAIN_GAME_LAYOUT, WM_MAIN_GAME_LAYOUT, PM_REMOVE)) return stages.empty();
      if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
    return false;
  }

  HWND mainHandle = nullptr;
  std::unique_ptr<qkCAttachedWindow> attached;
  qkCWindow* main = nullptr;
  std::unique_ptr<KRVCSoundEngines> engines;
};

}  // namespace

TEST_F(Opening, ClicksSkipTheLogoTheMovieAndTheTitle) {
  auto* opening = new KRVCOpeningWindow(main, *game, engines.get());
  ASSERT_TRUE(opening->create());
  std::string shot = picturePath("title_screen.png");
  bool logoSeen = false;
  // The movie dialog runs its own loop inside the opening, so its stage is met from a timer.
  static KRVCOpeningWindow* s_opening = nullptr;
  s_opening = opening;
  // The callback can capture nothing, hence the static pointer. It recognises the movie by its
  // width: an active window from x 100 to 740 is 640 wide and gets the click, while the opening
  // itself is ruled out by its handle.
  const UINT_PTR skipper = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND active = GetActiveWindow();
    RECT r{};
    GetWindowRect(active, &r);
    if (active && active != s_opening->getHandle() && r.right - r.left == 640) PostMessageA(active, WM_LBUTTONUP, 0, 0);
  });
  const bool handedOver = runUntilLayout({
      {[&] { return opening->m_bLogoPlaying != 0; },
       [&] {
         logoSeen = true;
         SendMessageA(opening->m_pLogo->getHandle(), WM_LBUTTONDOWN, 0, 0);
       }},
      {[&] { return opening->m_pTitle != nullptr; },
       [&] {
         UpdateWindow(opening->getHandle());
         EXPECT_TRUE(platform::backend::writeWindowPng(opening->getHandle(), shot));
         SendMessageA(opening->getHandle(), WM_LBUTTONDOWN, 0, 0);
       }},
  });
  // Stopped before the opening is destroyed, because the callback reads the opening through the
  // static pointer.
  KillTimer(nullptr, skipper);
  EXPECT_TRUE(logoSeen);
  EXPECT_TRUE(handedOver);
  opening->destroy();
}

TEST_F(Opening, MissingMoviesAndTitlePicturesAreReportedAndTheLayoutFollows) {
  for (const char* name : {"Logo.avi", "Opening.mpg", "bmp/title_1.bmp"}) std::remove(folder->file(name).c_str());
  MessageBoxRecorder boxes(IDOK);
  auto* opening = new KRVCOpeningWindow(main, *game, engines.get());
  ASSERT_TRUE(opening->create());
  // With no stages to meet, the first layout request is enough for success.
  EXPECT_TRUE(runUntilLayout({}));
  // Each is reported once, the file named in the caption.
  ASSERT_EQ(boxes.boxes().size(), 3u);
  EXPECT_NE(boxes.boxes()[0].caption.find("Logo.avi"), std::string::npos) << boxes.boxes()[0].caption;
  EXPECT_NE(boxes.boxes()[1].caption.find("Opening.mpg"), std::string::npos) << boxes.boxes()[1].caption;
  EXPECT_NE(boxes.boxes()[2].caption.find("title_1.bmp"), std::string::npos) << boxes.boxes()[2].caption;
  opening->destroy();
}

// The main window's close (its close box, SIGTERM) destroys the opening while the opening movie
// runs its own loop inside it: the opening must not go on with the title once it is gone.
TEST_F(Opening, ClosedWhileTheMovieIsPlayingGoesNoFurther) {
  auto* opening = new KRVCOpeningWindow(main, *game, engines.get());
  ASSERT_TRUE(opening->create());
  static HWND s_opening = nullptr;
  static bool s_closed = false;
  s_opening = opening->getHandle();
  s_closed = false;
  const UINT_PTR closer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND active = GetActiveWindow();
    RECT r{};
    GetWindowRect(active, &r);
    if (!s_closed && active && active != s_opening && r.right - r.left == 640) {
      // Set before the destruction, so that a further tick cannot destroy the window again.
      s_closed = true;
      DestroyWindow(s_opening);
    }
  });
  bool logoSkipped = false, handedOver = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Equal to the end while nothing has been closed. A close seen 4 seconds in moves the loop's
  // limit to 4.5 seconds, leaving half a second for a wrongly sent layout request to turn up;
  // otherwise the full 30 seconds run.
  auto closedAt = end;
  MSG msg;
  while (std::chrono::steady_clock::now() < std::min(end, closedAt + std::chrono::milliseconds(500))) {
    // The window is checked first: once it is destroyed, the opening's members must not be read.
    if (!logoSkipped && IsWindow(s_opening) && opening->m_bLogoPlaying) {
      logoSkipped = true;
      SendMessageA(opening->m_pLogo->getHandle(), WM_LBUTTONDOWN, 0, 0);
    }
    if (s_closed && closedAt == end) closedAt = std::chrono::steady_clock::now();
    if (PeekMessageA(&msg, mainHandle, WM_MAIN_GAME_LAYOUT, WM_MAIN_GAME_LAYOUT, PM_REMOVE)) handedOver = true;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  KillTimer(nullptr, closer);
  EXPECT_TRUE(s_closed) << "the movie was never seen";
  EXPECT_FALSE(IsWindow(s_opening));
  EXPECT_FALSE(handedOver);
}
