// The main window's side of the fights the game thread resolves: it starts the battle scene at the
// player's effect volume and releases the game thread when the scene ends, and it runs the simple
// result window and the forecast window modally on the game thread with itself as owner.
#include "battle/skirmex_scene.h"
#include "engine/combat/combat_record.h"
#include "platform/core/message_queue.h"
#include "shell/main/game_notices.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "windows/battle/attack_forecast_dialog.h"
#include "windows/battle/easy_battle_dialog.h"
#include "world/model/game.h"

void KRVCMainWindow::bringMainWindowToFront() { ::bringMainWindowToFront(); }

void KRVCMainWindow::bringToFrontAndEndIfStopped() {
  bringMainWindowToFront();
  if (!m_world.isRunning()) throw KRVCThinkProcActionExp{};
}

void KRVCMainWindow::showFriendlyFireNotice(int list, int index) {
  if (areFightDisplaysHeld()) return;
  gameNotices().showEventNotice(1, list, index);
}

void KRVCMainWindow::holdFightDisplays(bool hold) {
  m_bFightsHeld = hold;
  if (!hold) return;
  endBattleScene();
  // Also a scene posted but not yet started: its fight goes on at once.
  releaseBattleScene();
}

void KRVCMainWindow::endBattleScene() {
  if (!isBattleSceneRunning()) return;
  if (HWND attacker = getSkirmexWindow(0)) SendMessageA(attacker, WM_SCENE_END, 0, 0);
  if (HWND defender = getSkirmexWindow(1)) SendMessageA(defender, WM_SCENE_END, 0, 0);
}

void KRVCMainWindow::startBattleScene(const KRVCSkirmexParticipant* participants, bool playSe, std::atomic<int>* done) {
  // A window that is gone or going, or whose player asked to close it, shows no scene: the battle
  // step goes on at once.
  if (m_hWnd == nullptr || areFightDisplaysHeld() || m_bCloseAsked.load()) {
    done->store(1);
    return;
  }
  KRVCGame* world = &m_world;
  setSkirmexVolumeSource([world] { return static_cast<long>(world->environment().SeVolume); });
  setBattleSceneDoneFlag(done);
  // A stop's hold that came between the test above and the flag's registration released nothing:
  // asked again now that the flag is there, one of the two releases it.
  if (areFightDisplaysHeld()) {
    releaseBattleScene();
    return;
  }
  // The records stay valid until the flag is set: the battle step waits on it.
  if (!PostMessageA(m_hWnd, WM_MAIN_BATTLE_SCENE, reinterpret_cast<WPARAM>(participants), playSe ? 1 : 0))
    releaseBattleScene();
}

void KRVCMainWindow::showEasyBattleResult() {
  if (areFightDisplaysHeld()) return;
  KRVCEasyBattleDialog dialog(this, m_world);
  dialog.create();
}

int KRVCMainWindow::chooseAttackWeapons(KRVCCombatRecordData& record) {
  // Nobody is there to choose: the fight is called off.
  if (areFightDisplaysHeld()) return 0;
  KRVCCombatRecord working;
  static_cast<KRVCCombatRecordData&>(working) = record;
  KRVCSelAttackArmsDialog dialog(this, m_world, &working, KRVCSelAttackArmsDialog::kWeaponSelection);
  dialog.create();
  record = working;
  return dialog.getResult();
}
