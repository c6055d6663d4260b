// The map editor built as its program is, on the SDL backend under Xvfb, with other programs
// holding the desktop's clipboard in turn (x11_clipboard_owner): a PNG, text only, an owner that
// never answers, a PNG that is no picture. For each, the ﾌｧｲﾙ menu is opened with the keyboard and
// the state of 下絵を貼り付ける noted; where it is offered it is chosen. Lines of the report
// (the first argument) say what happened; the script that runs this checks them and, once the
// picture is the underlay, takes a screenshot of the real window at the probes the report names
// before it lets the run go on (by making the file named "<report>.go").
// Usage: editor_clipboard_driver <report> <owner program> <work folder>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/app/application.h"
#include "editor/app/main_window.h"
#include "editor/app/resources.h"
#include "editor/document/document.h"
#include "editor/windows/map/map_display.h"
#include "editor/windows/map/map_window.h"
#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/backend/program.h"
#include "platform/core/message_box.h"
#include "platform/core/paths.h"
#include "platform/gfx/image_files.h"
#include "platform/gfx/surface.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "platform/win32.h"
#include "tests/support/clipboard_owner_process.h"
#include "tests/support/process_program.h"
#include "tests/support/real_input.h"
#include "tests/support/step_runner.h"

qkCApplication g_application;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kTop = 0xD02010, kBottom = 0x1030C0;

std::string g_report, g_owner, g_work;
std::unique_ptr<ClipboardOwnerProcess> g_holder;
Clock::time_point g_start;
std::vector<std::string> g_boxes;  // "caption|text" of each message box shown

void report(const std::string& line) {
  if (FILE* f = std::fopen(g_report.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

long elapsedMs() {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_start).count());
}

void altWith(char letter) {
  platform::ui::injectKey(VK_MENU, true);
  pressKey(letter);
  platform::ui::injectKey(VK_MENU, false);
}

bool pasteOffered(KRVMECMainWindow& main) {
  return !(GetMenuState(GetMenu(main.getHandle()), ID_PASTE_UNDERLAY, MF_BYCOMMAND) & MF_GRAYED);
}

bool hasUnderlay(KRVMECMainWindow& main) {
  KRVMECMapWindow* map = main.getMapWindow();
  return map && map->getDisplay() && map->getDisplay()->hasUnderlay();
}

// A PNG whose top half is one colour and bottom half another.
std::string writeTwoTonePng() {
  platform::gfx::Surface s(64, 48, platform::gfx::PixelFormat::Xrgb32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) s.setRgb(x, y, y < 24 ? kTop : kBottom);
  const std::string path = g_work + "/two-tone.png";
  platform::gfx::writePngFile(s, path);
  return path;
}

// The next program holding the clipboard (the one before lets it go).
void holdClipboard(const std::string& name, const std::vector<std::string>& options) {
  runInLoop([name, options] {
    g_holder.reset();
    g_holder = std::make_unique<ClipboardOwnerProcess>(g_owner, options);
    report("owner " + name + " " + (g_holder->owning() ? "1" : "0"));
  });
}

// Opens the file menu and notes how long the menu took and whether the paste is offered; chooses it
// when offered, else closes the menu.
void openFileMenu(KRVMECMainWindow& main, const std::string& name) {
  runInLoop([] {
    g_start = Clock::now();
    altWith('F');
  });
  runInLoop([&main, name] {
    const bool offered = pasteOffered(main);
    report("menu " + name + " " + (offered ? "1" : "0") + " " + std::to_string(elapsedMs()));
    if (offered) {
      pressKey('U');
    } else {
      pressKey(VK_ESCAPE);
      pressKey(VK_ESCAPE);
    }
  });
}

// Waits (up to 30 s) for the underlay, then names two points of the map window's screen: one over
// the picture's top half, one over its bottom half.
void reportProbes(KRVMECMainWindow& main) {
  auto waited = std::make_shared<Clock::time_point>(Clock::now());
  runUntil([&main, waited] {
    if (!hasUnderlay(main) && Clock::now() - *waited < std::chrono::seconds(30)) return false;
    report(std::string("underlay png ") + (hasUnderlay(main) ? "1" : "0"));
    return true;
  });
  runInLoop([&main] {
    KRVMECMapWindow* map = main.getMapWindow();
    const KRVMECDocument& doc = main.document();
    const int s = map->hexSize();
    const int w = doc.map().info.m_width, h = doc.map().info.m_height;
    const int mapW = w * s + s / 2, mapH = (h * 3 * s) / 4 + s / 4;
    int left = 0, top = 0;
    map->hexToPixel(0, 0, left, top);
    RECT client{};
    GetClientRect(map->getHandle(), &client);
    const std::uint32_t colours[2] = {kTop, kBottom};
    const int ys[2] = {mapH / 4, mapH / 2 + 8};
    for (int i = 0; i < 2; ++i) {
      POINT p{left + mapW / 2, top + ys[i]};
      if (!PtInRect(&client, p)) report("probe-outside " + std::to_string(p.x) + " " + std::to_string(p.y));
      ClientToScreen(map->getHandle(), &p);
      char line[64];
      std::snprintf(line, sizeof line, "probe %ld %ld %d,%d,%d", static_cast<long>(p.x), static_cast<long>(p.y),
                    static_cast<int>((colours[i] >> 16) & 0xFF), static_cast<int>((colours[i] >> 8) & 0xFF),
                    static_cast<int>(colours[i] & 0xFF));
      report(line);
    }
    report("probes");
  });
  auto asked = std::make_shared<Clock::time_point>(Clock::now());
  runUntil([asked] {
    if (!std::filesystem::exists(g_report + ".go") && Clock::now() - *asked < std::chrono::seconds(60)) return false;
    return true;
  });
}

void script(KRVMECMainWindow& main) {
  // The picture alone, the map in its wide view, so that both halves of the picture are on the screen.
  runInLoop([&main] {
    PostMessageA(main.getHandle(), WM_COMMAND, ID_VIEW_ZOOM_OUT, 0);
    PostMessageA(main.getHandle(), WM_COMMAND, ID_DRAW_UNDERLAY, 0);
  });

  holdClipboard("png", {"--offer", "image/png", "--offer", "image/bmp", "--data", writeTwoTonePng()});
  openFileMenu(main, "png");
  reportProbes(main);

  holdClipboard("text", {"--offer", "UTF8_STRING", "--offer", "STRING", "--text", "text only"});
  openFileMenu(main, "text");

  // An owner that never answers: the menu waits at most the time limit, and so does the paste
  // command when it comes some other way than the menu.
  // It may only be busy: each opening of the menu asks it again, once.
  const std::string asked = g_work + "/silent.log";
  holdClipboard("silent", {"--offer", "image/png", "--silent", "--log", asked});
  openFileMenu(main, "silent");
  openFileMenu(main, "silent-again");
  runInLoop([asked] {
    int requests = 0;
    if (FILE* f = std::fopen(asked.c_str(), "r")) {
      for (char line[256]; std::fgets(line, sizeof line, f);) requests += std::string(line) == "TARGETS\n";
      std::fclose(f);
    }
    report("asked silent " + std::to_string(requests));
  });
  runInLoop([&main] {
    g_start = Clock::now();
    PostMessageA(main.getHandle(), WM_COMMAND, ID_PASTE_UNDERLAY, 0);
  });
  runInLoop([&main] {
    report("paste silent " + std::to_string(elapsedMs()) + " " + (hasUnderlay(main) ? "1" : "0") + " " +
           std::to_string(g_boxes.size()));
  });

  // A PNG that is no picture: offered, chosen, refused in a notice; the underlay stays.
  runInLoop([] {
    if (FILE* f = std::fopen((g_work + "/bad.png").c_str(), "wb")) {
      std::fputs("\x89PNG\r\n\x1a\n broken", f);
      std::fclose(f);
    }
  });
  holdClipboard("bad", {"--offer", "image/png", "--data", g_work + "/bad.png"});
  openFileMenu(main, "bad");
  auto waited = std::make_shared<Clock::time_point>(Clock::now());
  runUntil([waited] {
    HWND box = findDialog("注意");
    if (!box && Clock::now() - *waited < std::chrono::seconds(30)) return false;
    report(std::string("refusal-box ") + (box ? "1" : "0"));
    if (box) {
      platform::backend::writeDesktopPng(g_report + ".refusal.png");
      pressKey(VK_RETURN);
    }
    return true;
  });
  runInLoop([&main] {
    const std::string expected = "注意|クリップボードの画像を下絵にできません。\n画像のデータが壊れています。";
    report(std::string("refusal-text ") + (!g_boxes.empty() && g_boxes.back() == expected ? "1" : "0"));
    report(std::string("underlay kept ") + (hasUnderlay(main) ? "1" : "0"));
    g_holder.reset();
    main.document().saved = 1;
    report("done");
    PostMessageA(main.getHandle(), WM_CLOSE, 0, 0);
  });
}

}  // namespace

void qkCApplication::run() {
  platform::MessageBoxHandler show = platform::setMessageBoxHandler({});
  platform::setMessageBoxHandler([show](HWND owner, const char* text, const char* caption, UINT type) {
    g_boxes.push_back(std::string(caption ? caption : "") + "|" + (text ? text : ""));
    return show(owner, text, caption, type);
  });
  KRVMECStartOptions options;
  options.dataFolder = KRV_BIN_DIR;
  options.afterStart = [](KRVMECMainWindow& main) { script(main); };
  runEditor(options);
}

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: editor_clipboard_driver <report> <owner program> <work folder>\n");
    return 2;
  }
  g_report = argv[1];
  g_owner = argv[2];
  g_work = argv[3];
  platform::setModuleFileNameForTesting(
      platform::storedPath(processProgramPath(KRV_BIN_DIR, "editor_clipboard_driver")));
  const int status = platform::backend::runProgram(argc, argv, qkCMain);
  g_holder.reset();
  return status;
}
