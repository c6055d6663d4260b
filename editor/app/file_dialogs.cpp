/*
 * Runs the editor's file dialogs and fills a preview panel while the user moves through the files.
 * The run methods set up the system dialog and hand it mapFileDialogHook, which builds the panel,
 * reads a newly selected file and draws it from the copy in g_previewMap. g_pCurrentSeries decides
 * on the reader: when set, the file is converted through a scratch document; when null, it is read
 * as the editor's own format. These globals serve one dialog at a time. After OK the path and
 * folder come back with their separators converted.
 */
#include "editor/app/file_dialogs.h"

#include <algorithm>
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
#include "windows/common/map_preview_controls.h"
#include "windows/common/file_preview_panel.h"
#include "world/model/game_tables_view.h"
#include "world/model/small_services.h"

namespace {

// What the preview read of the selection (valid only while a file was read) and the thumbnail's
// view: 0 the terrain image, 1 the buildings alone.
KRVCMapData g_previewMap;
bool g_bPreviewValid = false;
int g_previewMode = 0;
// The open dialog of the sibling formats reads with its own reader and has no comment field.
KRVMECSeriesMapPreview* g_pCurrentSeries = nullptr;
// The terrain table the building count reads the previewed hexes with: the editor's tables.
std::unique_ptr<KRVCGameTablesView> g_pPreviewLands;
// The building count is the game's table of groups by side, as in the game's own file dialogs.
constexpr DWORD kOwnerDrawnButton = WS_VISIBLE | BS_OWNERDRAW;

// Null when the panel has no such control, as after a failed creation in buildPanel; callers then
// skip the count.
KRVCBuildingCountControl* buildingCountOf(HWND hook) {
  return dynamic_cast<KRVCBuildingCountControl*>(qkCWindow::fromHandle(GetDlgItem(hook, filepreview::kBuildingCounts)));
}

// Points the building count at the previewed map (none: an empty table) and redraws it.
void showBuildingCounts(HWND hook, const KRVCMapData* map) {
  // The control is given bare pointers into the map, so the map must outlive its drawing. That is
  // why showPreview passes g_previewMap and not the hook's local map, which is gone once the
  // notification returns.
  KRVCBuildingCountControl* counts = buildingCountOf(hook);
  if (!counts) return;
  counts->m_pFileInfo = map ? &map->info : nullptr;
  counts->m_pFileHexes = map && !map->hexes.empty() ? map->hexes.data() : nullptr;
  counts->m_pLands = g_pPreviewLands.get();
  if (map) counts->drawCounts();
  else counts->clearCounts();
}

// Both controls are owner-drawn: invalidating them brings WM_DRAWITEM back to the hook, where the
// pictures are made.
void repaintPictures(HWND hook) {
  for (int id : {1001, 1009}) InvalidateRect(GetDlgItem(hook, id), nullptr, TRUE);
}

constexpr const char* kIntermediateFilter = "ﾘｱﾙﾀｲﾑ版蒼嵐記ｳﾞｪﾙﾐﾅ中間ﾃﾞｰﾀ(*.krt)\0*.krt\0";
constexpr const char* kMapFilter = "ﾘｱﾙﾀｲﾑ版蒼嵐記ｳﾞｪﾙﾐﾅ(*.krm)\0*.krm\0";
// The order fixes the meaning of the stored MapFilterIndex: entry 1 is .krt and entry 2 is .krm,
// the same numbers rememberMapFileType writes.
constexpr const char* kOpenFilter =
    "ﾘｱﾙﾀｲﾑ版蒼嵐記ｳﾞｪﾙﾐﾅ中間ﾃﾞｰﾀ(*.krt)\0*.krt\0ﾘｱﾙﾀｲﾑ版蒼嵐記ｳﾞｪﾙﾐﾅ(*.krm)\0*.krm\0";

HWND mainWindowOr(qkCWindow* owner) { return owner ? owner->getHandle() : qkCApplication::mainWindowHandle(); }

// Shared by the dialogs for the editor's own formats. The overwrite question comes after the
// dialog has closed, so No returns false just like Cancel and does not reopen it.
bool runDialog(KRVCGameFileDialog& state, OPENFILENAMEA& ofn, bool save, HWND questionOwner) {
  registerEditorDialogTemplates();
  if (!state.runWithPreview(ofn, save, &mapFileDialogHook, MAKEINTRESOURCEA(KRVMECTemplateFilePreview))) return false;
  if (save && filepreview::fileExists(state.m_path) &&
      MessageBoxA(questionOwner, "同じ名前のファイルが存在しています。\n上書きしますか？", "確認", MB_YESNO) != IDYES)
    return false;
  state.m_path = toStoredSeparators(state.m_path);
  state.m_folder = toStoredSeparators(state.m_folder);
  return true;
}

void resetPreview(HWND hook) {
  filepreview::clearTexts(hook);
  // Cleared before the repaint, so the thumbnail is next drawn with no map instead of the last
  // one.
  g_bPreviewValid = false;
  showBuildingCounts(hook, nullptr);
  repaintPictures(hook);
}

void showPreview(HWND hook, const KRVCMapData& map) {
  filepreview::showMapFields(hook, map.info);
  filepreview::showComment(hook, map.info);
  // Copied before the count is pointed at it. The count needs fresh pointers after each copy,
  // because the assignment can move the hexes to new memory.
  g_previewMap = map;
  g_bPreviewValid = true;
  showBuildingCounts(hook, &g_previewMap);
  repaintPictures(hook);
}

void buildPanel(qkCWindow& panel) {
  using Kind = filepreview::Field::Kind;
  const auto note = g_pCurrentSeries ? filepreview::Note::None : filepreview::Note::Comment;
  for (const filepreview::Field& field : filepreview::layout(note, SS_RIGHT)) {
    const int x = field.x, y = field.y;
    switch (field.kind) {
      case Kind::Label:
        placeControl(new KRVMECStatic(&panel, field.id, field.style), field.text, x, y, field.width, field.height, KRVMECFont12);
        break;
      case Kind::FirstRadio:
        placeControl(new KRVMECRadioButton(&panel, field.id, BS_AUTORADIOBUTTON | field.style), field.text, x, y, field.width,
                     field.height, KRVMECFont12);
        // Matches g_previewMode, which the hook resets to 0 before the panel is built.
        setChecked(panel.getHandle(), field.id, true);
        break;
      case Kind::Radio:
        placeControl(new KRVMECRadioButton(&panel, field.id), field.text, x, y, field.width, field.height, KRVMECFont12);
        break;
      case Kind::NoteEdit:
        placeControl(new KRVMECMapCheckEdit(&panel, field.id, field.style), field.text, x, y, field.width, field.height, KRVMECFont12);
        break;
      case Kind::Picture:
        if (field.id == filepreview::kThumbnail) {
          placeControl(new KRVMECStatic(&panel, field.id, SS_OWNERDRAW), "", x, y, kMapPreviewSize, kMapPreviewSize, KRVMECFont12);
          break;
        }
        try {
          new KRVCBuildingCountControl(&panel, field.id, x, y, kOwnerDrawnButton);
        } catch (qkCError* error) {
          // Without the side marks the dialog still opens, its count left out.
          delete error;
        }
        break;
    }
  }
}

}  // namespace

// Tests the first two letters of a three-letter extension, ignoring case and the third letter. For
// "a.KRM" the dot is at 1 and the size is 5, so 5 - 1 = 4 passes and "kr" matches. "a.kr7" passes
// as well, while "a.bmp" and "a.krmx" fail.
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
      filepreview::fitDialog(hook);
      // Left over from the last dialog, these values would show its map and mode in the new panel.
      g_bPreviewValid = false;
      g_previewMode = 0;
      if (const KRVMECDocument* doc = getEditorDocument()) g_pPreviewLands = std::make_unique<KRVCGameTablesView>(doc->tables());
      // The panel's controls belong to the child window.
      buildPanel(filepreview::attachPanel(hook));
      resetPreview(hook);
      return 1;
    }
    case WM_NOTIFY: {
      auto* notice = reinterpret_cast<OFNOTIFYA*>(lParam);
      if (notice->hdr.code == CDN_SELCHANGE) {
        const std::string selected = filepreview::selectedPath(notice->hdr.hwndFrom);
        const char* path = selected.c_str();
        KRVCMapData map;
        bool read = false;
        // The series branch has no extension test, since its readFile asks detectSeriesMapFormat.
        // The other branch orders its tests so that a file is read only when it exists and has a
        // fitting name.
        if (g_pCurrentSeries) {
          read = filepreview::fileExists(path) && g_pCurrentSeries->readFile(path);
          if (read) map = g_pCurrentSeries->getPreview();
        } else {
          KRVCMapFileDescriptor reader;
          reader.assign(&map);
          read = filepreview::fileExists(path) && isPreviewableName(path) && reader.readFile(path);
        }
        if (read) {
          KRVCGameFileDialog* state = g_pCurrentSeries ? nullptr : KRVCGameFileDialog::current();
          if (state) state->m_map = map;
          showPreview(hook, map);
        } else {
          resetPreview(hook);
        }
        return 0;
      }
      // A nonzero answer keeps the dialog open, so the user can choose again after a missing file
      // is reported.
      if (notice->hdr.code == CDN_FILEOK)
        return filepreview::refuseMissingFile(hook, *notice, 64, [hook](const char* text, const char* caption) {
          MessageBoxA(hook, text, caption, MB_OK | MB_ICONEXCLAMATION);
        });
      return 0;
    }
    case WM_COMMAND:
      // 1003 picks the buildings alone, 1002 the terrain. Only the thumbnail 1001 is redrawn,
      // because the mode is passed to drawMapPreview and not to the count.
      if (LOWORD(wParam) == 1002 || LOWORD(wParam) == 1003) {
        g_previewMode = LOWORD(wParam) == 1003 ? 1 : 0;
        InvalidateRect(GetDlgItem(hook, 1001), nullptr, TRUE);
      }
      return 0;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (!item || (item->CtlID != 1001 && item->CtlID != 1009)) return 0;
      // Null after a failed read, even though g_previewMap may still hold an earlier file.
      const KRVCMapData* map = g_bPreviewValid ? &g_previewMap : nullptr;
      if (item->CtlID == 1001) drawMapPreview(item->hDC, item->rcItem, map, g_previewMode);
      else if (KRVCBuildingCountControl* counts = buildingCountOf(hook)) counts->drawItem(item);
      return 1;
    }
    default:
      return 0;
  }
}

bool KRVCGameFileDialog::runOpenMap(const std::string& initialFolder, bool, bool) {
  // The file type the map maker last opened or saved a file of is offered again: intermediate or
  // map files.
  const int lastFilter = qkCIniKey{"Environment", "MapFilterIndex"}.readInt(1);
  OPENFILENAMEA ofn;
  ofn.hwndOwner = mainWindowOr(m_pOwner);
  ofn.lpstrFilter = kOpenFilter;
  // Only a stored 2 selects the map files; another value falls back to the first entry.
  ofn.nFilterIndex = lastFilter == 2 ? 2 : 1;
  ofn.lpstrInitialDir = initialFolder.c_str();
  ofn.lpstrTitle = "ﾏｯﾌﾟを開く";
  ofn.lpstrDefExt = "krt";
  ofn.Flags = OFN_FILEMUSTEXIST;
  if (!runDialog(*this, ofn, false, ofn.hwndOwner)) return false;
  rememberMapFileType(m_path, static_cast<int>(ofn.nFilterIndex));
  return true;
}

void rememberMapFileType(const std::string& path, int listedType) {
  // The type of the file itself, also when its name was typed while the list showed the other.
  int type = listedType;
  // "B.KRM" with listedType 1 is cut to ".KRM", lowered to ".krm" and stored as 2. A name shorter
  // than four characters or with another extension keeps listedType.
  if (path.size() >= 4) {
    std::string extension = path.substr(path.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".krt") type = 1;
    else if (extension == ".krm") type = 2;
  }
  qkCIniKey{"Environment", "MapFilterIndex"}.writeInt(type);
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
  // Kept apart from MapFilterIndex. It stores the entry's place in the list below, where .txt is
  // 5, so a format inserted in the middle would shift the remembered choice. The choice does not
  // select a converter: readFile gets just the path and detects the format.
  qkCIniKey filterKey{"Environment", "FilterIndex"};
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
  ofn.lpstrInitialDir = initialFolder.c_str();
  ofn.lpstrTitle = "蒼嵐記ｼﾘｰｽﾞﾏｯﾌﾟを開く";
  ofn.lpstrDefExt = "qxm";
  ofn.Flags = OFN_FILEMUSTEXIST;
  registerEditorDialogTemplates();
  // Must be set before the dialog starts, as buildPanel and the hook test it, and cleared before
  // the cancel return; otherwise the next own-format dialog would read its files through this
  // object.
  g_pCurrentSeries = this;
  const bool confirmed = runFilePreviewDialog(ofn, false, &mapFileDialogHook, MAKEINTRESOURCEA(KRVMECTemplateFilePreview), m_path, m_folder);
  g_pCurrentSeries = nullptr;
  if (!confirmed) return false;
  m_path = toStoredSeparators(m_path);
  m_folder = toStoredSeparators(m_folder);
  filterKey.writeInt(static_cast<int>(ofn.nFilterIndex));
  return true;
}

// Converts the file in a scratch document, so previewing leaves the edited map alone. m_preview is
// replaced only after the checks pass; on false it still holds what it had, so it should be read
// only after true.
bool KRVMECSeriesMapPreview::readFile(const char* path) {
  const KRVMECDocument* document = m_pDocument ? m_pDocument : getEditorDocument();
  int version = 0;
  if (!document || !path || detectSeriesMapFormat(path, version) == KRVMECSeriesNone) return false;
  // Starts without loading data; the tables the conversion needs are copied from the open document
  // below.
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
  // The size is checked before the copy, so an empty or oversized result leaves the panel blank.
  const int width = scratch.getWidth(), height = scratch.getHeight();
  if (!converted || width < 1 || height < 1 || width > KRVMECDocument::kMaxSize || height > KRVMECDocument::kMaxSize)
    return false;
  m_preview = KRVCMapData{};
  m_preview.info = scratch.map().info;
  m_preview.hexes.clear();
  // Stored row by row, so a hex is found at row * width + col: with width 3, column 1 of row 2 is
  // entry 7.
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) m_preview.hexes.push_back(scratch.hex(col, row));
  return true;
}
