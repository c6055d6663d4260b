// The weapon questions that the world's rule queries ask of combat: which slot would fire, and how
// far a troop's weapons reach. Combat lives in the engine, above the world, so the engine installs
// its implementation on the world (KRVCGame::setCombatRules) before a game runs.
#pragma once

class KRVCCombatRules {
 public:
  virtual ~KRVCCombatRules() = default;

  // Slot 0..4 that the attacker (list, index) would fire at the target, or -1.
  virtual int chooseAttackWeapon(int list, int index, int targetList, int targetIndex, bool checkRange, bool attackUse,
                                 int minimumVolley, bool ballisticOnly) const = 0;
  // The same ranking over the slots whose armament flags hold every bit of required and none of
  // excluded; distance -1 is measured from the troop to (col, row).
  virtual int chooseWeaponByFlags(int list, int index, int targetList, int targetIndex, int col, int row, int required,
                                  int excluded, int distance, bool ballisticOnly, bool checkRange) const = 0;
  // The first loaded slot with demolition power, or -1.
  virtual int findDestroyWeapon(int list, int index, int required, int excluded) const = 0;
  // The strongest loaded demolition slot reaching minimumRange, or -1.
  virtual int chooseDestroyWeapon(int list, int index, int minimumRange, bool skipReloading) const = 0;

  // Expected units the slot destroys of the target standing on (col, row).
  virtual int estimateWeaponDamage(int list, int index, int targetList, int targetIndex, int col, int row,
                                   int slot) const = 0;

  virtual int getMaxWeaponRange(int list, int index) const = 0;
  virtual int getMaxRangeAgainst(int list, int index, int kind) const = 0;
  virtual bool canAttackAdjacent(int list, int index, int kind) const = 0;
  virtual int getMaxDestroyRange(int list, int index) const = 0;
  virtual int getMaxMissileRange(int list, int index) const = 0;
  virtual int getMaxMissileDestroyRange(int list, int index) const = 0;
};
