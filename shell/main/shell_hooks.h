// The world's hooks answered by the main window: notices to the main window, the map and panel
// services, the developer switch, and (through the engine's hooks) the game clock.
#pragma once

#include "engine/clock/engine_hooks.h"

class KRVCMainWindow;

class KRVCShellHooks : public KRVCEngineHooks {
 public:
  explicit KRVCShellHooks(KRVCMainWindow& main) : m_main(main) {}

  void postMainNotice(KRVCMainNotice notice, std::intptr_t wParam, std::intptr_t lParam) override;
  bool canShowNotices() const override;
  void showDefeatNotice(int country, int reason) override;
  void showOccupationNotice(const KRVCBuilding& before, const KRVCBuilding& after) override;
  void showDestructionNotice(const KRVCBuilding& before, const KRVCBuilding& after) override;
  void showRepairNotice(const KRVCBuilding& before, const KRVCBuilding& after) override;
  void showPillboxDestructionNotice(const KRVCPillbox& before, const KRVCPillbox& after) override;
  void refreshMap() override;
  // The panel, the troop list and the side information show a surrendered side's new state.
  void refreshViewsAfterSurrender() override;
  void refreshCountryInfo() override;
  // The game thread's display requests go to the map window; a request counts as shown at once when
  // there is none or the main window is hidden.
  bool postMapDisplay(KRVCDisplayRequest request, std::intptr_t wParam, std::intptr_t lParam, std::uint32_t ticket) override;
  // A demolition hit's explosion: the game thread waits until the map has played it, and a stop
  // meanwhile ends the procedure that waited.
  void showExplosion(int col, int row, int size) override;
  void playSoundEffect(int number) override;
  void playAlertSound() override;
  // The map window's view; a save on the clock's thread gets the copy the window keeps of it.
  bool getViewArea(int& col, int& row, int& width, int& height) const override;
  void* getMainWindow() const override;
  bool isDeveloperMode() const override;
  bool changeAtRest(const std::function<bool()>& change) override;
  void showSelectedTroop(int list, int index, int col, int row) override;
  void showSelectedHex(int col, int row) override;
  // Network play: the host decides; each machine plays its own participant's side.
  bool isHost() const override;
  int getLocalParticipantCountry() const override;
  void sendToHost(int message, const KRVCAllianceMessage& body) override;
  void sendToAll(int message, const KRVCAllianceMessage& body) override;
  // Stopped from the main window's thread, the clock's threads may be sending to its windows or
  // waiting on a fight they show there: this thread answers them until the clock has stopped.
  void stopGameThread() override;

 private:
  KRVCMainWindow& m_main;
};
