/*
 * Works the weapon pack window through the messages its buttons would send and checks what it
 * reports after closing. Each test queues a script step, then calls create(), which shows the
 * window and lets the step find it as the active one; the step has to close it, and only
 * afterwards are the result and the packs read. The tests cover the game's form and the editor's,
 * which is picked by the current window context.
 */
#include <gtest/gtest.h>

#include "platform/backend/compositor.h"
#include "platform/core/paint.h"
#include "platform/ui/window_manager.h"
#include "tests/windows/window_fixture.h"
#include "windows/weapons/arm_change_dialog.h"

namespace {

class ArmChange : public WindowTest {
 protected:
  // A weapon with at least two usable packs and one without, or -1.
  int weaponWithSeveralPacks() const {
    for (std::size_t w = 0; w < tables->weapons.size(); ++w) {
      const KRVCWeapon& weapon = tables->weapons[w];
      int usable = 0;
      for (int p = 0; p < KRVC_PACK_COUNT; ++p) usable += weapon.isPackUsable(p) ? 1 : 0;
      // The upper bound makes sure one pack has no button, so a window that showed a button for
      // every pack would fail the button count.
      if (usable >= 2 && usable < KRVC_PACK_COUNT) return static_cast<int>(w);
    }
    return -1;
  }
  struct Outcome {
    int result = -1;
    int chosen = -1;
    int initial = -1;
    int buttons = 0;
  };
  // Opens the window on weapon, clicks pack (when not -1), then confirms.
  Outcome run(int weapon, int initialPack, int pack, const char* png = nullptr) {
    Outcome out;
    KRVCArmChangeDialog dialog(nullptr, weapon, initialPack);
    // Queued first, because the step has to run while create() shows the window. It captures by
    // reference, so it must be over before run returns.
    script({[&] {
      HWND d = GetActiveWindow();
      for (int p = 0; p < KRVC_PACK_COUNT; ++p) out.buttons += GetDlgItem(d, KRVCArmChangeDialog::kPack0 + p) ? 1 : 0;
      if (pack >= 0) SendMessageA(d, WM_COMMAND, MAKEWPARAM(KRVCArmChangeDialog::kPack0 + pack, BN_CLICKED), 0);
      // Paints what the click changed before the picture is written.
      UpdateWindow(d);
      if (png) { EXPECT_TRUE(platform::backend::writeWindowPng(d, picturePath(png))); }
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(KRVCArmChangeDialog::kConfirm, BN_CLICKED), 0);
    }});
    dialog.create();
    out.result = dialog.getResult();
    out.chosen = dialog.m_chosenPack;
    out.initial = dialog.m_initialPack;
    return out;
  }
};

TEST_F(ArmChange, ConfirmGivesOneOnlyForAnotherPack) {
  int weapon = weaponWithSeveralPacks();
  ASSERT_GE(weapon, 0);
  const KRVCWeapon& w = tables->weapons[weapon];
  int other = -1;
  for (int p = 0; p < KRVC_PACK_COUNT && other < 0; ++p)
    if (w.isPackUsable(p) && p != w.defaultPack) other = p;
  ASSERT_GE(other, 0);

  // An initial pack of -1 makes the window start on the weapon's default pack; confirming without
  // a click then gives 0.
  Outcome same = run(weapon, -1, -1);
  EXPECT_EQ(same.initial, w.defaultPack);
  EXPECT_EQ(same.result, 0);

  Outcome changed = run(weapon, -1, other, "arm_change.png");
  EXPECT_EQ(changed.result, 1);
  EXPECT_EQ(changed.chosen, other);
  int usable = 0;
  for (int p = 0; p < KRVC_PACK_COUNT; ++p) usable += w.isPackUsable(p) ? 1 : 0;
  EXPECT_EQ(changed.buttons, usable);

  // Started on a pack already chosen, confirming that pack changes nothing.
  Outcome preset = run(weapon, other, other);
  EXPECT_EQ(preset.initial, other);
  EXPECT_EQ(preset.result, 0);
}

// The editor's form chooses a placed troop's first pack: its title names the troop, it has one
// action button, and its close box keeps the pack.
TEST_F(ArmChange, TheEditorsFormIsTitledForTheTroopAndHasOneActionButton) {
  int weapon = weaponWithSeveralPacks();
  ASSERT_GE(weapon, 0);
  KRVCWindowContext editorForm(*tables, nullptr);
  setWindowContext(&editorForm);
  char title[128] = {};
  // Both start as the opposite of what is expected, so a step that never ran fails the test.
  bool confirm = false, cancel = true;
  KRVCArmChangeDialog dialog(nullptr, weapon, -1, "第一戦車隊");
  script({[&] {
    HWND d = GetActiveWindow();
    GetWindowTextA(d, title, sizeof title);
    confirm = GetDlgItem(d, KRVCArmChangeDialog::kConfirm) != nullptr;
    cancel = GetDlgItem(d, KRVCArmChangeDialog::kCancel) != nullptr;
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(KRVCArmChangeDialog::kPack0 + tables->weapons[weapon].defaultPack, BN_CLICKED), 0);
    SendMessageA(d, WM_CLOSE, 0, 0);
  }});
  dialog.create();
  // editorForm is a local of this test: the fixture's context has to be current again before it
  // goes out of scope.
  setWindowContext(context.get());
  EXPECT_STREQ(title, "初期武装選択 - 第一戦車隊");
  EXPECT_TRUE(confirm);
  EXPECT_FALSE(cancel);
  EXPECT_EQ(dialog.getResult(), 0);
}

}  // namespace
