// What the condition-setting dialog needs of network play while a session is on: the turn and
// join states of the participants, and the senders of side settings, rules and the random pool.
// Network play installs its port while a session runs; without one the dialog is a single-player
// dialog. Also the flag that condition data arrived from the network.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/win_types.h"

struct KRVCRuleValues;

// The session events reach the dialog as network play's WM_NET_EVENT (wParam the event, lParam the
// player); 2 is a player who left.
inline constexpr UINT WM_NET_EVENT_FOR_CONDITIONS = 0x0400 + 10105;
inline constexpr int kConditionEventPlayerLeft = 2;
inline constexpr int kConditionEventSessionLost = 7;

class KRVCConditionNetwork {
 public:
  virtual ~KRVCConditionNetwork() = default;
  virtual bool isHost() const = 0;
  virtual bool isPlaying() const = 0;  // the host has sent the random pool
  virtual int countUsedSlots() const = 0;
  // The local participant's slot (-1 none) and its state (1 setting conditions, 2 joined).
  virtual int getLocalSlot() const = 0;
  virtual int getLocalState() const = 0;
  // The slot of the joined player who holds the side, -1 none.
  virtual int findSideHolder(int side) const = 0;
  bool isSideHeldByJoined(int side) const { return findSideHolder(side) >= 0; }
  virtual bool allJoined() const = 0;
  // The first used slot whose player sets the conditions now, -1 none.
  virtual int findTurnSlot() const = 0;
  virtual bool isSlotUsed(int slot) const = 0;
  virtual std::string getSlotName(int slot) const = 0;  // the display name
  virtual std::string getPlayerName(int slot) const = 0;  // the bare name
  virtual void setLocalSide(int side) = 0;
  virtual void sendSideSettings(int side) = 0;
  virtual void sendRules(const KRVCRuleValues& rules) = 0;
  virtual void sendRandomPool() = 0;
  virtual void postChatNotice(const std::string& text) = 0;
  virtual void setListener(HWND window) = 0;
  virtual void reportLineCut(std::uint32_t player, const char* reason) = 0;
  virtual void playCallSound() = 0;
};

void setConditionNetwork(KRVCConditionNetwork* network);
KRVCConditionNetwork* conditionNetwork();

void notifyConditionsReceived();
void clearConditionsReceived();
bool conditionsReceived();
