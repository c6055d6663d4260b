// The common open and save dialogs, drawn by the layer: the current folder, a folder list, a file
// list filtered by the chosen file type, a name edit, the file-type list and OK / Cancel. A program
// may add a child template under the standard controls and follow the dialog through a hook.
#pragma once

#include "platform/core/win_types.h"
#include "platform/ui/control_structs.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
  DWORD lStructSize = sizeof(OPENFILENAMEA);
  HWND hwndOwner = nullptr;
  HINSTANCE hInstance = nullptr;
  // Pairs of zero-terminated texts (shown name, patterns separated by ';'), ended by an empty text.
  LPCSTR lpstrFilter = nullptr;
  LPSTR lpstrCustomFilter = nullptr;
  DWORD nMaxCustFilter = 0;
  DWORD nFilterIndex = 0;  // 1-based; set to the chosen type when the dialog ends with OK
  LPSTR lpstrFile = nullptr;
  DWORD nMaxFile = 0;
  LPSTR lpstrFileTitle = nullptr;
  DWORD nMaxFileTitle = 0;
  LPCSTR lpstrInitialDir = nullptr;
  LPCSTR lpstrTitle = nullptr;
  DWORD Flags = 0;
  WORD nFileOffset = 0;
  WORD nFileExtension = 0;
  LPCSTR lpstrDefExt = nullptr;
  LPARAM lCustData = 0;
  LPOFNHOOKPROC lpfnHook = nullptr;
  LPCSTR lpTemplateName = nullptr;
};

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_NOTESTFILECREATE = 0x00010000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// Notices to the hook (WM_NOTIFY, lParam an OFNOTIFYA; hdr.hwndFrom is the file dialog).
constexpr UINT CDN_FIRST = static_cast<UINT>(-601);
constexpr UINT CDN_INITDONE = CDN_FIRST;
constexpr UINT CDN_SELCHANGE = CDN_FIRST - 1;
constexpr UINT CDN_FOLDERCHANGE = CDN_FIRST - 2;
constexpr UINT CDN_FILEOK = CDN_FIRST - 5;
constexpr UINT CDN_TYPECHANGE = CDN_FIRST - 6;

struct OFNOTIFYA {
  NMHDR hdr;
  OPENFILENAMEA* lpOFN = nullptr;
  LPSTR pszFile = nullptr;
};

// Messages the hook sends to the file dialog: the full path of the selection or the current folder
// into (wParam size, lParam buffer); the answer is the length with the terminating zero, or the
// needed size when the buffer is too small.
constexpr UINT CDM_FIRST = 0x0400 + 100;
constexpr UINT CDM_GETFILEPATH = CDM_FIRST + 0x0001;
constexpr UINT CDM_GETFOLDERPATH = CDM_FIRST + 0x0002;

// Control ids of the standard part.
constexpr int kFileDialogFolderText = 0x0440;
constexpr int kFileDialogFolderList = 0x0460;
constexpr int kFileDialogFileList = 0x0461;
constexpr int kFileDialogTypeList = 0x0470;
constexpr int kFileDialogNameEdit = 0x0480;

// Run the dialog modally. True when the user confirmed a name: lpstrFile holds the full path
// (folder, "\", name; the default extension added to a name without one) and nFileOffset the
// offset of the name. False on Cancel, and when the path does not fit lpstrFile.
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);

namespace platform::ui {

// Whether name matches one of the ';'-separated patterns ('*' and '?', case-insensitive).
bool fileNameMatches(const char* name, const char* patterns);

}  // namespace platform::ui
