#include "shell/opening/opening_window.h"

#include "framework/base/error.h"
#include "framework/base/file.h"
#include "framework/sound/direct_music.h"
#include "framework/sound/sound_manager.h"
#include "platform/media/movie_window.h"
#include "platform/win32.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "shell/opening/movie_dialog.h"
#include "shell/opening/title_screen.h"
#include "shell/sound/sound_engines.h"
#include "windows/common/window_templates.h"
#include "world/data/data_path.h"
#include "world/model/game.h"

namespace {

constexpr int kLogoTimer = 1, kTitleTimer = 3, kFadeTimer = 4;
// Not a running timer: posted once when the logo movie is missing.
constexpr int kMissingLogoTimer = 5;
constexpr int kOpeningTrack = 11;

RECT workArea() {
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

// Opens and closes the file as the framework's file check does; a missing file throws its error.
void checkFile(const std::string& path) { qkCFile file(path.c_str(), qkCFile::ReadExisting); }

std::string logoPath() { return makeDataPath("Logo.avi", KRVCDataFolderProgram); }

}  // namespace

int KRVCMovieWindow::onMessage(qkCMessage& msg) {
  if (msg.message == WM_LBUTTONDOWN) MCIWndStop(m_hWnd);
  return qkCMCIWnd::onMessage(msg);
}

KRVCOpeningWindow::KRVCOpeningWindow(qkCWindow* mainWindow, KRVCGame& world, KRVCSoundEngines* sound)
    : qkCModelessDialog(KRVC_DLG_EMPTY_POPUP, mainWindow, nullptr), m_pMain(mainWindow), m_world(world), m_pSound(sound) {
  registerSharedWindowTemplates();
}

KRVCOpeningWindow::~KRVCOpeningWindow() = default;

void KRVCOpeningWindow::startTimer(int id, UINT period) {
  SetTimer(m_hWnd, static_cast<UINT_PTR>(id), period, nullptr);
  if (id >= 2) m_bTimer[id - 2] = 1;
}

void KRVCOpeningWindow::stopTimer(int id) {
  KillTimer(m_hWnd, static_cast<UINT_PTR>(id));
  if (id >= 2) m_bTimer[id - 2] = 0;
}

int KRVCOpeningWindow::onInitDialog() {
  SetWindowTextA(m_hWnd, "");
  startLogo();
  return 1;
}

void KRVCOpeningWindow::startLogo() {
  const std::string path = logoPath();
  try {
    checkFile(path);
  } catch (qkCError* error) {
    // A missing logo is reported from the message loop once this dialog is set up, not from inside
    // its set-up: closing the program while the box is up then destroys a finished window.
    delete error;
    PostMessageA(m_hWnd, WM_TIMER, kMissingLogoTimer, 0);
    return;
  }
  m_pLogo = new KRVCMovieWindow(this);
  m_pLogo->create();
  MCIWndChangeStyles(m_pLogo->getHandle(), 10, 10);
  MCIWndOpen(m_pLogo->getHandle(), path.c_str(), 0);
  RECT client;
  GetClientRect(m_pLogo->getHandle(), &client);
  const int w = client.right, h = client.bottom;
  MoveWindow(m_pLogo->getHandle(), 0, 0, w, h, FALSE);
  ShowWindow(m_pLogo->getHandle(), SW_SHOW);
  const RECT work = workArea();
  MoveWindow(m_hWnd, (work.right - work.left - w) / 2, (work.bottom - work.top - h) / 2, w, h, FALSE);
  ShowWindow(m_hWnd, SW_SHOW);
  MCIWndPlay(m_pLogo->getHandle());
  m_bLogoPlaying = 1;
  startTimer(kLogoTimer, 1000);
}

void KRVCOpeningWindow::endLogo() {
  ShowWindow(m_hWnd, SW_HIDE);
  if (m_pLogo) {
    m_pLogo->destroy();
    m_pLogo = nullptr;
  }
  m_bLogoPlaying = 0;
  stopTimer(kLogoTimer);
  playOpening();
}

void KRVCOpeningWindow::playOpening() {
  if (m_pSound) m_pSound->initSoundEngines();
  const std::string path = makeDataPath("Opening.mpg", KRVCDataFolderProgram);
  try {
    checkFile(path);
  } catch (qkCError* error) {
    // Reported once; the title follows without the movie (unless the program closed meanwhile).
    const HWND self = m_hWnd;
    error->report(m_pMain ? m_pMain->getHandle() : nullptr, nullptr);
    delete error;
    if (!IsWindow(self)) return;
    showTitle();
    return;
  }
  std::string music;
  m_world.getMusicFilePath(music, kOpeningTrack);
  if (m_pSound && m_pSound->musicPlayer()) {
    if (m_pSound->musicPlayer()->loadSegment(SoundBgm, music.c_str())) m_pSound->musicPlayer()->play(0, SoundBgm);
  } else if (m_pSound && m_pSound->soundManager() && GetFileAttributesA(music.c_str()) != INVALID_FILE_ATTRIBUTES) {
    try {
      m_pSound->soundManager()->load(music.c_str(), SoundBgm);
      m_pSound->soundManager()->setVolume(SoundBgm, m_world.environment().WaveVolume);
      m_pSound->soundManager()->play(SoundBgm, 1);
    } catch (qkCError* error) {
      delete error;  // the title comes without its music
    }
  }
  const RECT work = workArea();
  // Closing the program while the movie plays destroys this window (and this object) inside the
  // movie's loop: then nothing more is done here.
  const HWND self = m_hWnd;
  playMovie(this, (work.right - work.left - 640) / 2, (work.bottom - work.top - 480) / 2, 0, 0, "Opening.mpg");
  if (!IsWindow(self)) return;
  ShowWindow(m_hWnd, SW_HIDE);
  showTitle();
}

void KRVCOpeningWindow::showTitle() {
  const RECT work = workArea();
  MoveWindow(m_hWnd, (work.right - work.left - KRVCTitleScreen::kWidth) / 2, (work.bottom - work.top - KRVCTitleScreen::kHeight) / 2,
             KRVCTitleScreen::kWidth, KRVCTitleScreen::kHeight, FALSE);
  try {
    m_pTitle = std::make_unique<KRVCTitleScreen>(this, m_world.environment().HEL != 0);
    m_pTitle->showFirst();
  } catch (qkCError* error) {
    // A title picture that cannot be read is reported once; the game goes on without the title.
    const HWND self = m_hWnd;
    error->report(m_pMain ? m_pMain->getHandle() : nullptr, nullptr);
    delete error;
    if (!IsWindow(self)) return;
    m_pTitle.reset();
    handOver();
    return;
  }
  startTimer(kTitleTimer, 1000);
  InvalidateRect(m_hWnd, nullptr, FALSE);
  ShowWindow(m_hWnd, SW_SHOW);
  UpdateWindow(m_hWnd);
}

bool KRVCOpeningWindow::isOpeningMusicPlaying() {
  if (!m_pSound) return false;
  if (m_pSound->musicPlayer()) return m_pSound->musicPlayer()->isPlaying(SoundBgm);
  if (m_pSound->soundManager()) return m_pSound->soundManager()->isPlaying(SoundBgm);
  return false;
}

void KRVCOpeningWindow::stopOpeningMusic() {
  if (!m_pSound) return;
  if (qkCDirectMusic* music = m_pSound->musicPlayer()) {
    music->stop(SoundBgm);
    music->unloadSegment(SoundBgm);
  } else if (qkCSoundManager* sounds = m_pSound->soundManager()) {
    for (int id : {0, 1}) {
      sounds->play(id, 0);
      sounds->remove(id);
    }
  }
}

void KRVCOpeningWindow::handOver() {
  if (m_pMain) PostMessageA(m_pMain->getHandle(), WM_MAIN_GAME_LAYOUT, 0, 0);
}

void KRVCOpeningWindow::onFadeTick() {
  const int c = m_nFade;
  if (c <= 15) {
    m_nFade = c + 1;
    try {
      if (m_pTitle) m_pTitle->fadeTo(c + 1);
    } catch (qkCError* error) {
      delete error;  // a display that cannot present shows the next step
    }
  } else if (c < 51) {
    m_nFade = c + 1;
  } else if (!isOpeningMusicPlaying()) {
    stopTimer(kFadeTimer);
    handOver();
  }
}

int KRVCOpeningWindow::onCommand(qkCMessage&, UINT id, UINT) { return id == IDOK || id == IDCANCEL ? 1 : 0; }

int KRVCOpeningWindow::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_TIMER:
      switch (static_cast<int>(msg.wParam)) {
        case kLogoTimer: {
          char mode[32] = {};
          if (!m_pLogo || MCIWndGetMode(m_pLogo->getHandle(), mode, sizeof mode) != static_cast<LONG>(MCI_MODE_PLAY)) endLogo();
          return 1;
        }
        case kMissingLogoTimer: {
          // Reported once; the opening movie follows unless the program closed meanwhile.
          const HWND self = m_hWnd;
          try {
            checkFile(logoPath());
          } catch (qkCError* error) {
            error->report(m_pMain ? m_pMain->getHandle() : nullptr, nullptr);
            delete error;
          }
          if (IsWindow(self)) endLogo();
          return 1;
        }
        case kTitleTimer:
          stopTimer(kTitleTimer);
          m_nFade = 0;
          startTimer(kFadeTimer, 60);
          return 1;
        case kFadeTimer: onFadeTick(); return 1;
        default: return 1;
      }
    case WM_LBUTTONDOWN:
      if (!m_bLogoPlaying) handOver();
      return 1;
    case WM_PAINT:
      if (m_pTitle) {
        PAINTSTRUCT ps;
        BeginPaint(m_hWnd, &ps);
        try {
          m_pTitle->present(0);
        } catch (qkCError* error) {
          delete error;
        }
        EndPaint(m_hWnd, &ps);
        return 1;
      }
      break;
    case WM_MOVE:
      if (m_pTitle) {
        POINT origin{0, 0};
        ClientToScreen(m_hWnd, &origin);
        m_pTitle->setDisplayOrigin(origin.x, origin.y);
      }
      break;
    case WM_CLOSE:
      // Closing the opening (Alt+F4 on it) closes the program, as the main window's close does; the
      // dialog base would turn it into IDCANCEL.
      if (m_pMain) PostMessageA(m_pMain->getHandle(), WM_CLOSE, 0, 0);
      return 1;
    case WM_DESTROY:
      stopTimer(kLogoTimer);
      for (int id : {2, kTitleTimer, kFadeTimer})
        if (m_bTimer[id - 2]) stopTimer(id);
      stopOpeningMusic();
      // However it goes, the main window must not keep the address of a window that is gone.
      if (KRVCMainWindow* main = KRVCMainWindow::get(); main && main == m_pMain) main->forgetChild(this);
      break;
    default: break;
  }
  return qkCModelessDialog::onMessage(msg);
}

namespace {

qkCWindow* makeOpening(KRVCMainWindow& main, KRVCGameSound* sound) {
  auto* opening = new KRVCOpeningWindow(&main, main.world(), dynamic_cast<KRVCSoundEngines*>(sound));
  if (!opening->create()) return nullptr;
  return opening;
}

}  // namespace

void installOpening() { registerOpeningFactory(&makeOpening); }
