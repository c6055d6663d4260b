/*
 * Drives the weapon detail window through WM_COMMAND messages and checks its state against the
 * context's weapon list. One case steps from the first weapon to the second and turns on fast
 * move; the other removes the background bitmap and expects one message box and a close request
 * for the window's slot. Both record message boxes, so a picture that fails to load is seen as a
 * recorded entry.
 */
#include <gtest/gtest.h>

#include "platform/backend/compositor.h"
#include "platform/core/paint.h"
#include "platform/ui/window_manager.h"
#include "tests/support/message_box_recorder.h"
#include "tests/windows/window_fixture.h"
#include "windows/weapons/weapon_info_window.h"

namespace {

using WeaponInfo = WindowTest;

TEST_F(WeaponInfo, OpensOnTheSampleDataAndStepsThroughTheList) {
  MessageBoxRecorder boxes;
  const KRVCWeaponListState& list = context->weaponList();
  // Guards the order[0] and order[1] reads below, and leaves a weapon after the second.
  ASSERT_GE(list.order.size(), 3u);
  int first = list.order[0];
  auto* window = new KRVCWeaponInfoWindow(nullptr, first, 0);
  ASSERT_TRUE(window->create());
  HWND handle = window->getHandle();
  ShowWindow(handle, SW_SHOW);
  UpdateWindow(handle);
  pump();
  EXPECT_TRUE(boxes.boxes().empty()) << "the background picture is part of the sample data";
  EXPECT_EQ(window->pack(), context->weapons()[first].defaultPack);
  // The first weapon has no predecessor: -1 here goes with a hidden previous button.
  EXPECT_EQ(window->previousWeapon(), -1);
  EXPECT_EQ(window->nextWeapon(), list.order[1]);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(handle, KRVCWeaponInfoWindow::kPrevious)));
  EXPECT_TRUE(platform::backend::writeWindowPng(handle, picturePath("weapon_info.png")));

  SendMessageA(handle, WM_COMMAND, KRVCWeaponInfoWindow::kNext, 0);
  EXPECT_EQ(window->weapon(), list.order[1]);
  EXPECT_EQ(window->previousWeapon(), first);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(handle, KRVCWeaponInfoWindow::kPrevious)));

  SendMessageA(handle, WM_COMMAND, KRVCWeaponInfoWindow::kFastMove, 0);
  EXPECT_TRUE(window->isHighSpeed());
  DestroyWindow(handle);
  pump();
}

TEST_F(WeaponInfo, MissingBackgroundAsksTheMainWindowToClose) {
  struct Recording : KRVCWindowContext {
    using KRVCWindowContext::KRVCWindowContext;
    void closeWeaponInfo(int slot) override { closed = slot; }
    // Starts at a value that differs from the slot 1 passed to the window, so an unmade call
    // cannot pass.
    int closed = -1;
  } recording(*tables, &openDialogs);
  setWindowContext(&recording);
  std::remove(folder->file("bmp/info_heiki.bmp").c_str());
  MessageBoxRecorder boxes;
  auto* window = new KRVCWeaponInfoWindow(nullptr, context->weaponList().order[0], 1);
  ASSERT_TRUE(window->create());
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "注意");
  EXPECT_EQ(recording.closed, 1);
  DestroyWindow(window->getHandle());
  pump();
  // The local context is about to go out of scope, so the fixture's is put back first.
  setWindowContext(context.get());
}

}  // namespace
