/*
 * Gives control tests a live parent window and ways to drive it. SetUp creates, shows and
 * activates a RecordingParent, which stores what its controls report so that a test can pick it
 * out by message number. The input helpers finish with pump(), so the effects of queued messages
 * are in place when they return.
 */
#include "tests/framework/control/control_fixture.h"

#include "platform/backend/window_surfaces.h"
#include "platform/ui/input.h"

RecordingParent::RecordingParent() : qkCWindow("ControlTestParent", nullptr, 0) {
  m_dwStyle = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
  m_x = 50;
  m_y = 50;
  m_nWidth = 400;
  m_nHeight = 300;
}

int RecordingParent::onMessage(qkCMessage& msg) {
  // Other window messages are left out, so the record holds only custom notices, draw requests and
  // the commands added by onCommand.
  if (msg.message >= WM_USER || msg.message == WM_DRAWITEM) received.push_back({msg.message, msg.wParam, msg.lParam});
  return 0;
}

int RecordingParent::onCommand(qkCMessage& msg, UINT, UINT) {
  if (onAnyCommand) onAnyCommand();
  received.push_back({msg.message, msg.wParam, msg.lParam});
  return 0;
}

std::vector<Received> RecordingParent::of(UINT message) const {
  std::vector<Received> out;
  for (const Received& r : received)
    if (r.message == message) out.push_back(r);
  return out;
}

void ControlTest::SetUp() {
  platform::backend::installWindowSurfaces();
  platform::controls::registerAll();
  parent = new RecordingParent;
  ASSERT_TRUE(parent->create());
  ShowWindow(parent->getHandle(), SW_SHOW);
  SetActiveWindow(parent->getHandle());
  pump();
}

void ControlTest::TearDown() {
  // The parent was made with new: destroying its window deletes it.
  DestroyWindow(parent->getHandle());
  // Handles what the destruction left in the queue, so that it does not reach the next test.
  pump();
}

void ControlTest::pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void ControlTest::press(int key) {
  platform::ui::injectKey(key, true);
  platform::ui::injectKey(key, false);
  pump();
}

void ControlTest::type(int character) {
  SendMessageA(GetFocus(), WM_CHAR, static_cast<WPARAM>(character), 0);
  pump();
}
