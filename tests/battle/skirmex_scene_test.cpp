#include "battle/skirmex_scene.h"
#include "battle/skirmex_data.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <thread>
#include <utility>

#include "platform/backend/compositor.h"
#include "platform/backend/window_surfaces.h"
#include "platform/core/message_queue.h"
#include "platform/core/paths.h"
#include "platform/core/window.h"
#include "platform/media/audio_mixer.h"
#include "platform/ui/desktop.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/window_manager.h"
#include "tests/support/process_program.h"
#include "tests/support/temp_dir.h"

namespace {

int g_sceneEnds = 0;

LRESULT ownerProc(HWND w, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_SCENE_END) ++g_sceneEnds;
  return DefWindowProcA(w, message, wp, lp);
}

// Runs the UI thread's messages until done() or 20 seconds pass.
bool pumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    else std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Handles what is queued except paints. The draw thread asks for a paint every frame, and on a busy
// machine a paint can take longer than a frame: handling them would let the scene play to its end.
void handleQueuedMessagesButPaints() {
  MSG msg;
  for (const auto& [first, last] : {std::pair<UINT, UINT>{0, WM_PAINT - 1}, {WM_PAINT + 1, 0xFFFFFFFF}})
    for (int i = 0; i < 50 && PeekMessageA(&msg, nullptr, first, last, PM_REMOVE); ++i) DispatchMessageA(&msg);
}

// Waits, without handling any message, until done() or 20 seconds pass.
bool waitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Weapon indexes of the generated unit table (record = index + 1).
constexpr int kInfantry = 0;
constexpr int kTank = 2;
constexpr int kDestroyer = 23;
constexpr int kFighter = 13;

KRVCSkirmexParticipant participant(int weapon, const char* troop, const char* weaponName, int country, int before,
                                   int after, int hits, int background) {
  KRVCSkirmexParticipant p;
  p.country = country;
  p.unitClass = weapon;
  p.weapon = weapon;
  p.troopName = troop;
  p.weaponName = weaponName;
  p.slot = 0;
  p.background = background + 1;
  p.unitsBefore = before;
  p.unitsAfter = after;
  p.hits = hits;
  return p;
}

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::backend::installWindowSurfaces();
    platform::ui::setDesktopSize(1024, 768);
    platform::setModuleFileNameForTesting(platform::storedPath(processProgramPath(KRV_BIN_DIR, "game")));
    WNDCLASSA wc;
    wc.lpfnWndProc = ownerProc;
    wc.lpszClassName = "SceneOwner";
    RegisterClassA(&wc);
    m_owner = CreateWindowExA(0, "SceneOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                              nullptr);
    g_sceneEnds = 0;
  }
  void TearDown() override {
    for (int s = 0; s < 2; ++s)
      if (HWND w = getSkirmexWindow(s)) SendMessageA(w, WM_SCENE_CLOSE, 0, 0);
    shutdownSkirmex();
    DestroyWindow(m_owner);
  }
  void startFight(KRVCSkirmexParticipant a, KRVCSkirmexParticipant d, bool sound = false) {
    m_fight[0] = a;
    m_fight[1] = d;
    ASSERT_TRUE(startSkirmex(m_fight, sound));
  }
  void endByClick() {
    SendMessageA(getSkirmexWindow(1), WM_LBUTTONDOWN, 0, 0);
    ASSERT_TRUE(pumpUntil([] { return g_sceneEnds > 0; }));
    g_sceneEnds = 0;
  }
  RECT rectOf(int side) {
    RECT r{};
    GetWindowRect(getSkirmexWindow(side), &r);
    return r;
  }

  HWND m_owner = nullptr;
  KRVCSkirmexParticipant m_fight[2];
};

}  // namespace

TEST_F(SceneTest, AFightPlaysToItsEndAndReleasesTheOwner) {
  ASSERT_TRUE(initSkirmex(nullptr, m_owner));
  startFight(participant(kTank, "第１戦車中隊", "主力戦車", 0, 10, 9, 6, 0),
             participant(kInfantry, "第３歩兵中隊", "歩兵中隊", 1, 10, 6, 1, 0), true);
  EXPECT_TRUE(IsWindowVisible(getSkirmexWindow(0)));
  EXPECT_EQ(getSkirmexFrameCount(), 150);
  const auto started = std::chrono::steady_clock::now();
  // Mid-battle, while the shots arrive: a picture of both windows for people to look at.
  ASSERT_TRUE(pumpUntil([] { return getSkirmexCurrentFrame() >= 95; }));
  ASSERT_TRUE(pumpUntil([] { return getSkirmexCurrentFrame() < 0 || getSkirmexCurrentFrame() >= 97; }));
  platform::gfx::Surface desktop(1, 1, platform::gfx::PixelFormat::Xrgb32);
  platform::backend::composeDesktop(desktop);
  EXPECT_TRUE(platform::backend::writeDesktopPng("battle_scene.png"));
  std::set<std::uint32_t> colours;
  for (int side = 0; side < 2; ++side) {
    const RECT r = rectOf(side);
    for (int y = r.top; y < r.bottom; y += 7)
      for (int x = r.left; x < r.right; x += 7) colours.insert(desktop.getRgb(x, y));
  }
  EXPECT_GT(colours.size(), 40u) << "both windows show a composed picture";

  ASSERT_TRUE(pumpUntil([] { return g_sceneEnds > 0; }));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_GE(seconds, 4.0) << "150 frames last five seconds";
  EXPECT_EQ(getSkirmexCurrentFrame(), -1);
  EXPECT_FALSE(IsWindowVisible(getSkirmexWindow(0)));
  EXPECT_FALSE(IsWindowVisible(getSkirmexWindow(1)));
}

TEST_F(SceneTest, AClickEndsTheSceneAtOnceAndAHiddenTroopShowsItsPicture) {
  ASSERT_TRUE(initSkirmex(nullptr, m_owner));
  startFight(participant(kTank, "A", "B", 9, 3, 3, 1, 0), participant(kTank, "C", "D", 2, 3, 2, 0, 0));
  EXPECT_EQ(getSkirmexFrameCount(), 75);
  ASSERT_TRUE(pumpUntil([] { return getSkirmexCurrentFrame() >= 3; }));
  endByClick();
  EXPECT_EQ(getSkirmexCurrentFrame(), -1);
  EXPECT_FALSE(IsWindowVisible(getSkirmexWindow(1)));
}

// The player cannot close a scene window, but a press of either button on either window ends the
// scene at once: both windows hide, the owner stays enabled and hears of the end.
TEST_F(SceneTest, TheCloseCommandIsRefusedAndEitherButtonOnEitherWindowEndsTheScene) {
  ASSERT_TRUE(initSkirmex(nullptr, m_owner));
  const struct {
    int side;
    UINT button;
  } cases[] = {{0, WM_LBUTTONDOWN}, {0, WM_RBUTTONDOWN}, {1, WM_RBUTTONDOWN}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " button " << c.button);
    startFight(participant(kTank, "A", "B", 0, 3, 2, 1, 0), participant(kTank, "C", "D", 1, 3, 3, 0, 0));
    ASSERT_TRUE(pumpUntil([] { return getSkirmexCurrentFrame() >= 2; }));
    for (int side = 0; side < 2; ++side) {
      SendMessageA(getSkirmexWindow(side), WM_SYSCOMMAND, SC_CLOSE, 0);
      // Whatever the command might have queued (a close, a destroy) is handled here.
      handleQueuedMessagesButPaints();
      ASSERT_TRUE(IsWindow(getSkirmexWindow(side)));
      EXPECT_TRUE(IsWindowVisible(getSkirmexWindow(side)));
    }
    EXPECT_GE(getSkirmexCurrentFrame(), 0) << "the scene runs on after the close command";
    EXPECT_EQ(g_sceneEnds, 0);

    SendMessageA(getSkirmexWindow(c.side), c.button, 0, 0);
    EXPECT_EQ(getSkirmexCurrentFrame(), -1) << "ended at once, before any message is pumped";
    EXPECT_FALSE(IsWindowVisible(getSkirmexWindow(0)));
    EXPECT_FALSE(IsWindowVisible(getSkirmexWindow(1)));
    EXPECT_TRUE(IsWindowEnabled(m_owner));
    ASSERT_TRUE(pumpUntil([] { return g_sceneEnds > 0; }));
    g_sceneEnds = 0;
  }
}

// A scene that ends by its clock while the interface thread is busy leaves its end in the queue.
// The player's click then ends the scene first, and the next fight may start before that end is
// handled: the stale end neither ends the new scene nor tells the owner a second time.
TEST_F(SceneTest, AnEndLeftInTheQueueByAClickedSceneEndsNoLaterScene) {
  ASSERT_TRUE(initSkirmex(nullptr, m_owner));
  const auto endWaits = [] {
    MSG msg;
    return PeekMessageA(&msg, getSkirmexWindow(1), WM_SCENE_END, WM_SCENE_END, PM_NOREMOVE) != FALSE;
  };
  // A hidden attacker: the shorter scene.
  const auto fight = [this] {
    startFight(participant(kTank, "A", "B", 9, 3, 3, 1, 0), participant(kTank, "C", "D", 2, 3, 2, 0, 0));
  };
  const struct {
    const char* then;
    bool nextFight;
  } cases[] = {{"the next fight starts at once", true}, {"no fight follows", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.then);
    fight();
    ASSERT_TRUE(waitUntil(endWaits));
    SendMessageA(getSkirmexWindow(0), WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(getSkirmexCurrentFrame(), -1);
    if (c.nextFight) {
      fight();
      ASSERT_TRUE(pumpUntil([&] { return !endWaits() && getSkirmexCurrentFrame() >= 2; }))
          << "the next scene runs on";
      EXPECT_TRUE(IsWindowVisible(getSkirmexWindow(0)));
      EXPECT_TRUE(IsWindowVisible(getSkirmexWindow(1)));
      EXPECT_EQ(g_sceneEnds, 1);
      g_sceneEnds = 0;
      endByClick();
    } else {
      ASSERT_TRUE(pumpUntil([&] { return !endWaits() && g_sceneEnds > 0; }));
      handleQueuedMessagesButPaints();
      EXPECT_EQ(g_sceneEnds, 1) << "the owner hears of the end once";
      g_sceneEnds = 0;
    }
  }
}

TEST_F(SceneTest, WindowsStandByTheDesktopWidthAndKeepTheirShape) {
  ASSERT_TRUE(initSkirmex(nullptr, m_owner));
  const struct {
    int width;
    KRVCSkirmexParticipant a, d;
    RECT attacker, defender;
    int attackerMask;
  } cases[] = {
      {1024, participant(kTank, "", "", 0, 2, 2, 0, 0), participant(kTank, "", "", 1, 2, 2, 0, 0),
       {4, 234, 504, 534}, {520, 234, 1020, 534}, 0},
      {800, participant(kTank, "", "", 0, 2, 2, 0, 0), participant(kTank, "", "", 1, 2, 2, 0, 0),
       {0, 234, 500, 534}, {300, 234, 800, 534}, 0},
      // A ground formation against a ship: the attacker's window is the wide one.
      {1024, participant(kTank, "", "", 0, 2, 2, 0, 0), participant(kDestroyer, "", "", 1, 2, 2, 0, 5),
       {32, 42, 992, 342}, {492, 426, 992, 726}, 1},
      // Aircraft in the sky above a ground troop: the windows step up and down.
      {1024, participant(kFighter, "", "", 0, 2, 2, 0, 0), participant(kInfantry, "", "", 1, 2, 2, 0, 0),
       {4, 197, 504, 497}, {520, 271, 1020, 571}, 0},
  };
  for (const auto& c : cases) {
    platform::ui::setDesktopSize(c.width, 768);
    startFight(c.a, c.d);
    const RECT a = rectOf(0), d = rectOf(1);
    EXPECT_EQ((std::vector<LONG>{a.left, a.top, a.right, a.bottom}),
              (std::vector<LONG>{c.attacker.left, c.attacker.top, c.attacker.right, c.attacker.bottom}));
    EXPECT_EQ((std::vector<LONG>{d.left, d.top, d.right, d.bottom}),
              (std::vector<LONG>{c.defender.left, c.defender.top, c.defender.right, c.defender.bottom}));
    EXPECT_EQ(getSkirmexRegionInUse(0), c.attackerMask);
    EXPECT_EQ(getSkirmexRegionInUse(1), 0);
    endByClick();
  }
  // The windows take their mask's shape, and a second scene with the same mask keeps it.
  startFight(cases[0].a, cases[0].d);
  std::vector<RECT> shape;
  ASSERT_TRUE(platform::getWindowShape(getSkirmexWindow(1), shape));
  ASSERT_FALSE(shape.empty());
  endByClick();
  startFight(cases[0].a, cases[0].d);
  std::vector<RECT> again;
  ASSERT_TRUE(platform::getWindowShape(getSkirmexWindow(1), again));
  EXPECT_EQ(again.size(), shape.size());
  endByClick();
}

TEST_F(SceneTest, WithoutAUnitTableNoSceneStarts) {
  TempDir empty;
  platform::setModuleFileNameForTesting(platform::storedPath(empty.file("game")));
  EXPECT_FALSE(initSkirmex(nullptr, m_owner));
  KRVCSkirmexParticipant p[2] = {participant(kTank, "", "", 0, 2, 2, 0, 0), participant(kTank, "", "", 1, 2, 2, 0, 0)};
  EXPECT_FALSE(startSkirmex(p, false));
  // A table shorter than one record is no table either.
  std::filesystem::create_directories(empty.file("sx"));
  TempDir::writeFile(empty.file("sx/unitdata.dat"), std::string(71, '\0'));
  TempDir::writeFile(empty.file("sx/bg_mask1.dat"), "");
  TempDir::writeFile(empty.file("sx/bg_mask2.dat"), "");
  EXPECT_FALSE(initSkirmex(nullptr, m_owner));
  EXPECT_FALSE(startSkirmex(p, false));
}


// The mask files are outside input too: rectangles anywhere, inverted or spanning the whole
// integer range still shape the windows, and a file of more rectangles than a shape needs is
// refused, leaving the game without scenes instead of building a region for minutes.
TEST_F(SceneTest, HostileMaskFilesShapeTheWindowsOrAreRefused) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("sx"));
  std::filesystem::copy_file(std::string(KRV_BIN_DIR) + "/sx/unitdata.dat", dir.file("sx/unitdata.dat"));
  platform::setModuleFileNameForTesting(platform::storedPath(dir.file("game")));
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  // Single pixels scattered over the window: the most a region can take apart.
  std::vector<RECT> scattered;
  for (int i = 0; scattered.size() < kSkirmexMaskMaxRects; ++i)
    scattered.push_back(RECT{(i * 37) % 500, (i * 11) % 300, (i * 37) % 500 + 1, (i * 11) % 300 + 1});
  scattered[5] = RECT{kMin, kMin, kMax, kMax};
  scattered[6] = RECT{400, 300, -400, -300};
  std::vector<RECT> tooMany = scattered;
  tooMany.push_back(RECT{0, 0, 10, 10});
  const struct {
    const std::vector<RECT>& rects;
    bool usable;
  } cases[] = {{scattered, true}, {tooMany, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rects.size() << " rectangles");
    TempDir::writeFile(dir.file("sx/bg_mask1.dat"), encodeSkirmexMaskList(c.rects));
    TempDir::writeFile(dir.file("sx/bg_mask2.dat"), encodeSkirmexMaskList(c.rects));
    ASSERT_EQ(initSkirmex(nullptr, m_owner), c.usable);
    KRVCSkirmexParticipant p[2] = {participant(kTank, "", "", 0, 2, 2, 0, 0),
                                   participant(kTank, "", "", 1, 2, 2, 0, 0)};
    ASSERT_EQ(startSkirmex(p, false), c.usable);
    if (!c.usable) continue;
    std::vector<RECT> shape;
    ASSERT_TRUE(platform::getWindowShape(getSkirmexWindow(1), shape));
    EXPECT_FALSE(shape.empty());
    endByClick();
    for (int s = 0; s < 2; ++s) SendMessageA(getSkirmexWindow(s), WM_SCENE_CLOSE, 0, 0);
    shutdownSkirmex();
  }
}

// A fight comes up while a modal dialog of the owner is open (the game runs on behind it): the
// scene plays over it, and when it ends the owner stays disabled and the dialog gets the keyboard
// back, so that the game's window cannot be used behind the dialog that is still waiting.
TEST_F(SceneTest, ASceneOverAModalDialogLeavesItsOwnerDisabled) {
  ASSERT_TRUE(initSkirmex(nullptr, m_owner));
  HWND dialog = CreateWindowExA(0, "SceneOwner", "dialog", WS_POPUP | WS_VISIBLE, 300, 300, 200, 100, m_owner,
                                nullptr, nullptr, nullptr);
  {
    platform::ui::ModalLoop modal(dialog ? m_owner : nullptr);
    SetActiveWindow(dialog);
    ASSERT_FALSE(IsWindowEnabled(m_owner));
    const struct {
      const char* how;
      bool click;
    } ends[] = {{"by a click", true}, {"by its clock", false}};
    for (const auto& e : ends) {
      SCOPED_TRACE(e.how);
      startFight(participant(kTank, "A", "B", 0, 3, 2, 1, 0), participant(kInfantry, "C", "D", 1, 3, 3, 0, 0));
      ASSERT_TRUE(pumpUntil([] { return getSkirmexCurrentFrame() >= 2; }));
      if (e.click) SendMessageA(getSkirmexWindow(0), WM_LBUTTONDOWN, 0, 0);
      ASSERT_TRUE(pumpUntil([] { return g_sceneEnds > 0; }));
      g_sceneEnds = 0;
      EXPECT_FALSE(IsWindowVisible(getSkirmexWindow(1)));
      EXPECT_FALSE(IsWindowEnabled(m_owner));
      EXPECT_EQ(GetActiveWindow(), dialog);
    }
  }
  EXPECT_TRUE(IsWindowEnabled(m_owner)) << "the dialog's end enables the owner";
  DestroyWindow(dialog);
}

// The scene's sounds through the program's mixer: heard from the scene's start when the effects
// are on, cut when the scene ends, and never heard with the effects off.
TEST_F(SceneTest, SoundsAreHeardDuringASceneWithEffectsOnAndStopAtItsEnd) {
  platform::audio::selectOutput(platform::audio::OutputKind::Memory);
  ASSERT_TRUE(initSkirmex(nullptr, m_owner));
  const auto silent = [](const std::vector<std::int16_t>& samples) {
    for (std::int16_t v : samples)
      if (v != 0) return false;
    return true;
  };
  for (const bool sound : {true, false}) {
    SCOPED_TRACE(sound ? "effects on" : "effects off");
    startFight(participant(kTank, "A", "B", 0, 3, 2, 2, 0), participant(kInfantry, "C", "D", 1, 3, 3, 0, 0), sound);
    bool heard = false;
    ASSERT_TRUE(pumpUntil([&] {
      heard = heard || !silent(platform::audio::pullFrames(441));
      return heard || getSkirmexCurrentFrame() >= 40;
    }));
    EXPECT_EQ(heard, sound);
    endByClick();
    platform::audio::pullFrames(441);  // what the mixer held as the buffers went
    EXPECT_TRUE(silent(platform::audio::pullFrames(4410))) << "nothing sounds on after the scene";
  }
  platform::audio::selectOutput(platform::audio::OutputKind::Null);
}
