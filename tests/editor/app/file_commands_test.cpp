// The file commands in the running editor as a map maker uses them: what a map keeps on its way
// through the intermediate file into the game, when the save question comes, and where the file
// dialogs start.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/app/main_window.h"
#include "editor/app/resources.h"
#include "framework/app/application.h"
#include "framework/base/ini_key.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/paths.h"
#include "platform/core/window.h"
#include "platform/ui/file_dialog.h"
#include "tests/editor/app/editor_run.h"
#include "tests/editor/app/program_folder.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/real_input.h"
#include "tests/support/step_runner.h"
#include "tests/support/temp_dir.h"
#include "world/data/names.h"
#include "world/model/game.h"

namespace {

std::string sampleMapPath() { return platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm"); }

// Posts a menu command to the main window, as the menu does.
void command(KRVMECMainWindow* main, UINT id) { PostMessageA(main->getHandle(), WM_COMMAND, id, 0); }

// The file dialog with the title, which the step before opened, confirmed with the path typed.
void chooseFile(const char* title, const std::string& path) {
  runInLoop([title, path] {
    HWND d = findDialog(title);
    ASSERT_NE(d, nullptr) << title;
    SetWindowTextA(GetDlgItem(d, kFileDialogNameEdit), path.c_str());
    clickWindow(GetDlgItem(d, IDOK));
  });
}

std::vector<std::string> listedFiles(HWND dialog) {
  HWND files = GetDlgItem(dialog, kFileDialogFileList);
  std::vector<std::string> names;
  for (LRESULT i = 0; i < SendMessageA(files, LB_GETCOUNT, 0, 0); ++i) {
    char name[MAX_PATH] = {};
    SendMessageA(files, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
    names.push_back(name);
  }
  return names;
}

int weaponNamed(const KRVMECDocument& doc, const char* name) {
  const auto& weapons = doc.tables().weapons;
  for (int w = 0; w < static_cast<int>(weapons.size()); ++w)
    if (std::strcmp(weapons[w].name, name) == 0) return w;
  return -1;
}

// A folder with "/" only and no separator at its end, to compare folders however they are written.
std::string plainFolder(std::string folder) {
  for (char& c : folder)
    if (c == '\\') c = '/';
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// BLUE of the sample map takes the map maker's own production type in the map settings; the map goes
// on as an intermediate file, is opened again and saved as a map file. In the game BLUE then has that
// type and can produce at its capital, as from the map file saved before the intermediate one. The
// map settings of the reopened file show the type as BLUE's.
TEST(EditorFiles, AUserProductionTypeGoesThroughTheIntermediateFileIntoTheGame) {
  ProgramFolder folder;
  qkCApplication app;
  MessageBoxRecorder boxes;
  TempDir dir;
  const std::string first = platform::storedPath(dir.file("first.krm"));
  const std::string work = platform::storedPath(dir.file("work.krt"));
  const std::string played = platform::storedPath(dir.file("played.krm"));
  constexpr const char* kOwnType = "自作部隊";
  int tank = -1;
  std::string shownAfterReopening;
  KRVMECMainWindow* m = nullptr;
  bool finished = false;
  runEditor(m, finished, [&](KRVMECMainWindow&) {
    KRVMECDocument& doc = m->document();
    runInLoop([&] {
      // The type as the production type editor leaves it in the first user slot.
      tank = weaponNamed(doc, "主力戦車");
      ASSERT_GE(tank, 0);
      KRVCProductType own{};
      std::strcpy(own.name, kOwnType);
      own.setWeapon(tank, true);
      doc.tables().products.setUserProductType(0, own);
      command(m, ID_FILE_OPEN);
    });
    chooseFile("ﾏｯﾌﾟを開く", sampleMapPath());
    runInLoop([&] { command(m, ID_MAP_SETTINGS); });
    runInLoop([&] {
      HWND d = findDialog("マップ設定");
      ASSERT_NE(d, nullptr);
      HWND products = GetDlgItem(d, 1097);
      for (LRESULT row = 0; row < SendMessageA(products, CB_GETCOUNT, 0, 0); ++row)
        if (SendMessageA(products, CB_GETITEMDATA, static_cast<WPARAM>(row), 0) == KRVC_USER_PRODUCT_ID_BASE)
          SendMessageA(products, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
      clickWindow(GetDlgItem(d, 1201));
    });
    runInLoop([&] {
      EXPECT_EQ(doc.map().countries[0].productTypeId, KRVC_USER_PRODUCT_ID_BASE);
      command(m, ID_SAVE_MAP_AS);
    });
    chooseFile("ﾏｯﾌﾟﾌｧｲﾙとして保存", first);
    runInLoop([&] { command(m, ID_SAVE_INTERMEDIATE_AS); });
    chooseFile("中間ﾌｧｲﾙで名前を付けて保存", work);
    runInLoop([&] { command(m, ID_FILE_OPEN); });
    chooseFile("ﾏｯﾌﾟを開く", work);
    runInLoop([&] {
      EXPECT_EQ(doc.getFileName(), toStoredSeparators(work));
      command(m, ID_MAP_SETTINGS);
    });
    runInLoop([&] {
      HWND d = findDialog("マップ設定");
      ASSERT_NE(d, nullptr);
      HWND products = GetDlgItem(d, 1097);
      const LRESULT row = SendMessageA(products, CB_GETCURSEL, 0, 0);
      char text[64] = {};
      if (row >= 0) SendMessageA(products, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
      shownAfterReopening = text;
      clickWindow(GetDlgItem(d, 1202));
    });
    runInLoop([&] { command(m, ID_SAVE_MAP_AS); });
    chooseFile("ﾏｯﾌﾟﾌｧｲﾙとして保存", played);
    runInLoop([&] {
      EXPECT_EQ(doc.getFileName(), toStoredSeparators(played));
      closeEditor(m, finished);
    });
  });
  // The program folder here has no palette picture; nothing else is reported.
  for (const RecordedBox& box : boxes.boxes())
    if (!box.caption.ends_with("pal.bmp")) ADD_FAILURE() << box.caption << ": " << box.text;
  EXPECT_EQ(shownAfterReopening, kOwnType);

  for (const std::string& file : {dir.file("first.krm"), dir.file("played.krm")}) {
    KRVCSettingsStore settings;
    KRVCGame world(std::string(KRV_BIN_DIR), settings);
    ASSERT_TRUE(world.loadMapFile(file.c_str())) << file << ": " << world.getLastFileError();
    const KRVCProductType& blue = world.getCountryProductType(0);
    EXPECT_STREQ(blue.name, kOwnType) << file;
    EXPECT_TRUE(blue.hasWeapon(tank)) << file;
    EXPECT_TRUE(world.canProduceAnyAt(3, 3, 1, ~0)) << file << ": BLUE produces nothing at its capital";
  }
}

// An intermediate file names BLUE's production type by its user slot only. Opened where that slot
// is empty, the editor says at once, in the map check's words, that BLUE has no production type; a
// side whose type is there is not named.
TEST(EditorFiles, AnIntermediateFileWhoseUserProductionTypeIsMissingSaysSoWhenItOpens) {
  ProgramFolder folder;
  qkCApplication app;
  MessageBoxRecorder boxes;
  TempDir dir;
  const std::string work = platform::storedPath(dir.file("work.krt"));
  const std::string missing = std::string(getCountryColorName(0)) + " の生産タイプが設定されていません。";
  KRVMECMainWindow* m = nullptr;
  bool finished = false;
  runEditor(m, finished, [&](KRVMECMainWindow&) {
    KRVMECDocument& doc = m->document();
    runInLoop([&] {
      ASSERT_TRUE(doc.openMap(sampleMapPath().c_str()));
      ASSERT_TRUE(doc.takesPart(0));
      doc.map().countries[0].productTypeId = KRVC_USER_PRODUCT_ID_BASE + 7;  // a slot nobody filled here
      ASSERT_TRUE(doc.saveIntermediate(work.c_str()));
      doc.saved = 1;
      command(m, ID_FILE_OPEN);
    });
    chooseFile("ﾏｯﾌﾟを開く", work);
    runInLoop([&] {
      EXPECT_EQ(doc.getFileName(), toStoredSeparators(work));
      closeEditor(m, finished);
    });
  });
  int told = 0;
  for (const RecordedBox& box : boxes.boxes()) {
    if (box.caption.ends_with("pal.bmp")) continue;
    EXPECT_EQ(box.text, missing);
    ++told;
  }
  EXPECT_EQ(told, 1);
}

// A map opened from a map file counts as unsaved work: 新規作成 first offers to keep it as an
// intermediate file.
TEST(EditorFiles, AMapOpenedFromAMapFileOffersToKeepAnIntermediateFileBeforeItIsReplaced) {
  ProgramFolder folder;
  qkCApplication app;
  bool asked = false;
  std::string nameAfterNew;
  KRVMECMainWindow* m = nullptr;
  bool finished = false;
  runEditor(m, finished, [&](KRVMECMainWindow&) {
    KRVMECDocument& doc = m->document();
    runInLoop([&] { command(m, ID_FILE_OPEN); });
    chooseFile("ﾏｯﾌﾟを開く", sampleMapPath());
    runInLoop([&] {
      EXPECT_EQ(doc.getFileName(), toStoredSeparators(sampleMapPath()));
      command(m, ID_FILE_NEW);
    });
    // Runs inside the question when one comes, else after the command.
    runInLoop([&] {
      if (HWND question = findDialog("確認")) {
        asked = true;
        SendMessageA(question, WM_COMMAND, IDNO, 0);
      }
    });
    runInLoop([&] {
      nameAfterNew = doc.map().info.m_name;
      closeEditor(m, finished);
    });
  });
  EXPECT_TRUE(asked) << "a map file counts as unsaved work until it is kept as an intermediate file";
  EXPECT_EQ(nameAfterNew, "新規マップ");
}

// ﾏｯﾌﾟを開く offers again the file type the map maker last opened a file of, also in later runs (the
// settings keep it); a cancelled dialog leaves it. ﾏｯﾌﾟﾌｧｲﾙとして保存 starts in the program's "map"
// folder, whose maps the game lists.
TEST(EditorFiles, TheOpenDialogKeepsTheLastFileTypeAndMapFilesAreSavedToTheMapFolder) {
  ProgramFolder folder;
  qkCApplication app;
  std::string program = platform::moduleFileName();
  program = program.substr(0, program.find_last_of("/\\"));
  const std::string maps = program + "/map";
  std::filesystem::create_directories(maps);
  std::filesystem::copy_file(std::string(KRV_BIN_DIR) + "/map/sample.krm", maps + "/sample.krm");
  std::filesystem::copy_file(std::string(KRV_BIN_DIR) + "/map/sample.krm", maps + "/work.krt");
  constexpr const char* kOpen = "ﾏｯﾌﾟを開く";
  constexpr const char* kSaveMap = "ﾏｯﾌﾟﾌｧｲﾙとして保存";
  LRESULT firstType = -1, typeNextTime = -1, typeAfterCancel = -1;
  std::vector<std::string> listedFirst, listedNextTime;
  std::string saveFolder;
  KRVMECMainWindow* m = nullptr;
  bool finished = false;
  runEditor(m, finished, [&](KRVMECMainWindow&) {
    runInLoop([&] { command(m, ID_FILE_OPEN); });
    runInLoop([&] {
      HWND d = findDialog(kOpen);
      ASSERT_NE(d, nullptr);
      firstType = SendMessageA(GetDlgItem(d, kFileDialogTypeList), CB_GETCURSEL, 0, 0);
      listedFirst = listedFiles(d);
      clickWindow(GetDlgItem(d, kFileDialogTypeList));
    });
    runInLoop([&] { clickDroppedItem(GetDlgItem(findDialog(kOpen), kFileDialogTypeList), 1); });
    runInLoop([&] {
      HWND d = findDialog(kOpen);
      ASSERT_EQ(listedFiles(d), std::vector<std::string>{"sample.krm"});
      SetWindowTextA(GetDlgItem(d, kFileDialogNameEdit), "sample.krm");
      clickWindow(GetDlgItem(d, IDOK));
    });
    runInLoop([&] {
      EXPECT_EQ(plainFolder(m->document().getFileName()), plainFolder(platform::storedPath(maps + "/sample.krm")));
      m->document().saved = 1;  // no save question before the dialogs
      command(m, ID_FILE_OPEN);
    });
    runInLoop([&] {
      HWND d = findDialog(kOpen);
      ASSERT_NE(d, nullptr);
      typeNextTime = SendMessageA(GetDlgItem(d, kFileDialogTypeList), CB_GETCURSEL, 0, 0);
      listedNextTime = listedFiles(d);
      EXPECT_TRUE(platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../tests/editor_open_dialog_last_type.png"));
      // The other type chosen, then the dialog cancelled.
      SendMessageA(GetDlgItem(d, kFileDialogTypeList), CB_SETCURSEL, 0, 0);
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(kFileDialogTypeList, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(GetDlgItem(d, kFileDialogTypeList)));
      clickWindow(GetDlgItem(d, IDCANCEL));
    });
    runInLoop([&] { command(m, ID_FILE_OPEN); });
    runInLoop([&] {
      HWND d = findDialog(kOpen);
      ASSERT_NE(d, nullptr);
      typeAfterCancel = SendMessageA(GetDlgItem(d, kFileDialogTypeList), CB_GETCURSEL, 0, 0);
      clickWindow(GetDlgItem(d, IDCANCEL));
    });
    runInLoop([&] { command(m, ID_SAVE_MAP_AS); });
    runInLoop([&] {
      HWND d = findDialog(kSaveMap);
      ASSERT_NE(d, nullptr) << "the sample map passes the map check";
      char text[MAX_PATH] = {};
      GetWindowTextA(GetDlgItem(d, kFileDialogFolderText), text, sizeof text);
      saveFolder = text;
      clickWindow(GetDlgItem(d, IDCANCEL));
    });
    runInLoop([&] { closeEditor(m, finished); });
  });
  EXPECT_EQ(firstType, 0);
  EXPECT_EQ(listedFirst, std::vector<std::string>{"work.krt"});
  EXPECT_EQ(typeNextTime, 1);
  EXPECT_EQ(listedNextTime, std::vector<std::string>{"sample.krm"});
  EXPECT_EQ(typeAfterCancel, 1);
  const qkCIniKey remembered{"Environment", "MapFilterIndex"};
  EXPECT_EQ(remembered.readInt(0), 2);
  EXPECT_EQ(plainFolder(saveFolder), plainFolder(maps));
}

// A session that starts with the map file type confirmed in an earlier one offers that type at
// the first ﾏｯﾌﾟを開く, listing the map files only; the type kept is that of the file confirmed,
// also when its name was typed while the list showed the other type.
TEST(EditorFiles, TheFirstOpenDialogOfASessionOffersTheTypeLastConfirmed) {
  ProgramFolder folder;
  {
    // The earlier session: a map file's name typed over the list of intermediate files.
    qkCApplication app;
    std::string program = platform::moduleFileName();
    program = program.substr(0, program.find_last_of("/\\"));
    std::filesystem::create_directories(program + "/map");
    std::filesystem::copy_file(std::string(KRV_BIN_DIR) + "/map/sample.krm", program + "/map/sample.krm");
    KRVMECMainWindow* m = nullptr;
    bool finished = false;
    runEditor(m, finished, [&](KRVMECMainWindow&) {
      runInLoop([&] { command(m, ID_FILE_OPEN); });
      runInLoop([&] {
        HWND d = findDialog("ﾏｯﾌﾟを開く");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(SendMessageA(GetDlgItem(d, kFileDialogTypeList), CB_GETCURSEL, 0, 0), 0);
        SetWindowTextA(GetDlgItem(d, kFileDialogNameEdit), "sample.krm");
        clickWindow(GetDlgItem(d, IDOK));
      });
      runInLoop([&] {
        EXPECT_NE(m->document().getFileName().find("sample.krm"), std::string::npos);
        m->document().saved = 1;
        closeEditor(m, finished);
      });
    });
  }
  EXPECT_EQ(qkCIniKey({"Environment", "MapFilterIndex"}).readInt(0), 2);
  qkCApplication app;
  std::string program = platform::moduleFileName();
  program = program.substr(0, program.find_last_of("/\\"));
  const std::string maps = program + "/map";
  std::filesystem::copy_file(std::string(KRV_BIN_DIR) + "/map/sample.krm", maps + "/work.krt");
  LRESULT firstType = -1;
  std::vector<std::string> listed;
  KRVMECMainWindow* m = nullptr;
  bool finished = false;
  runEditor(m, finished, [&](KRVMECMainWindow&) {
    runInLoop([&] { command(m, ID_FILE_OPEN); });
    runInLoop([&] {
      HWND d = findDialog("ﾏｯﾌﾟを開く");
      ASSERT_NE(d, nullptr);
      firstType = SendMessageA(GetDlgItem(d, kFileDialogTypeList), CB_GETCURSEL, 0, 0);
      listed = listedFiles(d);
      clickWindow(GetDlgItem(d, IDCANCEL));
    });
    runInLoop([&] { closeEditor(m, finished); });
  });
  EXPECT_EQ(firstType, 1);
  EXPECT_EQ(listed, std::vector<std::string>{"sample.krm"});
}

// A map file or an intermediate file just saved, under a new name or over the old one, makes its type
// the one the next ﾏｯﾌﾟを開く offers, listing the file saved.
TEST(EditorFiles, TheOpenDialogOffersTheTypeOfTheFileLastSaved) {
  ProgramFolder folder;
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  std::string program = platform::moduleFileName();
  program = program.substr(0, program.find_last_of("/\\"));
  const std::string maps = program + "/map";
  std::filesystem::create_directories(maps);
  std::filesystem::copy_file(std::string(KRV_BIN_DIR) + "/map/sample.krm", maps + "/work.krt");
  struct Save {
    UINT command;
    const char* dialog;  // null: saved under the document's name
    const char* name;
    LRESULT offered;
    std::vector<std::string> listed;
  };
  const std::vector<Save> saves{
      {ID_SAVE_MAP_AS, "ﾏｯﾌﾟﾌｧｲﾙとして保存", "saved.krm", 1, {"saved.krm"}},
      {ID_SAVE_INTERMEDIATE_AS, "中間ﾌｧｲﾙで名前を付けて保存", "kept.krt", 0, {"kept.krt", "work.krt"}},
      {ID_SAVE_MAP, nullptr, nullptr, 1, {"kept.krm", "saved.krm"}},
      {ID_SAVE_INTERMEDIATE, nullptr, nullptr, 0, {"kept.krt", "work.krt"}},
  };
  std::vector<LRESULT> offered;
  std::vector<std::vector<std::string>> listed;
  KRVMECMainWindow* m = nullptr;
  bool finished = false;
  runEditor(m, finished, [&](KRVMECMainWindow&) {
    runInLoop([&] { command(m, ID_FILE_OPEN); });
    chooseFile("ﾏｯﾌﾟを開く", platform::storedPath(maps + "/work.krt"));
    for (const Save& save : saves) {
      runInLoop([&] { command(m, save.command); });
      if (save.dialog) chooseFile(save.dialog, platform::storedPath(maps + "/" + save.name));
      runInLoop([&] {
        m->document().saved = 1;  // no save question before the dialog
        command(m, ID_FILE_OPEN);
      });
      runInLoop([&] {
        HWND d = findDialog("ﾏｯﾌﾟを開く");
        ASSERT_NE(d, nullptr);
        offered.push_back(SendMessageA(GetDlgItem(d, kFileDialogTypeList), CB_GETCURSEL, 0, 0));
        listed.push_back(listedFiles(d));
        clickWindow(GetDlgItem(d, IDCANCEL));
      });
    }
    runInLoop([&] { closeEditor(m, finished); });
  });
  ASSERT_EQ(offered.size(), saves.size());
  for (std::size_t i = 0; i < saves.size(); ++i) {
    EXPECT_EQ(offered[i], saves[i].offered) << i;
    EXPECT_EQ(listed[i], saves[i].listed) << i;
  }
}

// A day limit the text map gives as -1 (none) is imported as 99, which the map settings show and
// the game plays. A map file that comes with a day limit of 0 (the game would end at once) is
// refused by the map check when it is to be saved as a map file.
TEST(EditorFiles, DayLimitsTheGameCannotPlayAreMendedOnImportAndRefusedOnSaving) {
  ProgramFolder folder;
  qkCApplication app;
  TempDir dir;
  std::string noDays = TempDir::readFile(std::string(KRV_BIN_DIR) + "/map/sample.krm");
  noDays.replace(296 + 576, 4, std::string(4, '\0'));  // the day limit of the map information
  TempDir::writeFile(dir.file("nodays.krm"), noDays);
  std::string checkText;
  std::string text = "KRVERMINAMAP0004\r\n\r\n名前\r\n期限なし\r\n3,2,0,-1\r\n";
  for (int s = 0; s < 8; ++s) text += s < 2 ? "陣営,0,1,0,0,50,1000,0\r\n" : "x\r\n";
  text += "0\r\n1,1,0,1\r\n";
  for (int i = 0; i < 6; ++i) text += "0,0,100,0,0,0\r\n";
  TempDir::writeFile(dir.file("nolimit.txt"), text);
  std::string shownDays;
  KRVMECMainWindow* m = nullptr;
  bool finished = false;
  runEditor(m, finished, [&](KRVMECMainWindow&) {
    runInLoop([&] { command(m, ID_OPEN_SERIES_MAP); });
    chooseFile("蒼嵐記ｼﾘｰｽﾞﾏｯﾌﾟを開く", platform::storedPath(dir.file("nolimit.txt")));
    runInLoop([&] {
      EXPECT_STREQ(m->document().map().info.m_name, "期限なし");
      command(m, ID_MAP_SETTINGS);
    });
    runInLoop([&] {
      HWND d = findDialog("マップ設定");
      ASSERT_NE(d, nullptr);
      char days[16] = {};
      GetWindowTextA(GetDlgItem(d, 1005), days, sizeof days);
      shownDays = days;
      clickWindow(GetDlgItem(d, 1202));
    });
    runInLoop([&] {
      m->document().saved = 1;  // the import is not wanted
      command(m, ID_FILE_OPEN);
    });
    chooseFile("ﾏｯﾌﾟを開く", platform::storedPath(dir.file("nodays.krm")));
    runInLoop([&] { command(m, ID_SAVE_MAP_AS); });
    runInLoop([&] {
      HWND d = findDialog("マップチェック");
      ASSERT_NE(d, nullptr) << "the map check let the map through";
      char text[512] = {};
      GetWindowTextA(GetDlgItem(d, 1000), text, sizeof text);
      checkText = text;
      EXPECT_TRUE(platform::backend::writeWindowPng(d, std::string(KRV_BIN_DIR) + "/../tests/editor_map_check_day_limit.png"));
      clickWindow(GetDlgItem(d, 1001));
    });
    runInLoop([&] {
      EXPECT_EQ(findDialog("ﾏｯﾌﾟﾌｧｲﾙとして保存"), nullptr) << "nothing is saved";
      closeEditor(m, finished);
    });
  });
  EXPECT_EQ(shownDays, "99");
  EXPECT_EQ(checkText, "日数制限には1～99日を指定してください(0日)。");
}

}  // namespace
