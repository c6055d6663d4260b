// Every menu command of the running editor either works or is greyed: the walk opens each popup as
// the menu loop would, runs each enabled command and fails on one that changes nothing, opens
// nothing and shows no box. Every window button of the tool window opens its window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "editor/app/application.h"
#include "editor/app/main_window.h"
#include "editor/app/resources.h"
#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/ui/menu.h"
#include "platform/ui/window_manager.h"
#include "tests/editor/app/program_folder.h"
#include "tests/support/real_input.h"
#include "tests/support/step_runner.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/step_runner.h"

extern KRVMECStartOptions g_startOptions;

namespace {

struct CommandItem {
  UINT id;
  std::string text;
};

// Opens every popup as the menu loop would (parents first) and gives each leaf command with its
// enabled state; the items of a greyed popup count as greyed.
void walkMenu(KRVMECMainWindow& main, HMENU menu, bool parentEnabled, std::vector<std::pair<CommandItem, bool>>& out) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    const bool enabled = parentEnabled && !(state & MF_GRAYED);
    if (HMENU sub = GetSubMenu(menu, i)) {
      main.onInitMenuPopup(sub, i);
      walkMenu(main, sub, enabled, out);
      continue;
    }
    const UINT id = GetMenuItemID(menu, i);
    if (id == 0 || id == static_cast<UINT>(-1)) continue;  // a separator
    char text[128] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    out.push_back({CommandItem{id, text}, enabled});
  }
}

std::vector<std::pair<CommandItem, bool>> menuState(KRVMECMainWindow& main) {
  std::vector<std::pair<CommandItem, bool>> items;
  walkMenu(main, GetMenu(main.getHandle()), true, items);
  return items;
}

bool isCheckedNow(KRVMECMainWindow& main, UINT id) {
  menuState(main);  // recomputes the checks
  return (GetMenuState(GetMenu(main.getHandle()), id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

// What a command may change: the document's map and tool state, and the windows on the desktop.
std::string snapshot(KRVMECMainWindow& main) {
  KRVMECDocument& d = main.document();
  std::string s;
  auto add = [&s](const void* p, std::size_t n) { s.append(static_cast<const char*>(p), n); };
  const KRVMECMapState& m = d.map();
  add(&m.info, sizeof m.info);
  add(m.countries.data(), sizeof m.countries);
  add(&m.rules, sizeof m.rules);
  for (const KRVCMapHex& h : m.hexes) add(&h, sizeof h);
  for (int side = 0; side < kEditorSides; ++side)
    for (const KRVCTroop& t : m.troops[side]) add(&t, sizeof t);
  const int tools[] = {d.terrainTool, d.troopTool, d.penSize, d.drawMode, d.getEditMode(), d.pickFlag, d.canUndo(), d.canRedo()};
  add(tools, sizeof tools);
  add(d.viewFlags, sizeof d.viewFlags);
  for (HWND w : visibleTopLevelWindows()) add(&w, sizeof w);
  for (int k = 0; k < KRVMECChildCount; ++k) s += main.isChildOpen(static_cast<KRVMECChildWindow>(k)) ? '1' : '0';
  return s;
}

struct ModalWatch {
  HWND main = nullptr;
  std::set<HWND> before;
  std::vector<std::string> captions;
  bool done = false;
  std::string shot;  // the desktop picture of each window the command opened, numbered after this
};

// Where the walk leaves its pictures: one per window a command opened, to be looked at.
std::string walkPicture(const std::string& name) {
  const std::string folder = std::string(KRV_BIN_DIR) + "/../tests/editor_walk";
  std::filesystem::create_directories(folder);
  return folder + "/" + name + ".png";
}

// Closes whatever modal window the command opened, the nested ones first, and notes their captions.
void closeModals(ModalWatch& watch) {
  HWND active = GetActiveWindow();
  if (active && active != watch.main && !watch.before.count(active) && IsWindowVisible(active)) {
    char caption[128] = {};
    GetWindowTextA(active, caption, sizeof caption);
    watch.captions.push_back(caption);
    UpdateWindow(active);
    EXPECT_TRUE(platform::backend::writeDesktopPng(walkPicture(watch.shot + "_" + std::to_string(watch.captions.size()))));
    PostMessageA(active, WM_COMMAND, IDCANCEL, 0);
    PostMessageA(active, WM_CLOSE, 0, 0);
    runInLoop([&watch] { closeModals(watch); });
    return;
  }
  watch.done = true;
}

// Runs the loop until the flag is set; the steps that set it outlive no command. Bounded by 20000
// looks, a millisecond or more apart, not by the wall clock, which a loaded machine spends sooner.
void pumpUntil(const bool& flag) {
  MSG msg;
  for (int looks = 0; !flag && looks < 20000; ++looks) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(flag) << "the loop stopped answering";
}

TEST(CommandWalk, EveryEnabledMenuCommandHasAnEffect) {
  ProgramFolder folder;  // the windows' pictures, in the pictures the walk leaves
  qkCApplication app;
  MessageBoxRecorder boxes(IDCANCEL);
  g_startOptions.dataFolder = KRV_BIN_DIR;
  // No desktop opener is found: Help reports its page instead of starting a browser.
  const char* path = std::getenv("PATH");
  const std::string savedPath = path ? path : "";
  setenv("PATH", "", 1);
  std::vector<std::string> inert, ran;
  std::vector<int> deadButtons;
  std::set<UINT> seen;
  auto walk = [&](KRVMECMainWindow& main) {
    KRVMECDocument& d = main.document();
    // Each edit mode offers commands of its own: a command greyed in one is run in the next.
    for (KRVMECEditMode mode : {KRVMECEditTerrain, KRVMECEditTroop, KRVMECEditLabel})
    for (const auto& [item, initiallyEnabled] : menuState(main)) {
      if (item.id == ID_EXIT || seen.count(item.id)) continue;
      // A known state before each command: a painted hex, tools at their first choice, no window
      // left from the command before.
      d.setEditMode(mode);
      d.pickFlag = 0;
      d.hex(1, 1).land = 3;
      // A troop after empty slots, for the renumbering.
      d.troop(0, 3) = KRVCTroop{};
      d.troop(0, 3).m_inUse = 1;
      d.troop(0, 3).m_col = 2;
      d.troop(0, 3).m_row = 2;
      d.map().troopCounts[0] = std::max(d.map().troopCounts[0], 4);
      d.saved = 1;
      bool enabled = false;
      for (const auto& [now, on] : menuState(main))
        if (now.id == item.id) enabled = on;
      if (!enabled) continue;
      seen.insert(item.id);
      const std::string before = snapshot(main);
      const std::size_t boxesBefore = boxes.boxes().size();
      ModalWatch watch;
      watch.main = main.getHandle();
      watch.before = visibleTopLevelWindows();
      watch.shot = std::to_string(item.id);
      runInLoop([&watch] { closeModals(watch); });
      SendMessageA(main.getHandle(), WM_COMMAND, item.id, 0);
      pumpUntil(watch.done);
      const bool changed = snapshot(main) != before;
      const bool shownSomething = !watch.captions.empty() || boxes.boxes().size() > boxesBefore;
      // A choice that is already the current one changes nothing but stays checked.
      const bool isCurrentChoice = isCheckedNow(main, item.id);
      ran.push_back(item.text);
      if (!changed && !shownSomething && !isCurrentChoice) inert.push_back(item.text + " " + std::to_string(item.id));
      // Windows the command opened are closed again by running it once more where it is a toggle.
      for (int k = 0; k < KRVMECChildCount; ++k)
        if (getChildSpec(static_cast<KRVMECChildWindow>(k)).command == item.id && main.isChildOpen(static_cast<KRVMECChildWindow>(k))) {
          UpdateWindow(main.getHandle());
          EXPECT_TRUE(platform::backend::writeDesktopPng(walkPicture(std::to_string(item.id) + "_window")));
          main.closeChild(static_cast<KRVMECChildWindow>(k));
        }
    }
    // Every window button of the tool window opens its window.
    main.showChild(KRVMECChildTool);
    HWND tool = main.getChild(KRVMECChildTool)->getHandle();
    const std::pair<int, KRVMECChildWindow> buttons[] = {
        {1000, KRVMECChildHq},        {1002, KRVMECChildTroopPalette}, {1003, KRVMECChildBuildCnt},
        {1004, KRVMECChildTroopList}, {1005, KRVMECChildWeaponList},   {1006, KRVMECChildLabelList},
        {1007, KRVMECChildLandList},  {1011, KRVMECChildLandMoveList}, {1012, KRVMECChildLandAvoidList},
        {1013, KRVMECChildTransportList}};
    bool pumped = false;
    for (const auto& [button, kind] : buttons) {
      if (main.isChildOpen(kind)) main.closeChild(kind);
      SendMessageA(tool, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(tool, button)));
      runInLoop([&pumped] { pumped = true; });
      pumpUntil(pumped);
      pumped = false;
      if (!main.isChildOpen(kind)) deadButtons.push_back(button);
    }
    main.document().saved = 1;
    SendMessageA(main.getHandle(), WM_COMMAND, ID_EXIT, 0);
  };
  g_startOptions.afterStart = [&](KRVMECMainWindow& mainWindow) {
    KRVMECMainWindow* window = &mainWindow;
    runInLoop([&walk, window] { walk(*window); });
  };
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  setenv("PATH", savedPath.c_str(), 1);
  g_startOptions = {};
  // The page lies in the program folder, which is the test's own.
  const std::string helpReport = "/help/index.html\nを開くことができませんでした。";
  const std::vector<RecordedBox> shown = boxes.boxes();
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const RecordedBox& box) {
    return box.text.size() > helpReport.size() && box.text.ends_with(helpReport) && box.caption == "報告";
  })) << "Help is enabled and reports a page it cannot open";
  EXPECT_GT(ran.size(), 40u) << "the walk reached the menu";
  EXPECT_TRUE(inert.empty()) << [&] {
    std::string all;
    for (const std::string& s : inert) all += s + "\n";
    return all;
  }();
  EXPECT_TRUE(deadButtons.empty()) << "first: " << (deadButtons.empty() ? 0 : deadButtons[0]);
  EXPECT_EQ(app.getProgramObject<KRVMECDocument>(), nullptr) << "exit ended the loop";
}

}  // namespace
