/*
 * Brings the editor up in a fixed order and cleans up at each early exit. Window kinds and child
 * factories are registered first, then the document loads its data, then a named mutex decides
 * whether this copy may go on. A copy that stops after loading tells the document to leave its
 * settings unwritten before deleting it. Past the screen check the document is handed to the
 * application object, the shared windows and the main window, and the message loop keeps control
 * until the editor ends.
 */
#include "editor/app/application.h"

#include <cstring>

#include "editor/app/main_window.h"
#include "editor/app/resources.h"
#include "editor/app/shared_windows.h"
#include "editor/app/tool_window_factory.h"
#include "editor/windows/tools/troop_list.h"
#include "editor/windows/tools/label_list.h"
#include "editor/windows/tools/build_count_window.h"
#include "editor/windows/tools/troop_palette.h"
#include "editor/document/document.h"
#include "editor/windows/tools/hq_window.h"
#include "editor/windows/tools/land_palette.h"
#include "editor/windows/tools/tool_window.h"
#include "framework/app/application.h"
#include "framework/base/error.h"
#include "platform/backend/one_copy.h"
#include "platform/backend/program.h"
#include "platform/controls/controls.h"
#include "platform/core/kernel.h"
#include "platform/ui/desktop.h"
#include "platform/ui/instance.h"
#include "platform/ui/window_manager.h"

namespace {

// One name serves the mutex, the check in handOverToRunningEditor and the request listener, so the
// three have to change together.
constexpr const char* kMutexName = "KRVREAL_MAINWINDOW_CNAME";

void bringRunningEditorForward() {
  // Only when no top-level window of the class is found does the request go to the other instance.
  if (HWND other = platform::ui::findTopLevelOfClass(KRVMECMainWindow::kClassName)) SetForegroundWindow(other);
  else platform::ui::bringInstanceToFront(KRVMECMainWindow::kClassName);
}

}  // namespace

bool handOverToRunningEditor() {
  if (!platform::backend::anotherCopyHoldsLock(kMutexName)) return false;
  bringRunningEditorForward();
  return true;
}

void runEditor(const KRVMECStartOptions& options) {
  qkCApplication* app = qkCApplication::get();
  if (!app) return;
  // The editor's error boxes without a message of their own carry the system's default caption.
  qkCError::useSystemCaptionWithoutMessage(true);
  InitCommonControls();
  registerEditorResources();
  registerEditorMapWindow(options.dataFolder);
  registerChildFactory(KRVMECChildTool, makeToolChild<KRVMECToolWindow>);
  registerChildFactory(KRVMECChildHq, makeToolChild<KRVMECHqWindow>);
  registerChildFactory(KRVMECChildLandPalette, makeToolChild<KRVMECLandPaletteWindow>);
  registerChildFactory(KRVMECChildTroopPalette, makeToolChild<KRVMECTroopPaletteWindow>);
  registerChildFactory(KRVMECChildBuildCnt, makeToolChild<KRVMECBuildCntWindow>);
  registerChildFactory(KRVMECChildLabelList, makeToolChild<KRVMECLabelListWindow>);
  registerChildFactory(KRVMECChildTroopList, makeToolChild<KRVMECTroopListWindow>);
  KRVMECDocument* document = nullptr;
  try {
    document = new KRVMECDocument(options.dataFolder);
  } catch (qkCError* error) {
    // The loader that failed has shown its own box.
    delete error;
    return;
  }
  // One editor at a time: a second start brings the first one's window forward and ends.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, kMutexName);
  // The error has to be read straight after CreateMutexA, as a later call may replace it. With an
  // existing name the call still returns a handle, which must be closed.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    if (mutex) CloseHandle(mutex);
    bringRunningEditorForward();
    document->leaveSettingsUnwritten();
    delete document;
    return;
  }
  platform::ui::listenForInstanceRequests(kMutexName);
  if (const char* warning = screenSizeWarning()) {
    MessageBoxA(nullptr, warning, "警告", MB_OK | MB_ICONEXCLAMATION);
    platform::ui::stopListeningForInstanceRequests();
    CloseHandle(mutex);
    document->leaveSettingsUnwritten();
    delete document;
    return;
  }
  app->setProgramObject(document);
  // Held in a local, so the shared windows live through the message loop and are released as
  // runEditor returns.
  std::unique_ptr<KRVMECWindowContext> sharedWindows = startSharedWindows(*document);
  app->loadAccelerators(MAKEINTRESOURCEA(KRVMEC_ACCELERATORS));
  auto* mainWindow = new KRVMECMainWindow(*document);
  app->setMainWindow(mainWindow);
  mainWindow->createAndShow();
  platform::backend::closeIfEndRequested(mainWindow->getHandle());
  if (options.afterStart) options.afterStart(*mainWindow);
  app->messageLoopReportingErrors();
  platform::ui::stopListeningForInstanceRequests();
  CloseHandle(mutex);
}
