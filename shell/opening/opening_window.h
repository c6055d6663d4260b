// The opening: the logo movie, the opening movie with the opening music, and the title, which
// cross-fades from one picture to the other. When the title has been shown and the music has
// ended, or at a click, it asks the main window for the game layout (WM_MAIN_GAME_LAYOUT). Closing
// it closes the program through the main window.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/dialog/dialog.h"
#include "framework/sound/mci_wnd.h"

class KRVCSoundEngines;
class KRVCTitleScreen;
class KRVCGame;

// The logo's movie window; a left click while it plays stops it.
class KRVCMovieWindow : public qkCMCIWnd {
 public:
  explicit KRVCMovieWindow(qkCWindow* parent) : qkCMCIWnd(parent) {}
  int onMessage(qkCMessage& msg) override;
};

class KRVCOpeningWindow : public qkCModelessDialog {
 public:
  // sound: the main window's engines (null plays no music).
  KRVCOpeningWindow(qkCWindow* mainWindow, KRVCGame& world, KRVCSoundEngines* sound);
  ~KRVCOpeningWindow() override;

  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  // Enter and Escape (IDOK, IDCANCEL) do nothing: the dialog base would destroy the opening without
  // handing over, leaving the program with no window shown.
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  std::uint8_t m_bLogoPlaying = 0;
  std::uint8_t m_bTimer[3] = {};  // timers 2, 3 and 4
  std::int32_t m_nFade = 0;
  KRVCMovieWindow* m_pLogo = nullptr;
  std::unique_ptr<KRVCTitleScreen> m_pTitle;

 private:
  void startLogo();
  void endLogo();
  void playOpening();
  void showTitle();
  void onFadeTick();
  bool isOpeningMusicPlaying();
  void stopOpeningMusic();
  void handOver();
  void startTimer(int id, UINT period);
  void stopTimer(int id);

  qkCWindow* m_pMain;
  KRVCGame& m_world;
  KRVCSoundEngines* m_pSound;
};

// What the program installs into the main window's start-up: the opening above.
void installOpening();
