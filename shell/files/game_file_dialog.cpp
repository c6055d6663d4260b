#include "shell/files/game_file_dialog.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ctime>
#include <sys/stat.h>

#include "framework/app/application.h"
#include "platform/controls/controls.h"
#include "platform/core/paths.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/resources.h"
#include "platform/win32.h"
#include "shell/controls/map_preview_controls.h"
#include "windows/common/window_context.h"
#include "world/files/saved_game.h"
#include "world/model/game.h"
#include "world/model/small_services.h"

namespace {

constexpr int kChildTemplate = 105;
constexpr DWORD kOwnerDrawn = 0x1000000b;  // visible + owner draw, created disabled
constexpr const char* kMapFilter = "ﾘｱﾙﾀｲﾑ版蒼嵐記ｳﾞｪﾙﾐﾅ(*.krm)\0*.krm\0";
constexpr const char* kSaveFilter = "ﾘｱﾙﾀｲﾑ版蒼嵐記ｳﾞｪﾙﾐﾅ(*.rkd)\0*.rkd\0";
constexpr const char* kNetworkSaveFilter = "ﾘｱﾙﾀｲﾑ版蒼嵐記ｳﾞｪﾙﾐﾅﾈｯﾄﾜｰｸ(*.rkn)\0*.rkn\0";
constexpr const char* kNotFound = "\nファイルが見つかりません。\n指定したファイル名が正しいかどうか確認してください。";

// One dialog at a time: the hook reaches its state and mode through these.
KRVCGameFileDialog* g_pDialog = nullptr;
// The object over the preview area's child window, freed when the dialog has ended.
std::unique_ptr<qkCAttachedWindow> g_pPreviewArea;
bool g_bNetworkMode = false;
bool g_bSavedGameMode = false;

bool fileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void registerChildTemplate() {
  if (platform::ui::findDialogTemplate(MAKEINTRESOURCEA(kChildTemplate))) return;
  platform::ui::DialogTemplate preview;
  preview.style = WS_CHILD | DS_CONTROL;
  preview.cx = 100;
  preview.cy = 40;
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(kChildTemplate), preview);
}

template <class Control>
Control* controlOf(HWND hook, int id) {
  return dynamic_cast<Control*>(qkCWindow::fromHandle(GetDlgItem(hook, id)));
}

void pointControls(HWND hook, KRVCGameFileDialog* state) {
  auto* preview = controlOf<KRVCMapPreviewControl>(hook, 1001);
  auto* counts = controlOf<KRVCBuildingCountControl>(hook, 1009);
  const KRVCMapInfo* info = state ? &state->m_map.info : nullptr;
  const KRVCMapHex* hexes = state && !state->m_map.hexes.empty() ? state->m_map.hexes.data() : nullptr;
  if (preview) {
    preview->m_pFileInfo = info;
    preview->m_pFileHexes = hexes;
  }
  if (counts) {
    counts->m_pFileInfo = info;
    counts->m_pFileHexes = hexes;
  }
}

void buildPreviewArea(HWND hook) {
  g_pPreviewArea = std::make_unique<qkCAttachedWindow>(hook);
  qkCAttachedWindow* panel = g_pPreviewArea.get();
  HFONT font = getWindowContext().font12();
  auto add = [&](const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h) {
    HWND control = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, hook,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  };
  add(WC_STATICA, "マップ名：", SS_LEFT, 1000, 8, 0, 300, 12);
  new KRVCMapPreviewControl(panel, 1001, 8, 16, kOwnerDrawn);
  add(WC_STATICA, "表示切替：", SS_LEFT, 1010, 157, 16, 60, 12);
  add(WC_BUTTONA, "ｲﾒｰｼﾞ", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 1002, 217, 16, 48, 12);
  add(WC_BUTTONA, "建物", BS_AUTORADIOBUTTON, 1003, 217, 31, 48, 12);
  SendDlgItemMessageA(hook, 1002, BM_SETCHECK, BST_CHECKED, 0);
  add(WC_STATICA, "難易度：", SS_LEFT, 1006, 157, 46, 60, 12);
  add(WC_STATICA, "", SS_LEFT, 1007, 217, 46, 60, 12);
  add(WC_STATICA, "日数制限：", SS_LEFT, 1004, 157, 60, 60, 12);
  add(WC_STATICA, "", SS_LEFT, 1005, 217, 60, 60, 12);
  if (g_bSavedGameMode) {
    add(WC_STATICA, "ファイル情報：", SS_LEFT, 1011, 157, 94, 84, 12);
    add(WC_EDITA, "", ES_MULTILINE | ES_READONLY | WS_BORDER, 1013, 157, 108, 103, 52);
  } else {
    add(WC_STATICA, "コメント：", SS_LEFT, 1011, 157, 74, 84, 12);
    add(WC_EDITA, "", ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL, 1013, 157, 88, 128, 76);
  }
  add(WC_STATICA, "サイズ：", SS_LEFT, 1008, 293, 16, 96, 12);
  add(WC_STATICA, "建物数：", SS_LEFT, 1012, 293, 40, 48, 12);
  new KRVCBuildingCountControl(panel, 1009, 293, 54, kOwnerDrawn);
  pointControls(hook, g_pDialog);
}

void redrawPreview(HWND hook) {
  if (auto* preview = controlOf<KRVCMapPreviewControl>(hook, 1001)) {
    preview->drawPreview();
    InvalidateRect(preview->getHandle(), nullptr, FALSE);
  }
}

std::string bounded(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

void showCommonFields(HWND hook, const KRVCMapInfo& info) {
  char line[160];
  std::snprintf(line, sizeof line, "マップ名：%s", bounded(info.m_name, sizeof info.m_name).c_str());
  SetDlgItemTextA(hook, 1000, line);
  std::snprintf(line, sizeof line, "サイズ：%dx%d", info.m_width, info.m_height);
  SetDlgItemTextA(hook, 1008, line);
  std::snprintf(line, sizeof line, "%d日間", static_cast<int>(info.m_dayLimit));
  SetDlgItemTextA(hook, 1005, line);
  SetDlgItemTextA(hook, 1007, getDifficultyStars(info.m_difficulty));
}

bool readMapSelection(HWND hook, const std::string& path) {
  KRVCMapData map;
  KRVCMapFileDescriptor reader;
  reader.assign(&map);
  if (!reader.readFile(path.c_str())) return false;
  if (g_pDialog) g_pDialog->m_map = std::move(map);
  const KRVCMapInfo& info = g_pDialog ? g_pDialog->m_map.info : map.info;
  showCommonFields(hook, info);
  SetDlgItemTextA(hook, 1013, bounded(info.m_message, sizeof info.m_message).c_str());
  return true;
}

bool showSavedGameInfo(HWND hook, const std::string& path, bool network) {
  const KRVCGame* game = getGame();
  KRVCSavedGamePreview preview;
  if (!game || !game->peekSavedGame(path.c_str(), preview, network)) return false;
  if (g_pDialog) {
    g_pDialog->m_map.info = preview.info;
    g_pDialog->m_map.hexes = preview.hexes;
  }
  showCommonFields(hook, preview.info);
  std::tm local{};
  struct stat info {};
  if (stat(platform::hostPath(path).c_str(), &info) == 0) localtime_r(&info.st_mtime, &local);
  const std::string text = formatSavedGameInfo(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                               local.tm_sec, preview.status.m_clock, preview.info.m_dayLimit);
  SetDlgItemTextA(hook, 1013, text.c_str());
  return true;
}

void onSelectionChanged(HWND hook, HWND dialog) {
  char buffer[MAX_PATH] = {};
  SendMessageA(dialog, CDM_GETFILEPATH, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
  const std::string path = buffer;
  bool savedGame = g_bSavedGameMode;
  bool shown = false;
  if (fileExists(path) && isGameFileName(path, g_bNetworkMode)) {
    if (g_bNetworkMode) {
      char magic[16] = {};
      if (FILE* f = std::fopen(platform::hostPath(path).c_str(), "rb")) {
        if (std::fread(magic, 1, sizeof magic, f) == sizeof magic && checkSavedGameMagic(magic, true) >= 0) savedGame = true;
        std::fclose(f);
      }
    }
    shown = savedGame ? showSavedGameInfo(hook, path, g_bNetworkMode) : readMapSelection(hook, path);
  }
  if (!shown) {
    resetFileDialogPreview(hook);
    return;
  }
  pointControls(hook, g_pDialog);
  if (auto* preview = controlOf<KRVCMapPreviewControl>(hook, 1001)) preview->m_bHasContent = 1;
  redrawPreview(hook);
  if (auto* counts = controlOf<KRVCBuildingCountControl>(hook, 1009)) {
    counts->drawCounts();
    InvalidateRect(counts->getHandle(), nullptr, FALSE);
  }
}

}  // namespace

bool isGameFileName(const std::string& path, bool network) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || path.size() - dot != 4) return false;
  std::string ext;
  for (std::size_t i = dot + 1; i < path.size(); ++i) ext += static_cast<char>(std::tolower(static_cast<unsigned char>(path[i])));
  const std::string two = ext.substr(0, 2);
  if (network) return ext == "rkn" || two == "kr";
  return two == "kr" || two == "rk";
}

std::string formatSavedGameInfo(int year, int month, int day, int hour, int minute, int second, int clock, int dayLimit) {
  const int last = dayLimit * 1440 - 1;
  if (clock > last && last >= 0) clock = last;
  char date[32], time[32], game[64], text[192];
  std::snprintf(date, sizeof date, "%02d/%02d/%02d", year % 100, month, day);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", hour, minute, second);
  std::snprintf(game, sizeof game, "%2d日目\r\n　　　　%02d:%02d", clock / 1440 + 1, (clock / 60) % 24, clock % 60);
  std::snprintf(text, sizeof text, "日　付：%s\r\n時　間：%s\r\n日  時：%s", date, time, game);
  return text;
}

void resetFileDialogPreview(HWND hook) {
  SetDlgItemTextA(hook, 1000, "マップ名：");
  SetDlgItemTextA(hook, 1005, "");
  SetDlgItemTextA(hook, 1007, "");
  SetDlgItemTextA(hook, 1008, "サイズ：");
  SetDlgItemTextA(hook, 1013, "");
  if (auto* preview = controlOf<KRVCMapPreviewControl>(hook, 1001)) {
    preview->m_bHasContent = 0;
    preview->clear();
    InvalidateRect(preview->getHandle(), nullptr, FALSE);
  }
  if (auto* counts = controlOf<KRVCBuildingCountControl>(hook, 1009)) {
    counts->clearCounts();
    InvalidateRect(counts->getHandle(), nullptr, FALSE);
  }
}

UINT_PTR gameFileDialogHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowPos(hook, nullptr, 0, 0, 510, 170, SWP_NOMOVE | SWP_NOZORDER);
      HWND dialog = GetParent(hook);
      RECT outer;
      GetWindowRect(dialog, &outer);
      if (outer.right - outer.left < 510)
        SetWindowPos(dialog, nullptr, 0, 0, 510, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
      buildPreviewArea(hook);
      return 1;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (wParam != 1001 && wParam != 1009) return 0;
      if (auto* control = dynamic_cast<qkCControl*>(qkCWindow::fromHandle(item->hwndItem))) control->drawItem(item);
      SetWindowLongPtrA(hook, DWLP_MSGRESULT, 1);
      return 1;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == 1002 || LOWORD(wParam) == 1003) {
        if (auto* preview = controlOf<KRVCMapPreviewControl>(hook, 1001)) preview->m_terrainRow = LOWORD(wParam) == 1002 ? 0 : 1;
        redrawPreview(hook);
        return 1;
      }
      return 0;
    case WM_NOTIFY: {
      auto* notice = reinterpret_cast<OFNOTIFYA*>(lParam);
      if (notice->hdr.code == CDN_SELCHANGE) {
        onSelectionChanged(hook, notice->hdr.hwndFrom);
        return 0;
      }
      if (notice->hdr.code == CDN_FILEOK && notice->lpOFN && (notice->lpOFN->Flags & OFN_FILEMUSTEXIST)) {
        char path[MAX_PATH] = {};
        SendMessageA(notice->hdr.hwndFrom, CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
        if (!fileExists(path)) {
          char caption[128] = {};
          GetWindowTextA(notice->hdr.hwndFrom, caption, sizeof caption);
          getWindowContext().showMessageBox(hook, (std::string(path) + kNotFound).c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
          SetWindowLongPtrA(hook, DWLP_MSGRESULT, 1);
          return 1;
        }
      }
      return 0;
    }
    default: return 0;
  }
}

KRVCGameFileDialog::KRVCGameFileDialog(qkCWindow* owner, const char* title) : m_pOwner(owner), m_pTitle(title) {
  m_map.hexes.reserve(static_cast<std::size_t>(KRVCMapInfo::kMaxSize) * KRVCMapInfo::kMaxSize);
  g_pDialog = this;
}

KRVCGameFileDialog::~KRVCGameFileDialog() {
  if (g_pDialog == this) g_pDialog = nullptr;
}

bool KRVCGameFileDialog::run(OPENFILENAMEA& ofn, bool save) {
  char file[MAX_PATH] = {};
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.nFilterIndex = 1;
  ofn.lpfnHook = &gameFileDialogHook;
  ofn.lpTemplateName = MAKEINTRESOURCEA(kChildTemplate);
  ofn.hInstance = qkCApplication::get() ? qkCApplication::get()->getInstance() : nullptr;
  ofn.Flags |= OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE;
  registerChildTemplate();
  g_pDialog = this;
  const BOOL confirmed = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  g_pPreviewArea.reset();
  if (!confirmed) return false;
  m_path = file;
  m_folder = m_path.substr(0, ofn.nFileOffset);
  return true;
}

bool KRVCGameFileDialog::openNewGame(const std::string& initialFolder, bool network) {
  g_bNetworkMode = network;
  g_bSavedGameMode = false;
  OPENFILENAMEA ofn;
  ofn.hwndOwner = m_pOwner ? m_pOwner->getHandle() : qkCApplication::mainWindowHandle();
  ofn.lpstrFilter = kMapFilter;
  ofn.lpstrInitialDir = initialFolder.c_str();
  ofn.lpstrTitle = m_pTitle ? m_pTitle : network ? "新規ﾈｯﾄﾜｰｸｹﾞｰﾑ" : "新規ｹﾞｰﾑ";
  ofn.lpstrDefExt = "krm";
  ofn.Flags = OFN_FILEMUSTEXIST;
  // Without a network session there are no players to count, so the first choice stands.
  return run(ofn, false);
}

bool KRVCGameFileDialog::saveGame(const std::string& initialFolder, bool network) {
  g_bNetworkMode = network;
  g_bSavedGameMode = true;
  OPENFILENAMEA ofn;
  ofn.hwndOwner = qkCApplication::mainWindowHandle();
  ofn.lpstrFilter = network ? kNetworkSaveFilter : kSaveFilter;
  ofn.lpstrInitialDir = initialFolder.c_str();
  ofn.lpstrTitle = network ? "ﾈｯﾄﾜｰｸｹﾞｰﾑを保存" : "名前を付けてｹﾞｰﾑを保存";
  ofn.lpstrDefExt = network ? "rkn" : "rkd";
  if (!run(ofn, true)) return false;
  if (fileExists(m_path) &&
      getWindowContext().showMessageBox(qkCApplication::mainWindowHandle(), "同じ名前のファイルが存在しています。\n上書きしますか？",
                                        "確認", MB_YESNO) != IDYES)
    return false;
  return true;
}

bool KRVCGameFileDialog::loadGame(const std::string& initialFolder, bool network) {
  g_bNetworkMode = network;
  g_bSavedGameMode = true;
  OPENFILENAMEA ofn;
  ofn.hwndOwner = qkCApplication::mainWindowHandle();
  ofn.lpstrFilter = network ? kNetworkSaveFilter : kSaveFilter;
  ofn.lpstrInitialDir = initialFolder.c_str();
  ofn.lpstrTitle = network ? "ﾈｯﾄﾜｰｸｹﾞｰﾑを再開する" : "ｹﾞｰﾑを再開する";
  ofn.lpstrDefExt = network ? "rkn" : "rkd";
  ofn.Flags = OFN_FILEMUSTEXIST;
  return run(ofn, false);
}
