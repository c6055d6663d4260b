// The map window's host in the game: the main window's relays, its clock and its production window.
#include "shell/map/game_map_link.h"

#include <memory>

#include "engine/clock/game_thread.h"
#include "platform/core/message_queue.h"
#include "shell/main/window_messages.h"
#include "windows/weapons/arm_change_dialog.h"
#include "shell/main/main_window.h"
#include "shell/main/shell_hooks.h"
#include "shell/map/map_window.h"
#include "world/model/game.h"

namespace {

// Ties the map window and the modeless production window to the main window through small host
// objects. Each host holds just a reference to the main window and passes calls on to it, to its
// sound engines or to the world's game thread. The two window subclasses own their host, so a
// window and its host are freed together. The make functions build host and window and create the
// window; registerGameMapWindow gives both functions to the main window's layout.
class MainWindowMapHost : public KRVCMapWindowHost {
 public:
  explicit MainWindowMapHost(KRVCMainWindow& main) : m_main(main) {}
  bool isMainWindowShown() const override { return m_main.isMainWindowShown(); }
  bool isDeveloperMode() const override { return m_main.worldHooks().isDeveloperMode(); }
  void showPanelTroop(int list, int index) override { m_main.showPanelTroop(list, index); }
  void getPanelTroop(int& list, int& index) const override { m_main.getPanelTroop(list, index); }
  void showPanelHex(int col, int row) override { m_main.showPanelHex(col, row); }
  void showPanelTerrainDefence(int on) override { m_main.showPanelTerrainDefence(on); }
  void redrawPanelViewFrame() override { m_main.redrawPanelViewFrame(); }
  void redrawPanel() override { m_main.redrawPanel(); }
  void refreshAllViews() override { m_main.refreshAllViews(); }
  void playSound(int id) override {
    // Without sound engines the request is dropped silently.
    if (KRVCGameSound* sound = m_main.soundEngines()) sound->playSoundEffect(id);
  }
  void playSoundUnlessPlaying(int id) override {
    if (KRVCGameSound* sound = m_main.soundEngines()) sound->playSoundEffectUnlessPlaying(id);
  }
  // Either pause is enough: the one for commands or the one the user set.
  bool isClockPaused() const override { return world().isCommandPaused() || world().isUserPaused(); }
  void pauseClock() override {
    // With no game thread there is no clock to pause and the call does nothing; the other thread
    // requests here follow the same rule.
    if (KRVCGameThread* thread = world().getGameThread()) thread->pauseClock(true);
  }
  bool isWaitingForLocalCountry() const override { return m_main.isWaitingForLocalCountry(); }
  void requestBuildingCommand(int col, int row) override {
    if (KRVCGameThread* thread = world().getGameThread()) thread->requestBuildingCommand(col, row);
  }
  void openProductionWindow(int col, int row, int side) override { m_main.openProduction(col, row, side); }
  // Posted: the modal production dialog asks from its own loop, which then hands it to the main window.
  void openWeaponInfo(int weapon) override {
    PostMessageA(m_main.getHandle(), WM_MAIN_OPEN_WEAPON_INFO, static_cast<WPARAM>(weapon), 0);
  }
  bool isProductionWindowOpen() const override { return m_main.isProductionOpen(); }
  void releaseGameThread() override {
    if (KRVCGameThread* thread = world().getGameThread()) thread->releaseTick();
  }
  bool isClockPlayingMinute() const override {
    const KRVCGameThread* thread = world().getGameThread();
    // No game thread counts as no minute being played.
    return thread != nullptr && thread->isPlayingMinute();
  }

 private:
  KRVCGame& world() const { return m_main.world(); }
  KRVCMainWindow& m_main;
};

// The map window and its host live together; the window object is held by the main window, which
// destroys it with its window.
class GameMapWindow : public KRVCMapWindow {
 public:
  // The base is constructed before m_pHost, so *host is read while the parameter still owns it;
  // the move then leaves the object at its address. Destruction runs the other way: the host is
  // gone before the base destructor's body runs, which therefore must not call it.
  GameMapWindow(KRVCMainWindow& main, std::unique_ptr<MainWindowMapHost> host)
      : KRVCMapWindow(&main, main.world(), *host, std::string()), m_pHost(std::move(host)) {}

 private:
  std::unique_ptr<MainWindowMapHost> m_pHost;
};

// The modeless production window's host: the main window closes the window.
class ProductionWindowHost : public KRVCProductionHost {
 public:
  explicit ProductionWindowHost(KRVCMainWindow& main) : m_main(main) {}
  // Posted, so the production window's own handler can return before the main window acts on the
  // request.
  void closeProduction() override { PostMessageA(m_main.getHandle(), WM_MAIN_CLOSE_PRODUCTION, 0, 0); }
  void showWeaponInfo(int weapon) override { PostMessageA(m_main.getHandle(), WM_MAIN_OPEN_WEAPON_INFO, static_cast<WPARAM>(weapon), 0); }
  // Gives -1 unless the dialog ended with result 1, so a real pack number must never be -1.
  int choosePack(int weapon, int currentPack) override {
    KRVCArmChangeDialog dialog(&m_main, weapon, currentPack);
    dialog.create();
    return dialog.getResult() == 1 ? dialog.m_chosenPack : -1;
  }

 private:
  KRVCMainWindow& m_main;
};

class GameProductionWindow : public KRVCProductionWindow {
 public:
  // Takes col, row, side while the base wants side, col, row; three ints swap without a compiler
  // error.
  GameProductionWindow(KRVCMainWindow& main, std::unique_ptr<ProductionWindowHost> host, int col, int row, int side)
      : KRVCProductionWindow(&main, main.world(), *host, side, col, row), m_pHost(std::move(host)) {}

 private:
  std::unique_ptr<ProductionWindowHost> m_pHost;
};

// On success the caller gets the raw pointer; when create fails the object, and its host with it,
// is deleted here and null returned.
qkCWindow* makeProductionWindow(KRVCMainWindow& main, int col, int row, int side) {
  auto* window = new GameProductionWindow(main, std::make_unique<ProductionWindowHost>(main), col, row, side);
  if (!window->create()) {
    delete window;
    return nullptr;
  }
  return window;
}

}  // namespace

KRVCGameMap* makeGameMapWindow(KRVCMainWindow& main) {
  auto host = std::make_unique<MainWindowMapHost>(main);
  auto* map = new GameMapWindow(main, std::move(host));
  // The C++ object exists before its window does, so a failed creation must delete it here; nobody
  // else knows it yet.
  if (!map->createWindow()) {
    delete map;
    return nullptr;
  }
  return map;
}

void registerGameMapWindow() {
  registerMapFactory(makeGameMapWindow);
  registerProductionFactory(makeProductionWindow);
}
