// The common open and save dialogs. The standard controls are made in code on an empty template;
// a program's child template sits below them and its hook follows the dialog through WM_NOTIFY.
#include "platform/ui/file_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/core/cp932.h"
#include "platform/core/files.h"
#include "platform/core/message_box.h"
#include "platform/core/message_queue.h"
#include "platform/core/messages.h"
#include "platform/core/paths.h"
#include "platform/core/window.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/desktop.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_manager.h"

namespace {

constexpr const char* kTemplateName = "KRV_COMMON_FILE_DIALOG";
// Used when the program gives a hook but no template of its own: the hook still needs a window to
// receive messages.
constexpr const char* kEmptyChildName = "KRV_COMMON_FILE_DIALOG_CHILD";
// Wide enough for the type names the programs give (and for their preview panels below).
constexpr int kStandardWidth = 510;
// Client height of the standard part, and also the y position at which the child window starts.
// The lowest buttons end at 228 + 24 = 252, so a control moved further down must stay above this
// value.
constexpr int kStandardHeight = 262;

// One entry of the type list: the name shown, and the patterns separated by semicolons, such as
// "*.bmp;*.png".
struct FileType {
  std::string name;
  std::string patterns;
};

// Lives on the stack of runFileDialog for the whole modal run. The dialog keeps a pointer to it in
// DWLP_USER, and both window procedures reach it through that slot.
struct DialogState {
  // The caller's structure. The results are written back into it at the end of confirm.
  OPENFILENAMEA* ofn = nullptr;
  bool save = false;
  std::string folder;  // stored form, no trailing separator
  std::string confirming;  // the path being confirmed, while the hook is asked about it
  std::vector<FileType> types;
  // Counts from zero, while nFilterIndex counts from one. It must stay a valid index into types,
  // which is never empty after parseFilter.
  int typeIndex = 0;
  // Stays null when there is no hook or the child could not be created; notifyHook then does
  // nothing.
  HWND child = nullptr;
};

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isFolder(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Not the opposite of isFolder: a path that does not exist fails both tests.
bool isFile(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string withoutTrailingSeparator(std::string path) {
  while (path.size() > 1 && isSeparator(path.back())) path.pop_back();
  return path;
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (isSeparator(folder.back())) return folder + name;
  return folder + "\\" + name;
}

// A leading separator or a drive letter with a colon is enough, so "C:name" counts as absolute too
// and is not joined to the current folder.
bool isAbsolute(const std::string& name) {
  return (!name.empty() && isSeparator(name[0])) || (name.size() > 1 && name[1] == ':');
}

// The offset of the last component, never inside a double-byte character.
std::size_t nameOffset(const std::string& path) {
  std::size_t offset = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // The second byte of a cp932 character can have the same value as a backslash, so the pair is
    // skipped as a whole. For "C:\saves\a.sav" the last separator is at index 8 and the result is
    // 9.
    if (cp932::isLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (isSeparator(path[i])) offset = i + 1;
  }
  return offset;
}

// Returns the folder unchanged when there is nothing above it, and fillLists relies on that to
// leave out the ".." entry. "C:\games\save" gives "C:\games"; "C:" has no separator and gives
// itself; "/" stays "/", since a parent of one character is not trimmed.
std::string parentFolder(const std::string& folder) {
  std::size_t offset = nameOffset(folder);
  if (offset == 0) return folder;
  std::string parent = folder.substr(0, offset);
  return parent.size() > 1 ? withoutTrailingSeparator(parent) : parent;
}

// Reads pairs of zero-terminated strings, name then patterns, until an empty string. A name
// without patterns ends the list and is dropped. A null or empty filter yields one entry that
// matches every file, so the callers can index the result without checking for an empty list.
std::vector<FileType> parseFilter(const char* filter) {
  std::vector<FileType> types;
  while (filter && *filter) {
    FileType type;
    type.name = filter;
    filter += type.name.size() + 1;
    if (!*filter) break;
    type.patterns = filter;
    filter += type.patterns.size() + 1;
    types.push_back(type);
  }
  if (types.empty()) types.push_back({"*.*", "*.*"});
  return types;
}

char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The pattern is a range because it is one piece of a longer list, while the name ends at its
// zero. Both must run out together for a match.
bool matchPattern(const char* name, const char* pattern, const char* patternEnd) {
  if (pattern == patternEnd) return *name == 0;
  if (*pattern == '*') {
    // Tries the rest of the pattern at each position of the name, including its end, so a star can
    // stand for nothing. For "a.sav" and "*.sav" the try at "a.sav" fails and the one at ".sav"
    // succeeds.
    for (const char* p = name;; ++p) {
      if (matchPattern(p, pattern + 1, patternEnd)) return true;
      if (!*p) return false;
    }
  }
  if (!*name) return false;
  if (*pattern != '?' && foldCase(*pattern) != foldCase(*name)) return false;
  return matchPattern(name + 1, pattern + 1, patternEnd);
}

// Null until initDialog has stored the pointer, so callers must check the result.
DialogState* stateOf(HWND dialog) { return reinterpret_cast<DialogState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

std::string itemText(HWND dialog, int id) {
  char buffer[MAX_PATH * 2] = {};
  GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
  return buffer;
}

std::string listText(HWND list, LRESULT index) {
  LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // A negative length is the list's error answer, for example for an index that does not exist.
  if (length < 0) return std::string();
  // LB_GETTEXT writes a terminating zero as well, so the string gets one extra byte and is cut
  // back to the text afterwards.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// The path the dialog would confirm now: the typed name in the current folder.
std::string currentPath(HWND dialog, const DialogState& state) {
  // While confirm asks the hook, the path may already carry the default extension that the name
  // edit lacks, so the stored path wins over the edit.
  if (!state.confirming.empty()) return state.confirming;
  std::string name = itemText(dialog, kFileDialogNameEdit);
  if (name.empty()) return state.folder;
  return isAbsolute(name) ? name : joinPath(state.folder, name);
}

// Sends a CDN notification to the hook through the child window and returns the hook's answer, or
// 0 when there is no hook to ask. The notice is on the stack, so its address is good only during
// the call.
UINT_PTR notifyHook(HWND dialog, DialogState& state, UINT code) {
  if (!state.child || !state.ofn->lpfnHook) return 0;
  OFNOTIFYA notice;
  notice.hdr.hwndFrom = dialog;
  notice.hdr.code = code;
  notice.lpOFN = state.ofn;
  // The answer comes back through DWLP_MSGRESULT. Clearing it first keeps the answer to an earlier
  // notification from being read as the answer to this one.
  SetWindowLongPtrA(state.child, DWLP_MSGRESULT, 0);
  SendMessageA(state.child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
  return static_cast<UINT_PTR>(GetWindowLongPtrA(state.child, DWLP_MSGRESULT));
}

// Rebuilds both lists from the current folder and the chosen type. Nothing is carried over, so
// selections are lost. If the folder cannot be read the lists come out empty, apart from a
// possible ".." entry.
void fillLists(HWND dialog, DialogState& state) {
  std::vector<std::string> folders, files;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(joinPath(state.folder, "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      // The type's patterns apply to files alone; folders are always listed, so the user can go on
      // browsing.
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) folders.push_back(name);
      else if (platform::ui::fileNameMatches(name.c_str(), state.types[state.typeIndex].patterns.c_str())) files.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  // Names in the order a player reads them, without regard to case.
  auto byName = [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) {
      // The casts make bytes from 0x80 up sort after ASCII. Where char is signed they would
      // otherwise compare as negative and come first.
      return static_cast<unsigned char>(foldCase(x)) < static_cast<unsigned char>(foldCase(y));
    });
  };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  HWND folderList = GetDlgItem(dialog, kFileDialogFolderList);
  HWND fileList = GetDlgItem(dialog, kFileDialogFileList);
  SendMessageA(folderList, LB_RESETCONTENT, 0, 0);
  SendMessageA(fileList, LB_RESETCONTENT, 0, 0);
  // Added ahead of the sorted folders, and left out where parentFolder has nowhere higher to go.
  // The ".." found on disk was skipped above, so this is the only one.
  if (parentFolder(state.folder) != state.folder) SendMessageA(folderList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(".."));
  for (const std::string& name : folders) SendMessageA(folderList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  for (const std::string& name : files) SendMessageA(fileList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  // The player sees every path in one form, the one the captions and notices use.
  SetDlgItemTextA(dialog, kFileDialogFolderText, platform::shownPath(state.folder).c_str());
}

// The lists are filled before the hook is told, so a hook that looks at the dialog during
// CDN_FOLDERCHANGE finds the new folder in place.
void changeFolder(HWND dialog, DialogState& state, const std::string& folder) {
  state.folder = withoutTrailingSeparator(folder);
  fillLists(dialog, state);
  notifyHook(dialog, state, CDN_FOLDERCHANGE);
}

void enterSelectedFolder(HWND dialog, DialogState& state) {
  HWND list = GetDlgItem(dialog, kFileDialogFolderList);
  LRESULT index = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (index < 0) return;
  std::string name = listText(list, index);
  changeFolder(dialog, state, name == ".." ? parentFolder(state.folder) : joinPath(state.folder, name));
}

// Shows the path on the first line and the given lines below it, under the dialog's own title.
void showNotice(HWND dialog, const DialogState& state, const std::string& path, const char* lines) {
  char caption[64] = {};
  GetWindowTextA(dialog, caption, sizeof caption);
  std::string text = platform::shownPath(path) + "\n" + lines;
  MessageBoxA(dialog, text.c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
}

// Runs for the OK button, for Enter and for a double click on a file. It either opens a folder,
// keeps the dialog open after a failed check or a refusal, or writes the result and ends the
// dialog. Nothing is written to the caller's structure until all the checks have passed.
void confirm(HWND dialog, DialogState& state) {
  // With the focus in the folder list, Enter opens the selected folder and leaves the name edit
  // alone.
  if (GetFocus() == GetDlgItem(dialog, kFileDialogFolderList)) {
    enterSelectedFolder(dialog, state);
    return;
  }
  std::string name = itemText(dialog, kFileDialogNameEdit);
  if (name.empty()) return;
  std::string path = isAbsolute(name) ? name : joinPath(state.folder, name);
  if (isFolder(path)) {
    // Emptied before the folder changes, so that the typed folder name is not joined to the new
    // folder when the hook asks for the current path.
    SetDlgItemTextA(dialog, kFileDialogNameEdit, "");
    changeFolder(dialog, state, path);
    return;
  }
  OPENFILENAMEA& ofn = *state.ofn;
  std::size_t offset = nameOffset(path);
  // The search starts at the last component, so a dot in a folder name does not count as an
  // extension. With "sav" as the default, "C:\v1.2\save" becomes "C:\v1.2\save.sav". The extension
  // goes on the end, so offset stays right.
  if (ofn.lpstrDefExt && *ofn.lpstrDefExt && path.find('.', offset) == std::string::npos) {
    path += ".";
    path += ofn.lpstrDefExt;
  }
  std::string folder = offset > 0 ? path.substr(0, offset) : std::string();
  // These checks run on the completed path, before the hook is asked, so the hook sees only paths
  // that satisfy the flags.
  if ((ofn.Flags & OFN_PATHMUSTEXIST) && !folder.empty() && !isFolder(withoutTrailingSeparator(folder))) {
    showNotice(dialog, state, path, "パスが見つかりません。\nパスが正しいかどうか確認してください。");
    return;
  }
  if ((ofn.Flags & OFN_FILEMUSTEXIST) && !isFile(path)) {
    showNotice(dialog, state, path, "ファイルが見つかりません。\n指定したファイル名が正しいかどうか確認してください。");
    return;
  }
  // The hook sees the final path through CDM_GETFILEPATH; the name edit keeps what the player typed.
  state.confirming = path;
  // Any answer other than zero refuses the file, and the dialog stays open with the typed name
  // intact.
  const UINT_PTR refused = notifyHook(dialog, state, CDN_FILEOK);
  state.confirming.clear();
  if (refused != 0) return;
  // Asked after the hook has accepted, so the user is not asked to overwrite a file that the hook
  // then refuses.
  if (state.save && (ofn.Flags & OFN_OVERWRITEPROMPT) && isFile(path)) {
    char caption[64] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    std::string text = platform::shownPath(path) + " は既に存在します。\n上書きしますか？";
    if (MessageBoxA(dialog, text.c_str(), caption, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
  }
  // The terminating zero must fit too: a path of 259 characters needs nMaxFile of at least 260. If
  // it does not fit, the dialog ends with 0 and the caller's buffer is left as it was.
  if (!ofn.lpstrFile || path.size() + 1 > ofn.nMaxFile) {
    EndDialog(dialog, 0);
    return;
  }
  std::memcpy(ofn.lpstrFile, path.c_str(), path.size() + 1);
  ofn.nFileOffset = static_cast<WORD>(offset);
  std::size_t dot = path.rfind('.');
  // Points just past the last dot of the file name, or at the terminating zero when the name has
  // none. "C:\v1.2\save.sav" has its name at 8 and its last dot at 12, so this gives 13.
  ofn.nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= offset ? dot + 1 : path.size());
  ofn.nFilterIndex = static_cast<DWORD>(state.typeIndex + 1);
  // runFileDialog turns exactly this value into TRUE.
  EndDialog(dialog, 1);
}

HWND makeControl(HWND dialog, const char* className, const char* text, int id, DWORD style, int x, int y, int width,
                 int height) {
  return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, dialog,
                         reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
}

// The child template's procedure: the program's hook under the dialog procedure's signature.
INT_PTR childProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  // The state belongs to the parent dialog, so it must be stored there before the child is
  // created: the hook already gets WM_INITDIALOG during that call.
  DialogState* state = stateOf(GetParent(child));
  if (!state || !state->ofn->lpfnHook) return 0;
  return static_cast<INT_PTR>(state->ofn->lpfnHook(child, message, wParam, lParam));
}

void createChild(HWND dialog, DialogState& state) {
  OPENFILENAMEA& ofn = *state.ofn;
  if (!(ofn.Flags & OFN_ENABLEHOOK) || !ofn.lpfnHook) return;
  HINSTANCE instance = (ofn.Flags & OFN_ENABLETEMPLATE) ? ofn.hInstance : nullptr;
  LPCSTR name = (ofn.Flags & OFN_ENABLETEMPLATE) && ofn.lpTemplateName ? ofn.lpTemplateName : kEmptyChildName;
  // The hook receives the OPENFILENAMEA as the lParam of WM_INITDIALOG. state.child is still null
  // while that message runs, so notifyHook sends nothing before the call returns.
  state.child = CreateDialogParamA(instance, name, dialog, &childProc, reinterpret_cast<LPARAM>(&ofn));
  if (!state.child) return;
  RECT dialogClient, childRect;
  GetClientRect(dialog, &dialogClient);
  GetWindowRect(state.child, &childRect);
  int childWidth = childRect.right - childRect.left;
  int childHeight = childRect.bottom - childRect.top;
  SetWindowPos(state.child, nullptr, 0, kStandardHeight, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(state.child, SW_SHOW);
  // The dialog grows to hold the child and never gets narrower than it is. A child 100 high gives
  // a client height of 262 + 100 = 362.
  RECT wanted = {0, 0, std::max<LONG>({kStandardWidth, childWidth, dialogClient.right}), kStandardHeight + childHeight};
  AdjustWindowRectEx(&wanted, static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_EXSTYLE)));
  SetWindowPos(dialog, nullptr, 0, 0, wanted.right - wanted.left, wanted.bottom - wanted.top, SWP_NOMOVE | SWP_NOZORDER);
}

// Long type names are read whole in the dropped list, which may be wider than the box.
void fitTypeListToNames(HWND typeList, const std::vector<FileType>& types) {
  HDC dc = GetDC(typeList);
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(typeList, WM_GETFONT, 0, 0));
  // A fresh DC does not have the control's font selected; without this the names would be measured
  // in another font than the list draws them in.
  HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  int widest = 0;
  for (const FileType& type : types) {
    SIZE size{};
    GetTextExtentPoint32A(dc, type.name.c_str(), static_cast<int>(type.name.size()), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
  }
  // The control's font must be out of the DC before the DC is released.
  if (previous) SelectObject(dc, previous);
  ReleaseDC(typeList, dc);
  // Room for the item's margins, the list's border and its scroll bar.
  SendMessageA(typeList, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest + 12 + GetSystemMetrics(SM_CXVSCROLL)), 0);
}

// Builds the whole dialog in a fixed order: state pointer, size, controls, starting name and
// folder, lists, child window, focus, and last the notice to the hook.
void initDialog(HWND dialog, DialogState& state) {
  OPENFILENAMEA& ofn = *state.ofn;
  // Comes first because dialogProc ignores messages while the pointer is missing, and childProc
  // finds the hook through it.
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&state));
  SetWindowTextA(dialog, ofn.lpstrTitle ? ofn.lpstrTitle : (state.save ? "名前を付けて保存" : "開く"));
  RECT wanted = {0, 0, kStandardWidth, kStandardHeight};
  AdjustWindowRectEx(&wanted, static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(dialog, GWL_EXSTYLE)));
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  int width = wanted.right - wanted.left;
  // Centres the dialog across the work area; the max keeps its left edge inside when the dialog is
  // wider than that area.
  MoveWindow(dialog, work.left + std::max<LONG>(0, (work.right - work.left - width) / 2), work.top + 40, width,
             wanted.bottom - wanted.top, FALSE);

  makeControl(dialog, WC_STATICA, "場所：", -1, 0, 8, 8, 48, 14);
  makeControl(dialog, WC_STATICA, "", kFileDialogFolderText, 0, 58, 8, 444, 14);
  makeControl(dialog, WC_LISTBOXA, "", kFileDialogFolderList,
              WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 8, 28, 150, 164);
  makeControl(dialog, WC_LISTBOXA, "", kFileDialogFileList,
              WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 166, 28, 336, 164);
  makeControl(dialog, WC_STATICA, "ファイル名：", -1, 0, 8, 204, 96, 14);
  makeControl(dialog, WC_EDITA, "", kFileDialogNameEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 104, 200, 310, 20);
  makeControl(dialog, WC_STATICA, "ファイルの種類：", -1, 0, 8, 232, 96, 14);
  HWND typeList = makeControl(dialog, WC_COMBOBOXA, "", kFileDialogTypeList,
                              CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 104, 228, 310, 120);
  makeControl(dialog, WC_BUTTONA, state.save ? "保存" : "開く", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 422, 198, 80, 24);
  makeControl(dialog, WC_BUTTONA, "キャンセル", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 422, 228, 80, 24);
  for (const FileType& type : state.types)
    SendMessageA(typeList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type.name.c_str()));
  SendMessageA(typeList, CB_SETCURSEL, static_cast<WPARAM>(state.typeIndex), 0);
  fitTypeListToNames(typeList, state.types);

  std::string initialName = ofn.lpstrFile ? ofn.lpstrFile : "";
  std::size_t offset = nameOffset(initialName);
  // A starting name with an existing folder overrides the folder chosen in runFileDialog:
  // "C:\saves\a.sav" opens C:\saves with "a.sav" in the edit. If the folder does not exist, the
  // full text stays in the edit.
  if (offset > 0 && isFolder(withoutTrailingSeparator(initialName.substr(0, offset)))) {
    state.folder = withoutTrailingSeparator(initialName.substr(0, offset));
    initialName = initialName.substr(offset);
  }
  SetDlgItemTextA(dialog, kFileDialogNameEdit, initialName.c_str());
  fillLists(dialog, state);
  createChild(dialog, state);
  SetFocus(GetDlgItem(dialog, kFileDialogFileList));
  // Sent last, so the hook finds the lists filled and the focus set.
  notifyHook(dialog, state, CDN_INITDONE);
}

// Returns the size needed, with the terminating zero, whether or not anything was copied. A buffer
// that is too small is left untouched, so a caller can ask with a null buffer first and then
// allocate.
LRESULT copyPath(const std::string& path, WPARAM size, LPARAM buffer) {
  LRESULT needed = static_cast<LRESULT>(path.size() + 1);
  if (buffer && static_cast<std::size_t>(size) >= path.size() + 1)
    std::memcpy(reinterpret_cast<char*>(buffer), path.c_str(), path.size() + 1);
  return needed;
}

INT_PTR dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    initDialog(dialog, *reinterpret_cast<DialogState*>(lParam));
    // Returning 0 tells the dialog manager not to move the focus to its own choice.
    return 0;  // the focus is set already
  }
  DialogState* state = stateOf(dialog);
  // Messages that arrive before WM_INITDIALOG have no state to work on.
  if (!state) return 0;
  switch (message) {
    case CDM_GETFILEPATH:
    case CDM_GETFOLDERPATH: {
      std::string path = message == CDM_GETFILEPATH ? currentPath(dialog, *state) : state->folder;
      // A dialog procedure's return value says just whether the message was handled; the sender
      // gets its answer, the size, through DWLP_MSGRESULT.
      SetWindowLongPtrA(dialog, DWLP_MSGRESULT, copyPath(path, wParam, lParam));
      return 1;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      WORD code = HIWORD(wParam);
      if (id == IDOK) {
        confirm(dialog, *state);
        return 1;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return 1;
      }
      if (id == kFileDialogFileList && code == LBN_SELCHANGE) {
        HWND list = GetDlgItem(dialog, kFileDialogFileList);
        LRESULT index = SendMessageA(list, LB_GETCURSEL, 0, 0);
        // The edit is updated before the hook is told, so CDM_GETFILEPATH asked from CDN_SELCHANGE
        // returns the newly selected file.
        if (index >= 0) SetDlgItemTextA(dialog, kFileDialogNameEdit, listText(list, index).c_str());
        notifyHook(dialog, *state, CDN_SELCHANGE);
        return 1;
      }
      if (id == kFileDialogFileList && code == LBN_DBLCLK) {
        // confirm opens a folder when the folder list has the focus; moving the focus to the name
        // edit makes sure it takes the file name instead.
        SetFocus(GetDlgItem(dialog, kFileDialogNameEdit));
        confirm(dialog, *state);
        return 1;
      }
      if (id == kFileDialogFolderList && code == LBN_DBLCLK) {
        enterSelectedFolder(dialog, *state);
        return 1;
      }
      if (id == kFileDialogTypeList && code == CBN_SELCHANGE) {
        LRESULT index = SendDlgItemMessageA(dialog, kFileDialogTypeList, CB_GETCURSEL, 0, 0);
        // An index outside the list keeps the previous type, so fillLists can use typeIndex
        // without a check.
        if (index >= 0 && index < static_cast<LRESULT>(state->types.size())) state->typeIndex = static_cast<int>(index);
        fillLists(dialog, *state);
        notifyHook(dialog, *state, CDN_TYPECHANGE);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

void registerTemplates() {
  // The templates are registered once per process, at the first dialog opened.
  static bool done = false;
  if (done) return;
  done = true;
  platform::ui::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  // Only a starting size; initDialog sizes the window again from the standard width and height.
  dialog.cx = 200;
  dialog.cy = 120;
  platform::ui::registerDialogTemplate(kTemplateName, dialog);
  platform::ui::DialogTemplate child;
  child.style = WS_CHILD | DS_CONTROL;
  platform::ui::registerDialogTemplate(kEmptyChildName, child);
}

BOOL runFileDialog(OPENFILENAMEA* ofn, bool save) {
  if (!ofn) return FALSE;
  registerTemplates();
  DialogState state;
  state.ofn = ofn;
  state.save = save;
  state.types = parseFilter(ofn->lpstrFilter);
  // nFilterIndex counts from one. Zero or a number past the end selects the first type; with three
  // types, 3 gives index 2 and 4 gives index 0.
  state.typeIndex = ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= state.types.size() ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
  std::string initial = ofn->lpstrInitialDir ? withoutTrailingSeparator(ofn->lpstrInitialDir) : std::string();
  // A missing or nonexistent starting folder falls back to the folder of the program itself.
  if (initial.empty() || !isFolder(initial)) {
    std::string program = platform::moduleFileName();
    initial = withoutTrailingSeparator(program.substr(0, nameOffset(program)));
    // Written as the dialog writes the paths it builds.
    std::replace(initial.begin(), initial.end(), '/', '\\');
  }
  state.folder = initial;
  // The call returns when the dialog has ended, so the local state outlives every use of its
  // pointer. Cancel and a failed creation both give FALSE, because neither returns 1.
  return DialogBoxParamA(nullptr, kTemplateName, ofn->hwndOwner, &dialogProc, reinterpret_cast<LPARAM>(&state)) == 1;
}

}  // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) { return runFileDialog(ofn, false); }
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) { return runFileDialog(ofn, true); }

namespace platform::ui {

// Tries the patterns between semicolons one after another, ignoring ASCII case, and stops at the
// first match. Empty pieces match nothing, so "*.bmp;" behaves like "*.bmp".
bool fileNameMatches(const char* name, const char* patterns) {
  const char* start = patterns;
  while (true) {
    const char* end = start;
    while (*end && *end != ';') ++end;
    std::string pattern(start, end);
    // "*.*" is handled apart because it must also match names without a dot, which matchPattern
    // would reject.
    if (pattern == "*.*" || (!pattern.empty() && matchPattern(name, pattern.data(), pattern.data() + pattern.size())))
      return true;
    if (!*end) return false;
    start = end + 1;
  }
}

}  // namespace platform::ui
