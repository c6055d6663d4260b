// A playable map made from nothing in the running editor, as a new map maker would: map settings,
// terrain, roads and a river, buildings and troops of three sides, a label, the map check, save,
// close, open again; the saved map then loads in the game. Each dialog is written to a picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "editor/app/application.h"
#include "editor/app/main_window.h"
#include "editor/app/resources.h"
#include "editor/document/messages.h"
#include "editor/windows/map/map_window.h"
#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "platform/core/rect.h"
#include "platform/ui/desktop.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/window_manager.h"
#include "tests/editor/app/editor_steps.h"
#include "tests/support/real_input.h"
#include "tests/support/step_runner.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/process_program.h"
#include "tests/support/temp_dir.h"
#include "windows/rules/rule_panel.h"
#include "world/model/game.h"

extern KRVMECStartOptions g_startOptions;

namespace {

std::string picturePath(const std::string& name) {
  std::filesystem::create_directories(std::string(KRV_BIN_DIR) + "/../tests/new_map");
  return std::string(KRV_BIN_DIR) + "/../tests/new_map/" + name;
}

// Paints the window and its controls as they stand now, then writes its picture.
void shoot(HWND window, const std::string& name) {
  InvalidateRect(window, nullptr, TRUE);
  EnumChildWindows(
      window, [](HWND child, LPARAM) -> BOOL { return InvalidateRect(child, nullptr, TRUE); }, 0);
  UpdateWindow(window);
  EnumChildWindows(
      window, [](HWND child, LPARAM) -> BOOL { return UpdateWindow(child); }, 0);
  EXPECT_TRUE(platform::backend::writeWindowPng(window, picturePath(name))) << name;
}

HWND item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
void command(HWND dialog, int id, int code = BN_CLICKED) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(item(dialog, id)));
}
void choose(HWND dialog, int id, int row) {
  SendMessageA(item(dialog, id), CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  command(dialog, id, CBN_SELCHANGE);
}

int landNamed(const KRVMECDocument& doc, const char* name) {
  const auto& lands = doc.tables().lands;
  for (int i = 0; i < static_cast<int>(lands.size()); ++i)
    if (std::strcmp(lands[i].name, name) == 0) return i;
  return -1;
}

// Mouse gestures on the map window at the centre of a cell.
struct MapMouse {
  KRVMECMapWindow* map;
  LPARAM at(int col, int row) const {
    const int s = map->hexSize();
    const KRVCPoint p = map->geometry().hexToPixel(col, row);
    return MAKELPARAM(p.x + s / 2, p.y + s / 2);
  }
  void click(int col, int row) const {
    SendMessageA(map->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at(col, row));
    SendMessageA(map->getHandle(), WM_LBUTTONUP, 0, at(col, row));
  }
  void drag(int col0, int row0, int col1, int row1) const {
    SendMessageA(map->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at(col0, row0));
    SendMessageA(map->getHandle(), WM_MOUSEMOVE, MK_LBUTTON, at(col1, row1));
    SendMessageA(map->getHandle(), WM_LBUTTONUP, 0, at(col1, row1));
  }
};

struct Saved {
  KRVCMapInfo info;
  std::array<KRVCMapCountry, kEditorSides> countries;
  std::vector<KRVCMapHex> hexes;
  std::vector<std::string> labels;
  std::vector<std::pair<int, int>> troops;  // weapon, position
};

Saved capture(const KRVMECDocument& doc) {
  Saved s;
  s.info = doc.map().info;
  s.countries = doc.map().countries;
  for (int r = 0; r < doc.getHeight(); ++r)
    for (int c = 0; c < doc.getWidth(); ++c) s.hexes.push_back(doc.hex(c, r));
  for (int i = 0; i < doc.getLabelCount(); ++i) s.labels.push_back(doc.label(i).m_text);
  for (int side = 0; side < kEditorSides; ++side)
    for (int i = 0; i < doc.getTroopCount(side); ++i)
      if (doc.troop(side, i).m_inUse) s.troops.push_back({doc.troop(side, i).m_weapon, side * 100000 + doc.troop(side, i).m_col * 256 + doc.troop(side, i).m_row});
  return s;
}

bool sameHexes(const Saved& a, const Saved& b) {
  if (a.hexes.size() != b.hexes.size()) return false;
  for (std::size_t i = 0; i < a.hexes.size(); ++i) {
    const KRVCMapHex &x = a.hexes[i], &y = b.hexes[i];
    if (x.land != y.land || x.owner != y.owner || x.image != y.image || x.roads != y.roads || x.lines != y.lines) return false;
  }
  return true;
}

TEST(NewMap, AMapMadeFromNothingIsCheckedSavedOpenedAgainAndPlayed) {
  // The editor runs from the program folder, where its pictures are, as a new map maker's: no
  // settings yet (the settings file is this process's own).
  const std::string settingsFile = platform::storedPath(processProgramPath(KRV_BIN_DIR, "mapeditor") + ".ini");
  // The tests before this one in the process may have left windows open in that file.
  std::filesystem::remove(processProgramPath(KRV_BIN_DIR, "mapeditor") + ".ini");
  platform::setModuleFileNameForTesting(platform::storedPath(processProgramPath(KRV_BIN_DIR, "mapeditor")));
  // The tests after this one in the process start as the test program again, without the windows
  // this one left open in its settings.
  struct RestoreProgram {
    std::string settings;
    ~RestoreProgram() {
      platform::setModuleFileNameForTesting("");
      std::error_code ignored;
      std::filesystem::remove(settings, ignored);
    }
  } restore{processProgramPath(KRV_BIN_DIR, "mapeditor") + ".ini"};
  qkCApplication app;
  MessageBoxRecorder boxes(IDNO);
  TempDir dir;
  const std::string path = platform::storedPath(dir.file("first.krm"));
  g_startOptions.dataFolder = KRV_BIN_DIR;
  Saved before, after;
  std::string checkText, titleAfterOpen, previewName;
  bool troopInfoShown = false, columnOptionsShown = false, unitsColumnShown = true;
  int ground = -1;

  auto make = [&](KRVMECMainWindow& main) {
    KRVMECDocument& doc = main.document();
    HWND mainHandle = main.getHandle();
    // 1. A new map and its settings: three sides, names, funds, an alliance, a rule set.
    SendMessageA(mainHandle, WM_COMMAND, ID_FILE_NEW, 0);
    runInLoop([&] {
      HWND d = findDialog("マップ設定");
      ASSERT_NE(d, nullptr);
      SetWindowTextA(item(d, 1001), "はじめての島");
      SetWindowTextA(item(d, 1005), "30");
      const char* names[] = {"青の国", "赤の国", "緑の国"};
      for (int s = 0; s < 3; ++s) {
        choose(d, 1081 + s, s == 0 ? 1 : 2);
        SetWindowTextA(item(d, 1089 + s), names[s]);
        SetWindowTextA(item(d, 1105 + s), "20000");
        SetWindowTextA(item(d, 1113 + s), "50");
      }
      SendMessageA(item(d, 1137 + 8 * 1 + 2), BM_SETCHECK, BST_CHECKED, 0);
      command(d, 1137 + 8 * 1 + 2);
      shoot(d, "map_settings.png");
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(1211, BN_CLICKED), 0);
    });
    runInLoop([&] {
      HWND rules = findDialog("ルール設定");
      ASSERT_NE(rules, nullptr);
      choose(rules, KRVC_RULE_NAME_LIST, 1);
      shoot(rules, "rule_settings.png");
      command(rules, KRVC_RULE_OK);
    });
    runInLoop([&] { command(findDialog("マップ設定"), 1201); });
    SendMessageA(mainHandle, WM_COMMAND, ID_MAP_SETTINGS, 0);

    // 2. Terrain: plains over the sea, a forest, a road and a river.
    MapMouse mouse{main.getMapWindow()};
    ASSERT_NE(mouse.map, nullptr);
    auto terrain = [&](const char* name, int owner) {
      const int t = landNamed(doc, name);
      ASSERT_GE(t, 0) << name;
      doc.terrainChoice = {1, static_cast<std::uint16_t>(owner), static_cast<std::uint16_t>(t), doc.land(t).image};
    };
    SendMessageA(mainHandle, WM_COMMAND, ID_MODE_TERRAIN, 0);
    SendMessageA(mainHandle, WM_COMMAND, ID_TOOL_BOX, 0);
    terrain("平地", 0);
    mouse.drag(1, 1, 14, 12);
    terrain("森林", 0);
    mouse.drag(10, 2, 12, 4);
    SendMessageA(mainHandle, WM_COMMAND, ID_TOOL_LINE, 0);
    terrain("道路", 0);
    mouse.drag(3, 6, 12, 6);
    terrain("河川", 0);
    mouse.drag(8, 1, 8, 12);
    // 3. A capital for each side, and a town.
    SendMessageA(mainHandle, WM_COMMAND, ID_TOOL_PEN, 0);
    const KRVCPoint capitals[] = {{3, 3}, {12, 10}, {3, 10}};
    for (int s = 0; s < 3; ++s) {
      terrain("首都", s + 1);
      mouse.click(capitals[s].x, capitals[s].y);
    }
    terrain("小都市", 0);
    mouse.click(6, 8);
    terrain("橋", 0);
    mouse.click(13, 8);
    // 4. Two troops of each side.
    const auto& weapons = doc.tables().weapons;
    const int plain = landNamed(doc, "平地");
    for (int w = 0; w < static_cast<int>(weapons.size()) && ground < 0; ++w)
      if (weapons[w].isIncluded() && weapons[w].domain == KRVCDomainGround && weapons[w].unitClass != 39 &&
          doc.land(plain).moveCost[weapons[w].moveType] > 0)
        ground = w;
    ASSERT_GE(ground, 0);
    SendMessageA(mainHandle, WM_COMMAND, ID_MODE_TROOP, 0);
    SendMessageA(mainHandle, WM_COMMAND, ID_TROOP_PLACE, 0);
    doc.troopPaletteWeapon = ground;
    for (int s = 0; s < 3; ++s) {
      doc.troopPaletteSide = s;
      mouse.click(capitals[s].x + 1, capitals[s].y);
      mouse.click(capitals[s].x, capitals[s].y + 1);
    }
    // The place tool on a hex that holds a troop offers the placement tree; Escape leaves it.
    runInLoop([] {
      EXPECT_TRUE(platform::backend::writeDesktopPng(picturePath("place_menu.png")));
      pressKey(VK_ESCAPE);
    });
    mouse.click(capitals[0].x + 1, capitals[0].y);
    // The troop menu's 詳細 shows the troop's details: the command menu a right click on a lone troop
    // opens, dismissed, names the troop; its 詳細 command then runs.
    runInLoop([] {
      EXPECT_TRUE(platform::backend::writeDesktopPng(picturePath("troop_menu.png")));
      pressKey(VK_ESCAPE);
    });
    mouse.map->showTroopCommandMenu(1, 0);
    // The property command opens the troop's property dialog.
    runInLoop([&] {
      HWND d = GetActiveWindow();
      char caption[128] = {};
      GetWindowTextA(d, caption, sizeof caption);
      EXPECT_STRNE(caption, "") << "the property dialog";
      shoot(d, "troop_property.png");
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
      PostMessageA(d, WM_CLOSE, 0, 0);
    });
    SendMessageA(mouse.map->getHandle(), WM_COMMAND, kCmdTroopProperty, 0);
    runInLoop([&] {
      HWND d = GetActiveWindow();
      char caption[128] = {};
      GetWindowTextA(d, caption, sizeof caption);
      troopInfoShown = std::strcmp(caption, "部隊詳細情報") == 0;
      if (!troopInfoShown) return;
      shoot(d, "troop_info.png");
      PostMessageA(d, WM_CLOSE, 0, 0);
    });
    SendMessageA(mouse.map->getHandle(), WM_COMMAND, kCmdTroopInfo, 0);
    SendMessageA(mainHandle, WM_COMMAND, ID_TROOPLIST, 0);
    if (main.isChildOpen(KRVMECChildTroopList)) {
      MSG pendingList;
      while (PeekMessageA(&pendingList, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&pendingList);
        DispatchMessageA(&pendingList);
      }
      shoot(main.getChild(KRVMECChildTroopList)->getHandle(), "troop_list.png");
      // ">>" shows the column options; a box hides its column.
      HWND list = main.getChild(KRVMECChildTroopList)->getHandle();
      SendMessageA(list, WM_COMMAND, MAKEWPARAM(1019, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(list, 1019)));
      while (PeekMessageA(&pendingList, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&pendingList);
        DispatchMessageA(&pendingList);
      }
      qkCWindow* options = main.getTroopListOption();
      ASSERT_NE(options, nullptr);
      columnOptionsShown = IsWindowVisible(options->getHandle()) != FALSE;
      HWND units = GetDlgItem(options->getHandle(), 1020 + 6);
      SendMessageA(units, BM_SETCHECK, BST_UNCHECKED, 0);
      SendMessageA(options->getHandle(), WM_COMMAND, MAKEWPARAM(1026, BN_CLICKED), reinterpret_cast<LPARAM>(units));
      unitsColumnShown = (doc.troopListOption >> 6) & 1;
      shoot(options->getHandle(), "troop_list_options.png");
      SendMessageA(mainHandle, WM_COMMAND, ID_TROOPLIST, 0);
    }
    // 5. A label.
    SendMessageA(mainHandle, WM_COMMAND, ID_MODE_LABEL, 0);
    runInLoop([&] {
      HWND d = findDialog("ラベル");
      ASSERT_NE(d, nullptr);
      SetWindowTextA(item(d, 1004), "港町");
      shoot(d, "label.png");
      command(d, 1006);
    });
    mouse.click(6, 8);
    // 6. The map check finds nothing.
    runInLoop([&] {
      HWND d = findDialog("マップチェック");
      ASSERT_NE(d, nullptr);
      char text[512] = {};
      GetWindowTextA(item(d, 1000), text, sizeof text);
      checkText = text;
      shoot(d, "map_check.png");
      command(d, 1001);
    });
    SendMessageA(mainHandle, WM_COMMAND, ID_MAP_CHECK, 0);
    SendMessageA(mainHandle, WM_COMMAND, ID_MODE_TERRAIN, 0);
    for (UINT window : {ID_TOOL, ID_HQ, ID_BUILDCNT, ID_LANDPALETTE}) SendMessageA(mainHandle, WM_COMMAND, window, 0);
    // No tool window covers the caption, the menu bar or the map's scroll bars, and no two start in
    // the same place.
    RECT client;
    GetClientRect(mainHandle, &client);
    POINT clientTop{0, 0};
    ClientToScreen(mainHandle, &clientTop);
    RECT mapFrame, mapClient;
    GetWindowRect(mouse.map->getHandle(), &mapFrame);
    GetClientRect(mouse.map->getHandle(), &mapClient);
    POINT mapTopLeft{0, 0};
    ClientToScreen(mouse.map->getHandle(), &mapTopLeft);
    OffsetRect(&mapClient, mapTopLeft.x, mapTopLeft.y);
    const RECT scrollBars[] = {{mapClient.right, mapFrame.top, mapFrame.right, mapFrame.bottom},
                               {mapFrame.left, mapClient.bottom, mapFrame.right, mapFrame.bottom}};
    ASSERT_LT(mapClient.right, mapFrame.right) << "the map window shows its scroll bars";
    std::set<std::pair<LONG, LONG>> corners;
    for (KRVMECChildWindow kind : {KRVMECChildTool, KRVMECChildHq, KRVMECChildBuildCnt, KRVMECChildLandPalette}) {
      ASSERT_TRUE(main.isChildOpen(kind)) << kind;
      RECT r;
      GetWindowRect(main.getChild(kind)->getHandle(), &r);
      EXPECT_GE(r.top, clientTop.y) << kind;
      RECT work;
      SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
      EXPECT_LE(r.bottom, work.bottom) << kind;
      EXPECT_TRUE(corners.insert({r.left, r.top}).second) << kind;
      for (const RECT& bar : scrollBars) {
        RECT overlap;
        EXPECT_FALSE(IntersectRect(&overlap, &r, &bar)) << kind << " covers a scroll bar of the map";
      }
    }
    // A display change rebuilds the map view's display at the new size.
    SendMessageA(mainHandle, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 800));
    ASSERT_NE(mouse.map->getDisplay(), nullptr);
    EXPECT_EQ(mouse.map->getDisplay()->getScreenWidth(), 1280);
    EXPECT_EQ(mouse.map->getDisplay()->getScreenHeight(), 800);
    SendMessageA(mainHandle, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    if (std::getenv("KRV_DEBUG_MAP")) {
      EXPECT_TRUE(platform::backend::writeWindowPng(mouse.map->getHandle(), picturePath("map_before.png")));
      doc.getRedrawMask()->setAll();
      SendMessageA(mouse.map->getHandle(), WM_ED_CHILD_REFRESH, 0, 0);
      EXPECT_TRUE(platform::backend::writeWindowPng(mouse.map->getHandle(), picturePath("map_full.png")));
    }
    for (HWND w : {mainHandle, mouse.map->getHandle()}) InvalidateRect(w, nullptr, TRUE);
    MSG pending;
    while (PeekMessageA(&pending, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&pending);
      DispatchMessageA(&pending);
    }
    EXPECT_TRUE(platform::backend::writeDesktopPng(picturePath("editor.png")));
    // 7. Save as a map file.
    runInLoop([&] {
      HWND d = findDialog("ﾏｯﾌﾟﾌｧｲﾙとして保存");
      ASSERT_NE(d, nullptr);
      SetWindowTextA(item(d, kFileDialogNameEdit), path.c_str());
      shoot(d, "save_map.png");
      command(d, IDOK);
    });
    SendMessageA(mainHandle, WM_COMMAND, ID_SAVE_MAP_AS, 0);
    before = capture(doc);
    // 8. Close it (no intermediate file wanted) and open the file again.
    runInLoop([&] { command(findDialog("確認"), IDNO); });
    SendMessageA(mainHandle, WM_COMMAND, ID_FILE_NEW, 0);
    EXPECT_NE(capture(doc).info.m_name, std::string("はじめての島"));
    runInLoop([&] {
      HWND d = findDialog("ﾏｯﾌﾟを開く");
      ASSERT_NE(d, nullptr);
      // Selecting the file fills the preview: its name, a thumbnail and the buildings per owner.
      HWND types = item(d, kFileDialogTypeList);
      SendMessageA(types, CB_SETCURSEL, 1, 0);  // map files
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(kFileDialogTypeList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
      HWND files = item(d, kFileDialogFileList);
      for (int i = 0; i < SendMessageA(files, LB_GETCOUNT, 0, 0); ++i) {
        char name[MAX_PATH] = {};
        SendMessageA(files, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
        if (std::strcmp(name, "first.krm") != 0) continue;
        SendMessageA(files, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(kFileDialogFileList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(files));
      }
      HWND name = descendant(d, 1000);
      char text[128] = {};
      GetWindowTextA(name, text, sizeof text);
      previewName = text;
      shoot(d, "open_map.png");
      SetWindowTextA(item(d, kFileDialogNameEdit), path.c_str());
      command(d, IDOK);
    });
    // The open dialog starts in the folder the map maker keeps intermediate files in: here the one
    // the map was saved to.
    WritePrivateProfileStringA("Environment", "TmpPath", platform::storedPath(dir.path()).c_str(),
                               settingsFile.c_str());
    SendMessageA(mainHandle, WM_COMMAND, ID_FILE_OPEN, 0);
    after = capture(doc);
    doc.saved = 1;
    // What the steps posted is handled before the way out, so nothing waits for a window that is gone.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    char title[512] = {};
    GetWindowTextA(mainHandle, title, sizeof title);
    titleAfterOpen = title;
    SendMessageA(mainHandle, WM_COMMAND, ID_EXIT, 0);
  };
  g_startOptions.afterStart = [&](KRVMECMainWindow& mainWindow) {
    KRVMECMainWindow* window = &mainWindow;
    runInLoop([&make, window] { make(*window); });
  };
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  g_startOptions = {};

  EXPECT_EQ(checkText, "エラーは発見されませんでした。");
  EXPECT_TRUE(troopInfoShown);
  EXPECT_EQ(previewName, "マップ名：はじめての島");
  EXPECT_TRUE(columnOptionsShown);
  EXPECT_FALSE(unitsColumnShown);
  // One separator in the title, as the player is shown every path, and one in the folders the
  // settings keep, as the files store them.
  EXPECT_NE(titleAfterOpen.find("first.krm"), std::string::npos);
  EXPECT_EQ(titleAfterOpen.find('\\'), std::string::npos) << titleAfterOpen;
  for (const char* key : {"TmpPath", "MapPath"}) {
    char folder[MAX_PATH] = {};
    GetPrivateProfileStringA("Environment", key, "", folder, sizeof folder,
                             settingsFile.c_str());
    EXPECT_NE(folder[0], 0) << key;
    EXPECT_EQ(std::string(folder).find('/'), std::string::npos) << key << " " << folder;
  }
  ASSERT_TRUE(std::filesystem::exists(dir.file("first.krm")));
  EXPECT_STREQ(before.info.m_name, "はじめての島");
  EXPECT_STREQ(after.info.m_name, before.info.m_name);
  EXPECT_EQ(after.info.m_dayLimit, 30);
  EXPECT_TRUE(sameHexes(before, after));
  int river = 0, roads = 0;
  for (const KRVCMapHex& h : before.hexes) {
    river += h.lines != 0;
    roads += h.roads != 0;
  }
  EXPECT_GE(river, 10) << "the river crosses the island";
  EXPECT_GE(roads, 8) << "the road crosses the island";
  EXPECT_EQ(after.labels, before.labels);
  EXPECT_EQ(after.troops, before.troops);
  EXPECT_EQ(after.troops.size(), 6u);
  for (int s = 0; s < kEditorSides; ++s) {
    EXPECT_EQ(after.countries[s].control, before.countries[s].control) << s;
    EXPECT_EQ(after.countries[s].alliance, before.countries[s].alliance) << s;
  }
  EXPECT_EQ(after.countries[0].control, 1);
  EXPECT_EQ(after.countries[2].control, 2);
  EXPECT_NE(after.countries[1].alliance & (1 << 2), 0);
  std::vector<std::string> texts;
  for (const RecordedBox& box : boxes.boxes()) texts.push_back(box.caption + ": " + box.text);
  EXPECT_TRUE(texts.empty()) << texts.front();

  // The game's world loader takes the saved map.
  KRVCSettingsStore settings;
  KRVCGame world(std::string(KRV_BIN_DIR), settings);
  ASSERT_TRUE(world.loadMapFile(dir.file("first.krm").c_str())) << world.getLastFileError();
  EXPECT_STREQ(world.getMapInfo().m_name, "はじめての島");
  EXPECT_EQ(world.getCountry(1).m_control, 2);
  EXPECT_EQ(world.getTroop(2, 0).m_weapon, ground);
}

}  // namespace
