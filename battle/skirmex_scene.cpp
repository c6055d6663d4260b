/*
 * Runs battle scenes in two popup windows, from loading to the message that tells the owner window
 * the scene is over. startSkirmex fills the shared module state under the lock and then signals an
 * event. The draw thread turns elapsed time into a frame number, composes into off-screen bitmaps
 * and invalidates the windows, whose procedure copies the bitmaps to the screen. WM_SCENE_END,
 * posted by the draw thread or sent on a mouse click, leads to resetSkirmexScene, which puts the
 * thread back to waiting. initSkirmex must succeed first, and shutdownSkirmex joins the thread
 * before freeing what it uses.
 */
#include "battle/skirmex_scene.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "battle/skirmex_draw.h"
#include "battle/skirmex_loading.h"
#include "battle/skirmex_sound.h"
#include "platform/core/crt_random.h"
#include "platform/core/kernel.h"
#include "platform/core/messages.h"
#include "platform/core/paint.h"
#include "platform/core/paths.h"
#include "platform/core/window.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/window_manager.h"
#include "framework/gdi/dc.h"

namespace {

constexpr const char* kAttackerClass = "攻撃側";
constexpr const char* kDefenderClass = "防御側";
// applyWindowRegion first joins up to this many rectangles into a partial region, so that single
// rectangles are not merged one by one into the growing total. 450 rectangles make batches of 200,
// 200 and 50.
constexpr std::size_t kRegionBatch = 200;

// A memory DC with a 16-bit bitmap and a font selected into it. The previous objects are kept
// because GDI wants them selected back before the DC and the bitmap are deleted.
struct SceneCanvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previousBitmap = nullptr;
  HGDIOBJ previousFont = nullptr;
  std::uint16_t* bits = nullptr;
  int width = 0;

  // Gives a top-down view of the bitmap: top points at the first picture row and rowStep is
  // negative. Rows are padded to four bytes, so the pitch can exceed the width: 501 pixels take
  // 1002 bytes, padded to 1004, which is a pitch of 502 pixels. Without bits the canvas comes back
  // as constructed.
  KRVCSkirmexCanvas view() const {
    KRVCSkirmexCanvas c;
    if (!bits) return c;
    // A bottom-up DIB: row 0 of the picture is the last row in memory.
    const std::ptrdiff_t pitch = ((width * 2 + 3) & ~3) / 2;
    c.top = bits + pitch * (kSkirmexCanvasHeight - 1);
    c.rowStep = -pitch;
    c.width = width;
    c.height = kSkirmexCanvasHeight;
    c.dc = dc;
    return c;
  }
};

// The state shared by the UI code and the draw thread. The scene, its clock and the window handles
// are read by the thread under the lock, which exists only while lockMade is true; ready is set
// only once every part of the initialisation has succeeded.
struct Module {
  bool ready = false;
  HWND owner = nullptr;
  std::string dataFolder;
  std::vector<KRVCSkirmexUnitData> unitTable;
  HFONT font = nullptr;
  HWND windows[kSkirmexSides] = {};
  SceneCanvas sideCanvas[kSkirmexSides];
  SceneCanvas panorama;
  // Rectangles that shape the windows: list 0 for a narrow window, list 1 for a wide one.
  std::vector<RECT> masks[2];
  int regionInUse[kSkirmexSides] = {-1, -1};
  HANDLE event = nullptr;
  HANDLE thread = nullptr;
  std::atomic<bool> running{true};
  CRITICAL_SECTION lock;
  bool lockMade = false;
  // -1 while no scene runs. Otherwise it follows the clock and can pass the last frame of the
  // timeline, because it is computed from time and not counted up.
  int currentFrame = -1;
  int lastDrawnFrame = -1;
  bool clockStarted = false;  // the start time is taken by the draw thread at its next pass
  DWORD startTime = 0;
  bool endSent = false;
  // Counts the scenes started; the draw thread's end names the scene it ended.
  WPARAM sceneNumber = 0;
  KRVCSkirmexScene scene;
  KRVCSkirmexSound sound;
  std::function<long()> volume;
};

Module& module() {
  static Module m;
  return m;
}

// Holds the module lock for a scope; lockMade must be true. A critical section can be entered
// again by the thread that owns it, so UI code that holds it may call functions that take it too.
class SceneLock {
 public:
  SceneLock() { EnterCriticalSection(&module().lock); }
  ~SceneLock() { LeaveCriticalSection(&module().lock); }
};

bool makeCanvas(SceneCanvas& canvas, int width, HFONT font) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A positive height makes the bitmap bottom-up, which is what SceneCanvas::view relies on. With
  // BI_RGB, 16 bits per pixel means 5-5-5 colour.
  info.bmiHeader.biHeight = kSkirmexCanvasHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 16;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  canvas.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  canvas.dc = CreateCompatibleDC(nullptr);
  // A failure can leave a bitmap or a DC already made; both are in the canvas by now, so
  // releaseCanvas can free them.
  if (!canvas.bitmap || !bits || !canvas.dc) return false;
  canvas.bits = static_cast<std::uint16_t*>(bits);
  canvas.width = width;
  std::memset(bits, 0, static_cast<std::size_t>((width * 2 + 3) & ~3) * kSkirmexCanvasHeight);
  canvas.previousBitmap = SelectObject(canvas.dc, canvas.bitmap);
  canvas.previousFont = SelectObject(canvas.dc, font);
  SetBkMode(canvas.dc, TRANSPARENT);
  SetTextColor(canvas.dc, 0xFFFFFF);
  return true;
}

void releaseCanvas(SceneCanvas& canvas) {
  if (canvas.dc) {
    if (canvas.previousBitmap) SelectObject(canvas.dc, canvas.previousBitmap);
    if (canvas.previousFont) SelectObject(canvas.dc, canvas.previousFont);
    DeleteDC(canvas.dc);
  }
  if (canvas.bitmap) DeleteObject(canvas.bitmap);
  canvas = SceneCanvas{};
}

void removeWindowRegion(HWND window) { SetWindowRgn(window, nullptr, TRUE); }

// Shapes a window with a mask list, doing nothing when that list is already in use. The index is
// recorded before the region is built, so an empty list or a failed build leaves the window
// rectangular, and it is not tried again until the index changes.
void applyWindowRegion(HWND window, int side, int maskIndex) {
  Module& m = module();
  if (m.regionInUse[side] == maskIndex) return;
  removeWindowRegion(window);
  m.regionInUse[side] = maskIndex;
  const std::vector<RECT>& rects = m.masks[maskIndex];
  // An empty list would make the window invisible; it stays rectangular instead.
  if (rects.empty()) return;
  HRGN total = nullptr;
  bool failed = false;
  for (std::size_t start = 0; start < rects.size() && !failed; start += kRegionBatch) {
    HRGN batch = CreateRectRgn(0, 0, 0, 0);
    failed = batch == nullptr;
    for (std::size_t i = start; i < std::min(rects.size(), start + kRegionBatch) && !failed; ++i) {
      HRGN piece = CreateRectRgnIndirect(&rects[i]);
      failed = piece == nullptr || CombineRgn(batch, batch, piece, RGN_OR) == ERROR;
      if (piece) DeleteObject(piece);
    }
    // The first batch becomes the total. Clearing batch hands over ownership, so that the
    // DeleteObject below does not free the region just kept.
    if (!failed && !total) {
      total = batch;
      batch = nullptr;
    } else if (!failed) {
      failed = CombineRgn(total, total, batch, RGN_OR) == ERROR;
    }
    if (batch) DeleteObject(batch);
  }
  if (failed) {
    if (total) DeleteObject(total);
    return;
  }
  // The window owns the region from here on.
  SetWindowRgn(window, total, TRUE);
}

// Places, sizes and shapes both windows from the timeline, so setUpSkirmexScene must have run. A
// wide window goes on top with the other one half a screen lower: on 1920x1080 a wide attacker
// stands at (480, 120) and the defender at (940, 660).
void placeSkirmexWindows() {
  Module& m = module();
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  const int W = desktop.right - desktop.left, H = desktop.bottom - desktop.top;
  const bool* wide = m.scene.timeline.wide;
  POINT at[kSkirmexSides];
  if (wide[0] || wide[1]) {
    const int x = (W - 960) / 2, y0 = (H - 600) / 4;
    if (wide[0]) {
      at[0] = {x, y0};
      at[1] = {x + 460, y0 + H / 2};
    } else {
      at[1] = {x, y0};
      at[0] = {x, y0 + H / 2};
    }
  } else {
    const int y = H / 2 - 150;
    // Two windows side by side with a gap need 1016 pixels. At a desktop width of 1920 they start
    // at 452 and 968; below 1016 they are pushed to the left and right edges instead.
    if (W < 1016) {
      at[0] = {0, y};
      at[1] = {W - 500, y};
    } else {
      at[0] = {W / 2 - 508, y};
      at[1] = {W / 2 + 8, y};
    }
    const KRVCSkirmexSide& a = m.scene.timeline.sides[0];
    const KRVCSkirmexSide& d = m.scene.timeline.sides[1];
    // Vertical shifts by background: 67 ranks highest, 65 lowest and the rest between. The side
    // that ranks higher moves up and the other down, by 300 / 8 = 37 pixels each; equal ranks
    // leave both in place.
    int va = 0, vd = 0;
    if (a.country != kSkirmexNoTroopCountry && d.country != kSkirmexNoTroopCountry) {
      const int A = a.background, D = d.background;
      if (A == 67 && D != 67) va = -1, vd = 1;
      else if (A != 67 && A != 65 && D == 65) va = -1, vd = 1;
      else if (A != 67 && (D == 67 || (A == 65 && D != 65))) va = 1, vd = -1;
    }
    at[0].y += 300 * va / 8;
    at[1].y += 300 * vd / 8;
  }
  for (int s = 0; s < kSkirmexSides; ++s) {
    SetWindowPos(m.windows[s], nullptr, at[s].x, at[s].y, wide[s] ? kSkirmexPanoramaWidth : kSkirmexCanvasWidth,
                 kSkirmexCanvasHeight, SWP_NOACTIVATE | SWP_NOZORDER);
    applyWindowRegion(m.windows[s], s, wide[s] ? 1 : 0);
  }
}

void composeFrames(int frame) {
  Module& m = module();
  // The clock may run past the end before the scene is closed, so the frame is held at the last
  // one: with 75 frames, frame 78 draws frame 74. The segment is taken from the unheld frame and
  // has its own limit.
  const int drawn = std::min(frame, m.scene.timeline.frameCount - 1);
  const int segment = std::min(frame / kSkirmexSegmentFrames, kSkirmexSegments - 1);
  for (int s = 0; s < kSkirmexSides; ++s) composeSideFrame(m.scene, drawn, s, segment);
}

// Body of the draw thread. The event is manual-reset and stays signalled while a scene runs, so
// the wait passes at once on each turn and blocks only after resetSkirmexScene. State is read and
// changed under the lock; messages and sleeping come after it is released.
DWORD DrawThread(void*) {
  Module& m = module();
  while (m.running) {
    WaitForSingleObject(m.event, INFINITE);
    // releaseModule clears running and then signals the event, so a wake-up may mean that the
    // thread has to leave.
    if (!m.running) break;
    bool redraw = false, end = false;
    WPARAM endedScene = 0;
    DWORD pause = 1;
    HWND windows[kSkirmexSides];
    {
      SceneLock lock;
      // Handles are copied under the lock because WM_DESTROY clears them there, while they are
      // used below after the lock is released.
      std::copy(std::begin(m.windows), std::end(m.windows), windows);
      if (m.currentFrame >= 0) {
        bool started = false;
        // The clock starts at the first pass, which cannot get the lock until startSkirmex has
        // finished loading, so loading time costs the scene no frames.
        if (!m.clockStarted) {
          m.startTime = timeGetTime();
          m.clockStarted = started = true;
        }
        const DWORD elapsed = timeGetTime() - m.startTime;
        // The product is taken in 64 bits so that a long elapsed time cannot overflow it. At 30
        // frames per second, 100 ms gives frame 3.
        m.currentFrame = static_cast<int>(static_cast<unsigned long long>(elapsed) * kSkirmexFramesPerSecond / 1000);
        if (m.currentFrame != m.lastDrawnFrame) {
          composeFrames(m.currentFrame);
          m.lastDrawnFrame = m.currentFrame;
          redraw = true;
        }
        if (started)
          for (int s = 0; s < kSkirmexSides; ++s) m.sound.playSceneCue(m.scene.side(s), 0);
        // endSent allows one end per scene, although the clock stays past the last frame until the
        // UI thread handles the message.
        if (m.currentFrame >= m.scene.timeline.frameCount && !m.endSent) {
          end = m.endSent = true;
          endedScene = m.sceneNumber;
        }
        // Sleep until the next frame begins: the frame number, not the loop, paces the scene.
        const DWORD next = static_cast<DWORD>((static_cast<unsigned long long>(m.currentFrame + 1) * 1000 +
                                               kSkirmexFramesPerSecond - 1) / kSkirmexFramesPerSecond);
        // The start of the next frame is rounded up, so the thread does not wake just before it.
        // At 30 frames per second and 100 ms, frame 4 begins at 134 ms and the pause is 34 ms; a
        // frame already overdue gives 1 ms.
        pause = next > elapsed ? next - elapsed : 1;
      }
    }
    // The UI thread paints and ends the scene; this thread only asks, so it never waits for it.
    if (redraw)
      for (HWND w : windows) InvalidateRect(w, nullptr, FALSE);
    if (end)
      for (HWND w : windows) PostMessageA(w, WM_SCENE_END, endedScene, 0);
    Sleep(pause);
  }
  return 1;
}

// Message handler of both windows; the two wrappers below supply the side. The defender's window,
// side 1, does the work that must happen once per scene.
LRESULT skirmexWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int side) {
  Module& m = module();
  switch (message) {
    case WM_SCENE_CLOSE:
      DestroyWindow(window);
      return 0;
    // Sent to both windows by startSkirmex while it holds the lock. A last drawn frame of -1
    // forces the first pass to draw even when it lands on frame 0, and the defender's message
    // makes the draw thread take a new start time.
    case WM_SCENE_RESTART_CLOCK:
      m.currentFrame = 0;
      m.lastDrawnFrame = -1;
      m.endSent = false;
      if (side == 1) m.clockStarted = false;
      break;
    case WM_SCENE_END:
      // A scene ends once. The draw thread's end can reach the queue after the player's click has
      // ended its scene, or be handled only after the next scene has started: either is stale.
      // An end sent with 0 ends whatever scene runs.
      if (getSkirmexCurrentFrame() < 0 || (wParam != 0 && wParam != m.sceneNumber)) break;
      // The scene never disables its owner. An owner found disabled is held so by a modal dialog
      // or message box still open over it, which enables it as it closes; enabling it here would
      // hand the game's window back to the player behind that dialog.
      ShowWindow(window, SW_HIDE);
      // The attacker only hides itself. Senders address window 0 first: the reset sets the frame
      // to -1, and an end message handled after that is ignored, so resetting earlier would leave
      // the second window on screen.
      if (side == 1) {
        resetSkirmexScene();
        PostMessageA(m.owner, WM_SCENE_END, 0, 0);
      }
      break;
    case WM_PAINT: {
      qkCPaintDC dc(window);
      {
        // The lock keeps the draw thread from composing into the canvas while it is copied, so a
        // half-drawn frame is not shown.
        SceneLock lock;
        const bool wide = m.scene.timeline.wide[side];
        const SceneCanvas& canvas = wide ? m.panorama : m.sideCanvas[side];
        BitBlt(dc, 0, 0, canvas.width, kSkirmexCanvasHeight, canvas.dc, 0, 0, SRCCOPY);
      }
      return 0;
    }
    // Reporting the background as erased avoids flicker, as painting copies the canvas over it.
    case WM_ERASEBKGND:
      return 1;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of wParam itself, so they are masked off before comparing.
      // Returning here keeps a system close command from destroying the window.
      if ((wParam & 0xFFF0) == SC_CLOSE) return 1;
      break;
    // Either button in either window ends the scene. The 0 in wParam matches whatever scene runs,
    // and window 0 must come first, as the end handler needs.
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      SendMessageA(m.windows[0], WM_SCENE_END, 0, 0);
      SendMessageA(m.windows[1], WM_SCENE_END, 0, 0);
      break;
    case WM_MOUSEMOVE:
      return 0;
    case WM_DESTROY:
      removeWindowRegion(window);
      // The windows can outlive the module, and then the lock is gone and the handles are already
      // cleared. The comparison keeps an old window from wiping the handle of a newer one.
      if (m.lockMade) {
        SceneLock lock;
        if (m.windows[side] == window) m.windows[side] = nullptr;
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT attackerWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return skirmexWindowProc(w, msg, wp, lp, 0); }
LRESULT defenderWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return skirmexWindowProc(w, msg, wp, lp, 1); }

bool registerSceneClass(const char* name, WNDPROC procedure, HINSTANCE instance) {
  WNDCLASSA wc;
  // A class left registered by an earlier initialisation counts as success.
  if (GetClassInfoA(instance, name, &wc)) return true;
  wc = WNDCLASSA{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  return RegisterClassA(&wc) != 0;
}

// Reads bg_mask1.dat into list 0 and bg_mask2.dat into list 1. A file that cannot be read fails
// the initialisation, whereas an empty list is accepted and leaves the window rectangular.
bool loadWindowMasks() {
  Module& m = module();
  for (int i = 0; i < 2; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "bg_mask%d.dat", i + 1);
    std::string bytes;
    if (!readSkirmexFile(m.dataFolder + name, kSkirmexMaskFileMaxBytes, bytes)) return false;
    m.masks[i] = parseSkirmexMaskList(bytes);
  }
  m.regionInUse[0] = m.regionInUse[1] = -1;
  return true;
}

// The defender's window is made first because it owns the attacker's window, as the main window
// owns the defender's. Windows keeps an owned window above its owner and destroys it along with
// the owner.
bool createSceneWindows(HINSTANCE instance) {
  Module& m = module();
  if (!registerSceneClass(kDefenderClass, defenderWindowProc, instance)) return false;
  m.windows[1] = CreateWindowExA(0, kDefenderClass, kDefenderClass, WS_POPUP, 0, 0, kSkirmexCanvasWidth,
                                 kSkirmexCanvasHeight, m.owner, nullptr, instance, nullptr);
  if (!m.windows[1] || !registerSceneClass(kAttackerClass, attackerWindowProc, instance)) return false;
  m.windows[0] = CreateWindowExA(0, kAttackerClass, kAttackerClass, WS_POPUP, 0, 0, kSkirmexCanvasWidth,
                                 kSkirmexCanvasHeight, m.windows[1], nullptr, instance, nullptr);
  return m.windows[0] && loadWindowMasks();
}

// The folder "sx" beside the program, with a trailing separator: C:\Game\a.exe gives C:\Game\sx\.
// A path without a separator gives \sx\.
std::string programDataFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder(path);
  const std::size_t cut = folder.find_last_of("\\/");
  folder = cut == std::string::npos ? std::string("\\") : folder.substr(0, cut + 1);
  return folder + "sx\\";
}

// Undoes whatever a (possibly partial) initialisation made.
void releaseModule() {
  Module& m = module();
  m.ready = false;
  // The thread goes first, since it uses the event, the lock and the canvases. The caller must not
  // hold the lock here, or the thread could wait for it while this waits for the thread.
  if (m.thread) {
    m.running = false;
    SetEvent(m.event);
    WaitForSingleObject(m.thread, INFINITE);
    CloseHandle(m.thread);
  }
  if (m.event) CloseHandle(m.event);
  m.thread = m.event = nullptr;
  m.sound.stopSceneSound();
  if (m.lockMade) DeleteCriticalSection(&m.lock);
  m.lockMade = false;
  m.scene.resources.release();
  for (SceneCanvas& c : m.sideCanvas) releaseCanvas(c);
  releaseCanvas(m.panorama);
  m.masks[0].clear();
  m.masks[1].clear();
  // The font can be deleted only now that the canvases holding it in their DCs are released.
  if (m.font) DeleteObject(m.font);
  m.font = nullptr;
  m.unitTable.clear();
  // The windows are closed by their owner; a later start makes its own.
  for (HWND& w : m.windows) w = nullptr;
  m.regionInUse[0] = m.regionInUse[1] = -1;
}

}  // namespace

// Builds everything once; a second call on a ready module returns true. After the data file
// checks, each step runs only if the earlier ones succeeded, and a failure undoes all that was
// made.
bool initSkirmex(HINSTANCE instance, HWND owner) {
  Module& m = module();
  if (m.ready) return true;
  m.owner = owner;
  m.dataFolder = programDataFolder();
  std::string bytes;
  if (!readSkirmexFile(m.dataFolder + "unitdata.dat", kSkirmexUnitTableMaxRecords * kSkirmexUnitDataSize, bytes, true))
    return false;
  m.unitTable = parseSkirmexUnitTable(bytes);
  // Without a single record no weapon could be shown.
  if (m.unitTable.empty()) return false;
  // The source is looked up at each call, so setSkirmexVolumeSource may be called before or after
  // this; without one, 0 stands for full volume.
  m.sound.setVolumeSource([] { return module().volume ? module().volume() : 0L; });
  m.sound.startSceneSound(owner);
  InitializeCriticalSection(&m.lock);
  m.lockMade = true;
  m.font = CreateFontA(18, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "ＭＳ ゴシック");
  platform::crtSrand(timeGetTime());
  bool ok = m.font && createSceneWindows(instance);
  for (SceneCanvas& c : m.sideCanvas) ok = ok && makeCanvas(c, kSkirmexCanvasWidth, m.font);
  ok = ok && makeCanvas(m.panorama, kSkirmexPanoramaWidth, m.font);
  if (ok) {
    m.scene.resources.setDataFolder(m.dataFolder);
    m.scene.playCue = [](int side, int cue) { module().sound.playSceneCue(module().scene.side(side), cue); };
    m.running = true;
    // Manual-reset and not signalled, so the thread sleeps until the first scene starts.
    m.event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m.thread = m.event ? CreateThread(nullptr, 0, DrawThread, nullptr, 0, nullptr) : nullptr;
    ok = m.thread != nullptr;
  }
  if (!ok) {
    // Windows are destroyed while their handles and the lock still exist. WM_DESTROY clears each
    // entry, so none is destroyed twice.
    for (HWND& w : m.windows)
      if (w) DestroyWindow(w);
    releaseModule();
    return false;
  }
  m.ready = true;
  resetSkirmexScene();
  m.currentFrame = m.lastDrawnFrame = -1;
  m.clockStarted = false;
  return true;
}

// Prepares a whole scene under the lock, so the draw thread never sees one half set up. The
// timeline comes first because the canvases, the graphics, the window placement and the sounds are
// chosen from it.
bool startSkirmex(const KRVCSkirmexParticipant* participants, bool withSound) {
  Module& m = module();
  if (!m.ready || !participants) return false;
  {
    SceneLock lock;
    setUpSkirmexScene(participants, m.unitTable, [] { return platform::crtRand(); }, m.scene.timeline);
    for (int s = 0; s < kSkirmexSides; ++s)
      m.scene.canvas[s] = (m.scene.timeline.wide[s] ? m.panorama : m.sideCanvas[s]).view();
    loadSceneGraphics(m.scene, m.unitTable);
    placeSkirmexWindows();
    if (withSound) m.sound.loadSceneSounds(m.dataFolder, m.scene.timeline.sides);
    // Counting up before the clock restarts makes an end message still queued from the previous
    // scene stale. The first scene is 1, which leaves 0 free to mean any scene.
    ++m.sceneNumber;
    SendMessageA(m.windows[0], WM_SCENE_RESTART_CLOCK, 0, 0);
    SendMessageA(m.windows[1], WM_SCENE_RESTART_CLOCK, 0, 0);
  }
  SetEvent(m.event);
  ShowWindow(m.windows[0], SW_RESTORE);
  ShowWindow(m.windows[1], SW_RESTORE);
  return true;
}

// Resetting the event stops further passes, and frame -1 makes a pass already beyond the wait do
// nothing once it gets the lock. Only then are the graphics and sounds freed, under that same
// lock.
void resetSkirmexScene() {
  Module& m = module();
  if (!m.lockMade) return;
  SceneLock lock;
  ResetEvent(m.event);
  m.currentFrame = -1;
  m.scene.resources.release();
  for (KRVCSkirmexSide& s : m.scene.timeline.sides) s = makeClearedSkirmexSide();
  m.sound.releaseSceneSounds();
}

// Checks lockMade and not ready, because the reset needs the lock. The window regions are removed
// before releaseModule forgets the handles.
void shutdownSkirmex() {
  Module& m = module();
  if (!m.lockMade) return;
  resetSkirmexScene();
  for (HWND w : m.windows)
    if (w) removeWindowRegion(w);
  releaseModule();
}

void setSkirmexVolumeSource(std::function<long()> volume) { module().volume = std::move(volume); }
HWND getSkirmexWindow(int side) { return side == 0 || side == 1 ? module().windows[side] : nullptr; }
int getSkirmexRegionInUse(int side) { return side == 0 || side == 1 ? module().regionInUse[side] : -1; }
int getSkirmexCurrentFrame() {
  if (!module().lockMade) return -1;
  SceneLock lock;
  return module().currentFrame;
}
int getSkirmexFrameCount() {
  if (!module().lockMade) return 0;
  SceneLock lock;
  return module().scene.timeline.frameCount;
}
