// The notices in a running game of the sample map: the income report the game thread asks for, the
// building notices' bar, the defeat notice's fade and the fuel-crash popup, each with its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/application.h"
#include "framework/gdi/bitmap.h"
#include "platform/backend/compositor.h"
#include "platform/ui/input.h"
#include "platform/ui/window_manager.h"
#include "shell/main/handed_wait.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "shell/notices/defeat_notice.h"
#include "shell/notices/notice_dialog.h"
#include "shell/notices/picture_blend.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tools/gamepictures/notice_bands.h"
#include "world/data/data_path.h"
#include "world/model/building.h"
#include "world/model/game.h"

namespace {

// The first top-level window of this program that is a popup dialog other than the main window.
HWND findPopup(HWND main) {
  struct Search {
    HWND main, found;
  } search{main, nullptr};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if (window == s->main || !IsWindowVisible(window) || GetWindow(window, GW_OWNER) != s->main) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The colours of a picture of the notices' band size, row by row.
std::vector<std::uint32_t> bandPixels(HBITMAP picture) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 224;
  info.bmiHeader.biHeight = 168;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(224 * 168);
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, picture, 0, 168, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// The band of a sheet that names the building: the one named as the terrain is, or else after the
// kind the terrain's name ends with (a weapons factory is a factory), or else the band of a
// building in general.
int bandNaming(const std::string& land, const char* const* names) {
  int best = 1;
  std::size_t longest = 0;
  for (int band = 0; band < kNoticeBandCount; ++band) {
    const std::string name = names[band];
    if (name.empty() || name.size() <= longest || name.size() > land.size()) continue;
    if (land.compare(land.size() - name.size(), name.size(), name) == 0) best = band, longest = name.size();
  }
  return best;
}

const KRVCBuilding* firstBuilding(const KRVCGame& game) {
  for (const KRVCBuilding& b : game.getBuildings())
    if (b.m_owner != 0) return &b;
  return game.getBuildings().empty() ? nullptr : &game.getBuildings().front();
}

}  // namespace

TEST(NoticeBands, BuildingKindsChooseTheirBand) {
  struct Case {
    int kind, category, occupation, destruction;
  } cases[] = {{0, 11, 0, 0}, {4, 14, 0, 0}, {12, 22, 12, 11}, {13, 20, 1, 1}, {-1, 12, 1, 1}, {3, 10, 3, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(occupationBandOf(c.kind), c.occupation) << c.kind;
    EXPECT_EQ(destructionBandOf(c.kind, c.category), c.destruction) << c.kind << "/" << c.category;
  }
}

// The building notices of the running game show, for every building terrain of the data, the band
// of their sheet that names that building.
TEST(Notices, EachBuildingsNoticeNamesItsBuilding) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  std::vector<std::string> wrong;
  int buildings = 0;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runInLoop([&, window, game] {
      struct Sheet {
        const char* file;
        const char* const* names;
      };
      const auto& lands = game->getGameTables()->lands;
      for (int index = 0; index < static_cast<int>(lands.size()); ++index) {
        if (!lands[index].isBuilding()) continue;
        ++buildings;
        KRVCBuilding building{};
        building.m_land = static_cast<std::uint8_t>(index);
        building.m_owner = 1;
        building.m_durability = lands[index].durability;
        building.m_occupation = lands[index].occupationStrength;
        KRVCOccupationNotice occupation(window, *game, building, building, 1);
        KRVCDestructionNotice destruction(window, *game, building, building, 0);
        for (const auto& [notice, sheet] : {std::pair<KRVCNoticeDialog*, Sheet>{&occupation, {"occupation.bmp", kOccupationBandNames}},
                                            std::pair<KRVCNoticeDialog*, Sheet>{&destruction, {"destruction.bmp", kDestructionBandNames}}}) {
          const int band = bandNaming(lands[index].name, sheet.names);
          qkCBitmap expected;
          const RECT piece{0, 168 * band, 224, 168 * band + 168};
          expected.loadFileRect(makeDataPath(sheet.file, KRVCDataFolderBitmap).c_str(), piece);
          if (!notice->picture() || bandPixels(notice->picture()) != bandPixels(expected))
            wrong.push_back(std::string(lands[index].name) + " " + sheet.file + " should show " + sheet.names[band]);
        }
      }
    });
    closeGameProgram(main);
  });
  EXPECT_GE(buildings, 12);
  for (const std::string& w : wrong) ADD_FAILURE() << w;
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST(NoticeBlend, ChannelsMixInSixteenths) {
  EXPECT_EQ(blendChannel(200, 40, 0), 200);
  EXPECT_EQ(blendChannel(200, 40, 16), 40);
  EXPECT_EQ(blendChannel(200, 40, 8), 120);
  EXPECT_EQ(blendChannel(255, 0, 1), 239);
}

TEST(Notices, IncomeReportFromTheGameAndTheBuildingNotices) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool incomeShown = false, incomeClosed = false, incomeClosedByRightClick = false;
  const HCURSOR moving = LoadCursorA(nullptr, IDC_SIZEALL);
  HCURSOR forcedWhileShown = moving, forcedAfter = nullptr;
  int destructionStart = -1, destructionAfterClick = -1;
  bool closeArmedAfterClick = false, repairGrows = false, destructionShrinks = false;
  std::string pictures[3];
  // Shared with the steps, which run after the start steps have returned.
  KRVCDestructionNotice* shrinks = nullptr;
  KRVCBuilding before{}, after{};
  KRVCDefeatNotice* defeat = nullptr;
  bool defeatClosed = false;
  int defeatFirstRowEnd = -1, defeatSecondRowWhite = 0;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    // The game thread's request as it comes every six hours, here while a map drag forces the
    // pointer's shape: the report lifts it while it stands and gives it back.
    runInLoop([&, window] {
      app.setCursor(moving);
      PostMessageA(window->getHandle(), WM_MAIN_SHOW_INCOME, 1234, 0);
    });
    runUntil([window] { return findPopup(window->getHandle()) != nullptr; });
    runInLoop([&, window] {
      HWND popup = findPopup(window->getHandle());
      incomeShown = popup != nullptr;
      forcedWhileShown = app.getForcedCursor();
      pictures[0] = testPicturePath("notice_income.png");
      platform::backend::writeDesktopPng(pictures[0]);
      SendMessageA(popup, WM_COMMAND, 1000, 0);
    });
    runUntil([&, window] { return findPopup(window->getHandle()) == nullptr; });
    runInLoop([&] {
      incomeClosed = true;
      forcedAfter = app.getForcedCursor();
      app.setCursor(nullptr);
    });
    // The next report closed as a player does, by a right click on its face.
    runInLoop([window] { PostMessageA(window->getHandle(), WM_MAIN_SHOW_INCOME, 99, 0); });
    runUntil([window] { return findPopup(window->getHandle()) != nullptr; });
    runInLoop([window] {
      RECT r;
      GetWindowRect(findPopup(window->getHandle()), &r);
      platform::ui::injectMouseMove(r.left + 40, r.top + 80);
      platform::ui::injectClick(platform::ui::MouseButton::Right, r.left + 40, r.top + 80);
    });
    auto tries = std::make_shared<int>(0);
    runUntil([window, tries] { return findPopup(window->getHandle()) == nullptr || ++*tries > 250; });
    runInLoop([&, window] {
      incomeClosedByRightClick = findPopup(window->getHandle()) == nullptr;
      if (HWND popup = findPopup(window->getHandle())) SendMessageA(popup, WM_CLOSE, 0, 0);
    });
    runUntil([window] { return findPopup(window->getHandle()) == nullptr; });
    // A building destroyed from whole to nothing: the bar runs down until a click ends it.
    // The notices are the caller's objects for one modal show, as the game makes them.
    runInLoop([&, window, game] {
      const KRVCBuilding* building = firstBuilding(*game);
      ASSERT_NE(building, nullptr);
      before = *building, after = *building;
      const KRVCLand& land = game->getGameTables()->lands[before.m_land];
      before.m_durability = land.durability;
      after.m_durability = 0;
      KRVCDestructionNotice grows(window, *game, before, after, 1);
      repairGrows = grows.nextBarValue() == 1;
      runPosted([&, window, game] {
        KRVCDestructionNotice notice(window, *game, after, before, 0);
        destructionShrinks = notice.nextBarValue() == 99;
        shrinks = &notice;
        notice.create();
        shrinks = nullptr;
      });
    });
    // Inside the notice's own loop: the first steps, then a click.
    runUntil([&] { return shrinks && shrinks->getBarStep() >= 3; });
    runInLoop([&] {
      destructionStart = shrinks->getShownValue();
      pictures[1] = testPicturePath("notice_destruction.png");
      platform::backend::writeDesktopPng(pictures[1]);
      SendMessageA(shrinks->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
      destructionAfterClick = shrinks->getShownValue();
      closeArmedAfterClick = shrinks->isCloseTimerArmed() && !shrinks->isBarRunning();
      SendMessageA(shrinks->getHandle(), WM_CLOSE, 0, 0);
    });
    // The defeat notice fades to its second picture about a second after it opens.
    runInLoop([&, window, game] {
      runPosted([&, window, game] {
        KRVCDefeatNotice notice(window, *game, 1, KRVCDefeatNotice::kCapitalTaken, KRVCSoundAccess{});
        defeat = &notice;
        notice.create();
        defeat = nullptr;
        defeatClosed = true;
      });
    });
    runUntil([&] { return defeat && defeat->getBlendStep() >= 24; }, 50);
    runInLoop([&] {
      // The side's name and the reason are one sentence on the first row; the second stays empty.
      HDC dc = GetDC(defeat->getHandle());
      auto white = [dc](int x, int y) {
        const COLORREF c = GetPixel(dc, x, y);
        return GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200;
      };
      for (int y = 219; y < 235; ++y)
        for (int x = 0; x < 336; ++x)
          if (white(x, y)) defeatFirstRowEnd = std::max(defeatFirstRowEnd, x);
      for (int y = 241; y < 257; ++y)
        for (int x = 0; x < 336; ++x) defeatSecondRowWhite += white(x, y) ? 1 : 0;
      ReleaseDC(defeat->getHandle(), dc);
      pictures[2] = testPicturePath("notice_defeat.png");
      platform::backend::writeDesktopPng(pictures[2]);
      SendMessageA(defeat->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    });
    runUntil([&] { return defeatClosed; });
    closeGameProgram(main);
  });
  EXPECT_TRUE(incomeShown);
  EXPECT_TRUE(incomeClosed);
  EXPECT_TRUE(incomeClosedByRightClick);
  EXPECT_EQ(forcedWhileShown, nullptr);
  EXPECT_EQ(forcedAfter, moving);
  EXPECT_TRUE(repairGrows);
  EXPECT_TRUE(destructionShrinks);
  EXPECT_GT(destructionStart, 0);
  EXPECT_LT(destructionStart, 100);
  EXPECT_EQ(destructionAfterClick, 0);
  EXPECT_TRUE(closeArmedAfterClick);
  // The reason alone is twelve full-width characters (192 pixels) from x 12.
  EXPECT_GT(defeatFirstRowEnd, 12 + 192);
  EXPECT_EQ(defeatSecondRowWhite, 0);
  for (const std::string& png : pictures) EXPECT_TRUE(std::filesystem::exists(png)) << png;
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST(Notices, AnIncomeReportTheClockGaveUpWaitingForClosesWithoutSettingItsWait) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  std::atomic<bool> gaveUp{false};
  bool handedWhileWaiting = false, withdrawn = false, closed = false;
  std::thread clock;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    startSampleGame(main);
    // The clock asks for the report and waits; then a stop holds the fight displays and the clock
    // gives up its wait while the report is still open.
    runInLoop([&, window] {
      clock = std::thread([&, window] {
        window->showIncome(window->world().getLocalCountry(), 1234);
        gaveUp = true;
      });
    });
    runUntil([&, window] { return findPopup(window->getHandle()) != nullptr; });
    runInLoop([&, window] {
      handedWhileWaiting = !gaveUp.load() && incomeWait().isHanded();
      window->holdFightDisplays(true);
    });
    runUntil([&] { return gaveUp.load(); });
    runInLoop([&, window] {
      withdrawn = !incomeWait().isHanded();
      // Closing it sets nothing: the clock's event is gone.
      SendMessageA(findPopup(window->getHandle()), WM_COMMAND, 1000, 0);
    });
    runUntil([&, window] { return findPopup(window->getHandle()) == nullptr; });
    runInLoop([&, window] {
      closed = true;
      window->holdFightDisplays(false);
      clock.join();  // it has given up already
    });
    closeGameProgram(main);
  });
  EXPECT_TRUE(handedWhileWaiting);
  EXPECT_TRUE(withdrawn);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST(Notices, TheFuelCrashPopupOfTheTroopPassClosesByItself) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool shown = false, closedByItself = false;
  std::string picture;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runInLoop([&, window, game] {
      runPosted([&, window, game] {
        const int side = game->getLocalCountry();
        int troop = 0;
        while (troop < game->getTroopCount(side) && !game->getTroop(side, troop).m_inUse) ++troop;
        KRVCEventNotice notice(window, *game, 0, side, troop);
        notice.create();
        closedByItself = notice.getResult() == 1;
      });
    });
    runUntil([&, window] { return findPopup(window->getHandle()) != nullptr; });
    runInLoop([&, window] {
      shown = true;
      picture = testPicturePath("notice_fuel_crash.png");
      platform::backend::writeDesktopPng(picture);
    });
    runUntil([&] { return closedByItself; }, 100);
    closeGameProgram(main);
  });
  EXPECT_TRUE(shown);
  EXPECT_TRUE(closedByItself);
  EXPECT_TRUE(std::filesystem::exists(picture));
}
