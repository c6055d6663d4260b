// The condition dialog's port to the session: the participant table and the senders of the
// condition settings, over one session manager.
#pragma once

#include <functional>

#include "windows/conditions/condition_network.h"

class DPlay;

class KRVCNetConditionPort : public KRVCConditionNetwork {
 public:
  // callSound plays the main window's call (may be empty).
  KRVCNetConditionPort(DPlay& session, std::function<void()> callSound) : m_session(session), m_callSound(std::move(callSound)) {}

  bool isHost() const override;
  bool isPlaying() const override;
  int countUsedSlots() const override;
  int getLocalSlot() const override;
  int getLocalState() const override;
  int findSideHolder(int side) const override;
  bool allJoined() const override;
  int findTurnSlot() const override;
  bool isSlotUsed(int slot) const override;
  std::string getSlotName(int slot) const override;
  std::string getPlayerName(int slot) const override;
  void setLocalSide(int side) override;
  void sendSideSettings(int side) override;
  void sendRules(const KRVCRuleValues& rules) override;
  void sendRandomPool() override;
  void postChatNotice(const std::string& text) override;
  void setListener(HWND window) override;
  void reportLineCut(std::uint32_t player, const char* reason) override;
  void playCallSound() override {
    if (m_callSound) m_callSound();
  }

 private:
  DPlay& m_session;
  std::function<void()> m_callSound;
};
