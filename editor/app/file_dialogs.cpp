#include "editor/app/file_dialogs.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "editor/app/file_preview_controls.h"

#include "editor/dialogs/controls.h"
#include "editor/document/document.h"
#include "editor/document/series_import.h"
#include "editor/dialogs/dialog_templates.h"
#include "editor/dialogs/editor_ui.h"
#include "framework/app/application.h"
#include "framework/base/error.h"
#include "framework/base/ini_key.h"
#include "platform/core/files.h"
#include "platform/core/paint.h"
#include "platform/ui/file_dialog.h"
#include "world/model/small_services.h"

namespace {

// One dialog at a time: the hook reaches the state through this pointer.
KRVCGameFileDialog* g_pCurrentDialog = nullptr;
// The preview panel's object: the hook's window keeps its own procedure, so the object is not
// deleted with it; it goes when the dialog has returned.
std::unique_ptr<qkCWindow> g_pPanel;
// What the preview read of the selection (valid only while a file was read) and the thumbnail's
// view: 0 the terrain image, 1 the buildings alone.
KRVCMapData g_previewMap;
bool g_bPreviewValid = false;
int g_previewMode = 0;
// The open dialog of the sibling formats reads with its own reader and has no comment field.
KRVMECSeriesMapPreview* g_pCurrentSeries = nullptr;

void repaintPictures(HWND hook) {
  for (int id : {1001, 1009}) InvalidateRect(GetDlgItem(hook, id), nullptr, TRUE);
}

constexpr const char* kIntermediateFilter = "ﾘｱﾙﾀｲﾑ版蒼嵐記ｳﾞｪﾙﾐﾅ中間ﾃﾞｰﾀ(*.krt)\0*.krt\0";
constexpr const char* kMapFilter = "ﾘｱﾙﾀｲﾑ版蒼嵐記ｳﾞｪﾙﾐﾅ(*.krm)\0*.krm\0";
constexpr const char* kOpenFilter =
    "ﾘｱﾙﾀｲﾑ版蒼嵐記ｳﾞｪﾙﾐﾅ中間ﾃﾞｰﾀ(*.krt)\0*.krt\0ﾘｱﾙﾀｲﾑ版蒼嵐記ｳﾞｪﾙﾐﾅ(*.krm)\0*.krm\0";
constexpr const char* kNotFound = "\nファイルが見つかりません。\n指定したファイル名が正しいかどうか確認してください。";

HWND mainWindowOr(qkCWindow* owner) { return owner ? owner->getHandle() : qkCApplication::mainWindowHandle(); }

bool fileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool runDialog(KRVCGameFileDialog& state, OPENFILENAMEA& ofn, bool save, HWND questionOwner) {
  char file[MAX_PATH] = {};
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.nFilterIndex = 1;
  ofn.lpfnHook = &mapFileDialogHook;
  ofn.lpTemplateName = MAKEINTRESOURCEA(KRVMECTemplateFilePreview);
  ofn.hInstance = qkCApplication::get() ? qkCApplication::get()->getInstance() : nullptr;
  ofn.Flags |= OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE;
  registerEditorDialogTemplates();
  g_pCurrentDialog = &state;
  BOOL confirmed = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  g_pCurrentDialog = nullptr;
  g_pPanel.reset();
  if (!confirmed) return false;
  if (save && fileExists(file) &&
      MessageBoxA(questionOwner, "同じ名前のファイルが存在しています。\n上書きしますか？", "確認", MB_YESNO) != IDYES)
    return false;
  state.m_path = toStoredSeparators(file);
  state.m_folder = state.m_path.substr(0, ofn.nFileOffset);
  return true;
}

void resetPreview(HWND hook) {
  SetDlgItemTextA(hook, 1000, "マップ名：");
  SetDlgItemTextA(hook, 1008, "サイズ：");
  SetDlgItemTextA(hook, 1005, "");
  SetDlgItemTextA(hook, 1007, "");
  SetDlgItemTextA(hook, 1013, "");
  g_bPreviewValid = false;
  repaintPictures(hook);
}

void showPreview(HWND hook, const KRVCMapData& map) {
  char line[128];
  std::string name(map.info.m_name, strnlen(map.info.m_name, sizeof map.info.m_name));
  SetDlgItemTextA(hook, 1000, ("マップ名：" + name).c_str());
  std::snprintf(line, sizeof line, "%d日間", static_cast<int>(map.info.m_dayLimit));
  SetDlgItemTextA(hook, 1005, line);
  SetDlgItemTextA(hook, 1007, getDifficultyStars(map.info.m_difficulty));
  std::snprintf(line, sizeof line, "サイズ：%dx%d", map.info.m_width, map.info.m_height);
  SetDlgItemTextA(hook, 1008, line);
  std::string comment(map.info.m_message, strnlen(map.info.m_message, sizeof map.info.m_message));
  SetDlgItemTextA(hook, 1013, comment.c_str());
  g_previewMap = map;
  g_bPreviewValid = true;
  repaintPictures(hook);
}

void buildPanel(qkCWindow& panel) {
  auto text = [&](UINT id, const char* content, int x, int y, int w, int h, DWORD style = 0) {
    placeControl(new KRVMECStatic(&panel, id, style), content, x, y, w, h, KRVMECFont12);
  };
  text(1000, "マップ名：", 8, 0, 300, 12);
  text(1010, "表示切替：", 157, 16, 60, 12, SS_RIGHT);
  placeControl(new KRVMECRadioButton(&panel, 1002, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP), "ｲﾒｰｼﾞ", 217, 16, 48, 12, KRVMECFont12);
  placeControl(new KRVMECRadioButton(&panel, 1003), "建物", 217, 31, 48, 12, KRVMECFont12);
  setChecked(panel.getHandle(), 1002, true);
  text(1006, "難易度：", 157, 46, 60, 12, SS_RIGHT);
  text(1007, "", 217, 46, 60, 12);
  text(1004, "日数制限：", 157, 60, 60, 12, SS_RIGHT);
  text(1005, "", 217, 60, 60, 12);
  if (!g_pCurrentSeries) {
    text(1011, "コメント：", 157, 74, 84, 12);
    placeControl(new KRVMECMapCheckEdit(&panel, 1013, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER), "", 157, 88, 128,
                 76, KRVMECFont12);
  }
  text(1008, "サイズ：", 293, 16, 96, 12);
  text(1012, "建物数：", 293, 40, 48, 12);
  text(1001, "", 8, 16, kMapPreviewSize, kMapPreviewSize, SS_OWNERDRAW);
  text(1009, "", 293, 54, 96, 108, SS_OWNERDRAW);
}

}  // namespace

bool isPreviewableName(const std::string& path) {
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.size() - dot != 4) return false;
  std::string two;
  for (std::size_t i = dot + 1; i < dot + 3; ++i) two += static_cast<char>(std::tolower(static_cast<unsigned char>(path[i])));
  return two == "kr" || two == "rk";
}

UINT_PTR mapFileDialogHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowPos(hook, nullptr, 0, 0, 510, 170, SWP_NOMOVE | SWP_NOZORDER);
      HWND dialog = GetParent(hook);
      RECT outer;
      GetWindowRect(dialog, &outer);
      if (outer.right - outer.left < 510)
        SetWindowPos(dialog, nullptr, 0, 0, 510, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
      // The panel's controls belong to the child window.
      g_pPanel = std::make_unique<qkCAttachedWindow>(hook);
      g_bPreviewValid = false;
      g_previewMode = 0;
      buildPanel(*g_pPanel);
      resetPreview(hook);
      return 1;
    }
    case WM_NOTIFY: {
      auto* notice = reinterpret_cast<OFNOTIFYA*>(lParam);
      char path[MAX_PATH] = {};
      if (notice->hdr.code == CDN_SELCHANGE) {
        SendMessageA(notice->hdr.hwndFrom, CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
        KRVCMapData map;
        bool read = false;
        if (g_pCurrentSeries) {
          read = fileExists(path) && g_pCurrentSeries->readFile(path);
          if (read) map = g_pCurrentSeries->getPreview();
        } else {
          KRVCMapFileDescriptor reader;
          reader.assign(&map);
          read = fileExists(path) && isPreviewableName(path) && reader.readFile(path);
        }
        if (read) {
          if (g_pCurrentDialog) g_pCurrentDialog->m_preview = map;
          showPreview(hook, map);
        } else {
          resetPreview(hook);
        }
        return 0;
      }
      if (notice->hdr.code == CDN_FILEOK && notice->lpOFN && (notice->lpOFN->Flags & OFN_FILEMUSTEXIST)) {
        SendMessageA(notice->hdr.hwndFrom, CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
        if (!fileExists(path)) {
          char caption[64] = {};
          GetWindowTextA(notice->hdr.hwndFrom, caption, sizeof caption);
          MessageBoxA(hook, (std::string(path) + kNotFound).c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
          SetWindowLongPtrA(hook, DWLP_MSGRESULT, 1);
          return 1;
        }
      }
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == 1002 || LOWORD(wParam) == 1003) {
        g_previewMode = LOWORD(wParam) == 1003 ? 1 : 0;
        InvalidateRect(GetDlgItem(hook, 1001), nullptr, TRUE);
      }
      return 0;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (!item || (item->CtlID != 1001 && item->CtlID != 1009)) return 0;
      const KRVCMapData* map = g_bPreviewValid ? &g_previewMap : nullptr;
      if (item->CtlID == 1001) drawMapPreview(item->hDC, item->rcItem, map, g_previewMode);
      else drawBuildingCounts(item->hDC, item->rcItem, map);
      return 1;
    }
    default:
      return 0;
  }
}

bool KRVCGameFileDialog::runOpenMap(const std::string& initialFolder, bool, bool) {
  OPENFILENAMEA ofn;
  ofn.hwndOwner = mainWindowOr(m_pOwner);
  ofn.lpstrFilter = kOpenFilter;
  ofn.lpstrInitialDir = initialFolder.c_str();
  ofn.lpstrTitle = "ﾏｯﾌﾟを開く";
  ofn.lpstrDefExt = "krt";
  ofn.Flags = OFN_FILEMUSTEXIST;
  return runDialog(*this, ofn, false, ofn.hwndOwner);
}

bool KRVCGameFileDialog::runSaveMapFile(const std::string& initialFolder) {
  OPENFILENAMEA ofn;
  ofn.hwndOwner = mainWindowOr(m_pOwner);
  ofn.lpstrFilter = kMapFilter;
  ofn.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
  ofn.lpstrTitle = "ﾏｯﾌﾟﾌｧｲﾙとして保存";
  ofn.lpstrDefExt = "krm";
  return runDialog(*this, ofn, true, qkCApplication::mainWindowHandle());
}

bool KRVCGameFileDialog::runSaveIntermediate(const std::string& initialFolder) {
  OPENFILENAMEA ofn;
  ofn.hwndOwner = qkCApplication::mainWindowHandle();
  ofn.lpstrFilter = kIntermediateFilter;
  ofn.lpstrInitialDir = initialFolder.c_str();
  ofn.lpstrTitle = "中間ﾌｧｲﾙで名前を付けて保存";
  ofn.lpstrDefExt = "krt";
  return runDialog(*this, ofn, true, qkCApplication::mainWindowHandle());
}

bool KRVMECSeriesMapPreview::run(const std::string& initialFolder) {
  qkCIniKey filterKey{"Environment", "FilterIndex"};
  char file[MAX_PATH] = {};
  OPENFILENAMEA ofn;
  ofn.hwndOwner = m_pParent ? m_pParent->getHandle() : nullptr;
  ofn.lpstrFilter =
      "蒼嵐記 旧形式ﾏｯﾌﾟ(*.qxm)\0*.qxm\0"
      "蒼嵐記II 旧形式ﾏｯﾌﾟ(*.kwm)\0*.kwm\0"
      "蒼嵐記II ﾏｯﾌﾟ(*.kwm)\0*.kwm\0"
      "蒼嵐記VII ﾏｯﾌﾟ(*.kr7)\0*.kr7\0"
      "ヴェルミナ ﾃｷｽﾄﾏｯﾌﾟ(*.txt)\0*.txt\0"
      "蒼嵐記 ﾏｯﾌﾟ(*.qxm)\0*.qxm\0"
      "蒼嵐記III ｼﾅﾘｵ(*.vk3)\0*.vk3\0"
      "蒼嵐記VI ﾏｯﾌﾟ(*.j6m)\0*.j6m\0"
      "蒼嵐記J ﾏｯﾌﾟ(*.jmp)\0*.jmp\0"
      "蒼嵐記IV ﾏｯﾌﾟ(*.k4m)\0*.k4m\0"
      "蒼嵐記V ﾏｯﾌﾟ(*.k5m)\0*.k5m\0"
      "すべてのﾌｧｲﾙ(*.*)\0*.*\0";
  ofn.nFilterIndex = static_cast<DWORD>(filterKey.readInt(1));
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = initialFolder.c_str();
  ofn.lpstrTitle = "蒼嵐記ｼﾘｰｽﾞﾏｯﾌﾟを開く";
  ofn.lpstrDefExt = "qxm";
  ofn.Flags = OFN_EXPLORER | OFN_NOTESTFILECREATE | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
              OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
  ofn.lpfnHook = &mapFileDialogHook;
  ofn.lpTemplateName = MAKEINTRESOURCEA(KRVMECTemplateFilePreview);
  ofn.hInstance = qkCApplication::get() ? qkCApplication::get()->getInstance() : nullptr;
  registerEditorDialogTemplates();
  g_pCurrentSeries = this;
  const BOOL confirmed = GetOpenFileNameA(&ofn);
  g_pCurrentSeries = nullptr;
  g_pPanel.reset();
  if (!confirmed) return false;
  m_path = toStoredSeparators(file);
  m_folder = m_path.substr(0, ofn.nFileOffset);
  filterKey.writeInt(static_cast<int>(ofn.nFilterIndex));
  return true;
}

bool KRVMECSeriesMapPreview::readFile(const char* path) {
  const KRVMECDocument* document = m_pDocument ? m_pDocument : getEditorDocument();
  int version = 0;
  if (!document || !path || detectSeriesMapFormat(path, version) == KRVMECSeriesNone) return false;
  KRVMECDocument scratch(std::string(), KRVMECDataLoad::None);
  // The converters read the terrain, weapon, production and rule tables.
  KRVCGameTables& to = scratch.tables();
  const KRVCGameTables& from = document->tables();
  to.lands = from.lands;
  to.specialLands = from.specialLands;
  to.armaments = from.armaments;
  to.weapons = from.weapons;
  to.products = from.products;
  to.ruleSets = from.ruleSets;
  scratch.newMap();
  scratch.clearForImport();
  bool converted = false;
  try {
    converted = scratch.importSeriesMap(path);
  } catch (qkCError* error) {
    delete error;  // a file the preview cannot read simply leaves the panel empty
  }
  const int width = scratch.getWidth(), height = scratch.getHeight();
  if (!converted || width < 1 || height < 1 || width > KRVMECDocument::kMaxSize || height > KRVMECDocument::kMaxSize)
    return false;
  m_preview = KRVCMapData{};
  m_preview.info = scratch.map().info;
  m_preview.hexes.clear();
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) m_preview.hexes.push_back(scratch.hex(col, row));
  return true;
}
