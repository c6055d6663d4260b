#include "shell/app/game_start.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "framework/app/application.h"
#include "framework/base/error.h"
#include "network/dplay.h"
#include "platform/backend/one_copy.h"
#include "platform/backend/program.h"
#include "platform/core/message_queue.h"
#include "platform/controls/controls.h"
#include "platform/core/kernel.h"
#include "platform/media/directx_version.h"
#include "platform/ui/desktop.h"
#include "platform/ui/instance.h"
#include "platform/ui/window_manager.h"
#include "shell/app/bitmap_picture_loader.h"
#include "shell/app/game_window_context.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/opening/opening_window.h"
#include "shell/sound/install.h"
#include "world/model/game.h"

namespace {

// What the application keeps as its program object: the settings and pictures outlive the world,
// which writes the settings back when it is deleted.
struct KRVCGameProgram {
  explicit KRVCGameProgram(const std::string& dataFolder) : pictures(dataFolder) {}
  ~KRVCGameProgram() {
    setWindowContext(nullptr);
    context.reset();
    world.reset();
  }
  KRVCSettingsStore settings;
  KRVCBitmapPictureLoader pictures;
  std::unique_ptr<KRVCGame> world;
  std::unique_ptr<KRVCGameWindowContext> context;
  std::unique_ptr<DPlay> network;
};

}  // namespace

std::uint32_t packDirectXVersion(int major, int minor, char letter) {
  const int lower = std::tolower(static_cast<unsigned char>(letter));
  const std::uint32_t code = lower >= 'a' && lower <= 'z' ? static_cast<std::uint32_t>(lower - 'a' + 1) : 0;
  return static_cast<std::uint32_t>(major) << 16 | static_cast<std::uint32_t>(minor & 0xFF) << 8 | code;
}

long getDirectXVersion(std::uint32_t* version, char* text, int textSize) {
  if (version) *version = 0;
  if (text && textSize > 0) text[0] = 0;
  int major = 0, minor = 0;
  char letter = 0;
  // The platform layer stands in for DirectX and says which version it provides.
  if (!platform::media::getProvidedDirectXVersion(major, minor, letter)) return E_FAIL;
  const std::uint32_t packed = packDirectXVersion(major, minor, letter);
  if (version) *version = packed;
  if (text && textSize > 0) {
    if (packed & 0xFF) std::snprintf(text, static_cast<std::size_t>(textSize), "%d.%d%c", major, minor, static_cast<char>('a' + (packed & 0xFF) - 1));
    else std::snprintf(text, static_cast<std::size_t>(textSize), "%d.%d", major, minor);
  }
  return 0;
}

namespace {

void bringRunningGameForward() {
  if (platform::ui::bringInstanceToFront(KRVCMainWindow::kClassName)) return;
  // Without a window to raise the player would see nothing at all: say what stands in the way.
  std::fprintf(stderr,
               "game: another copy of the game is running for this user (it holds %s), and its window could not "
               "be brought to the front; this copy ends. To run a further copy on this machine, start it with "
               "its own XDG_RUNTIME_DIR.\n",
               platform::instanceLockPath(KRVCMainWindow::kClassName).c_str());
}

}  // namespace

bool handOverToRunningGame() {
  if (!platform::backend::anotherCopyHoldsLock(KRVCMainWindow::kClassName)) return false;
  bringRunningGameForward();
  return true;
}

void runGame(const KRVCGameStartOptions& options) {
  qkCApplication* app = qkCApplication::get();
  if (!app) return;
  InitCommonControls();
  auto* program = new KRVCGameProgram(options.dataFolder);
  try {
    program->world = std::make_unique<KRVCGame>(options.dataFolder, program->settings, &program->pictures);
  } catch (qkCError* error) {
    // The world could not load its data: the program ends without a word of its own.
    delete error;
    delete program;
    return;
  }
  app->setProgramObject(program);
  KRVCGame& world = *program->world;

  std::uint32_t version = 0;
  if (getDirectXVersion(&version, nullptr, 0) != 0 || version < kRequiredDirectXVersion) {
    char caption[32];
    std::snprintf(caption, sizeof caption, "警告 DX:%x", version);
    showMessageBox(nullptr, "DirectXのバージョンを新しくしてください。", caption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }

  program->network = std::make_unique<DPlay>();
  const bool lobby = program->network->isLaunchedByLobby();

  // One game at a time: a second start brings the running game's window forward and ends. The
  // program's start has looked already, before any window; a copy started since is caught here.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, KRVCMainWindow::kClassName);
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    if (mutex) CloseHandle(mutex);
    bringRunningGameForward();
    return;
  }
  platform::ui::listenForInstanceRequests(KRVCMainWindow::kClassName);

  if (const char* warning = screenSizeWarning()) {
    showMessageBox(nullptr, warning, "警告", MB_OK | MB_ICONEXCLAMATION);
    platform::ui::stopListeningForInstanceRequests();
    CloseHandle(mutex);
    return;
  }

  registerGameResources();
  app->loadAccelerators(MAKEINTRESOURCEA(KRVC_ACCELERATORS));
  // The shared windows' context; making it builds the weapon list's order.
  program->context = std::make_unique<KRVCGameWindowContext>(*world.getGameTables(), world);
  setWindowContext(program->context.get());
  registerGameWindows();
  installGameSoundAndSettings();
  installOpening();

  // Closing from outside (the real window's close box, SIGTERM) goes the way of the close box; the
  // main window asks nothing when a termination signal ended the program.
  platform::backend::setCloseRequestHandler([] {
    if (HWND main = qkCApplication::mainWindowHandle()) PostMessageA(main, WM_CLOSE, 0, 0);
  });
  auto* mainWindow = new KRVCMainWindow(world);
  mainWindow->setLaunchedByLobby(lobby);
  mainWindow->setNetwork(program->network.get());
  app->setMainWindow(mainWindow);
  mainWindow->createMainWindow();
  platform::backend::closeIfEndRequested(mainWindow->getHandle());
  if (options.afterStart) options.afterStart(*mainWindow);
  app->messageLoopReportingErrors();
  platform::backend::setCloseRequestHandler({});
  platform::ui::stopListeningForInstanceRequests();
  CloseHandle(mutex);
}
