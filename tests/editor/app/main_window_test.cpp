// The editor started headless: the sample map in its main window, the title, and the command
// table's enable rules.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "editor/app/application.h"
#include "editor/app/file_dialogs.h"
#include "editor/app/main_window.h"
#include "editor/app/resources.h"
#include "editor/app/shared_windows.h"
#include "editor/windows/map/map_window.h"
#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "framework/base/error.h"
#include "framework/base/ini_key.h"
#include "platform/controls/controls.h"
#include "platform/core/kernel.h"
#include "platform/core/paint.h"
#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "platform/ui/menu.h"
#include "platform/ui/desktop.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/input.h"
#include "windows/common/map_preview_controls.h"
#include "tests/editor/app/editor_steps.h"
#include "tests/editor/app/program_folder.h"
#include "tests/support/real_input.h"
#include "tests/support/step_runner.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/process_settings.h"
#include "tests/support/temp_dir.h"

// The test program's own run: the editor's start-up on the sample data.
KRVMECStartOptions g_startOptions;
void qkCApplication::run() { runEditor(g_startOptions); }
// The editor runs of this program that name no program of their own keep their settings per process.
[[maybe_unused]] const bool g_processSettings = useProcessSettingsFile();

namespace {

std::string sampleMapPath() { return platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm"); }

std::string titleOf(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

TEST(EditorStart, TheSampleMapOpensInTheMainWindowAndThePictureIsWritten) {
  qkCApplication app;
  std::string png = std::string(KRV_BIN_DIR) + "/../tests/editor_main_window.png";
  std::string titleAtStart, titleWithMap;
  BOOL screenSaverWhileEditing = TRUE, screenSaverAfter = FALSE;
  g_startOptions.dataFolder = KRV_BIN_DIR;
  auto showSampleMap = [&](KRVMECMainWindow& main) {
    titleAtStart = titleOf(main.getHandle());
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &screenSaverWhileEditing, 0);
    ASSERT_TRUE(main.document().openMap(sampleMapPath().c_str()));
    main.document().setFileName(sampleMapPath());
    main.updateTitle();
    main.announceNewMap(false);
    titleWithMap = titleOf(main.getHandle());
    UpdateWindow(main.getHandle());
    EXPECT_TRUE(platform::backend::writeWindowPng(main.getHandle(), png));
    main.document().saved = 1;  // no save question on the way out
    PostMessageA(main.getHandle(), WM_CLOSE, 0, 0);
  };
  // The steps run inside the message loop, after the notices that start-up posted.
  g_startOptions.afterStart = [&](KRVMECMainWindow& mainWindow) {
    KRVMECMainWindow* window = &mainWindow;
    runInLoop([&showSampleMap, window] { showSampleMap(*window); });
  };
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  g_startOptions = {};
  SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &screenSaverAfter, 0);
  // The screen saver is held off while the editor runs and allowed again after it.
  EXPECT_FALSE(screenSaverWhileEditing);
  EXPECT_TRUE(screenSaverAfter);
  EXPECT_EQ(titleAtStart, "RT蒼嵐記ヴェルミナ1.0 マップエディタ [新規マップ] ");
  EXPECT_EQ(titleWithMap.rfind("RT蒼嵐記ヴェルミナ1.0 マップエディタ [", 0), 0u);
  EXPECT_NE(titleWithMap.find("]  - " + platform::shownPath(sampleMapPath())), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(png));
  EXPECT_EQ(app.getProgramObject<KRVMECDocument>(), nullptr);  // the loop's end deleted the document
}

// An error of the running editor that carries no message of its own (a picture file cut short, given
// as the map's underlay) is shown under the system's default caption, not under an empty one.
// A second start while the editor runs ends at once, without a window of its own and without
// writing the troop list option it read: the running editor's settings are its own.
TEST(EditorStart, ASecondStartEndsWithoutWritingTheSettings) {
  ProgramFolder folder;
  qkCApplication app;
  const qkCIniKey option{"Environment", "TroopListOption"};
  ASSERT_EQ(option.readInt(12345), 12345) << "the program folder starts without settings";
  HANDLE running = CreateMutexA(nullptr, FALSE, "KRVREAL_MAINWINDOW_CNAME");
  bool started = false;
  g_startOptions.dataFolder = KRV_BIN_DIR;
  g_startOptions.afterStart = [&](KRVMECMainWindow& window) {
    started = true;
    window.document().saved = 1;
    PostMessageA(window.getHandle(), WM_CLOSE, 0, 0);
  };
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  CloseHandle(running);
  EXPECT_FALSE(started);
  EXPECT_EQ(option.readInt(12345), 12345);
  // Started alone, the editor writes the option back when it ends.
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  g_startOptions = {};
  EXPECT_TRUE(started);
  EXPECT_EQ(option.readInt(12345), -1);
}

TEST(EditorStart, AnErrorWithoutMessageShowsTheSystemsDefaultCaption) {
  qkCApplication app;
  TempDir dir;
  const std::string picture = dir.file("short.bmp");
  TempDir::writeFile(picture, std::string("BM\x10\x00\x00\x00", 6));
  MessageBoxRecorder boxes;
  g_startOptions.dataFolder = KRV_BIN_DIR;
  g_startOptions.afterStart = [&](KRVMECMainWindow& mainWindow) {
    KRVMECMainWindow* window = &mainWindow;
    runInLoop([window, &picture] {
      ASSERT_NE(window->getMapWindow(), nullptr);
      window->getMapWindow()->postUnderlayPath(picture.c_str());
    });
    runInLoop([window] {
      window->document().saved = 1;  // no save question on the way out
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  };
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  g_startOptions = {};
  qkCError::useSystemCaptionWithoutMessage(false);
  // The test program's own folder has no palette picture: that box names its file.
  std::vector<RecordedBox> pictureBoxes;
  for (const RecordedBox& box : boxes.boxes())
    if (box.text == "ビットマップの作成に失敗しました") pictureBoxes.push_back(box);
  ASSERT_EQ(pictureBoxes.size(), 1u);
  EXPECT_EQ(pictureBoxes[0].caption, "エラー");
}

class CommandTable : public ::testing::Test {
 protected:
  void SetUp() override {
    registerEditorResources();
    // The main window of a test before posted the quit of its loop: it must not end this one's dialogs.
    MSG quit;
    while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    document = std::make_unique<KRVMECDocument>(KRV_BIN_DIR);
    main = new KRVMECMainWindow(*document);
    main->createAndShow();
    menu = GetMenu(main->getHandle());
  }
  void TearDown() override {
    DestroyWindow(main->getHandle());
    // The main window's end posted the quit of a loop that never ran: the next test's loop must
    // not take it as its own.
    MSG quit;
    while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  // Opens the popup at the position as the menu loop would and tells whether the item is enabled.
  bool enabled(int position, UINT id) {
    main->onInitMenuPopup(GetSubMenu(menu, position), position);
    return !(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED);
  }
  bool checked(int position, UINT id) {
    main->onInitMenuPopup(GetSubMenu(menu, position), position);
    return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
  }
  qkCApplication app;
  std::unique_ptr<KRVMECDocument> document;
  KRVMECMainWindow* main = nullptr;
  HMENU menu = nullptr;
};

TEST_F(CommandTable, EnableRulesFollowTheDocumentState) {
  struct Case {
    const char* state;
    std::function<void(KRVMECDocument&)> set;
    int position;
    UINT id;
    bool enabled;
  } cases[] = {
      {"new map", [](KRVMECDocument&) {}, 0, ID_SAVE_INTERMEDIATE, false},
      {"new map", [](KRVMECDocument&) {}, 0, ID_SAVE_INTERMEDIATE_AS, true},
      {"new map", [](KRVMECDocument&) {}, 0, ID_SAVE_MAP, false},
      {"new map", [](KRVMECDocument&) {}, 1, ID_UNDO, false},
      {"new map", [](KRVMECDocument&) {}, 1, ID_MODE_TROOP, true},
      {"picked up", [](KRVMECDocument& d) { d.pickFlag = 1; }, 1, ID_MODE_TROOP, false},
      {"pasting", [](KRVMECDocument& d) { d.pasteFlag = 1; }, 1, ID_MODE_TERRAIN, false},
      {"troop mode", [](KRVMECDocument& d) { d.setEditMode(KRVMECEditTroop); }, 2, ID_TROOPPALETTE, true},
      {"troop mode", [](KRVMECDocument& d) { d.setEditMode(KRVMECEditTroop); }, 2, ID_LANDPALETTE, false},
      {"no map", [](KRVMECDocument& d) { d.map().present = 0; }, 3, ID_VIEW_HEXFRAME, false},
      {"saved krm", [](KRVMECDocument& d) { d.setFileName(sampleMapPath()); }, 0, ID_SAVE_MAP, true},
      {"saved krm", [](KRVMECDocument& d) { d.setFileName(sampleMapPath()); }, 0, ID_SAVE_INTERMEDIATE, false},
  };
  for (const Case& c : cases) {
    document->pickFlag = 0;
    document->pasteFlag = 0;
    document->setEditMode(KRVMECEditTerrain);
    document->map().present = 1;
    document->setFileName("");
    c.set(*document);
    EXPECT_EQ(enabled(c.position, c.id), c.enabled) << c.state << " " << c.id;
  }
}

TEST_F(CommandTable, CommandsSetToolStateAndMenuChecksFollowIt) {
  SendMessageA(main->getHandle(), WM_COMMAND, ID_TOOL_FILL, 0);
  EXPECT_EQ(document->terrainTool, KRVMECToolFill);
  HMENU tools = GetSubMenu(menu, 4);
  main->onInitMenuPopup(GetSubMenu(tools, 0), 0);
  EXPECT_TRUE(GetMenuState(menu, ID_TOOL_FILL, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(menu, ID_TOOL_PEN, MF_BYCOMMAND) & MF_CHECKED);

  // The enlarged view is on already: asking for it changes nothing; the wide view flips it.
  document->viewFlags[0] = 0;
  SendMessageA(main->getHandle(), WM_COMMAND, ID_VIEW_ZOOM_IN, 0);
  EXPECT_EQ(document->viewFlags[0], 0);
  SendMessageA(main->getHandle(), WM_COMMAND, ID_VIEW_ZOOM_OUT, 0);
  EXPECT_EQ(document->viewFlags[0], 1);
  EXPECT_TRUE(checked(3, ID_VIEW_ZOOM_OUT));
  SendMessageA(main->getHandle(), WM_COMMAND, ID_VIEW_HEXFRAME, 0);
  EXPECT_EQ(document->viewFlags[1], 1);
}

TEST_F(CommandTable, TheTitleDropsTrailingFullWidthSpacesOfTheMapName) {
  std::snprintf(document->map().info.m_name, sizeof document->map().info.m_name, "%s", "決戦　　");
  document->setFileName("maps\\a.krt");
  main->updateTitle();
  EXPECT_EQ(titleOf(main->getHandle()), "RT蒼嵐記ヴェルミナ1.0 マップエディタ [決戦]  - maps/a.krt");
}

TEST_F(CommandTable, ASiblingMapTheImportRefusesLeavesTheMapAsItWas) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"short.qxm", "QX"}, {"unknown.txt", "not a map at all\n"}, {"empty.kwm", ""}};
  std::snprintf(document->map().info.m_name, sizeof document->map().info.m_name, "%s", "残す地図");
  document->hex(3, 3).land = 7;
  document->setFileName("C:\\maps\\keep.krt");
  document->saved = 1;
  const KRVMECMapState before = document->map();
  for (const Case& c : cases) {
    TempDir::writeFile(dir.file(c.name), c.bytes);
    MessageBoxRecorder boxes;
    const std::string path = platform::storedPath(dir.file(c.name));
    runInLoop([path] {
      HWND dialog = findDialog("蒼嵐記ｼﾘｰｽﾞﾏｯﾌﾟを開く");
      SetWindowTextA(GetDlgItem(dialog, kFileDialogNameEdit), path.c_str());
      clickWindow(GetDlgItem(dialog, IDOK));
    });
    SendMessageA(main->getHandle(), WM_COMMAND, ID_OPEN_SERIES_MAP, 0);
    EXPECT_EQ(boxes.boxes().size(), 1u) << c.name;
    EXPECT_STREQ(document->map().info.m_name, "残す地図") << c.name;
    EXPECT_EQ(document->hex(3, 3).land, 7) << c.name;
    EXPECT_EQ(document->getWidth(), before.info.m_width) << c.name;
    EXPECT_EQ(document->getFileName(), "C:\\maps\\keep.krt") << c.name;
    EXPECT_EQ(document->saved, 1) << c.name;
  }
}

// A right click anywhere in a terrain table, its list included, asks the main window to close it.
TEST_F(CommandTable, ARightClickInATerrainTableClosesIt) {
  const std::unique_ptr<KRVMECWindowContext> shared = startSharedWindows(*document);
  app.setMainWindow(main);  // the shared windows ask the program's main window to close them
  for (auto [command, child] : {std::pair{ID_LANDLIST, KRVMECChildLandList}, std::pair{ID_LANDMOVELIST, KRVMECChildLandMoveList}}) {
    SendMessageA(main->getHandle(), WM_COMMAND, command, 0);
    ASSERT_TRUE(main->isChildOpen(child));
    HWND list = GetDlgItem(main->getChild(child)->getHandle(), 1000);
    ASSERT_NE(list, nullptr);
    RECT r;
    GetWindowRect(list, &r);
    platform::ui::injectClick(platform::ui::MouseButton::Right, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    for (int round = 0; round < 3; ++round) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
    EXPECT_FALSE(main->isChildOpen(child)) << command;
  }
}

// Without a folder of its own the sibling-map dialog starts in the program folder, written as every
// other path the editor shows.
TEST_F(CommandTable, TheSiblingMapDialogStartsInTheProgramFolderWrittenLikeTheOthers) {
  std::string settings;
  qkCIniKey::getIniPath(settings);
  WritePrivateProfileStringA("Environment", "OtherPath", nullptr, settings.c_str());
  document->saved = 1;
  std::string folder;
  runInLoop([&] {
    HWND d = findDialog("蒼嵐記ｼﾘｰｽﾞﾏｯﾌﾟを開く");
    ASSERT_NE(d, nullptr);
    char text[MAX_PATH] = {};
    GetDlgItemTextA(d, kFileDialogFolderText, text, sizeof text);
    folder = text;
    SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  SendMessageA(main->getHandle(), WM_COMMAND, ID_OPEN_SERIES_MAP, 0);
  EXPECT_FALSE(folder.empty());
  EXPECT_EQ(folder.find('\\'), std::string::npos) << folder;
}

// The sibling-map dialog's file types, dropped with a click, end on a whole row: no type is cut in
// half at the list's bottom edge.
TEST_F(CommandTable, TheSiblingMapTypeListDropsWholeRows) {
  document->saved = 1;
  bool dropped = false;
  int row = 0, inside = -1, types = 0;
  RECT list{}, allowed{};
  runInLoop([&] {
    HWND d = findDialog("蒼嵐記ｼﾘｰｽﾞﾏｯﾌﾟを開く");
    ASSERT_NE(d, nullptr);
    HWND box = GetDlgItem(d, kFileDialogTypeList);
    types = static_cast<int>(SendMessageA(box, CB_GETCOUNT, 0, 0));
    SendMessageA(box, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&allowed));
    clickWindow(box);
  });
  runInLoop([&] {
    HWND d = findDialog("蒼嵐記ｼﾘｰｽﾞﾏｯﾌﾟを開く");
    HWND box = GetDlgItem(d, kFileDialogTypeList);
    dropped = SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0) != 0;
    row = static_cast<int>(SendMessageA(box, CB_GETITEMHEIGHT, 0, 0));
    RECT face;
    GetWindowRect(box, &face);
    HWND shown = WindowFromPoint(POINT{face.left + 20, face.bottom + 2});
    if (shown && shown != box) {
      GetWindowRect(shown, &list);
      RECT client;
      GetClientRect(shown, &client);
      inside = client.bottom;
    }
    UpdateWindow(d);
    EXPECT_TRUE(platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../tests/editor_sibling_type_list.png"));
    SendMessageA(box, CB_SHOWDROPDOWN, FALSE, 0);
    SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  SendMessageA(main->getHandle(), WM_COMMAND, ID_OPEN_SERIES_MAP, 0);
  ASSERT_TRUE(dropped);
  ASSERT_GT(row, 0);
  ASSERT_GT(inside, 0) << "no list below the box";
  EXPECT_EQ(inside % row, 0) << "inside " << inside << ", row " << row;
  EXPECT_LT(inside / row, types) << "the test wants more types than rows";
  EXPECT_LE(list.bottom, allowed.bottom);
}

// A player opening a map sees one form of every path: the dialog's folder, its notice about a
// missing file and the caption once the map is open; the settings keep the stored form.
TEST_F(CommandTable, OpeningAMapShowsEveryPathInOneForm) {
  TempDir dir;
  std::filesystem::copy_file(std::string(KRV_BIN_DIR) + "/map/sample.krm", dir.file("sample.krm"));
  const std::string storedFolder = toStoredSeparators(platform::storedPath(dir.path()));
  qkCIniKey{"Environment", "TmpPath"}.writeString(storedFolder.c_str());
  document->saved = 1;
  MessageBoxRecorder boxes;
  std::string folderShown;
  runInLoop([&] {
    HWND d = findDialog("ﾏｯﾌﾟを開く");
    ASSERT_NE(d, nullptr);
    char text[MAX_PATH] = {};
    GetDlgItemTextA(d, kFileDialogFolderText, text, sizeof text);
    folderShown = text;
    SetDlgItemTextA(d, kFileDialogNameEdit, "missing.krt");
    clickWindow(GetDlgItem(d, IDOK));
  });
  runInLoop([&] {
    HWND d = findDialog("ﾏｯﾌﾟを開く");
    ASSERT_NE(d, nullptr);  // the missing file kept it open
    char typed[MAX_PATH] = {};
    GetDlgItemTextA(d, kFileDialogNameEdit, typed, sizeof typed);
    EXPECT_STREQ(typed, "missing.krt");
    SetDlgItemTextA(d, kFileDialogNameEdit, "sample.krm");
    clickWindow(GetDlgItem(d, IDOK));
  });
  SendMessageA(main->getHandle(), WM_COMMAND, ID_FILE_OPEN, 0);
  main->updateTitle();  // what the posted title message does
  const std::string shownFolder = platform::storedPath(dir.path().substr(0, dir.path().size() - 1));
  EXPECT_EQ(folderShown, shownFolder);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text.rfind(shownFolder + "/missing.krt\n", 0), 0u) << boxes.boxes()[0].text;
  EXPECT_NE(titleOf(main->getHandle()).find(" - " + shownFolder + "/sample.krm"), std::string::npos) << titleOf(main->getHandle());
  std::string kept;
  qkCIniKey{"Environment", "TmpPath"}.readString(kept);
  EXPECT_EQ(kept, storedFolder);
  EXPECT_EQ(document->getFileName(), storedFolder + "sample.krm");
}

// The sibling map dialog previews the selected file without touching the map being edited; OK
// imports it.
TEST_F(CommandTable, TheSiblingMapDialogPreviewsTheFileAndOkImportsIt) {
  TempDir dir;
  writeSouthIslandTextMap(dir);
  std::snprintf(document->map().info.m_name, sizeof document->map().info.m_name, "%s", "編集中");
  document->saved = 1;
  std::string shown, nameWhilePreviewing;
  runInLoop([&] {
    HWND d = findDialog("蒼嵐記ｼﾘｰｽﾞﾏｯﾌﾟを開く");
    ASSERT_NE(d, nullptr);
    HWND types = GetDlgItem(d, kFileDialogTypeList);
    SendMessageA(types, CB_SETCURSEL, static_cast<WPARAM>(SendMessageA(types, CB_GETCOUNT, 0, 0) - 1), 0);  // every file
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(kFileDialogTypeList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
    HWND files = GetDlgItem(d, kFileDialogFileList);
    for (int i = 0; i < SendMessageA(files, LB_GETCOUNT, 0, 0); ++i) {
      char name[MAX_PATH] = {};
      SendMessageA(files, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
      if (std::string(name) != "south.txt") continue;
      SendMessageA(files, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(kFileDialogFileList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(files));
    }
    EnumChildWindows(
        d,
        [](HWND child, LPARAM param) -> BOOL {
          if (GetDlgCtrlID(child) != 1000) return TRUE;
          char text[128] = {};
          GetWindowTextA(child, text, sizeof text);
          *reinterpret_cast<std::string*>(param) = text;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&shown));
    nameWhilePreviewing = document->map().info.m_name;
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  SendMessageA(main->getHandle(), WM_COMMAND, ID_OPEN_SERIES_MAP, 0);
  EXPECT_EQ(shown, "マップ名：南の島");
  EXPECT_EQ(nameWhilePreviewing, "編集中");
  EXPECT_STREQ(document->map().info.m_name, "南の島");
  EXPECT_EQ(document->getWidth(), 3);
}

// The open dialog's building count is the game's table of building groups by side: for the sample
// map the cells of equal counts look alike and those of different counts do not (BLUE and RED one
// headquarters each, a port for RED only, three neutral cities), and with no file chosen every cell
// is blank.
TEST_F(CommandTable, TheOpenDialogCountsTheBuildingsByGroupAndSideAsTheGameDoes) {
  ProgramFolder folder;  // the side marks the table is drawn with
  // The dialogs reach the document through the program, as in the editor itself.
  KRVMECDocument& doc = *document;
  app.setProgramObject(document.release());
  qkCIniKey{"Environment", "TmpPath"}.writeString(platform::storedPath(std::string(KRV_BIN_DIR) + "/map").c_str());
  doc.saved = 1;
  // The pixels of one cell of the table.
  auto cellOf = [](KRVCBuildingCountControl& counts, int group, int owner) {
    std::vector<COLORREF> pixels;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, counts.picture()->getHandle());
    const RECT cell = KRVCBuildingCountControl::cell(group, owner);
    for (int y = cell.top; y < cell.bottom; ++y)
      for (int x = cell.left; x < cell.right; ++x) pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, previous);
    DeleteDC(dc);
    return pixels;
  };
  enum { kCapitals = 0, kCities = 1, kPorts = 4, kFacilities = 5 };
  enum { kNeutral = 0, kBlue = 1, kRed = 2 };
  bool gameTable = false, blankBefore = false, sameCapitals = false, portsDiffer = true, noneAlike = false, citiesDiffer = false;
  runInLoop([&] {
    HWND d = findDialog("ﾏｯﾌﾟを開く");
    ASSERT_NE(d, nullptr);
    HWND table = nullptr;
    EnumChildWindows(
        d,
        [](HWND child, LPARAM param) -> BOOL {
          if (GetDlgCtrlID(child) != 1009) return TRUE;
          *reinterpret_cast<HWND*>(param) = child;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&table));
    auto* counts = dynamic_cast<KRVCBuildingCountControl*>(qkCWindow::fromHandle(table));
    gameTable = counts != nullptr;
    if (!counts) {
      SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    blankBefore = cellOf(*counts, kCapitals, kBlue) == cellOf(*counts, kCities, kNeutral);
    HWND types = GetDlgItem(d, kFileDialogTypeList);
    SendMessageA(types, CB_SETCURSEL, 1, 0);  // map files
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(kFileDialogTypeList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
    HWND files = GetDlgItem(d, kFileDialogFileList);
    for (int i = 0; i < SendMessageA(files, LB_GETCOUNT, 0, 0); ++i) {
      char name[MAX_PATH] = {};
      SendMessageA(files, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
      if (std::string(name) != "sample.krm") continue;
      SendMessageA(files, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(kFileDialogFileList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(files));
    }
    sameCapitals = cellOf(*counts, kCapitals, kBlue) == cellOf(*counts, kCapitals, kRed);
    portsDiffer = cellOf(*counts, kPorts, kBlue) != cellOf(*counts, kPorts, kRed);
    noneAlike = cellOf(*counts, kPorts, kBlue) == cellOf(*counts, kFacilities, kBlue);
    citiesDiffer = cellOf(*counts, kCities, kNeutral) != cellOf(*counts, kCapitals, kNeutral);
    SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  SendMessageA(main->getHandle(), WM_COMMAND, ID_FILE_OPEN, 0);
  ASSERT_TRUE(gameTable) << "the building count is not the game's table";
  EXPECT_TRUE(blankBefore);
  EXPECT_TRUE(sameCapitals);
  EXPECT_TRUE(portsDiffer);
  EXPECT_TRUE(noneAlike);
  EXPECT_TRUE(citiesDiffer);
}

// The open dialog previews a selected file only by its extension: a dot and three characters whose
// first two are those of the map and intermediate files or of the saved games, in any case.
TEST(OpenDialogPreview, OnlyMapAndSavedGameExtensionsArePreviewed) {
  const std::pair<const char*, bool> cases[] = {
      {"a.krm", true}, {"a.krt", true}, {"a.KRx", true}, {"a.rkd", true}, {"a.rkn", true},
      {"a.kmr", false}, {"a.kr", false}, {"a.krmm", false}, {"krm", false}, {"dir.krm\\a", false},
  };
  for (const auto& [name, previewed] : cases) EXPECT_EQ(isPreviewableName(name), previewed) << name;
}

// Before the map is replaced the user is asked to save unsaved work: いいえ goes on, ｷｬﾝｾﾙ keeps the
// map, はい saves an intermediate file first and a cancelled save dialog keeps the map too. A saved
// map is replaced without asking.
TEST_F(CommandTable, TheSaveQuestionGuardsUnsavedWork) {
  TempDir dir;
  const std::string saved = platform::storedPath(dir.file("kept.krt"));
  struct Case {
    const char* name;
    int savedFlag;
    int answer;            // the save question's button, 0 when no question is expected
    const char* fileName;  // typed in the save dialog, null to cancel it
    bool replaced;
  } cases[] = {
      {"saved", 1, 0, nullptr, true},
      {"no", 0, IDNO, nullptr, true},
      {"cancel", 0, IDCANCEL, nullptr, false},
      {"yes, save cancelled", 0, IDYES, nullptr, false},
      {"yes, saved", 0, IDYES, saved.c_str(), true},
  };
  for (const Case& c : cases) {
    std::snprintf(document->map().info.m_name, sizeof document->map().info.m_name, "%s", "作業中");
    document->saved = static_cast<std::uint8_t>(c.savedFlag);
    bool asked = false, saveDialog = false;
    if (c.answer != 0) {
      runInLoop([&] {
        HWND question = findDialog("確認");
        asked = question != nullptr;
        if (question) SendMessageA(question, WM_COMMAND, static_cast<WPARAM>(c.answer), 0);
      });
      if (c.answer == IDYES)
        runInLoop([&] {
          HWND d = findDialog("中間ﾌｧｲﾙで名前を付けて保存");
          saveDialog = d != nullptr;
          if (!d) return;
          if (!c.fileName) {
            SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
            return;
          }
          SetDlgItemTextA(d, kFileDialogNameEdit, c.fileName);
          clickWindow(GetDlgItem(d, IDOK));
        });
    }
    SendMessageA(main->getHandle(), WM_COMMAND, ID_FILE_NEW, 0);
    EXPECT_EQ(asked, c.answer != 0) << c.name;
    EXPECT_EQ(saveDialog, c.answer == IDYES) << c.name;
    EXPECT_STREQ(document->map().info.m_name, c.replaced ? "新規マップ" : "作業中") << c.name;
    EXPECT_EQ(document->saved, c.replaced ? 1 : c.savedFlag) << c.name;
    if (c.fileName) {
      // The work was written before the map went: it opens again with its name.
      KRVMECDocument reread(KRV_BIN_DIR);
      ASSERT_TRUE(reread.openMap(dir.file("kept.krt").c_str())) << c.name;
      EXPECT_STREQ(reread.map().info.m_name, "作業中");
    }
  }
}

// Opening a map file counts as unsaved work (leaving asks to keep an intermediate file); opening an
// intermediate file does not.
TEST_F(CommandTable, AnOpenedMapFileAsksToBeSavedAndAnIntermediateFileDoesNot) {
  TempDir dir;
  ASSERT_TRUE(document->saveIntermediate(dir.file("work.krt").c_str()));
  std::filesystem::copy_file(std::string(KRV_BIN_DIR) + "/map/sample.krm", dir.file("sample.krm"));
  for (const char* name : {"sample.krm", "work.krt"}) {
    document->saved = 1;
    const std::string path = platform::storedPath(dir.file(name));
    runInLoop([path] {
      HWND d = findDialog("ﾏｯﾌﾟを開く");
      ASSERT_NE(d, nullptr);
      SetDlgItemTextA(d, kFileDialogNameEdit, path.c_str());
      clickWindow(GetDlgItem(d, IDOK));
    });
    SendMessageA(main->getHandle(), WM_COMMAND, ID_FILE_OPEN, 0);
    EXPECT_EQ(document->getFileName().substr(document->getFileName().size() - std::strlen(name)), name);
    EXPECT_EQ(document->saved, name[std::strlen(name) - 1] == 't' ? 1 : 0) << name;
  }
}

// Saving a map file checks the map first: with problems the map check dialog lists them and nothing
// is written. Over an existing file the user is asked; いいえ keeps the old file and the folder setting.
TEST_F(CommandTable, TheMapFileSaveChecksTheMapAndAsksBeforeOverwriting) {
  // The dialogs reach the document through the program, as in the editor itself.
  KRVMECDocument& doc = *document;
  app.setProgramObject(document.release());
  TempDir dir;
  const std::string path = platform::storedPath(dir.file("war.krm"));
  TempDir::writeFile(dir.file("war.krm"), "old");
  qkCIniKey{"Environment", "MapPath"}.writeString("C:\\before\\");
  auto chooseFile = [&] {
    runInLoop([&] {
      HWND d = findDialog("ﾏｯﾌﾟﾌｧｲﾙとして保存");
      ASSERT_NE(d, nullptr);
      SetDlgItemTextA(d, kFileDialogNameEdit, path.c_str());
      clickWindow(GetDlgItem(d, IDOK));
    });
  };
  auto fileText = [&] {
    std::ifstream in(dir.file("war.krm"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // A new map has no side taking part.
  doc.saved = 0;
  std::string listed;
  runInLoop([&] {
    HWND d = findDialog("マップチェック");
    ASSERT_NE(d, nullptr);
    char text[256] = {};
    GetDlgItemTextA(d, 1000, text, sizeof text);
    listed = text;
    SendMessageA(d, WM_COMMAND, 1001, 0);
  });
  SendMessageA(main->getHandle(), WM_COMMAND, ID_SAVE_MAP_AS, 0);
  EXPECT_EQ(listed, "参戦陣営がありません。");
  EXPECT_EQ(fileText(), "old");

  // Two sides, each with its capital: the check passes.
  int capital = -1;
  for (std::size_t t = 0; t < doc.tables().lands.size() && capital < 0; ++t)
    if (doc.tables().lands[t].category == KRVCLandCapital) capital = static_cast<int>(t);
  ASSERT_GE(capital, 0);
  for (int side = 0; side < 2; ++side) {
    doc.map().countries[side].control = 1;
    doc.hex(4 + side * 8, 4).land = static_cast<std::uint8_t>(capital);
    doc.hex(4 + side * 8, 4).owner = static_cast<std::uint8_t>(side + 1);
  }
  struct Case {
    int answer;
    bool written;
  } cases[] = {{IDNO, false}, {IDYES, true}};
  for (const Case& c : cases) {
    MessageBoxRecorder boxes(c.answer);
    chooseFile();
    SendMessageA(main->getHandle(), WM_COMMAND, ID_SAVE_MAP_AS, 0);
    ASSERT_EQ(boxes.boxes().size(), 1u) << c.answer;
    EXPECT_EQ(boxes.boxes()[0].text, "同じ名前のファイルが存在しています。\n上書きしますか？");
    EXPECT_EQ(boxes.boxes()[0].caption, "確認");
    std::string folder;
    qkCIniKey{"Environment", "MapPath"}.readString(folder);
    EXPECT_EQ(folder == "C:\\before\\", !c.written) << folder;
    EXPECT_EQ(fileText().rfind("KRVREALMAP000001", 0) == 0, c.written) << c.answer;
    // Saving under a chosen name leaves the saved flag as it was.
    EXPECT_EQ(doc.saved, 0);
  }
}

}  // namespace
