/*
 * Keeps the program's single application object reachable through g_application and runs its
 * message loop. init prepares the object, and messageLoop then offers each message to the
 * accelerators, next to the chained modeless dialogs and last to the ordinary window dispatch. The
 * program object is held as an untyped pointer with a matching deleter, and it goes when the loop
 * ends, when init runs again or when the application is destroyed. The main window, the forced
 * cursor and the global pointer are atomic, so other threads can read them.
 */
#include "framework/app/application.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "framework/base/error.h"
#include "framework/dialog/dialog.h"
#include "framework/gdi/app_palette.h"
#include "framework/window/window.h"
#include "platform/backend/window_surfaces.h"
#include "platform/controls/controls.h"
#include "platform/ui/accelerator.h"
#include "platform/ui/desktop.h"
#include "platform/core/crt_random.h"
#include "platform/core/kernel.h"
#include "platform/core/message_queue.h"
#include "platform/core/message_box.h"
#include "platform/core/paths.h"
#include "platform/media/mci.h"

namespace {
std::atomic<qkCApplication*> g_application{nullptr};
}

qkCApplication::qkCApplication() {
  // Created before the pointer is published, so whoever gets a non-null application finds the
  // mutex already made.
  createLookupMutex();
  g_application = this;
  // Windows of this program paint into surfaces the desktop is composed from.
  platform::backend::installWindowSurfaces();
  // The system's control classes exist before any window of the program, as on a desktop.
  platform::controls::registerAll();
  // MCI devices tell the window named in a notifying command through its thread's queue.
  platform::setMciNotifyPoster(
      [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) { PostMessageA(window, message, wParam, lParam); });
}

// The program object goes first, while get() can still return this application to its destructor.
// The exchange clears the pointer and closes the mutex only if this object is still the registered
// one; it needs a local copy because a failed exchange overwrites its first argument.
qkCApplication::~qkCApplication() {
  deleteProgramObject();
  qkCAppPalette::release();
  qkCApplication* self = this;
  if (g_application.compare_exchange_strong(self, nullptr)) closeLookupMutex();
}

void qkCApplication::init(HINSTANCE instance, HINSTANCE previousInstance, char* commandLine, int showCommand) {
  m_hInstance = instance;
  m_hPrevInstance = previousInstance;
  m_pszCommandLine = commandLine;
  m_nShowCommand = showCommand;
  deleteProgramObject();
  // Until loadAccelerators is called, the null handle makes messageLoop skip the accelerator step.
  m_hAccelerators = nullptr;
  installOutOfMemoryHandler();
  loadPalette(nullptr);
  seedRandom();
}

// Both dimensions must be large enough: 1024 x 576 still gives the warning. The text is a literal
// and must not be freed.
const char* screenSizeWarning() {
  if (GetSystemMetrics(SM_CXSCREEN) >= 800 && GetSystemMetrics(SM_CYSCREEN) >= 600) return nullptr;
  return "このゲームの実行に必要な画面サイズは、800×600以上です。\n画面サイズを800×600以上に変更してこのゲームを起動してください。";
}

// Errors are thrown as pointers, so the handler has to delete them. After an error the end of
// messageLoop was not reached, and the program object lives on until it is replaced or the
// application goes.
void qkCApplication::messageLoopReportingErrors() {
  try {
    messageLoop();
  } catch (qkCError* error) {
    error->report(nullptr, nullptr);
    delete error;
  }
  setMainWindow(nullptr);
}

void qkCApplication::messageLoop() {
  MSG msg;
  for (;;) {
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) break;
    // On -1 the call failed and msg holds no usable message, so nothing is dispatched.
    if (got == -1) continue;
    qkCWindow* main = m_pMainWindow.load();
    // The main window is read afresh for each message because it may be set or cleared while one
    // is handled. A translated accelerator must not be dispatched as a key as well.
    if (m_hAccelerators && main && TranslateAcceleratorA(main->getHandle(), m_hAccelerators, &msg)) continue;
    bool taken = false;
    // A dialog may delete itself while it handles the message: nothing of it is read once it took
    // the message, not even its link to the next one.
    for (qkCModelessDialog* dialog = m_pModelessChain; dialog; dialog = dialog->m_pNextModeless) {
      taken = dialog->getHandle() && IsDialogMessageA(dialog->getHandle(), &msg);
      if (taken) break;
    }
    if (taken) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // The loop is left through WM_QUIT, whose wParam carries the code given to PostQuitMessage.
  m_nExitCode = static_cast<int>(msg.wParam);
  deleteProgramObject();
}

// Both members are cleared before the deleter runs, so a nested call from the object's destructor
// finds nothing and cannot delete it twice.
void qkCApplication::deleteProgramObject() {
  void* program = m_pProgram;
  auto deleter = m_pfnDeleteProgram;
  m_pProgram = nullptr;
  m_pfnDeleteProgram = nullptr;
  if (program && deleter) deleter(program);
}

// Puts the dialog at the front, so the newest one is offered messages first. It must not be in the
// chain already, since relinking it could close the chain into a loop.
void qkCApplication::addModelessDialog(qkCModelessDialog* dialog) {
  if (!dialog) return;
  dialog->m_pNextModeless = m_pModelessChain;
  m_pModelessChain = dialog;
}

void qkCApplication::removeModelessDialog(qkCModelessDialog* dialog) {
  if (!dialog) return;
  if (m_pModelessChain == dialog) {
    m_pModelessChain = dialog->m_pNextModeless;
    return;
  }
  for (qkCModelessDialog* d = m_pModelessChain; d; d = d->m_pNextModeless) {
    if (d->m_pNextModeless == dialog) {
      d->m_pNextModeless = dialog->m_pNextModeless;
      return;
    }
  }
}

// The exchange hands each caller exactly the cursor it replaced, so passing the result back in
// later restores it.
HCURSOR qkCApplication::setCursor(HCURSOR cursor) {
  HCURSOR previous = m_hForcedCursor.exchange(cursor);
  SetCursor(cursor);
  return previous;
}

HCURSOR qkCApplication::setWaitCursor() { return setCursor(LoadCursorA(nullptr, IDC_WAIT)); }

void qkCApplication::loadAccelerators(const char* name) { m_hAccelerators = LoadAcceleratorsA(m_hInstance, name); }

qkCApplication* qkCApplication::get() { return g_application.load(); }

// The window pointer is loaded once into a local, so it cannot turn null between the test and the
// use.
HWND qkCApplication::mainWindowHandle() {
  qkCApplication* app = get();
  qkCWindow* main = app ? app->m_pMainWindow.load() : nullptr;
  return main ? main->getHandle() : nullptr;
}

// The length comes from the call, so a failure that returns 0 gives an empty string.
int qkCApplication::getModuleFileName(std::string& out) const {
  char buffer[260];
  int n = static_cast<int>(GetModuleFileNameA(m_hInstance, buffer, 259));
  out.assign(buffer, n);
  return n;
}

// Accepts both separators and keeps the last one: "/opt/game/play" gives "/opt/game/". A name
// without a separator gives an empty string.
void qkCApplication::getModuleDirectory(std::string& out) const {
  std::string name;
  getModuleFileName(name);
  std::size_t slash = name.find_last_of("/\\");
  out = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

void qkCApplication::installOutOfMemoryHandler() { std::set_new_handler(&outOfMemoryHandler); }

void seedRandom() { platform::crtSrand(GetTickCount()); }

// For 1 to 6 the span is 6, and a random value of 20 gives 1 + 20 % 6 = 3. The span is 0 when b is
// a - 1 or the range covers all of int, and the replacement avoids a division by zero.
int randomInRange(int a, int b) {
  std::uint32_t span = static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a) + 1u;
  if (span == 0) span = 65535;
  return a + static_cast<int>(static_cast<std::uint32_t>(platform::crtRand()) % span);
}

int showOutOfMemoryMessage() {
  return MessageBoxA(nullptr,
                     "メモリが足りません。\nいくつかのアプリケーションを終了するか、\nこのプログラムの実行をキャンセルしてください。",
                     nullptr, MB_RETRYCANCEL | MB_TASKMODAL);
}

// Returning from a new-handler makes operator new try again, so the message comes back for as long
// as memory is short. _Exit ends the process without running destructors or exit handlers.
void outOfMemoryHandler() {
  // Retry returns, and the allocation is tried again.
  if (showOutOfMemoryMessage() != IDRETRY) std::_Exit(-1);
}
