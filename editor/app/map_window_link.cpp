// The map window as the main window's central view: its factory, the template of its troop
// property dialog, and the dialogs the main window runs on its behalf.
#include <string>

#include "framework/app/application.h"
#include "editor/app/main_window.h"
#include "editor/dialogs/small_dialogs.h"
#include "editor/windows/map/map_window.h"
#include "editor/windows/map/troop_property_dialog.h"
#include "platform/core/window.h"
#include "platform/ui/resources.h"

namespace {

KRVMECTroopInfoRunner g_troopInfoRunner = nullptr;
KRVMECArmChangeRunner g_armChangeRunner = nullptr;
std::string g_programFolder;

KRVMECMapWindow* makeMapWindow(KRVMECMainWindow& main) {
  // Made on the heap: the window deletes itself when it is destroyed with the main window.
  auto* window = new KRVMECMapWindow(&main, main.document(), main, g_programFolder);
  if (!window->createWindow()) {
    delete window;
    return nullptr;
  }
  return window;
}

// The dialogs want their parent as a framework window; the map window always is one.
qkCWindow* parentWindow(HWND parent) { return parent ? qkCWindow::fromHandle(parent) : nullptr; }

}  // namespace

void registerEditorMapWindow(const std::string& programFolder) {
  // The window adds file names straight to the folder, so it needs the separator at its end.
  g_programFolder = programFolder;
  // Without a folder of its own the editor reads its pictures beside the program, wherever it was
  // started from.
  if (g_programFolder.empty())
    if (qkCApplication* app = qkCApplication::get()) app->getModuleDirectory(g_programFolder);
  if (!g_programFolder.empty() && g_programFolder.back() != '/' && g_programFolder.back() != '\\') g_programFolder += '/';
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(kTroopPropertyTemplate), troopPropertyDialogTemplate());
  registerMapWindowFactory(makeMapWindow);
}

void registerTroopDialogRunners(KRVMECTroopInfoRunner troopInfo, KRVMECArmChangeRunner armChange) {
  g_troopInfoRunner = troopInfo;
  g_armChangeRunner = armChange;
}

bool KRVMECMainWindow::isMainWindowShown() { return IsWindowVisible(m_hWnd) && !IsIconic(m_hWnd); }

bool KRVMECMainWindow::runLabelDialog(HWND parent, int col, int row) {
  KRVMECLabelDialog dialog(parentWindow(parent), col, row);
  dialog.create();
  return dialog.getResult() == 1;
}

bool KRVMECMainWindow::runMissileDialog(HWND parent, int col, int row) {
  KRVMECMissileDialog dialog(parentWindow(parent), col, row);
  dialog.create();
  return dialog.getResult() == 1;
}

void KRVMECMainWindow::runTroopInfoDialog(HWND parent, int side, int troop) {
  if (g_troopInfoRunner) g_troopInfoRunner(*this, parent, side, troop);
}

bool KRVMECMainWindow::runArmChangeDialog(HWND parent, int side, int troop, int currentPack, int& chosenPack) {
  return g_armChangeRunner && g_armChangeRunner(*this, parent, side, troop, currentPack, chosenPack);
}
