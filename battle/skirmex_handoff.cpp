#include "battle/skirmex_handoff.h"

#include "battle/skirmex_scene.h"

KRVCSkirmexHandoff::KRVCSkirmexHandoff(std::function<long()> seVolume) { setSkirmexVolumeSource(std::move(seVolume)); }

void KRVCSkirmexHandoff::start(const KRVCBattleSceneRequest& request) {
  sceneEnded();
  if (request.done == nullptr) return;
  m_done = request.done;
  // A scene that cannot start must not leave the game thread waiting.
  if (request.participants == nullptr || !startSkirmex(request.participants, request.playSe)) sceneEnded();
}

void KRVCSkirmexHandoff::sceneEnded() {
  if (m_done == nullptr) return;
  m_done->store(1);
  m_done = nullptr;
}
