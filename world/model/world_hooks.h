// What the world asks of the subsystems above it: the main and map windows, the network session,
// the game clock thread and the order submission point. The world calls them through this one
// interface; the defaults are what a world without windows or a network session does.
#pragma once

#include <cstdint>
#include <functional>

#include "world/model/display_handshake.h"
#include "world/model/troop_command.h"

struct KRVCBuilding;
struct KRVCPillbox;
class KRVCGameThread;

// Notices the world posts to the main window; the shell maps them to its window messages.
enum class KRVCMainNotice {
  AllianceBusy,      // wParam kind, lParam target
  AllianceRequest,   // wParam kind, lParam proposer
  AllianceResult,    // wParam kind, lParam target x 65536 + proposer
  AllianceRejected,  // wParam kind, lParam target
  SideButtonsChanged,
};

// The network messages of diplomacy: 23 request, 24 busy, 25 question, 26 answer, 27 result.
struct KRVCAllianceMessage {
  int kind = 0;
  int proposer = 0;
  int target = 0;
  bool accepted = false;
};

class KRVCWorldHooks {
 public:
  virtual ~KRVCWorldHooks() = default;

  // Main and map windows.
  virtual void postMainNotice(KRVCMainNotice notice, std::intptr_t wParam, std::intptr_t lParam) {}
  // True when the main window is visible and not minimised, so notices can be shown.
  virtual bool canShowNotices() const { return false; }
  // Shows the defeat notice for a country modally (reason 0 headquarters, 1 troops, 2 victory labels).
  virtual void showDefeatNotice(int country, int reason) {}
  virtual void refreshMap() {}
  // Posts a display request of the game thread to the map window, with the request's number for the
  // answer; false when there is no map window to show it or the main window is hidden, and the
  // request then counts as shown at once.
  virtual bool postMapDisplay(KRVCDisplayRequest request, std::intptr_t wParam, std::intptr_t lParam, std::uint32_t ticket) {
    return false;
  }
  // The main window's alert sound (the money alarm).
  virtual void playAlertSound() {}
  // The building notices, shown modally with the record before and after the action.
  virtual void showOccupationNotice(const KRVCBuilding& before, const KRVCBuilding& after) {}
  virtual void showDestructionNotice(const KRVCBuilding& before, const KRVCBuilding& after) {}
  virtual void showRepairNotice(const KRVCBuilding& before, const KRVCBuilding& after) {}
  virtual void showPillboxDestructionNotice(const KRVCPillbox& before, const KRVCPillbox& after) {}
  // An explosion on the map (size 0 small, 1 large); returns when the map has shown it. A display
  // that finds the game stopped meanwhile throws, so the rest of the effect is not applied.
  virtual void showExplosion(int col, int row, int size) {}
  virtual void playSoundEffect(int number) {}
  // The visible part of the map in hexes; false when there is no map window.
  virtual bool getViewArea(int& col, int& row, int& width, int& height) const { return false; }
  // The main window as the owner of the world's message boxes (null none), and the developer switch.
  virtual void* getMainWindow() const { return nullptr; }
  virtual bool isDeveloperMode() const { return false; }
  // Runs a change that the interface thread makes of the world where the game clock's world stands
  // still (between two minutes, the computer players' pass over); at once without a clock.
  virtual bool changeAtRest(const std::function<bool()>& change) { return change(); }

  // Network session: whether this machine decides diplomacy, the local participant's country
  // (-1 none) and the player id behind a country (-1 none).
  virtual bool isHost() const { return true; }
  virtual int getLocalParticipantCountry() const { return -1; }
  virtual void sendToHost(int message, const KRVCAllianceMessage& body) {}
  virtual void sendToAll(int message, const KRVCAllianceMessage& body) {}
  // The host's alliance result, taken by a running network game's clock to be applied by every
  // machine at the same minute; false when there is none and the result is sent and applied now.
  virtual bool carryAllianceResult(const KRVCAllianceMessage& result) { return false; }

  // The order submission point of a running engine; false when there is none, and the world then
  // queues the order itself as a single-player game does.
  virtual bool submitTroopCommand(int side, int troop, const KRVCTroopCommand& order) { return false; }

  // The game clock thread.
  virtual void startGameThread() {}
  virtual void stopGameThread() {}
  virtual KRVCGameThread* getGameThread() const { return nullptr; }
  // The clock waits for this machine's orders (false without a clock).
  virtual bool isWaitingForLocalCountry() const { return false; }
  virtual void setClockSpeed(int speed) {}
  // The selection cursor reached a troop or a building: the map blinks its hex and the panel shows it.
  virtual void showSelectedTroop(int list, int index, int col, int row) {}
  virtual void showSelectedHex(int col, int row) {}
  // After a surrender: the panel, the troop list and the side information show the new state.
  virtual void refreshViewsAfterSurrender() {}
  // A side's money or totals changed outside the hourly pass: its information window and the panel clock.
  virtual void refreshCountryInfo() {}
  // Ends the command-mode pause of the clock (nothing without a clock).
  virtual void resumeClock() {}
};
