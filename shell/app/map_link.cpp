/*
 * Supplies the factory that builds the map window for a main window, along with a host object
 * through which the map window reaches the panel, the sound and the game clock. The host forwards
 * its calls and keeps nothing but a reference to the main window. The game thread and the sound
 * engines are looked up anew on each call, so their absence simply turns the request into nothing.
 */
#include "shell/app/map_link.h"

#include <memory>

#include "engine/clock/game_thread.h"
#include "shell/main/developer_mode.h"
#include "shell/main/main_window.h"
#include "shell/map/map_window.h"
#include "shell/map/map_window_host.h"
#include "world/model/game.h"

namespace {

class KRVCMainMapHost : public KRVCMapWindowHost {
 public:
  explicit KRVCMainMapHost(KRVCMainWindow& main) : m_main(main) {}
  bool isMainWindowShown() const override { return m_main.isMainWindowShown(); }
  // The leading :: picks the free function; without it this method would call itself without end.
  bool isDeveloperMode() const override { return ::isDeveloperMode(); }
  void showPanelTroop(int list, int index) override { m_main.showPanelTroop(list, index); }
  void getPanelTroop(int& list, int& index) const override { m_main.getPanelTroop(list, index); }
  void showPanelHex(int col, int row) override { m_main.showPanelHex(col, row); }
  void showPanelTerrainDefence(int on) override { m_main.showPanelTerrainDefence(on); }
  void redrawPanelViewFrame() override { m_main.redrawPanelViewFrame(); }
  void redrawPanel() override { m_main.redrawPanel(); }
  void refreshAllViews() override { m_main.refreshAllViews(); }
  void playSound(int id) override {
    if (KRVCGameSound* sound = m_main.soundEngines()) sound->playSoundEffect(id);
  }
  bool isClockPaused() const override { return m_main.world().isCommandPaused(); }
  void pauseClock() override {
    if (KRVCGameThread* thread = m_main.world().getGameThread()) thread->pauseClock(true);
  }
  bool isWaitingForLocalCountry() const override {
    KRVCGameThread* thread = m_main.world().getGameThread();
    // With no game thread nobody is being waited for, so the answer is false.
    return thread != nullptr && thread->isWaitingForLocalCountry();
  }
  void requestBuildingCommand(int col, int row) override {
    if (KRVCGameThread* thread = m_main.world().getGameThread()) thread->requestBuildingCommand(col, row);
  }
  void openProductionWindow(int col, int row, int side) override { m_main.openProduction(col, row, side); }
  bool isProductionWindowOpen() const override { return m_main.isProductionOpen(); }
  void releaseGameThread() override {
    if (KRVCGameThread* thread = m_main.world().getGameThread()) thread->releaseTick();
  }

 private:
  KRVCMainWindow& m_main;
};

// One main window at a time; its map window's host lives until the next one is made.
std::unique_ptr<KRVCMainMapHost>& currentHost() {
  static std::unique_ptr<KRVCMainMapHost> host;
  return host;
}

KRVCGameMap* makeMapWindow(KRVCMainWindow& main) {
  // Storing the new host destroys the previous one, so an earlier map window must be finished with
  // its host by now. The host comes first because the window's constructor takes it.
  currentHost() = std::make_unique<KRVCMainMapHost>(main);
  // The map window takes its pictures from the program folder.
  auto* map = new KRVCMapWindow(&main, main.world(), *currentHost(), std::string());
  if (!map->createWindow()) {
    // The window is still owned here when its creation fails, so it is deleted and the main window
    // gets null.
    delete map;
    return nullptr;
  }
  return map;
}

}  // namespace

void registerGameMapWindow() { registerMapFactory(makeMapWindow); }
