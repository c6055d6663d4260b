/*
 * Drives a real map window through window messages, so that a test can act as a user would and
 * then look at pixels, menus and the recorded host calls. A test first loads a document, then
 * builds the frame and map over it, then sends messages or mouse gestures given in map cells. Each
 * message is followed by emptying the queue, so posted follow-up work is finished before the test
 * checks anything.
 */
#include "tests/editor/windows/map/map_window_fixture.h"

#include <algorithm>

#include "platform/core/message_queue.h"
#include "platform/ui/desktop.h"
#include "platform/ui/window_manager.h"
#include "tests/editor/document/document_fixture.h"
#include "tests/editor/windows/map/window_pixels.h"
#include "tests/support/process_settings.h"

namespace {

// The documents of this program read and write the settings of a file of this process's own.
[[maybe_unused]] const bool g_processSettings = useProcessSettingsFile();

// Copies the menu item by item, recursing into submenus, so the result stays readable after the
// menu is gone. Owner-drawn items and separators keep an empty text and are told apart by id, type
// and data.
MenuSnapshot snapshot(HMENU menu) {
  MenuSnapshot out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    MENUITEMINFOA info;
    info.fMask = MIIM_ID | MIIM_STATE | MIIM_DATA | MIIM_SUBMENU | MIIM_FTYPE;
    GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
    MenuItemSnapshot item;
    item.id = info.wID;
    item.state = info.fState;
    item.type = info.fType;
    item.data = static_cast<std::uint32_t>(info.dwItemData);
    if (!(info.fType & (MFT_OWNERDRAW | MFT_SEPARATOR))) {
      char text[128] = {};
      GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      item.text = text;
    }
    if (info.hSubMenu) item.submenu = snapshot(info.hSubMenu);
    out.push_back(std::move(item));
  }
  return out;
}

class TestFrame : public qkCWindow {
 public:
  TestFrame(int width, int height) : qkCWindow("MapWindowTestFrame", nullptr, 0) {
    m_dwStyle = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    m_x = 0;
    m_y = 0;
    m_nWidth = width;
    m_nHeight = height;
  }
};

}  // namespace

int RecordingHost::count(const std::string& name) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

// With no chooser set the id is 0 and the menu counts as dismissed. A chosen command runs only
// when the queue is next pumped.
void TestMapWindow::trackPopupMenu(HMENU menu, POINT) {
  menus.push_back(snapshot(menu));
  const UINT id = chooser ? chooser(menus.back()) : 0;
  // As the real loop does: the loop's end first, the chosen command posted after it.
  SendMessageA(getHandle(), WM_EXITMENULOOP, 0, 0);
  if (id) PostMessageA(getHandle(), WM_COMMAND, id, 0);
}

void MapWindowTest::SetUp() {
  setUpWindowing();
}

// The document is a fixture member and outlives this call, so it still exists while the windows go
// and the last messages are dispatched.
void MapWindowTest::TearDown() {
  if (frame) DestroyWindow(frame->getHandle());
  pump();
}

void MapWindowTest::openSample() {
  doc = std::make_unique<KRVMECDocument>(std::string(KRV_BIN_DIR) + "/");
  ASSERT_TRUE(doc->openMap((std::string(KRV_BIN_DIR) + "/map/sample.krm").c_str()));
}

void MapWindowTest::useSmallTables() {
  doc = std::make_unique<KRVMECDocument>(std::string(), KRVMECDataLoad::None);
  fillDocumentTables(doc->tables());
  doc->newMap();
  doc->clearHistory();
}

// Needs a document loaded first, since the map window takes a reference to it. Notices caused by
// the setup are cleared at the end, so a test counts only its own.
void MapWindowTest::makeWindow(int width, int height) {
  frame = new TestFrame(width, height);
  ASSERT_TRUE(frame->create());
  map = new TestMapWindow(frame, *doc, host, std::string(KRV_BIN_DIR) + "/");
  ASSERT_TRUE(map->createWindow());
  SendMessageA(map->getHandle(), WM_ED_MAP_NEW_MAP, 0, 0);
  pump();
  host.calls.clear();
}

void MapWindowTest::pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void MapWindowTest::send(UINT message, WPARAM wParam, LPARAM lParam) {
  SendMessageA(map->getHandle(), message, wParam, lParam);
  pump();
}

// Uses the current hex size, so it follows the zoom: a corner at (64, 24) with 32-pixel hexes
// gives (80, 40).
POINT MapWindowTest::centre(KRVCPoint c) const {
  const int s = map->hexSize();
  const KRVCPoint p = map->geometry().hexToPixel(c.x, c.y);
  return POINT{p.x + s / 2, p.y + s / 2};
}

void MapWindowTest::press(KRVCPoint c) {
  if (advanceClock) map->now += 1000;
  const POINT p = centre(c);
  send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
}

void MapWindowTest::release(KRVCPoint c) {
  const POINT p = centre(c);
  send(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

// The button flag stays set in the move, which marks the drag as still going on.
void MapWindowTest::dragTo(KRVCPoint c) {
  const POINT p = centre(c);
  send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
}

void MapWindowTest::rightClick(KRVCPoint c, WPARAM keys) {
  const POINT p = centre(c);
  send(WM_RBUTTONDOWN, MK_RBUTTON | keys, MAKELPARAM(p.x, p.y));
  send(WM_RBUTTONUP, keys, MAKELPARAM(p.x, p.y));
}

// Sets the choice directly in the document, with the land's own picture, so the tables must be
// loaded.
void MapWindowTest::choosePalette(int land, int owner) {
  doc->terrainChoice.set = 1;
  doc->terrainChoice.land = static_cast<std::uint16_t>(land);
  doc->terrainChoice.owner = static_cast<std::uint16_t>(owner);
  doc->terrainChoice.image = doc->land(land).image;
}

std::uint32_t MapWindowTest::clientPixel(int x, int y) const { return windowClientPixel(map->getHandle(), x, y); }
