// The arithmetic of fighting: attack and defence values and their modifiers, the expected damage of
// an armament slot, the choice of the slot that fires, the reach of a troop's weapons, and the three
// per-fight formulas of the battle step. Everything is 32-bit signed integer arithmetic truncating
// toward zero, and the order of the multiplications and divisions is part of the result: peers must
// agree on every value. Products that could pass 2^31 with odd data are taken in 64 bits with the
// same order of operations.
//
// A troop is (list code, index): 0..7 the first list of country 0..7, 100..107 the second list.
#pragma once

#include "world/rules/combat_rules.h"

class KRVCGame;

// Attack value of the attacker's slot against the target standing on (col, row): 1..999, or the
// armament's own value when that is 0 or less; 0 for an attacker that is not fit for action.
int getAttackValue(const KRVCGame& game, int list, int index, int targetList, int targetIndex, int col, int row, int slot);
// Protection in percent (0..70) that the list's electronic-warfare units give a troop of the domain
// on the hex against guided weapons.
int getEcmCover(const KRVCGame& game, int list, int col, int row, int domain);
int getRankBonus(const KRVCGame& game, int list, int index);
// Support that the troops of the supporting list around (col, row), other than the supporting troop
// itself, give against the encircled troop: 0, or at least 1.
int getEncirclement(const KRVCGame& game, int supportList, int supportIndex, int list, int index, int col, int row);
// Defence of the defender on (col, row) against the attacker whose base target kind is given; not
// clamped (an encirclement above 100 makes it negative).
int getDefenceValue(const KRVCGame& game, int list, int index, int col, int row, int attackerList, int attackerIndex,
                    int attackerBaseKind);
int getFirePower(const KRVCGame& game, int list, int index, int targetList, int targetIndex, int slot);
// Expected units destroyed (tenths for a one-unit target weapon); the volley goes to *volley when given.
int estimateWeaponDamage(const KRVCGame& game, int list, int index, int targetList, int targetIndex, int col, int row,
                         int slot, int* volley = nullptr);

int chooseAttackWeapon(const KRVCGame& game, int list, int index, int targetList, int targetIndex, bool checkRange,
                       bool attackUse, int minimumVolley, bool ballisticOnly);
int chooseWeaponByFlags(const KRVCGame& game, int list, int index, int targetList, int targetIndex, int col, int row,
                        int required, int excluded, int distance, bool ballisticOnly, bool checkRange);
int findDestroyWeapon(const KRVCGame& game, int list, int index, int required, int excluded);
int chooseDestroyWeapon(const KRVCGame& game, int list, int index, int minimumRange, bool skipReloading);

int getMaxWeaponRange(const KRVCGame& game, int list, int index);
int getMaxRangeAgainst(const KRVCGame& game, int list, int index, int kind);
bool canAttackAdjacent(const KRVCGame& game, int list, int index, int kind);
int getMaxDestroyRange(const KRVCGame& game, int list, int index);
int getMaxMissileRange(const KRVCGame& game, int list, int index);
int getMaxMissileDestroyRange(const KRVCGame& game, int list, int index);

// What one side of a fight brings, as the combat record holds it for each of its two entries.
struct KRVCCombatantValues {
  int attackValue = 0;
  int damagePerHit = 0;
  int volley = 0;
  int defenceValue = 0;
};

// Hit chance in percent (1..100) of side against other; the attack value itself when it is 0 or
// less. With random the value is scaled by 95..105 % drawn from the world's pool.
int getHitChance(KRVCGame& game, const KRVCCombatantValues& side, const KRVCCombatantValues& other, bool random);
int getDamagePerHit(KRVCGame& game, const KRVCCombatantValues& side, bool random);
int getExpectedDamage(KRVCGame& game, const KRVCCombatantValues& side, const KRVCCombatantValues& other);

// The engine's answers to the world's weapon questions; installCombatRules puts them on the world.
class KRVCCombatValues : public KRVCCombatRules {
 public:
  explicit KRVCCombatValues(const KRVCGame& game) : m_game(game) {}
  int chooseAttackWeapon(int list, int index, int targetList, int targetIndex, bool checkRange, bool attackUse,
                         int minimumVolley, bool ballisticOnly) const override;
  int chooseWeaponByFlags(int list, int index, int targetList, int targetIndex, int col, int row, int required,
                          int excluded, int distance, bool ballisticOnly, bool checkRange) const override;
  int findDestroyWeapon(int list, int index, int required, int excluded) const override;
  int chooseDestroyWeapon(int list, int index, int minimumRange, bool skipReloading) const override {
    return ::chooseDestroyWeapon(m_game, list, index, minimumRange, skipReloading);
  }
  int estimateWeaponDamage(int list, int index, int targetList, int targetIndex, int col, int row,
                           int slot) const override;
  int getMaxWeaponRange(int list, int index) const override;
  int getMaxRangeAgainst(int list, int index, int kind) const override;
  bool canAttackAdjacent(int list, int index, int kind) const override;
  int getMaxDestroyRange(int list, int index) const override;
  int getMaxMissileRange(int list, int index) const override;
  int getMaxMissileDestroyRange(int list, int index) const override;

 private:
  const KRVCGame& m_game;
};

// Gives the world the engine's combat answers for as long as the world lives.
void installCombatRules(KRVCGame& game);
