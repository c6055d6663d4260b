/*
 * Sets up and drives the headless desktop that the tool window tests run on. SetUp installs the
 * window backend and controls, points the program folder at a temporary one, then creates and
 * shows a main window; TearDown undoes this. Messages that a tool window sends to the main or map
 * window end up in a list that tests query by message number. Posted messages arrive there only
 * after pump has run, so a test pumps before it looks.
 */
#include "tests/editor/windows/tools/tool_fixture.h"

#include <filesystem>

#include "framework/control/skin/skin_button.h"
#include "platform/backend/compositor.h"
#include "platform/backend/window_surfaces.h"
#include "platform/controls/controls.h"
#include "platform/core/paths.h"
#include "platform/ui/input.h"
#include "platform/win32.h"
#include "tests/editor/document/document_fixture.h"
#include "world/data/data_path.h"

RecordingWindow::RecordingWindow(const char* className) : qkCWindow(className, nullptr, 0) {
  m_dwStyle = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
  m_x = 0;
  m_y = 0;
  m_nWidth = 1000;
  m_nHeight = 740;
}

int RecordingWindow::onMessage(qkCMessage& msg) {
  // Anything below WM_USER is ordinary window traffic and is left out, so tests can compare exact
  // counts.
  if (msg.message >= WM_USER) received.push_back({msg.message, msg.wParam, msg.lParam});
  return 0;
}

std::vector<Posted> RecordingWindow::of(UINT message) const {
  std::vector<Posted> out;
  for (const Posted& p : received)
    if (p.message == message) out.push_back(p);
  return out;
}

HWND FakeHost::getChildHandle(KRVMECChild child) {
  // The map is answered from its own pointer, so an entry for Map in open has no effect.
  if (child == KRVMECChild::Map) return map ? map->getHandle() : nullptr;
  auto found = open.find(child);
  return found == open.end() ? nullptr : found->second;
}

bool FakeHost::getMapViewArea(KRVMECViewArea& out) {
  // Without a map window the caller's area is reset, so no stale values survive a false return.
  out = map ? view : KRVMECViewArea{};
  return map != nullptr;
}

void fillToolTables(KRVCGameTables& t) { fillDocumentTables(t); }

ToolWindowTest::ToolWindowTest() : doc(std::string(), KRVMECDataLoad::None) {
  fillDocumentTables(doc.tables());
  doc.newMap();
}

void ToolWindowTest::SetUp() {
  platform::backend::installWindowSurfaces();
  platform::controls::registerAll();
  // The program folder: the sample pictures, and a settings file of this test's own.
  std::filesystem::create_directory_symlink(std::string(KRV_BIN_DIR) + "/bmp", dir.file("bmp"));
  platform::setModuleFileNameForTesting(platform::storedPath(dir.file("mapeditor.exe")));
  // The skinned buttons' sheets, as the editor's window context hands them.
  qkCSkinButton::setSheetPath([](const char* sheet) { return makeDataPath(sheet, KRVCDataFolderBitmap); });
  host.main = new RecordingWindow("ToolTestMain");
  ASSERT_TRUE(host.main->create());
  ShowWindow(host.main->getHandle(), SW_SHOW);
  pump();
}

void ToolWindowTest::TearDown() {
  if (host.map) DestroyWindow(host.map->getHandle());
  DestroyWindow(host.main->getHandle());
  pump();
  platform::setModuleFileNameForTesting("");
}

void ToolWindowTest::pump() {
  MSG msg;
  // Runs until the queue is empty, so messages posted by the handlers themselves are also
  // dispatched before it returns.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

std::string ToolWindowTest::writePng(HWND window, const std::string& name) {
  std::filesystem::create_directories("png");
  std::string path = std::filesystem::absolute("png/" + name).string();
  EXPECT_TRUE(platform::backend::writeWindowPng(window, path));
  return path;
}

void ToolWindowTest::click(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  platform::ui::injectMouseMove(x, y);
  platform::ui::injectClick(platform::ui::MouseButton::Left, x, y);
  pump();
}
