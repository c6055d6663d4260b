// The main window's half of a fight shown as a battle scene. The game thread posts the request
// (the two participant records, the sound switch and its done flag) and polls the flag; on the
// user-interface thread start() runs the scene at the player's effect volume, and the scene's end
// (WM_SCENE_END at the owner) or a scene that cannot start sets the flag.
#pragma once

#include <atomic>
#include <functional>

#include "battle/skirmex_participant.h"

struct KRVCBattleSceneRequest {
  const KRVCSkirmexParticipant* participants = nullptr;
  bool playSe = false;
  std::atomic<int>* done = nullptr;
};

class KRVCSkirmexHandoff {
 public:
  // seVolume: the player's effect volume (hundredths of a decibel), read whenever a sound starts.
  explicit KRVCSkirmexHandoff(std::function<long()> seVolume);
  // Starts the requested scene; a request while another waits releases the earlier one first.
  void start(const KRVCBattleSceneRequest& request);
  // The scene has ended: the waiting game thread goes on.
  void sceneEnded();
  bool isWaiting() const { return m_done != nullptr; }

 private:
  std::atomic<int>* m_done = nullptr;
};
