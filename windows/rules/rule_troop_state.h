// What the placed troops of a game say about rule changes, and the rearrangement of the hex layers
// when the stacking option is switched.
#pragma once

#include "windows/rules/rule_panel.h"

class KRVCGame;

// True when any troop in use is stored in a building.
bool hasStoredTroop(const KRVCGame& game);
// True when any hex layer holds a troop.
bool hasTroopOnMap(const KRVCGame& game);
KRVCRuleLocks ruleLocksOf(const KRVCGame& game);

// Stacking switched off: the troop of each hex's lowest occupied layer moves to layer 0 and the
// troops above it are erased.
void collapseStacks(KRVCGame& game);
// Stacking switched on: the troop in layer 0 of a hex moves to the layer of its weapon's domain.
void spreadStacks(KRVCGame& game);

// What the rule settings dialog asks of the troops of the program that runs it: the game answers
// from its world, the map editor from its document.
class KRVCRuleTroops {
 public:
  virtual ~KRVCRuleTroops() = default;
  virtual bool hasStoredTroop() const = 0;
  virtual bool hasTroopOnMap() const = 0;
  virtual void collapseStacks() = 0;
  virtual void spreadStacks() = 0;
  // The game keeps the stacking option while troops are placed; the map editor rearranges them.
  virtual bool locksStacking() const { return true; }
  KRVCRuleLocks locks() const { return KRVCRuleLocks{hasStoredTroop(), locksStacking() && hasTroopOnMap()}; }
};

class KRVCGameRuleTroops : public KRVCRuleTroops {
 public:
  explicit KRVCGameRuleTroops(KRVCGame& game) : m_game(game) {}
  bool hasStoredTroop() const override { return ::hasStoredTroop(m_game); }
  bool hasTroopOnMap() const override { return ::hasTroopOnMap(m_game); }
  void collapseStacks() override { ::collapseStacks(m_game); }
  void spreadStacks() override { ::spreadStacks(m_game); }

 private:
  KRVCGame& m_game;
};
