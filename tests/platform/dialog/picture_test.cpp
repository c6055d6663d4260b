// Pictures of a captioned dialog and of a message box, composed as the desktop shows them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/backend/compositor.h"
#include "platform/backend/window_surfaces.h"
#include "platform/core/message_box.h"
#include "platform/core/paint.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/message_box_window.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_manager.h"

namespace {

// The test sets the path before it posts WM_APP; photographerProc leaves the outcome and the title
// in the other two.
std::string g_boxPicture;
bool g_boxWritten = false;
std::string g_boxTitle;

// Takes the picture from inside the box's modal loop, then presses Enter, without which the call
// that opened the box would not return.
LRESULT photographerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_APP) {
    // The message goes to the helper, so w is not the box; the box is the active window while it
    // runs.
    HWND box = GetActiveWindow();
    // Paints at once, so that the picture does not depend on a WM_PAINT still to come.
    UpdateWindow(box);
    char title[64] = {};
    GetWindowTextA(box, title, sizeof title);
    g_boxTitle = title;
    g_boxWritten = platform::backend::writeWindowPng(box, g_boxPicture);
    platform::ui::injectKey(VK_RETURN, true);
    platform::ui::injectKey(VK_RETURN, false);
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

INT_PTR quietProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST(Pictures, CaptionedDialogAndJapaneseMessageBox) {
  platform::backend::installWindowSurfaces();
  WNDCLASSA c;
  c.lpfnWndProc = &photographerProc;
  c.lpszClassName = "PicturePhotographer";
  RegisterClassA(&c);
  // Never shown: it exists to receive WM_APP while a box's loop dispatches messages.
  HWND helper = CreateWindowExA(0, "PicturePhotographer", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);

  platform::ui::DialogTemplate t;
  t.caption = "環境設定";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
  t.x = 20;
  t.y = 20;
  t.cx = 180;
  t.cy = 90;
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(7601), t);
  HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(7601), nullptr, &quietProc, 0);
  ASSERT_NE(dialog, nullptr);
  UpdateWindow(dialog);
  // Beside the tests (their working folder), not in the /tmp every test run on the machine shares.
  std::filesystem::create_directories("png");
  std::string dialogPicture = std::filesystem::absolute("png/dialog.png").string();
  EXPECT_TRUE(platform::backend::writeWindowPng(dialog, dialogPicture));
  DestroyWindow(dialog);

  // Set before the post, since the procedure reads it while the box is up.
  g_boxPicture = std::filesystem::absolute("png/message_box.png").string();
  PostMessageA(helper, WM_APP, 0, 0);
  EXPECT_EQ(platform::ui::showMessageBoxWindow(nullptr, "ファイルのオープンに失敗しました。\n保存先を確かめてください。",
                                               "警告", MB_OKCANCEL | MB_ICONEXCLAMATION),
            IDOK);
  EXPECT_TRUE(g_boxWritten);

  // A box asked for without a caption carries the system's default one.
  platform::MessageBoxHandler previous = platform::setMessageBoxHandler(&platform::ui::showMessageBoxWindow);
  g_boxPicture = std::filesystem::absolute("png/message_box_default_caption.png").string();
  // Cleared, or the true left by the first box would hide a failure to write the second picture.
  g_boxWritten = false;
  PostMessageA(helper, WM_APP, 0, 0);
  // Goes through the handler installed above. Enter takes the first button, Retry, as the type
  // names no other default.
  EXPECT_EQ(MessageBoxA(nullptr, "メモリが足りません。", nullptr, MB_RETRYCANCEL | MB_TASKMODAL), IDRETRY);
  EXPECT_TRUE(g_boxWritten);
  // The handler is global to the process, so the earlier one is put back for whatever runs next.
  platform::setMessageBoxHandler(previous);
  // The title is that of the second box, which replaced the first one's.
  EXPECT_EQ(g_boxTitle, "エラー");
  DestroyWindow(helper);
}

}  // namespace
