// Fights shown through the main window, with the battle step on its own thread as the game clock
// runs it: the battle scene started and ended, the simple result window, the forecast window of
// the weapon choice, and the friendly-fire notice.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "battle/skirmex_scene.h"
#include "engine/clock/engine_ports.h"
#include "engine/combat/battle_step.h"
#include "engine/combat/combat_record.h"
#include "engine/combat/combat_values.h"
#include "engine/executor/troop_executor.h"
#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/backend/window_surfaces.h"
#include "platform/core/message_queue.h"
#include "platform/core/paths.h"
#include "platform/core/window.h"
#include "platform/ui/desktop.h"
#include "shell/app/game_start.h"
#include "shell/app/game_window_context.h"
#include "shell/main/game_notices.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "shell/notices/notice_dialog.h"
#include "tests/engine/combat/scripted_pool.h"
#include "tests/shell/main/main_tests_program.h"
#include "tests/shell/main/without_opening_or_sound.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "windows/battle/attack_forecast_dialog.h"
#include "windows/battle/easy_battle_dialog.h"
#include "world/model/game.h"

namespace {

// Every fight shown, without the bomb animation on the map, fights on the move or sound effects.
void showEveryFightQuietly(KRVCEnvironment& env) {
  env.ShowFight = 1;
  env.FightOfAll = 1;
  env.MapOnBombAnim = 0;
  env.MovingFight = 0;
  env.PlaySE = 0;
}

// Runs the UI thread's messages until done(), looking 10000 times at the most (20 seconds or more:
// a loaded machine gets longer, where a wall-clock bound would give it less).
bool pumpUntil(const std::function<bool()>& done) {
  for (int looks = 0; !done(); ++looks) {
    if (looks > 10000) return false;
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    else std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

template <class Dialog>
Dialog* findDialog() {
  struct Search {
    Dialog* found = nullptr;
  } search;
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (auto* d = dynamic_cast<Dialog*>(qkCWindow::fromHandle(window))) {
          s->found = d;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class MainBattleDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    // Windows paint into surfaces, as in the program.
    platform::backend::installWindowSurfaces();
    platform::setModuleFileNameForTesting(platform::storedPath(mainTestsProgram()));
    world = std::make_unique<KRVCGame>(KRV_BIN_DIR, settings);
    context = std::make_unique<KRVCGameWindowContext>(*world->getGameTables(), *world);
    setWindowContext(context.get());
    registerGameWindows();
    main = new KRVCMainWindow(*world);
    main->createMainWindow();
    ShowWindow(main->getHandle(), SW_SHOW);
    ASSERT_TRUE(world->setMapSize(12, 12));
    installCombatRules(*world);
    for (int c = 0; c < KRVCGame::kCountries; ++c) {
      world->getCountry(c).m_alliance = static_cast<std::uint8_t>(1 << c);
      world->getCountry(c).m_control = c == 0 ? KRVCCountry::Human : KRVCCountry::Computer;
    }
    world->setLocalCountry(0);
    world->getGameStatus().m_viewerMask = 0xFF;
    showEveryFightQuietly(world->environment());
    for (std::size_t w = 0; w < world->getGameTables()->weapons.size() && tank < 0; ++w)
      if (std::strcmp(world->getGameTables()->weapons[w].name, "主力戦車") == 0) tank = static_cast<int>(w);
    ASSERT_GE(tank, 0);
    // Open ground under both troops: the first terrain with a battle-scene background.
    const auto& lands = world->getGameTables()->lands;
    int ground = 0;
    while (ground + 1 < static_cast<int>(lands.size()) && lands[ground].sceneNumber != 1) ++ground;
    for (const int col : {5, 6}) world->getCell(col, 5).m_land = static_cast<std::uint16_t>(ground);
    attacker = addTank(0, 5, 5, "第一戦車隊");
    defender = addTank(1, 6, 5, "赤軍戦車隊");
    world->updateVisibility();
    world->getRandomPool().fill();
    // The battle step's display waits end when the game stops: it must be running.
    world->setRunning(true);
  }
  void TearDown() override {
    world->setRunning(false);
    if (main) DestroyWindow(main->getHandle());
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    setWindowContext(nullptr);
  }
  int addTank(int list, int col, int row, const char* name) {
    const int index = world->allocateTroop(list);
    KRVCTroop& t = world->getTroop(list, index);
    std::strncpy(t.m_name, name, sizeof t.m_name - 1);
    t.m_weapon = static_cast<std::uint16_t>(tank);
    t.m_strength = static_cast<std::uint8_t>(t.getFullStrength());
    t.m_col = static_cast<std::uint8_t>(col);
    t.m_row = static_cast<std::uint8_t>(row);
    t.m_pack = world->getGameTables()->weapons[tank].defaultPack;
    for (int s = 0; s < 5; ++s) t.m_ammo[s] = static_cast<std::uint16_t>(world->getTables().getPackAmmo(tank, t.m_pack, s));
    t.clearCommand();
    world->setHexTroop(col, row, 2, list + 1, index);
    return index;
  }
  // Stores the fight and resolves it on a thread of its own, as the game clock runs the battle step.
  std::thread fightOnTheGameThread(std::atomic<bool>& fought) {
    storeFight();
    return std::thread([this, &fought] {
      runBattle(*world, *main);
      fought = true;
    });
  }
  void storeFight() {
    KRVCCombatRecord record;
    record.setAttackerAt(*world, 0, attacker, 5, 5);
    record.setDefender(*world, 1, defender);
    record.chooseWeapons(*world, true);
    record.forecast(*world);
    record.storeInto(*world);
  }

  WithoutOpeningOrSound programParts;
  KRVCSettingsStore settings;
  std::unique_ptr<KRVCGame> world;
  std::unique_ptr<KRVCGameWindowContext> context;
  KRVCMainWindow* main = nullptr;
  int tank = -1, attacker = -1, defender = -1;
};

TEST_F(MainBattleDisplay, TheSceneStartsThroughTheMainWindowAndItsEndReleasesTheGameThread) {
  world->environment().FightOnSkirmex = 1;
  std::atomic<bool> fought{false};
  std::thread game = fightOnTheGameThread(fought);
  ASSERT_TRUE(pumpUntil([] { return getSkirmexCurrentFrame() >= 95; }));
  EXPECT_TRUE(main->isBattleSceneRunning());
  EXPECT_TRUE(IsWindowVisible(getSkirmexWindow(0)));
  EXPECT_TRUE(IsWindowVisible(getSkirmexWindow(1)));
  EXPECT_FALSE(fought.load());
  SendMessageA(getSkirmexWindow(1), WM_LBUTTONDOWN, 0, 0);  // a click ends the scene
  EXPECT_TRUE(pumpUntil([&] { return fought.load(); }));
  game.join();
  EXPECT_FALSE(main->isBattleSceneRunning());
  EXPECT_EQ(world->getHistoryCount(), 1);
}

// The scene windows go with the main window that owns them, before it: the scene module is shut
// down all the same, and a main window made later starts it afresh.
TEST_F(MainBattleDisplay, AMainWindowMadeAfterAnotherShowsItsScenesToo) {
  ASSERT_TRUE(pumpUntil([&] { return main->hasGameLayout() && getSkirmexWindow(1) != nullptr; }));
  DestroyWindow(main->getHandle());
  EXPECT_EQ(getSkirmexWindow(0), nullptr);
  EXPECT_EQ(getSkirmexCurrentFrame(), -1);
  // A new game and main window, as at the start of this test.
  setWindowContext(nullptr);
  context.reset();
  world.reset();
  SetUp();
  world->environment().FightOnSkirmex = 1;
  storeFight();
  std::atomic<bool> fought{false};
  std::thread game([&] {
    try {
      runBattle(*world, *main);
    } catch (const KRVCThinkProcActionExp&) {
      // stopped: no scene came
    }
    fought = true;
  });
  const bool played = pumpUntil([] { return getSkirmexCurrentFrame() >= 5; });
  if (played) SendMessageA(getSkirmexWindow(1), WM_LBUTTONDOWN, 0, 0);
  else world->setRunning(false);  // releases the battle step's wait
  EXPECT_TRUE(pumpUntil([&] { return fought.load(); }));
  game.join();
  EXPECT_TRUE(played);
}

// The player closes the game while fights are on their way to the screen: none comes up over the
// save prompt, nor while the close waits for the clock to pause; the fights go on all the same.
TEST_F(MainBattleDisplay, FightsArrivingWhileThePlayerClosesShowNoScene) {
  world->environment().FightOnSkirmex = 1;
  world->setSaved(false);
  std::atomic<int> fought{0};
  std::thread fights[2];
  bool promptShown = false, sceneSeen = false;
  auto fight = [&](std::thread& thread) {
    storeFight();
    thread = std::thread([&] {
      runBattle(*world, *main);
      ++fought;
    });
  };
  // Ends a scene that came up, so that the fight goes on; answers when both fights are over.
  auto watch = [&](int fights) {
    return [&, fights] {
      if (HWND scene = getSkirmexWindow(1); scene && IsWindowVisible(scene)) {
        sceneSeen = true;
        SendMessageA(scene, WM_LBUTTONDOWN, 0, 0);
      }
      return fought.load() >= fights;
    };
  };
  const HWND window = main->getHandle();
  runPosted([window] { SendMessageA(window, WM_CLOSE, 0, 0); });
  runUntil([&] {
    if (!::findDialog("確認")) return false;
    promptShown = true;
    fight(fights[0]);
    return true;
  });
  runUntil(watch(1));
  // Not saving: the clock is not waiting for the player, so the window goes at its next pause.
  runInLoop([] { SendMessageA(::findDialog("確認"), WM_COMMAND, IDNO, 0); });
  runInLoop([&] { fight(fights[1]); });
  runUntil(watch(2));
  bool done = false;
  runInLoop([&] { done = true; });
  EXPECT_TRUE(pumpUntil([&] { return done; }));
  for (std::thread& t : fights)
    if (t.joinable()) t.join();
  EXPECT_TRUE(promptShown);
  EXPECT_EQ(fought.load(), 2);
  EXPECT_FALSE(sceneSeen);
  EXPECT_EQ(main->getPendingEndAction(), KRVCMainWindow::kEndWithoutSaving);
}

// The game stops (the player ends it) after a fight asked for its scene and before the main window
// came to the request: the stop releases the fight, whose records go with it, and the request left
// in the queue shows no scene from them.
TEST_F(MainBattleDisplay, ASceneAskedForBeforeTheGameStoppedIsNotStartedFromTheGoneRecords) {
  ASSERT_TRUE(pumpUntil([&] { return main->hasGameLayout() && getSkirmexWindow(1) != nullptr; }));
  std::atomic<int> done{0};
  auto* participants = new KRVCSkirmexParticipant[2];
  fillSkirmexParticipants(*world, std::array<int, 2>{1, 0}.data(), participants);
  main->startBattleScene(participants, false, &done);
  // What stopping the game thread does with the fights on their way to the screen.
  main->holdFightDisplays(true);
  main->holdFightDisplays(false);
  EXPECT_EQ(done.load(), 1);
  delete[] participants;
  int looks = 0;
  EXPECT_TRUE(pumpUntil([&] { return ++looks > 50; }));
  EXPECT_EQ(getSkirmexCurrentFrame(), -1);
  EXPECT_FALSE(IsWindowVisible(getSkirmexWindow(1)));
  EXPECT_FALSE(main->isBattleSceneRunning());
}

// A stop holds the fights while a fight hands its scene to the main window: whichever comes first,
// the fight is released. Held between the hand-over's test of the hold and its registration of the
// flag, the fight would wait for ever on a flag nobody sets, and the stop with it. The hold is
// swept across the hand-over, round after round.
TEST_F(MainBattleDisplay, AStopsHoldRacingASceneHandOverAlwaysReleasesTheFight) {
  auto* participants = new KRVCSkirmexParticipant[2];
  fillSkirmexParticipants(*world, std::array<int, 2>{1, 0}.data(), participants);
  constexpr int kRounds = 3000;
  std::atomic<int> asked{0}, handed{0};
  std::array<std::atomic<int>, 2> done{};
  // The fights, one a round, each handed over as soon as its round is asked for.
  std::thread steps([&] {
    for (int round = 1; round <= kRounds; ++round) {
      while (asked.load() < round) {
      }
      main->startBattleScene(participants, false, &done[round % 2]);
      handed = round;
    }
  });
  int stranded = 0;
  for (int round = 1; round <= kRounds; ++round) {
    done[round % 2] = 0;
    asked = round;
    // The hold lands a little later each round, before, during and after the hand-over.
    for (int spin = 0; spin < round % 300; spin = spin + 1) std::atomic_signal_fence(std::memory_order_seq_cst);
    main->holdFightDisplays(true);
    while (handed.load() < round) {
    }
    if (done[round % 2].load() == 0) ++stranded;
    // Frees a stranded fight, so that the rounds go on, then lets the next fight show its scene.
    main->holdFightDisplays(true);
    main->holdFightDisplays(false);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  steps.join();
  delete[] participants;
  EXPECT_EQ(stranded, 0);
  EXPECT_FALSE(main->isBattleSceneRunning());
}

// The player minimises the game while a scene plays: the scene stops there and then, rather than
// playing on behind hidden windows to an end that would release the next fight's scene; a scene
// asked for as the window went down shows nothing, and the fights go on.
TEST_F(MainBattleDisplay, MinimisingEndsThePlayingSceneAndShowsNoSceneAskedForMeanwhile) {
  world->environment().FightOnSkirmex = 1;
  std::atomic<bool> fought{false};
  std::thread game = fightOnTheGameThread(fought);
  ASSERT_TRUE(pumpUntil([] { return getSkirmexCurrentFrame() >= 5; }));
  SendMessageA(main->getHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(pumpUntil([&] { return fought.load(); }));
  game.join();
  EXPECT_TRUE(IsIconic(main->getHandle()));
  EXPECT_EQ(getSkirmexCurrentFrame(), -1);
  EXPECT_FALSE(IsWindowVisible(getSkirmexWindow(0)));
  EXPECT_FALSE(IsWindowVisible(getSkirmexWindow(1)));

  // Restored, a fight asks for its scene, and the window is minimised before it comes up.
  ShowWindow(main->getHandle(), SW_RESTORE);
  std::atomic<int> done{0};
  auto* participants = new KRVCSkirmexParticipant[2];
  fillSkirmexParticipants(*world, std::array<int, 2>{1, 0}.data(), participants);
  main->startBattleScene(participants, false, &done);
  ShowWindow(main->getHandle(), SW_MINIMIZE);
  bool played = false;
  EXPECT_TRUE(pumpUntil([&] {
    played = played || getSkirmexCurrentFrame() >= 0 || IsWindowVisible(getSkirmexWindow(1));
    return done.load() == 1;
  }));
  delete[] participants;
  EXPECT_FALSE(played);
  EXPECT_FALSE(main->isBattleSceneRunning());
}

TEST_F(MainBattleDisplay, TheSimpleResultWindowShowsTheFightAndClosesItself) {
  world->environment().FightOnSkirmex = 0;
  std::atomic<bool> fought{false};
  std::thread game = fightOnTheGameThread(fought);
  // The window runs on the game thread, which goes on only once it has closed itself.
  KRVCEasyBattleDialog* dialog = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    dialog = findDialog<KRVCEasyBattleDialog>();
    return dialog != nullptr && IsWindowVisible(dialog->getHandle());
  }));
  EXPECT_FALSE(fought.load());
  EXPECT_TRUE(pumpUntil([&] { return fought.load(); }));
  game.join();
  EXPECT_EQ(findDialog<KRVCEasyBattleDialog>(), nullptr);
}

TEST_F(MainBattleDisplay, TheWeaponChoiceBeforeAFightOpensOverTheMainWindow) {
  world->environment().FightOnSkirmex = 0;
  world->environment().ShowFight = 0;
  world->environment().SelArms = 1;
  world->environment().SelArmsKind = 1;
  KRVCWorldTroopExecutor executor;
  executor.bind(*world);
  executor.setBattleDisplay(main);
  KRVCTroop& t = world->getTroop(0, attacker);
  t.m_command.code = KRVCActionAttack;
  t.m_command.flags |= KRVCTroopCommand::Player;
  t.m_command.argument1 = (defender << 16) | 1;
  std::atomic<bool> stepped{false};
  std::thread game([&] {
    executor.stepTroop(0, attacker);
    stepped = true;
  });
  KRVCSelAttackArmsDialog* dialog = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (dialog = findDialog<KRVCSelAttackArmsDialog>()) != nullptr; }));
  PostMessageA(dialog->getHandle(), WM_COMMAND, MAKEWPARAM(KRVCSelAttackArmsDialog::kCallOff, BN_CLICKED), 0);
  EXPECT_TRUE(pumpUntil([&] { return stepped.load(); }));
  game.join();
  // Called off: no fight, the order stays.
  EXPECT_EQ(world->getHistoryCount(), 0);
  EXPECT_EQ(world->getTroop(0, attacker).m_command.code, KRVCActionAttack);
}

// A misfire the player sees: the battle step asks the main window, which shows the notice the
// program registered, and the fight goes on only once it has closed.
TEST_F(MainBattleDisplay, AMisfireShowsTheFriendlyFireNoticeAndTheFightWaitsForIt) {
  world->environment().ShowFight = 0;
  world->setRuleValue(KRVCRuleFriendlyFire, 1);
  world->getCell(7, 5).m_land = world->getCell(5, 5).m_land;
  const int far = addTank(1, 7, 5, "赤軍砲兵隊");
  world->updateVisibility();
  KRVCCombatRecord record;
  record.setAttackerAt(*world, 0, attacker, 5, 5);
  record.setDefender(*world, 1, far);
  record.attacker().slot = 0;
  record.forecast(*world);
  record.storeInto(*world);
  scriptPool(world->getRandomPool(), {0, 0});  // the misfire roll, then where the shot lands
  std::atomic<bool> fought{false};
  std::thread game([&] {
    runBattle(*world, *main);
    fought = true;
  });
  KRVCEventNotice* notice = nullptr;
  // The dialog exists a moment before it is shown: wait for it to be on screen.
  const bool opened = pumpUntil([&] {
    notice = findDialog<KRVCEventNotice>();
    return notice != nullptr && IsWindowVisible(notice->getHandle());
  });
  if (opened) {
    EXPECT_FALSE(fought.load());
    // A click closes it, as a player does.
    PostMessageA(notice->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  }
  EXPECT_TRUE(pumpUntil([&] { return fought.load(); }));
  game.join();
  ASSERT_TRUE(opened);
  EXPECT_EQ(findDialog<KRVCEventNotice>(), nullptr);
  // The shot went astray: the troop aimed at is untouched.
  EXPECT_EQ(world->getTroop(1, far).m_strength, world->getTroop(1, far).getFullStrength());
}

// The game program's start options, which the program tests of this binary hand to its run().
}  // namespace
extern KRVCGameStartOptions g_startOptions;
namespace {

// Runs the game program once on the sample data, under a program name (and settings file) of its own.
void runGameProgram(std::function<void(KRVCMainWindow&)> steps, const std::string& programName) {
  platform::setModuleFileNameForTesting(platform::storedPath(std::string(KRV_BIN_DIR) + "/" + programName));
  g_startOptions.dataFolder = KRV_BIN_DIR;
  g_startOptions.afterStart = std::move(steps);
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  g_startOptions = {};
}

// The fights the history holds. Only these: the computer players' first orders (their production
// starts) land in the history at their own pace, before or after the fight.
int fightsInHistory(const KRVCGame& game) {
  int fights = 0;
  for (int i = 0; i < game.getHistoryCount(); ++i) fights += game.getHistoryEntry(i).kind == KRVCHistoryBattle;
  return fights;
}

// The scene's own end, caught on its way to the attacker's window while both windows still stand
// above the game with the last frame: a loaded machine may hold the test's steps back for the whole
// scene, which then ends by itself before any step could look at it.
WNDPROC g_sceneWindowProc = nullptr;
std::function<void()> g_beforeTheSceneEnds;
LRESULT catchTheSceneEnd(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SCENE_END && g_beforeTheSceneEnds) std::exchange(g_beforeTheSceneEnds, nullptr)();
  return CallWindowProcA(g_sceneWindowProc, window, message, wParam, lParam);
}

// The demolition hit's explosion and the missile impact's redraw go to the program's map window
// and hold the game thread until the map has played them; found stopped, they end the procedure.
TEST_F(MainBattleDisplay, ADemolitionHitAndAMissileImpactWaitForTheMap) {
  ASSERT_TRUE(pumpUntil([&] { return main->hasGameLayout() && main->getMapWindow() != nullptr; }));
  world->environment().MapOnBombAnim = 1;
  world->environment().ShowBuildDialog = 0;
  // A building of the red side, neither a capital nor a bridge, strong enough to stand two hits.
  const KRVCPoint hex{6, 6};
  int land = 0;
  const auto& tables = world->getTables();
  while (land < tables.getLandCount() && (tables.getLandCategory(land) == 11 || tables.getLandCategory(land) == 19)) ++land;
  ASSERT_LT(land, tables.getLandCount());
  world->getCell(hex.x, hex.y).m_land = static_cast<std::uint16_t>(land);
  KRVCBuilding building;
  building.m_land = static_cast<std::uint8_t>(land);
  building.m_owner = 2;
  building.m_col = hex.x;
  building.m_row = hex.y;
  building.m_durability = 250;
  world->getBuildings().push_back(building);
  world->getOccupancy(hex.x, hex.y).m_building = static_cast<std::uint16_t>(world->getBuildings().size());

  // Each wait ends only when this thread has let the map window play the effect.
  auto waitsForTheMap = [&](const char* what, std::function<void()> effect) {
    std::atomic<bool> done{false};
    std::thread game([&] {
      effect();
      done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done.load()) << what << " did not wait for the map";
    EXPECT_TRUE(pumpUntil([&] { return done.load(); })) << what;
    game.join();
  };
  waitsForTheMap("the demolition hit", [&] { EXPECT_FALSE(world->destroyAt(0, attacker, hex.x, hex.y)); });
  EXPECT_LT(world->findBuildingAt(hex.x, hex.y)->m_durability, 250);
  waitsForTheMap("the missile impact", [&] { gameNotices().showMissileImpact(hex.x, hex.y); });

  // A stopped game: the hit is booked up to its explosion, then the procedure ends.
  world->setRunning(false);
  const int durability = world->findBuildingAt(hex.x, hex.y)->m_durability;
  EXPECT_THROW(world->destroyAt(0, attacker, hex.x, hex.y), KRVCThinkProcActionExp);
  EXPECT_LT(world->findBuildingAt(hex.x, hex.y)->m_durability, durability);
  EXPECT_THROW(gameNotices().showMissileImpact(hex.x, hex.y), KRVCThinkProcActionExp);
}

// A side taken out by its surrender: the panel is told to show the new state of its troop and hex.
TEST_F(MainBattleDisplay, ASurrenderRefreshesThePanel) {
  ASSERT_TRUE(pumpUntil([&] { return main->hasGameLayout() && main->getPanel() != nullptr; }));
  HWND panel = main->getPanel()->getHandle();
  ASSERT_NE(panel, nullptr);
  MSG msg;
  while (PeekMessageA(&msg, panel, 0, 0, PM_REMOVE)) {
  }
  // Hidden, the main window shows no notice that would hold this thread.
  ShowWindow(main->getHandle(), SW_HIDE);
  for (int side : {0, 1}) world->getCountry(side).m_playState = KRVCCountry::InPlay;
  world->takeOutSurrenderedCountry(1);
  for (UINT message : {WM_PANEL_REDRAW, WM_PANEL_REFRESH_TROOP, WM_PANEL_REFRESH_HEX})
    EXPECT_TRUE(PeekMessageA(&msg, panel, message, message, PM_REMOVE)) << message;
}

// The game program itself on the sample map: a fight the battle step shows goes to the main
// window, whose battle scene stands above every window of the game until a click ends it and the
// battle step goes on; with the scene switched off the next fight shows the simple result window.
TEST(GameBattleScene, AShownFightPlaysItsSceneAboveTheGameAndHandsBack) {
  auto app = std::make_unique<qkCApplication>();
  MessageBoxRecorder boxes(IDYES);
  const std::string programName = "shell_main_battle_" + std::to_string(getpid());
  std::thread battle;
  std::atomic<bool> fought{false};
  bool looked = false, sceneOnTop = false, bothWindowsPainted = false, sceneWritten = false, resultWritten = false;
  std::uint32_t marks[2] = {0, 0};
  int fightsBefore = 0;
  int own = -1, attacker = -1, defenderList = -1, defender = -1;
  // The first troop of the player's side attacks the first troop of another side, on a thread of
  // its own as the game clock runs the battle step.
  auto startFight = [&](KRVCMainWindow* window, KRVCGame* game) {
    const KRVCTroop& a = game->getTroop(own, attacker);
    KRVCCombatRecord record;
    record.setAttackerAt(*game, own, attacker, a.m_col, a.m_row);
    record.setDefender(*game, defenderList, defender);
    record.attacker().slot = 0;
    record.defender().slot = 0;
    record.forecast(*game);
    record.storeInto(*game);
    fought = false;
    battle = std::thread([&fought, window, game] {
      try {
        runBattle(*game, *window);
      } catch (const KRVCThinkProcActionExp&) {
        // stopped: the display never came
      }
      fought = true;
    });
  };
  // Gives up on a display that does not come: the failure is reported and the battle step released.
  auto giveUp = [](KRVCGame* game, const char* what) {
    ADD_FAILURE() << what;
    game->setRunning(false);
  };
  // 3000 looks, one every 20 ms or later: a minute or more.
  auto waitFor = [](std::function<bool()> done) {
    auto looks = std::make_shared<int>(0);
    runUntil([done, looks] { return done() || ++*looks > 3000; });
  };
  runGameProgram(
      [&](KRVCMainWindow& main) {
        KRVCMainWindow* window = &main;
        KRVCGame* game = &main.world();
        runInLoop([window] { window->buildGameLayout(); });
        runInLoop([game] {
          const std::string map = platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm");
          ASSERT_TRUE(game->loadMapFile(map.c_str())) << game->getLastFileError();
          game->startGame(false);
        });
        // The paused game still plays its first minute, and the computer players their pass of it:
        // the fights below must meet neither.
        runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry() && computerPlayersRest(window); });
        auto lookAtScene = [&, window](bool click) {
          looked = true;
          EXPECT_TRUE(window->isBattleSceneRunning());
          const std::vector<HWND> order = platform::ui::topLevelWindowsBottomUp();
          ASSERT_GE(order.size(), 3u);
          const HWND top[2] = {order[order.size() - 1], order[order.size() - 2]};
          sceneOnTop = (top[0] == getSkirmexWindow(0) || top[0] == getSkirmexWindow(1)) &&
                       (top[1] == getSkirmexWindow(0) || top[1] == getSkirmexWindow(1));
          platform::gfx::Surface desktop(1, 1, platform::gfx::PixelFormat::Xrgb32);
          platform::backend::composeDesktop(desktop);
          // Each window shows a picture of its own, not a plain fill (a handful of colours): late in
          // the scene large flat explosions cover much of it, and 41 colours were seen there.
          bothWindowsPainted = true;
          for (int side = 0; side < 2; ++side) {
            RECT r{};
            GetWindowRect(getSkirmexWindow(side), &r);
            std::set<std::uint32_t> colours;
            for (int y = r.top + 10; y < r.bottom - 10; y += 7)
              for (int x = r.left + 10; x < r.right - 10; x += 7) colours.insert(desktop.getRgb(x, y));
            bothWindowsPainted = bothWindowsPainted && colours.size() > 24;
          }
          // The side mark before each troop's name is in its side's colour: the player's BLUE
          // attacker blue, the RED defender red.
          for (int side = 0; side < 2; ++side) {
            RECT r{};
            GetWindowRect(getSkirmexWindow(side), &r);
            const int nameLeft = r.right - r.left > 500 ? 340 : 150;
            marks[side] = desktop.getRgb(r.left + nameLeft - 18, r.top + 28);
          }
          std::filesystem::create_directories(KRV_PNG_DIR);
          sceneWritten = platform::backend::writeDesktopPng(std::string(KRV_PNG_DIR) + "/battle_scene_game.png");
          if (click) SendMessageA(getSkirmexWindow(1), WM_LBUTTONDOWN, 0, 0);  // a click ends the scene
        };
        runInLoop([lookAtScene] {
          g_beforeTheSceneEnds = [lookAtScene] { lookAtScene(false); };
          g_sceneWindowProc = reinterpret_cast<WNDPROC>(
              SetWindowLongPtrA(getSkirmexWindow(0), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&catchTheSceneEnd)));
        });
        runInLoop([&, window, game] {
          showEveryFightQuietly(game->environment());
          game->environment().FightOnSkirmex = 1;
          game->getGameStatus().m_viewerMask = 0xFF;
          own = game->getLocalCountry();
          for (int list = 0; list < KRVCGame::kCountries; ++list)
            for (int i = 0; i < game->getTroopCount(list); ++i) {
              const KRVCTroop* t = game->findTroop(list, i);
              if (t == nullptr || t->getAliveState() != 1) continue;
              if (list == own && attacker < 0) attacker = i;
              if (list != own && defender < 0) defenderList = list, defender = i;
            }
          ASSERT_GE(attacker, 0);
          ASSERT_GE(defender, 0);
          ASSERT_TRUE(game->isRunning());
          fightsBefore = fightsInHistory(*game);
          startFight(window, game);
        });
        // The scene is looked at by the very step that sees it far enough on, or else as it ends by
        // itself (catchTheSceneEnd): on a loaded machine the next step may come only after the scene.
        auto looks = std::make_shared<int>(0);
        runUntil([&, game, looks, lookAtScene] {
          if (looked) return true;
          const bool playing = getSkirmexCurrentFrame() >= 95;
          if (!playing && ++*looks <= 3000) return false;
          if (playing) lookAtScene(true);
          else giveUp(game, "the battle scene did not play");
          return true;
        });
        runUntil([&] { return fought.load(); });
        runInLoop([&, window, game] {
          battle.join();
          g_beforeTheSceneEnds = nullptr;
          SetWindowLongPtrA(getSkirmexWindow(0), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_sceneWindowProc));
          EXPECT_FALSE(window->isBattleSceneRunning());
          EXPECT_FALSE(IsWindowVisible(getSkirmexWindow(0)));
          EXPECT_FALSE(IsWindowVisible(getSkirmexWindow(1)));
          EXPECT_EQ(fightsInHistory(*game), fightsBefore + 1);
          // The next fight without the scene: the simple result window, on the battle step's thread.
          game->environment().FightOnSkirmex = 0;
          startFight(window, game);
        });
        waitFor([] {
          KRVCEasyBattleDialog* d = findDialog<KRVCEasyBattleDialog>();
          return d != nullptr && IsWindowVisible(d->getHandle());
        });
        // Time for it and its button to paint (it closes itself 2.5 s on), then a picture while the
        // game waits for it.
        auto shownAt = std::make_shared<std::chrono::steady_clock::time_point>();
        runInLoop([shownAt] { *shownAt = std::chrono::steady_clock::now(); });
        runUntil([shownAt] { return std::chrono::steady_clock::now() - *shownAt > std::chrono::milliseconds(1000); });
        runInLoop([&, game] {
          if (findDialog<KRVCEasyBattleDialog>() == nullptr) return giveUp(game, "no simple result window");
          EXPECT_FALSE(fought.load());
          resultWritten = platform::backend::writeDesktopPng(std::string(KRV_PNG_DIR) + "/easy_result_game.png");
        });
        // It closes by itself.
        runUntil([&] { return fought.load(); });
        runInLoop([&, window, game] {
          battle.join();
          EXPECT_EQ(findDialog<KRVCEasyBattleDialog>(), nullptr);
        });
        runUntil([window] { return closeOnceComputerPlayersRest(window); });
      },
      programName);
  if (battle.joinable()) battle.join();
  app.reset();  // the program's settings are written as it goes
  std::error_code ignored;
  std::filesystem::remove(std::string(KRV_BIN_DIR) + "/" + programName + ".ini", ignored);
  EXPECT_TRUE(sceneOnTop);
  EXPECT_TRUE(bothWindowsPainted);
  EXPECT_TRUE(sceneWritten);
  EXPECT_TRUE(resultWritten);
  const auto channel = [](std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); };
  EXPECT_EQ(own, 0);
  EXPECT_GT(channel(marks[0], 0), channel(marks[0], 16) + 80) << std::hex << "attacker's mark " << marks[0];
  if (defenderList == 1) {
    EXPECT_GT(channel(marks[1], 16), channel(marks[1], 0) + 80) << std::hex << "defender's mark " << marks[1];
  }
  EXPECT_TRUE(boxes.boxes().empty());
}

}  // namespace
