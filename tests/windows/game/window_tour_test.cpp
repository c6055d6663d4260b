// A tour of the game's windows on a big map of eight sides with many troops each: every window of
// the information menu and the dialogs of the game menu, opened as a player opens them, each taken
// as a picture and found inside the main window's client area and on the desktop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/core/paths.h"
#include "platform/core/rect.h"
#include "platform/ui/desktop.h"
#include "platform/ui/window_manager.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/map/map_window.h"
#include "windows/command/troop_command_window.h"
#include "tests/support/game_script.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"
#include "tools/samplemap/named_tables.h"
#include "world/files/map_builder.h"
#include "world/model/game.h"

namespace {

constexpr int kSize = 96;
constexpr int kTroopsPerSide = 40;

// Eight sides in two rows of four, each with a capital, a city, a factory and an airfield, and a
// block of troops of every land and air weapon beside them.
void writeBigMap(const std::string& path) {
  // The map is built from the tables in KRV_BIN_DIR, so terrain and weapon numbers are looked up
  // by name or scanned for and never written here as numbers.
  const KRVCNamedTables t(KRV_BIN_DIR);
  const int plain = t.land("平地");
  KRVCMapBuilder map(kSize, kSize, plain, t.image(plain));
  map.name("八か国の大陸").dayLimit(90);
  map.data().rules = t.data.ruleSets[0].values;
  const char* names[8] = {"北方連合王国", "赤の共和国", "緑の公国", "黄の帝国", "紫の連邦", "水色の首長国", "橙の自治州", "桃色の合衆国"};
  std::vector<int> weapons;
  // Only named weapons of domains 0 to 2 are collected, each by its index in the weapon table,
  // because that index is what map.troop takes below.
  for (std::size_t w = 0; w < t.data.weapons.size(); ++w)
    if (t.data.weapons[w].domain <= 2 && t.data.weapons[w].name[0] != '\0') weapons.push_back(static_cast<int>(w));
  // An empty list would make the modulo in the troop loop divide by zero. The assertion returns
  // from this helper only, so the caller has to ask for a fatal failure itself.
  ASSERT_FALSE(weapons.empty());
  for (int s = 0; s < 8; ++s) {
    map.side(s, names[s], s == 0 ? 1 : 2, 0, 50000, 99);
    map.productType(s, t.data.products.getProductType(0));
    // Sides 0 to 3 share row 16 and sides 4 to 7 share row 64, with columns 24 apart. Side 5, for
    // example, gets col 12 + 24 x 1 = 36 and row 16 + 48 x 1 = 64. The last column is 84, so the
    // buildings at col + 4 still fit in the 96 columns.
    const int col = 12 + 24 * (s % 4), row = 16 + 48 * (s / 4);
    map.building(col, row, t.land("首都"), s, t.image(t.land("首都")));
    map.building(col + 4, row, t.land("中都市"), s, t.image(t.land("中都市")));
    map.building(col, row + 4, t.land("工場"), s, t.image(t.land("工場")));
    map.building(col + 4, row + 4, t.land("空港"), s, t.image(t.land("空港")));
    map.label(s, names[s], col, row, false);
    for (int i = 0; i < kTroopsPerSide; ++i) {
      // The 40 troops fill five rows of eight. For side 0 (col 12, row 16) they run from hex (6,
      // 23) to hex (13, 27), and the lowest blocks end at row 75. A larger kTroopsPerSide adds
      // rows downwards: the lower sides have room up to row 95, while the upper blocks would run
      // into the lower sides' buildings from row 64.
      const int c = col - 6 + i % 8, r = row + 7 + i / 8;
      // Adding the side number shifts the starting weapon, so neighbouring sides do not field the
      // same sequence; the modulo starts the list again when it is shorter than 40.
      map.troop(s, weapons[(i + s) % weapons.size()], c, r);
    }
  }
  map.equipAsPlaced(t.data.weapons);
  map.write(platform::storedPath(path).c_str());
}

// Gives the client area in screen coordinates. GetClientRect measures from its own corner (0, 0),
// so the rectangle is moved by where that corner lies on the screen; only then can it be compared
// with what GetWindowRect returns.
RECT screenClientOf(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  POINT corner{0, 0};
  ClientToScreen(window, &corner);
  OffsetRect(&client, corner.x, corner.y);
  return client;
}

// One visited window. The rectangle stays all zero when the window did not open, which the checks
// at the end recognise as an empty rectangle.
struct Seen {
  std::string picture;
  RECT window{};
};

}  // namespace

// Works in two halves: while the program runs, each stop only records a rectangle and writes a
// picture, and the comparisons follow once the program has closed. Rectangles are copied because
// the window handles are gone by then.
TEST(WindowTour, EveryWindowOnABigMapOfEightSidesOpensInsideTheMainWindow) {
  qkCApplication app;
  // Every message box is recorded, and any that was shown during the tour is reported as a failure
  // at the end.
  MessageBoxRecorder boxes(IDOK);
  TempDir folder;
  const std::string mapPath = folder.file("big.krm");
  writeBigMap(mapPath);
  // The assertion inside writeBigMap leaves only that function, so without this line the tour
  // would start without its map.
  if (HasFatalFailure()) return;
  struct Child {
    UINT command;
    KRVCGameChild child;
    const char* picture;
  };
  const std::vector<Child> children = {{ID_TROOP_LIST, KRVCChildTroopList, "tour_big_troop_list.png"},
                                       {ID_WEAPON_LIST, KRVCChildWeaponList, "tour_big_weapon_list.png"},
                                       {ID_LAND_INFO, KRVCChildLandInfo, "tour_big_land_info.png"},
                                       {ID_LAND_MOVE, KRVCChildLandMove, "tour_big_land_move.png"},
                                       {ID_LAND_AVOID, KRVCChildLandAvoid, "tour_big_land_avoid.png"},
                                       {ID_LAND_TRANSPORT, KRVCChildLandTransport, "tour_big_land_transport.png"},
                                       {ID_COUNTRY_INFO, KRVCChildCountryInfo, "tour_big_country_info.png"},
                                       {ID_CONDITION_INFO, KRVCChildConditionInfo, "tour_big_condition_info.png"},
                                       {ID_RULE_INFO, KRVCChildRuleInfo, "tour_big_rule_info.png"},
                                       {ID_HISTORY, KRVCChildHistory, "tour_big_history.png"},
                                       {ID_TOOL, KRVCChildTool, "tour_big_tool.png"}};
  struct Dialog {
    UINT command;
    const char* picture;
  };
  const std::vector<Dialog> dialogs = {{ID_CHANGE_PLAYER, "tour_big_change_player.png"},
                                       {ID_ENVIRONMENT, "tour_big_environment.png"},
                                       {ID_RULE_LIST, "tour_big_rule_list.png"},
                                       {ID_PRODUCT_READ, "tour_big_product_read.png"}};
  // These are filled by the steps inside the game's loop and read after it, so they are declared
  // outside the lambda and captured by reference.
  std::vector<Seen> seen;
  RECT client{}, desktop{};
  int troopsOfPlayer = 0;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    // The opening has to be over before a map is loaded and started.
    runUntil(skipOpening(window));
    runInLoop([&, game] {
      ASSERT_TRUE(game->loadMapFile(platform::storedPath(mapPath).c_str())) << game->getLastFileError();
      game->setCurrentSavePath("");
      game->environment().ShowIncome = 0;
      game->setRuleValue(36, 1);  // the clock stands while the player gives orders
      game->startGame(false);
    });
    // Waits until the game takes orders from the local player. The windows are opened and the
    // troops counted in that state, with the clock standing.
    runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    runInLoop([&, window, game] {
      client = screenClientOf(window->getHandle());
      // The desktop rectangle starts at (0, 0) and covers the primary screen only.
      desktop = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      troopsOfPlayer = game->countLiveTroops(game->getLocalCountry());
    });
    for (const Child& c : children) {
      openThroughMenu(main, c.child, c.command);
      runInLoop([&, window] {
        qkCWindow* opened = window->getChild(c.child);
        // An entry is added even when the window is missing, so the number of entries stays fixed
        // and the failure names the picture concerned.
        Seen s{c.picture};
        if (opened) GetWindowRect(opened->getHandle(), &s.window);
        seen.push_back(s);
        platform::backend::writeDesktopPng(testPicturePath(c.picture));
        // The same command goes out a second time, after the picture is taken and before the next
        // window is opened, and only if this window was there.
        if (opened) SendMessageA(window->getHandle(), WM_COMMAND, c.command, 0);
      });
    }
    for (const Dialog& d : dialogs) {
      // Posted and not sent: the step returns at once, and the wait below can watch for the dialog
      // instead of being held up until it closes.
      runInLoop([window, &d] { PostMessageA(window->getHandle(), WM_COMMAND, d.command, 0); });
      runUntil([window] { return windowUpOverMain(window); });
      runInLoop([&] {
        // The wait above has seen a window up over the main one, so the active window is the
        // dialog to measure and close.
        HWND active = GetActiveWindow();
        Seen s{d.picture};
        GetWindowRect(active, &s.window);
        seen.push_back(s);
        platform::backend::writeDesktopPng(testPicturePath(d.picture));
        PostMessageA(active, WM_CLOSE, 0, 0);
      });
      // The next dialog's command must not go out until the main window is active again.
      runUntil([window] { return GetActiveWindow() == window->getHandle(); });
    }
    // The troop command window: the first troop of the player's block is clicked, then twice the
    // hex two to its west, the end of its route.
    runInLoop([&, window, game] {
      auto* map = dynamic_cast<KRVCMapWindow*>(window->getMapWindow());
      ASSERT_NE(map, nullptr);
      const KRVCTroop& first = game->getTroop(game->getLocalCountry(), 0);
      const KRVCPoint start{first.m_col, first.m_row}, end{first.m_col - 2, first.m_row};
      // The map is centred before any click, since the clicks are aimed at pixels worked out from
      // the hex's place in the window.
      map->centreOnHex(start.x, start.y);
      auto click = [map](KRVCPoint hex) {
        const KRVCPoint p = map->hexToPixel(hex.x, hex.y);
        const int size = map->hexSize();
        // Half a hex is added to both coordinates so that the click lands inside the hex and not
        // on its corner.
        SendMessageA(map->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x + size / 2, p.y + size / 2));
      };
      click(start);
      // The first click must have put the map into order entry, otherwise the next two would not
      // set a route.
      ASSERT_TRUE(map->isEntering());
      click(end);
      click(end);
    });
    // Measured in a step of its own, after the one with the clicks has finished. If the map or the
    // command window is missing, the rectangle stays empty and is reported below.
    runInLoop([&, window] {
      auto* map = dynamic_cast<KRVCMapWindow*>(window->getMapWindow());
      Seen s{"tour_big_troop_command.png"};
      if (map && map->getTroopCommandWindow()) GetWindowRect(map->getTroopCommandWindow()->getHandle(), &s.window);
      seen.push_back(s);
      platform::backend::writeDesktopPng(testPicturePath(s.picture));
    });
    closeGameProgram(main);
  });
  EXPECT_EQ(troopsOfPlayer, kTroopsPerSide);
  // Eleven child windows, four dialogs and the troop command window make 16 entries. A step that
  // ended early shows up here.
  ASSERT_EQ(seen.size(), children.size() + dialogs.size() + 1);
  for (const Seen& s : seen) {
    EXPECT_FALSE(IsRectEmpty(&s.window)) << s.picture << " did not open";
    // Top and left are held against the main window's client area, right and bottom against the
    // desktop: a window may reach past the main window's lower right edge but not past the screen.
    EXPECT_GE(s.window.top, client.top) << s.picture << " covers the caption or menu bar";
    EXPECT_GE(s.window.left, client.left) << s.picture;
    EXPECT_LE(s.window.right, desktop.right) << s.picture << " runs off the desktop";
    EXPECT_LE(s.window.bottom, desktop.bottom) << s.picture << " runs off the desktop";
    EXPECT_TRUE(std::filesystem::exists(testPicturePath(s.picture))) << s.picture;
  }
  for (const RecordedBox& box : boxes.boxes()) ADD_FAILURE() << box.text;
}
