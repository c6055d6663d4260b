#include "platform/backend/sdl_backend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/backend/clipboard_picture.h"
#include "platform/backend/compositor.h"
#include "platform/backend/desktop_watch.h"
#include "platform/backend/display_loss.h"
#include "platform/backend/exit_leak_check.h"
#include "platform/backend/first_frame.h"
#include "platform/backend/program.h"
#include "platform/backend/host_clipboard.h"
#include "platform/backend/sdl_keys.h"
#include "platform/backend/window_surfaces.h"
#include "platform/core/cp932.h"
#include "platform/ui/desktop.h"
#include "platform/ui/frame_layout.h"
#include "platform/ui/input.h"
#include "platform/ui/instance.h"
#include "platform/ui/window_manager.h"

namespace platform::backend {

namespace {

// A still desktop is composed again this often, as a safety net for state its fingerprint does not
// see; the picture is shown only when it came out different.
constexpr Uint32 kIdleRefreshMs = 5000;
// The code of the user event that only wakes the loop to look at the desktop.
constexpr Sint32 kLookRequest = 1;

// Set when the desktop may have changed since the last look; one wake-up event is pushed per look.
std::atomic<bool> g_lookRequested{false};
// The program starts while SDL is still being set up: until SDL's event queue is open no thread
// but the backend's calls SDL. What would have woken the loop meanwhile waits for its first round,
// which runs the posted calls and looks at the desktop anyway.
std::atomic<bool> g_eventQueueOpen{false};

void wakeEventLoop(Sint32 code) {
  if (!g_eventQueueOpen) return;
  SDL_Event wake{};
  wake.type = SDL_USEREVENT;
  wake.user.code = code;
  SDL_PushEvent(&wake);
}

void requestLook() {
  if (g_lookRequested.exchange(true)) return;
  wakeEventLoop(kLookRequest);
}

bool isLookRequest(const SDL_Event& event) { return event.type == SDL_USEREVENT && event.user.code == kLookRequest; }

// A hash of the whole picture, to tell whether a safety refresh would show anything new.
std::size_t pictureHash(const gfx::Surface& picture) {
  std::size_t hash = 0;
  for (int y = 0; y < picture.height(); ++y) {
    const auto* row = reinterpret_cast<const char*>(picture.row32(y));
    hash = hash * 31 + std::hash<std::string_view>{}(std::string_view(row, static_cast<std::size_t>(picture.width()) * 4));
  }
  return hash;
}

// Work the program's threads hand to the SDL thread (clipboard calls must run there).
class MainThreadCalls {
 public:
  void post(std::function<void()> call) {
    {
      std::lock_guard guard(m_lock);
      m_calls.push_back(std::move(call));
    }
    wakeEventLoop(0);
  }
  void runAll() {
    std::vector<std::function<void()>> calls;
    {
      std::lock_guard guard(m_lock);
      calls.swap(m_calls);
    }
    for (auto& call : calls) call();
  }

 private:
  std::mutex m_lock;
  std::vector<std::function<void()>> m_calls;
};

SDL_SystemCursor systemCursorOf(HCURSOR cursor) {
  switch (reinterpret_cast<std::uintptr_t>(cursor)) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

class SdlBackend {
 public:
  ~SdlBackend() {
    setDesktopChangeListener(nullptr);
    g_eventQueueOpen = false;
    keepGraphicsDriverNamedForLeakCheck();
    ui::setHostRaiseHandler({});
    for (SDL_Cursor* c : m_cursors)
      if (c) SDL_FreeCursor(c);
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_Quit();
  }

  // The program's thread starts first: its own start (data files, pictures, its windows drawn on
  // the desktop) needs nothing of SDL, and runs while SDL connects to the display and opens the
  // window. It reaches the real window only through the posted calls and the desktop's picture.
  void startProgram(const std::function<int()>& program) {
    setDesktopChangeListener(&requestLook);
    // A later copy of the program asks this one to come forward: the real window comes too.
    ui::setHostRaiseHandler([this] {
      m_calls.post([this] {
        if (!m_window) return;
        SDL_RestoreWindow(m_window);
        SDL_RaiseWindow(m_window);
      });
    });
    HostClipboard host;
    host.set = [this](const std::string& utf8) { onMainThread([utf8] { SDL_SetClipboardText(utf8.c_str()); }); };
    host.get = [this]() -> std::optional<std::string> {
      return onMainThread([]() -> std::optional<std::string> {
        if (!SDL_HasClipboardText()) return std::nullopt;
        char* text = SDL_GetClipboardText();
        std::optional<std::string> out = text ? std::optional<std::string>(text) : std::nullopt;
        SDL_free(text);
        return out;
      });
    };
    // Pictures come through the display's own selection protocol (SDL carries text only), on a
    // connection of their own that the asking thread uses, opened when the program first asks; the
    // event loop here is never held up by a slow clipboard owner. A Wayland desktop offers its
    // clipboard to X programs through XWayland's display.
    if (const char* display = std::getenv("DISPLAY"); display && *display) {
      auto pictures = std::make_shared<X11ClipboardPictures>(std::string());
      host.hasPicture = [pictures] { return pictures->hasPicture(); };
      host.picture = [pictures] { return pictures->picture(); };
    }
    installHostClipboard(std::move(host));
    m_running = true;
    m_program = std::thread([this, program] {
      m_exitCode = program();
      m_running = false;
      wakeEventLoop(0);
    });
  }

  bool open() {
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Only the display the environment names: when it cannot be reached SDL would otherwise go on
    // with its off-screen driver, and the program would run where nobody sees it. (An
    // SDL_VIDEODRIVER the user sets still wins over this default.)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    endOnLostDisplay();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      std::string named;
      for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(variable); value && *value) named += std::string(" ") + variable + "=" + value;
      std::fprintf(stderr, "The display cannot be opened (%s): %s\n", named.empty() ? "none named" : named.c_str() + 1,
                   SDL_GetError());
      return false;
    }
    g_eventQueueOpen = true;
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    m_window = SDL_CreateWindow("krv", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_RESIZABLE);
    // The desktop is never smaller than this; a smaller real window would cut part of it off.
    if (m_window) SDL_SetWindowMinimumSize(m_window, ui::kMinimumDesktopWidth, ui::kMinimumDesktopHeight);
    // The desktop is one picture shown at a whole-number scale: the software renderer on the
    // window system's own framebuffer does that well, and spares the start and the memory of a GL
    // driver (a software one loads a whole compiler). Any other renderer only when there is no
    // software one.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (m_window) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (m_window && !m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (!m_window || !m_renderer) {
      std::fprintf(stderr, "The display cannot show a window: %s\n", SDL_GetError());
      return false;
    }
    SDL_StartTextInput();
    followWindowSize();
    return true;
  }

  // Without a display the program, already started, is ended as a termination signal ends it
  // (without asking); the calls it posts meanwhile run here, and find no window. Asked again now
  // and then, since a program that has not made its main window yet has nothing to close.
  int endWithoutDisplay() {
    while (m_running) {
      requestProgramEnd();
      for (int i = 0; i < 20 && m_running; ++i) {
        m_calls.runAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    finish();
    return 1;
  }

  int run() {
    // What the program posted before SDL's queue was open found nothing to wake.
    m_calls.runAll();
    Uint32 lastLook = 0;
    Uint32 lastChange = 0;
    while (m_running) {
      SDL_Event event;
      Uint32 wait = waitBeforeLook(SDL_GetTicks(), lastLook, lastChange, g_lookRequested.load());
      if (SDL_WaitEventTimeout(&event, static_cast<int>(wait))) {
        bool input = false;
        do {
          if (isLookRequest(event)) continue;
          handle(event);
          input = true;
        } while (SDL_PollEvent(&event));
        if (input) lastChange = SDL_GetTicks();
      }
      m_calls.runAll();
      followScreenSaver();
      if (SDL_GetTicks() - lastLook >= kFrameMs) {
        // Cleared before looking: a change made while this look runs asks for the next one.
        g_lookRequested = false;
        std::uint64_t fingerprint = desktopFingerprint();
        if (fingerprint != m_shownFingerprint) {
          lastChange = SDL_GetTicks();
          bool drawn = m_firstFrame.armed() && desktopShowsDrawnWindow();
          composeDesktop(m_picture);
          present();
          followProgramState();
          if (drawn) m_firstFrame.frameShown();
          m_shownFingerprint = fingerprint;
          m_lastPresent = SDL_GetTicks();
          m_shownPictureHash.reset();
        } else if (SDL_GetTicks() - m_lastPresent >= kIdleRefreshMs) {
          bool drawn = m_firstFrame.armed() && desktopShowsDrawnWindow();
          composeDesktop(m_picture);
          std::size_t hash = pictureHash(m_picture);
          if (hash != m_shownPictureHash || drawn) present();
          followProgramState();
          if (drawn) m_firstFrame.frameShown();
          m_shownPictureHash = hash;
          m_lastPresent = SDL_GetTicks();
        }
        lastLook = SDL_GetTicks();
      }
    }
    finish();
    return m_exitCode;
  }

 private:
  void finish() {
    installHostClipboard({});
    m_calls.runAll();
    m_program.join();
  }

  template <typename F>
  auto onMainThread(F f) -> decltype(f()) {
    using Result = decltype(f());
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(f));
    std::future<Result> result = task->get_future();
    m_calls.post([task] { (*task)(); });
    return result.get();
  }

  POINT toDesktop(int x, int y) const {
    return windowToDesktop(m_placement, x, y, m_picture.width(), m_picture.height());
  }

  void handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        // The window's close box is the program's (SIGTERM and SIGINT are not: the program's own
        // signal thread takes them, and SDL keeps no handler for them).
        requestProgramClose();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_RESTORED) ui::restoreMinimizedWindows();
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) followWindowSize();
        // The window system lost the picture: show it again at the next frame.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          m_shownFingerprint = 0;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) ui::setApplicationActive(true);
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ui::setApplicationActive(false);
        break;
      case SDL_MOUSEMOTION: {
        POINT p = toDesktop(event.motion.x, event.motion.y);
        ui::injectMouseMove(p.x, p.y);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        POINT p = toDesktop(event.button.x, event.button.y);
        ui::MouseButton button = event.button.button == SDL_BUTTON_RIGHT    ? ui::MouseButton::Right
                                 : event.button.button == SDL_BUTTON_MIDDLE ? ui::MouseButton::Middle
                                                                            : ui::MouseButton::Left;
        if (event.button.button > SDL_BUTTON_RIGHT) break;
        // Double clicks are the desktop's own: it pairs presses by time and place.
        ui::injectMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN, p.x, p.y);
        break;
      }
      case SDL_MOUSEWHEEL: {
        POINT at;
        GetCursorPos(&at);
        int steps = std::clamp(event.wheel.y, -10, 10);
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        if (steps) ui::injectMouseWheel(steps * WHEEL_DELTA, at.x, at.y);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (int vk = virtualKeyOf(event.key.keysym.sym)) ui::injectKey(vk, event.type == SDL_KEYDOWN);
        break;
      case SDL_TEXTINPUT: {
        std::string text = textToInject(event.text.text);
        if (!text.empty()) ui::injectText(text);
        break;
      }
      default: break;
    }
  }

  // The desktop takes the real window's size (never below 800 x 600), so a larger window shows
  // more of the program instead of wider borders; the windows hear of it as a display change.
  // SDL stops the screen saver when it opens the display; the program's own setting decides.
  void followScreenSaver() {
    const bool allowed = ui::isScreenSaverAllowed();
    if (allowed == (SDL_IsScreenSaverEnabled() == SDL_TRUE)) return;
    if (allowed) {
      SDL_EnableScreenSaver();
    } else {
      SDL_DisableScreenSaver();
    }
  }

  void followWindowSize() {
    // What the window really shows, which the window manager may have made other than asked.
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(m_renderer, &width, &height) != 0) SDL_GetWindowSize(m_window, &width, &height);
    width = std::max(width, ui::kMinimumDesktopWidth);
    height = std::max(height, ui::kMinimumDesktopHeight);
    if (width == GetSystemMetrics(SM_CXSCREEN) && height == GetSystemMetrics(SM_CYSCREEN)) return;
    ui::setDesktopSize(width, height);
    for (HWND window : ui::topLevelWindowsBottomUp())
      PostMessageA(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(width, height));
  }

  void updateCursor() {
    HCURSOR cursor = GetCursor();
    bool shown = cursor && ShowCursor(TRUE) - 1 >= 0;
    ShowCursor(FALSE);
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    if (!shown) return;
    SDL_SystemCursor id = systemCursorOf(cursor);
    if (!m_cursors[id]) m_cursors[id] = SDL_CreateSystemCursor(id);
    if (m_cursors[id] && SDL_GetCursor() != m_cursors[id]) SDL_SetCursor(m_cursors[id]);
  }

  // The real window follows the program's main window into and out of the task bar, and shows the
  // program's pointer.
  void followProgramState() {
    bool minimized = SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED;
    if (ui::anyTopLevelMinimized() && !minimized) SDL_MinimizeWindow(m_window);
    updateCursor();
  }

  // Shows the composed picture.
  void present() {
    if (!m_texture || m_textureWidth != m_picture.width() || m_textureHeight != m_picture.height()) {
      if (m_texture) SDL_DestroyTexture(m_texture);
      m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, m_picture.width(),
                                    m_picture.height());
      m_textureWidth = m_picture.width();
      m_textureHeight = m_picture.height();
    }
    if (!m_texture) return;
    SDL_UpdateTexture(m_texture, nullptr, m_picture.row32(0), m_picture.width() * 4);
    int width, height;
    SDL_GetRendererOutputSize(m_renderer, &width, &height);
    m_placement = placeDesktop(width, height, m_picture.width(), m_picture.height());
    SDL_Rect target{m_placement.offsetX, m_placement.offsetY, m_placement.width, m_placement.height};
    // Whole-number enlargements stay sharp; a shrunk desktop is blended, so that thin lines and
    // text do not drop out.
    SDL_SetTextureScaleMode(m_texture, m_placement.width < m_picture.width() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, &target);
    SDL_RenderPresent(m_renderer);
  }

  SDL_Window* m_window = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
  int m_textureWidth = 0, m_textureHeight = 0;
  SDL_Cursor* m_cursors[SDL_NUM_SYSTEM_CURSORS] = {};
  gfx::Surface m_picture{1, 1, gfx::PixelFormat::Xrgb32};
  // The desktop as last shown, and when.
  std::uint64_t m_shownFingerprint = 0;
  Uint32 m_lastPresent = 0;
  // The hash of the picture on screen, as a safety refresh found it; unknown after any other present.
  std::optional<std::size_t> m_shownPictureHash;
  DesktopPlacement m_placement;
  MainThreadCalls m_calls;
  FirstFrameSignal m_firstFrame;
  std::atomic<bool> m_running{false};
  std::thread m_program;
  int m_exitCode = 0;
};

}  // namespace

DesktopPlacement placeDesktop(int windowWidth, int windowHeight, int desktopWidth, int desktopHeight) {
  DesktopPlacement p;
  if (desktopWidth <= 0 || desktopHeight <= 0) return p;
  windowWidth = std::max(windowWidth, 1);
  windowHeight = std::max(windowHeight, 1);
  p.scale = std::max(1, std::min(windowWidth / desktopWidth, windowHeight / desktopHeight));
  p.width = desktopWidth * p.scale;
  p.height = desktopHeight * p.scale;
  // The window manager may ignore the minimum size: the whole desktop is shown shrunk rather than
  // cut at the window's right and bottom edges, where a maximised window's caption boxes are.
  if (windowWidth < desktopWidth || windowHeight < desktopHeight) {
    if (std::int64_t{windowWidth} * desktopHeight <= std::int64_t{windowHeight} * desktopWidth) {
      p.width = windowWidth;
      p.height = std::max(1, static_cast<int>(std::int64_t{windowWidth} * desktopHeight / desktopWidth));
    } else {
      p.height = windowHeight;
      p.width = std::max(1, static_cast<int>(std::int64_t{windowHeight} * desktopWidth / desktopHeight));
    }
  }
  p.offsetX = (windowWidth - p.width) / 2;
  p.offsetY = (windowHeight - p.height) / 2;
  return p;
}

POINT windowToDesktop(const DesktopPlacement& p, int x, int y, int desktopWidth, int desktopHeight) {
  if (p.width <= 0 || p.height <= 0) return POINT{x - p.offsetX, y - p.offsetY};
  // The desktop pixel under the window pixel's centre; floored, so that points left of or above the
  // picture stay outside the desktop.
  auto map = [](int at, int offset, int shown, int size) {
    std::int64_t scaled = (2 * std::int64_t{at - offset} + 1) * size;
    std::int64_t across = 2 * std::int64_t{shown};
    return static_cast<int>(scaled >= 0 ? scaled / across : -((-scaled + across - 1) / across));
  };
  return POINT{map(x, p.offsetX, p.width, desktopWidth), map(y, p.offsetY, p.height, desktopHeight)};
}

bool keysMakeCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c != '\0' && std::strchr(" ,-./<=>?!\"#$%&'()", c) != nullptr);
}

std::string textToInject(std::string_view utf8) {
  if (utf8.size() == 1 && keysMakeCharacter(utf8[0])) return {};
  return cp932::fromUtf8(utf8);
}

int runSdlBackend(const std::function<int()>& program) {
  SdlBackend backend;
  backend.startProgram(program);
  if (!backend.open()) return backend.endWithoutDisplay();
  return backend.run();
}

}  // namespace platform::backend
