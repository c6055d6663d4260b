// How the battle step shows a fight beyond the map effects (which go through the world's display
// hand-offs): the friendly-fire notice, the battle scene or the simple result window, and the
// attack forecast window that may come before a fight. Every call returns when the display is done; the defaults are a game
// without windows, which shows nothing and fights with the weapons chosen.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/combat/skirmex_participant.h"

struct KRVCCombatRecordData;

class KRVCBattleDisplay {
 public:
  virtual ~KRVCBattleDisplay() = default;
  // Visible and not minimised: fights can be shown.
  virtual bool isMainWindowShown() const { return false; }
  virtual void bringMainWindowToFront() {}
  // The friendly-fire notice for the troop; returns when it has been closed.
  virtual void showFriendlyFireNotice(int list, int index) {}
  // Starts the battle scene on the two records (valid until done is set) at the player's effect
  // volume when playSe; done becomes non-zero when the scene has ended or could not start.
  virtual void startBattleScene(const KRVCSkirmexParticipant* participants, bool playSe,
                                std::atomic<int>* done) {
    done->store(1);
  }
  // The simple result window on the world's combat record; returns when it has closed itself.
  virtual void showEasyBattleResult() {}
  // The attack forecast window in its weapon-selection mode; the player may change either side's
  // slot in the record. 0: the player cancelled the fight.
  virtual int chooseAttackWeapons(KRVCCombatRecordData& record) { return 1; }
};
