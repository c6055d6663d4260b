/*
 * Supplies the control table, the texts and the OK check for the map preview that sits inside a
 * common file dialog. A dialog's hook sizes its child window with fitDialog, wraps it with
 * attachPanel, and creates one control for each entry of layout. From then on the text functions
 * find those controls by id through the hook's window, so an id the panel doesn't have, such as
 * the note under Note::None, is simply passed over. One file-wide pointer owns the attached
 * window, which means one panel at a time, until releasePanel drops it.
 */
#include "windows/common/file_preview_panel.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/controls/controls.h"
#include "platform/core/files.h"
#include "platform/core/message_queue.h"
#include "platform/core/paths.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window_manager.h"
#include "world/model/small_services.h"

namespace filepreview {

namespace {

// The panel's object: the hook's window keeps its own procedure, so the object is not deleted
// with it; it goes when the dialog has ended.
std::unique_ptr<qkCAttachedWindow> g_pPanel;

// Stops at the first terminator or at size, so a map field filled to its last byte without a
// terminator is not read past its end.
std::string bounded(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

}  // namespace

std::vector<Field> layout(Note note, DWORD captionAlign) {
  using K = Field::Kind;
  // WS_GROUP on the first radio button and its absence on the second make the two one group, in
  // which the arrow keys move. The order of the entries is the order of creation, and so the tab
  // order too.
  std::vector<Field> fields = {
      {kName, K::Label, "マップ名：", 0, 8, 0, 300, 12},
      {kThumbnail, K::Picture, "", 0, 8, 16, 0, 0},
      {1010, K::Label, "表示切替：", captionAlign, 157, 16, 60, 12},
      {kImageView, K::FirstRadio, "ｲﾒｰｼﾞ", WS_GROUP | WS_TABSTOP, 217, 16, 48, 12},
      {kBuildingView, K::Radio, "建物", 0, 217, 31, 48, 12},
      {1006, K::Label, "難易度：", captionAlign, 157, 46, 60, 12},
      {kDifficulty, K::Label, "", 0, 217, 46, 60, 12},
      {1004, K::Label, "日数制限：", captionAlign, 157, 60, 60, 12},
      {kDayLimit, K::Label, "", 0, 217, 60, 60, 12},
  };
  constexpr DWORD kNoteStyle = ES_MULTILINE | ES_READONLY | WS_BORDER;
  if (note == Note::FileInfo) {
    fields.push_back({1011, K::Label, "ファイル情報：", 0, 157, 94, 84, 12});
    fields.push_back({kNote, K::NoteEdit, "", kNoteStyle, 157, 108, 103, 52});
  } else if (note == Note::Comment) {
    // The comment starts just below the day limit, which ends at 60 + 12 = 72, and ends at 157 +
    // 128 = 285, short of the size column at 293.
    fields.push_back({1011, K::Label, "コメント：", 0, 157, 74, 84, 12});
    fields.push_back({kNote, K::NoteEdit, "", kNoteStyle | WS_VSCROLL, 157, 88, 128, 76});
  }
  fields.push_back({kSize, K::Label, "サイズ：", 0, 293, 16, 96, 12});
  fields.push_back({1012, K::Label, "建物数：", 0, 293, 40, 48, 12});
  fields.push_back({kBuildingCounts, K::Picture, "", 0, 293, 54, 0, 0});
  return fields;
}

void fitDialog(HWND hook) {
  SetWindowPos(hook, nullptr, 0, 0, 510, 170, SWP_NOMOVE | SWP_NOZORDER);
  HWND dialog = GetParent(hook);
  RECT outer;
  GetWindowRect(dialog, &outer);
  if (outer.right - outer.left < 510) SetWindowPos(dialog, nullptr, 0, 0, 510, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
}

// A second call destroys the earlier object, and the returned reference is valid only until
// releasePanel.
qkCWindow& attachPanel(HWND hook) {
  g_pPanel = std::make_unique<qkCAttachedWindow>(hook);
  return *g_pPanel;
}

void releasePanel() { g_pPanel.reset(); }

void showMapFields(HWND hook, const KRVCMapInfo& info) {
  char line[160];
  std::snprintf(line, sizeof line, "マップ名：%s", bounded(info.m_name, sizeof info.m_name).c_str());
  SetDlgItemTextA(hook, kName, line);
  std::snprintf(line, sizeof line, "サイズ：%dx%d", info.m_width, info.m_height);
  SetDlgItemTextA(hook, kSize, line);
  std::snprintf(line, sizeof line, "%d日間", static_cast<int>(info.m_dayLimit));
  SetDlgItemTextA(hook, kDayLimit, line);
  SetDlgItemTextA(hook, kDifficulty, getDifficultyStars(info.m_difficulty));
}

void showComment(HWND hook, const KRVCMapInfo& info) {
  SetDlgItemTextA(hook, kNote, bounded(info.m_message, sizeof info.m_message).c_str());
}

void clearTexts(HWND hook) {
  SetDlgItemTextA(hook, kName, "マップ名：");
  SetDlgItemTextA(hook, kDayLimit, "");
  SetDlgItemTextA(hook, kDifficulty, "");
  SetDlgItemTextA(hook, kSize, "サイズ：");
  SetDlgItemTextA(hook, kNote, "");
}

bool fileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string selectedPath(HWND dialog) {
  // The zeroed buffer makes the result an empty string when the dialog writes no path.
  char path[MAX_PATH] = {};
  SendMessageA(dialog, CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
  return path;
}

bool refuseMissingFile(HWND hook, const OFNOTIFYA& notice, std::size_t captionSize,
                       const std::function<void(const char* text, const char* caption)>& show) {
  // Without OFN_FILEMUSTEXIST a new name is legitimate, so the OK goes through unchecked.
  if (!notice.lpOFN || !(notice.lpOFN->Flags & OFN_FILEMUSTEXIST)) return false;
  const std::string path = selectedPath(notice.hdr.hwndFrom);
  if (fileExists(path)) return false;
  // GetWindowText counts the terminator in captionSize; the unused rest of the string stays zero,
  // and c_str() ends at the first zero.
  std::string caption(captionSize, '\0');
  GetWindowTextA(notice.hdr.hwndFrom, caption.data(), static_cast<int>(captionSize));
  show((platform::shownPath(path) + "\nファイルが見つかりません。\n指定したファイル名が正しいかどうか確認してください。").c_str(), caption.c_str());
  // For a dialog procedure the notice's result travels in DWLP_MSGRESULT; nonzero keeps the file
  // dialog open. The hook must also return TRUE for it to count.
  SetWindowLongPtrA(hook, DWLP_MSGRESULT, 1);
  return true;
}

}  // namespace filepreview
