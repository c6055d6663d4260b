#include "framework/app/application.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "framework/window/window.h"
#include "platform/backend/window_surfaces.h"
#include "platform/core/crt_random.h"
#include "platform/core/kernel.h"
#include "platform/core/message_box.h"
#include "platform/core/paths.h"

namespace {
std::atomic<qkCApplication*> g_application{nullptr};
}

qkCApplication::qkCApplication() {
  g_application = this;
  // Windows of this program paint into surfaces the desktop is composed from.
  platform::backend::installWindowSurfaces();
}

qkCApplication::~qkCApplication() {
  qkCApplication* self = this;
  g_application.compare_exchange_strong(self, nullptr);
}

qkCApplication* qkCApplication::get() { return g_application.load(); }

HWND qkCApplication::mainWindowHandle() {
  qkCApplication* app = get();
  return app && app->m_pMainWindow ? app->m_pMainWindow->getHandle() : nullptr;
}

int qkCApplication::getModuleFileName(std::string& out) const {
  char buffer[260];
  int n = static_cast<int>(GetModuleFileNameA(m_hInstance, buffer, 259));
  out.assign(buffer, n);
  return n;
}

void qkCApplication::getModuleDirectory(std::string& out) const {
  std::string name;
  getModuleFileName(name);
  std::size_t slash = name.find_last_of("/\\");
  out = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

void qkCApplication::installOutOfMemoryHandler() { std::set_new_handler(&outOfMemoryHandler); }

void seedRandom() { platform::crtSrand(GetTickCount()); }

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

void outOfMemoryHandler() {
  // Retry returns, and the allocation is tried again.
  if (showOutOfMemoryMessage() != IDRETRY) std::_Exit(-1);
}
