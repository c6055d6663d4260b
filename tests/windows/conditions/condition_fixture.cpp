/*
 * Adds a game to the window fixture for the condition dialogs' tests, and works those dialogs by
 * control id. The game is built on the fixture's folder, and a test loads a map into it before
 * opening a dialog that needs one. The helpers set a control's state by message and then send the
 * dialog the notification a user's action would have caused.
 */
#include "tests/windows/conditions/condition_fixture.h"

#include <filesystem>

#include "platform/controls/controls.h"
#include "platform/core/paths.h"
#include "platform/win32.h"
#include "world/files/map_builder.h"

void ConditionTest::SetUp() {
  WindowTest::SetUp();
  // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
  // here.
  if (HasFatalFailure()) return;
  game = std::make_unique<KRVCGame>(platform::storedPath(folder->file("")), settings);
}

void ConditionTest::TearDown() {
  // Reverse order of SetUp: the game goes before what it was built on.
  game.reset();
  WindowTest::TearDown();
}

void ConditionTest::loadSampleMap() { ASSERT_TRUE(game->loadMapFile(platform::storedPath(folder->file("map/sample.krm")).c_str())); }

// Each entry makes one side, numbered from 0 in list order.
void ConditionTest::loadMapWithSides(std::initializer_list<int> controls) {
  KRVCMapBuilder map(12, 10, 0);
  map.name("TEST").dayLimit(20);
  int s = 0;
  for (int control : controls) {
    map.side(s, "SIDE", control, 0, 1000, 50);
    ++s;
  }
  const std::string path = platform::storedPath(folder->file("map/test.krm"));
  map.write(path.c_str());
  ASSERT_TRUE(game->loadMapFile(path.c_str())) << game->getLastFileError();
}

void selectListEntry(HWND dialog, int id, int entry) {
  SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  // CB_SETCURSEL does not notify the parent by itself.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void clickButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  // An auto check box changes its state on the click itself.
  if ((GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX)
    SendMessageA(button, BM_SETCHECK, SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

bool isButtonChecked(HWND dialog, int id) { return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
bool isItemEnabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
int listCount(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0)); }

std::string listText(HWND dialog, int id, int entry) {
  // CB_GETLBTEXT takes no buffer length: an entry must fit in 127 bytes and the terminator.
  char text[128] = {};
  SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(text));
  return text;
}

std::string selectedText(HWND dialog, int id) {
  return listText(dialog, id, static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0)));
}
