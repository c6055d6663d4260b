/*
 * Runs the system's open or save dialog with a preview hook and keeps what was chosen. Because the
 * hook is a plain callback, it finds its state through a file-wide pointer, set by the constructor
 * and again by runWithPreview.
 */
#include "windows/common/game_file_dialog.h"

#include "framework/app/application.h"
#include "windows/common/file_preview_panel.h"

namespace {

KRVCGameFileDialog* g_pCurrent = nullptr;

}  // namespace

KRVCGameFileDialog::KRVCGameFileDialog(qkCWindow* owner, const char* title) : m_pOwner(owner), m_pTitle(title) {
  // The preview controls point into the hex buffer: it never moves while the dialog runs.
  m_map.hexes.reserve(static_cast<std::size_t>(KRVCMapInfo::kMaxSize) * KRVCMapInfo::kMaxSize);
  g_pCurrent = this;
}

KRVCGameFileDialog::~KRVCGameFileDialog() {
  // A later object may have taken the pointer over; only the one it still names may clear it.
  if (g_pCurrent == this) g_pCurrent = nullptr;
}

KRVCGameFileDialog* KRVCGameFileDialog::current() { return g_pCurrent; }

bool KRVCGameFileDialog::runWithPreview(OPENFILENAMEA& ofn, bool save, LPOFNHOOKPROC hook, const char* childTemplate) {
  g_pCurrent = this;
  return runFilePreviewDialog(ofn, save, hook, childTemplate, m_path, m_folder);
}

bool runFilePreviewDialog(OPENFILENAMEA& ofn, bool save, LPOFNHOOKPROC hook, const char* childTemplate, std::string& path,
                          std::string& folder) {
  char file[MAX_PATH] = {};
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  if (ofn.nFilterIndex == 0) ofn.nFilterIndex = 1;
  ofn.lpfnHook = hook;
  ofn.lpTemplateName = childTemplate;
  ofn.hInstance = qkCApplication::get() ? qkCApplication::get()->getInstance() : nullptr;
  ofn.Flags |= OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE;
  const BOOL confirmed = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  // Comes before the test for confirmation, so that a cancelled dialog releases its panel too.
  filepreview::releasePanel();
  if (!confirmed) return false;
  path = file;
  // nFileOffset is where the file name starts, so the folder keeps its trailing backslash:
  // "C:\maps\a.map" has offset 8 and gives "C:\maps\".
  folder = path.substr(0, ofn.nFileOffset);
  return true;
}
