// How the battle step shows a fight: map effects that the map window plays, the friendly-fire
// notice, the battle scene or the simple result window, and the attack forecast window that may
// come before a fight. Every call returns when the display is done; the defaults are a game
// without windows, which shows nothing and fights with the weapons chosen.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/combat/skirmex_participant.h"

struct KRVCCombatRecordData;

// The loss numbers drawn on the map, side 0 the attacker, side 1 the defender.
struct KRVCDamageNumbers {
  struct Entry {
    std::uint8_t shown = 0;
    std::int16_t col = 255;  // as the viewer may see it, 255 hidden
    std::int16_t row = 255;
    std::int16_t strengthBefore = 0;
    std::int16_t strengthAfter = 0;
    std::uint8_t layer = 0;  // the domain of the troop's weapon
  } entries[2];
};

struct KRVCMapEffect {
  enum Kind { DoubleExplosion, MegaBomb, DamageNumbers, Bomb, Explosion } kind = Explosion;
  int col = 255;  // the effect's hex (the firing hex for the double explosion)
  int row = 255;
  int toCol = 255;  // the target hex of the double explosion
  int toRow = 255;
  const KRVCDamageNumbers* numbers = nullptr;
};

class KRVCBattleDisplay {
 public:
  virtual ~KRVCBattleDisplay() = default;
  // Visible and not minimised: fights can be shown.
  virtual bool isMainWindowShown() const { return false; }
  virtual void bringMainWindowToFront() {}
  // Plays the effect on the map and returns when the map window has shown it (at once when there
  // is no map window or the game is not running).
  virtual void showMapEffect(const KRVCMapEffect& effect) {}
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
