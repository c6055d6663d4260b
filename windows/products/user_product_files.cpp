/*
 * Carries one production type between the library and a file picked by the user. Both directions
 * get their path from choose, where false means a cancel, and store its folder as the starting
 * point of the next dialog. An import changes only the library in memory and leaves saving to the
 * caller.
 */
#include "windows/products/user_product_files.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "framework/base/ini_key.h"
#include "platform/core/cp932.h"
#include "platform/core/message_box.h"
#include "platform/core/paths.h"
#include "platform/ui/file_dialog.h"
#include "windows/common/window_context.h"
#include "world/data/data_path.h"

namespace {

constexpr qkCIniKey kFolderKey{"Environment", "UserProductPath"};
constexpr int kMaxPath = 260;
KRVCProductFileChooser g_chooser = nullptr;

std::string rememberedFolder() {
  std::string folder;
  makeDataPathIn(folder, getWindowContext().tables().getFolder(), "mail", KRVCDataFolderProgram);
  kFolderKey.readString(folder);
  return folder;
}

// The path up to and including its last separator. The chosen path may separate its folders with
// a slash as well as a backslash, and the second byte of a double-byte character may be the byte of
// a backslash.
void rememberFolderOf(const char* path) {
  std::string text(path);
  std::size_t cut = std::string::npos;
  for (std::size_t i = 0; i < text.size(); i += cp932::charLength(text, i))
    if (text[i] == '\\' || text[i] == '/') cut = i;
  if (cut != std::string::npos) kFolderKey.writeString(text.substr(0, cut + 1).c_str());
}

bool choose(HWND owner, bool save, char* path) {
  // The common dialogs take the buffer's content as the initial file name, so it must start out
  // empty.
  path[0] = '\0';
  if (g_chooser) return g_chooser(save, path, kMaxPath);
  // The filter list ends with two null characters; the second is the literal's own terminator.
  static const char kFilter[] = "ユーザ定義生産タイプ(*.upd)\0*.upd\0";
  std::string folder = rememberedFolder();
  OPENFILENAMEA ofn{};
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = path;
  ofn.nMaxFile = kMaxPath;
  // Points into folder, which therefore has to live until the dialog call returns.
  ofn.lpstrInitialDir = folder.c_str();
  ofn.lpstrTitle = save ? "ユーザ定義生産タイプ書出" : "ユーザ定義生産タイプ読込";
  // The overwrite prompt flag is not among these, since exportUserProductFile asks that question
  // itself.
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE;
  ofn.lpstrDefExt = "upd";
  return (save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn)) != FALSE;
}

}  // namespace

void setProductFileChooserForTesting(KRVCProductFileChooser chooser) { g_chooser = chooser; }

int importUserProductFile(HWND owner, int id) {
  char path[kMaxPath + 1];
  if (!choose(owner, false, path)) return 0;
  rememberFolderOf(path);
  KRVCWindowContext& context = getWindowContext();
  int result = context.products().importProductType(path, id, context.weapons());
  // Only 0 is explained to the user here; other results go to the caller without a message.
  if (result == 0)
    context.showMessageBox(owner, "選択されたファイルはユーザ定義生産タイプデータではありません。", "警告", MB_OK);
  return result;
}

bool exportUserProductFile(HWND owner, int id) {
  char path[kMaxPath + 1];
  if (!choose(owner, true, path)) return false;
  KRVCWindowContext& context = getWindowContext();
  // With an error code, exists returns false on a failed check instead of throwing, and no
  // question is asked.
  std::error_code ignored;
  if (std::filesystem::exists(platform::hostPath(path), ignored) &&
      context.showMessageBox(owner, "同じ名前のファイルが存在しています。\n上書きしますか？", "確認", MB_YESNO) != IDYES)
    return false;
  // Reached only once overwriting is agreed to, so a refusal keeps the old folder.
  rememberFolderOf(path);
  return context.products().exportProductType(path, id);
}
