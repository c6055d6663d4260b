// The game clock's lockstep port over the session: the clock's acknowledgements, holds, releases,
// orders and tick batches leave as the game's messages.
#pragma once

#include "engine/clock/engine_ports.h"

class DPlay;

class KRVCNetLockstep : public KRVCLockstepExchange {
 public:
  explicit KRVCNetLockstep(DPlay& session) : m_session(session) {}
  bool isHost() const override;
  int getLocalSide() const override;
  bool isSideJoined(int side) const override;
  void sendTickAck(int bits, int minute) override;
  void sendHold(int bits) override;
  void sendRelease(int bits) override;
  void broadcastHold(int bits) override;
  void broadcastRelease(int bits) override;
  void sendTickBatch(const std::vector<std::uint8_t>& batch) override;
  void sendTroopCommand(int side, int troop, const KRVCTroopCommand& order) override;
  void broadcastSideGiveUp(int side) override;
  void sendSurrender(int side) override;
  void sendGameEnd(int value1, int value2) override;
  void endSession() override;

 private:
  DPlay& m_session;
};
