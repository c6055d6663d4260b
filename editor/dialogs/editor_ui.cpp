/*
 * Helpers shared by the editor's dialogs: cached fonts, access to the open document, sizing a
 * window by its client area, and short forms for reading and setting controls by id.
 */
#include "editor/dialogs/editor_ui.h"

#include <array>
#include <memory>

#include "framework/app/application.h"
#include "platform/ui/desktop.h"

namespace {

struct FontSpec {
  int height;
  int weight;
};
constexpr FontSpec kFonts[] = {{16, 400}, {16, 700}, {14, 400}, {14, 700}, {12, 400}, {10, 400}};

}  // namespace

// Each font is made on first use and kept until the program ends, so callers must not delete the
// handle. The id indexes both tables: a new font needs a row in kFonts and a larger array here.
HFONT getEditorFont(KRVMECFontId id) {
  static std::array<std::unique_ptr<qkCFont>, 6> fonts;
  auto& font = fonts[static_cast<std::size_t>(id)];
  if (!font) font = std::make_unique<qkCFont>(kFonts[id].height, kFonts[id].weight, "ＭＳ ゴシック");
  return font->getHandle();
}

KRVMECDocument* getEditorDocument() {
  qkCApplication* app = qkCApplication::get();
  return app ? app->getProgramObject<KRVMECDocument>() : nullptr;
}

namespace {

// Adds the frame to the client size: borders of 3 and a caption of 20 turn 200 x 100 into 206 x
// 126. FALSE means that no menu bar is counted. The position is that of the outer corner.
void moveWhole(qkCWindow& window, int left, int top, int clientWidth, int clientHeight) {
  HWND handle = window.getHandle();
  RECT frame = {0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrA(handle, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(handle, GWL_EXSTYLE)));
  window.moveInWorkArea(left, top, frame.right - frame.left, frame.bottom - frame.top, TRUE, 1);
}

}  // namespace

void fitClientArea(qkCWindow& window, int clientWidth, int clientHeight, int dx, int dy) {
  RECT now;
  GetWindowRect(window.getHandle(), &now);
  moveWhole(window, now.left + dx, now.top + dy, clientWidth, clientHeight);
}

void placeClientAreaAt(qkCWindow& window, int clientWidth, int clientHeight, POINT screen) {
  moveWhole(window, screen.x, screen.y, clientWidth, clientHeight);
}

void showCaution(HWND owner, const char* text) { MessageBoxA(owner, text, "注意", MB_OK); }

// Longer text is cut to 1023 bytes.
std::string getItemText(HWND dialog, int id) {
  char buffer[1024] = {};
  GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
  return buffer;
}

int getSelectedRow(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
}

// CB_GETCURSEL gives -1 when nothing is selected, and the caller's own value is returned then.
LPARAM getSelectedData(HWND dialog, int id, LPARAM none) {
  int row = getSelectedRow(dialog, id);
  if (row < 0) return none;
  return SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(row), 0);
}

bool isChecked(HWND dialog, int id) { return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
// BM_SETCHECK sends no click notification, so the caller must update dependent controls itself.
void setChecked(HWND dialog, int id, bool checked) {
  SendDlgItemMessageA(dialog, id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}
