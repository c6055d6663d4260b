/*
 * Answers whether troops are stored or placed, and rewrites the occupancy layers of each hex when
 * stacking is switched. A layer slot holds a list code and an index into that troop list, and
 * listOfSlot turns the code into the list number the game expects. Both rearrangements change the
 * slots directly and visit each hex once.
 */
#include "windows/rules/rule_troop_state.h"

#include "world/model/game.h"

namespace {

constexpr int kLayers = KRVCHexOccupancy::kLayers;

// The hex layers are walked raw: the game's layer accessors follow the stacking rule that is
// being changed.
template <typename Visit>
void forEachHex(const KRVCGame& game, Visit visit) {
  KRVCMapSize size = game.getMapSize();
  for (int row = 0; row < size.height; ++row)
    for (int col = 0; col < size.width; ++col) visit(col, row);
}

// Codes below kSecondListBase are stored one higher, since 0 marks an empty slot: code 5 means
// list 4. Codes from that base up are used as they are. Callers must rule out 0 first.
int listOfSlot(std::uint16_t value) { return value >= KRVCGame::kSecondListBase ? value : value - 1; }

}  // namespace

bool hasStoredTroop(const KRVCGame& game) {
  // Each country has two lists, one under its own number and one kSecondListBase higher. Records
  // not in use are skipped, whatever their flags say.
  for (int country = 0; country < KRVCGame::kCountries; ++country)
    for (int list : {country, country + KRVCGame::kSecondListBase})
      for (int i = 0; i < game.getTroopCount(list); ++i) {
        const KRVCTroop& troop = game.getTroop(list, i);
        if (troop.m_inUse && (troop.m_flags & KRVCTroop::Stored)) return true;
      }
  return false;
}

// The visitor cannot stop the walk, so the whole map is read even after a troop is found.
bool hasTroopOnMap(const KRVCGame& game) {
  bool found = false;
  forEachHex(game, [&](int col, int row) {
    for (std::uint16_t value : game.getOccupancy(col, row).m_troopList) found = found || value != 0;
  });
  return found;
}

KRVCRuleLocks ruleLocksOf(const KRVCGame& game) { return KRVCRuleLocks{hasStoredTroop(game), hasTroopOnMap(game)}; }

void collapseStacks(KRVCGame& game) {
  forEachHex(game, [&](int col, int row) {
    KRVCHexOccupancy& hex = game.getOccupancy(col, row);
    bool kept = false;
    for (int layer = 0; layer < kLayers; ++layer) {
      std::uint16_t list = hex.m_troopList[layer], index = hex.m_troopIndex[layer];
      if (list == 0) continue;
      // Emptied before the write to layer 0, so that a troop already there is simply put back.
      // With layers 1 and 3 occupied, the troop of 1 ends in layer 0 and the one of 3 is erased.
      hex.m_troopList[layer] = 0;
      hex.m_troopIndex[layer] = 0;
      if (!kept) {
        hex.m_troopList[0] = list;
        hex.m_troopIndex[0] = index;
        kept = true;
      } else {
        game.eraseTroop(listOfSlot(list), index);
      }
    }
  });
}

void spreadStacks(KRVCGame& game) {
  const auto& tables = game.getTables();
  forEachHex(game, [&](int col, int row) {
    KRVCHexOccupancy& hex = game.getOccupancy(col, row);
    std::uint16_t list = hex.m_troopList[0], index = hex.m_troopIndex[0];
    if (list == 0) return;
    int troopList = listOfSlot(list);
    // A slot that points to no existing troop is left as it is, because no weapon can be looked up
    // for it.
    if (!KRVCGame::isValidListCode(troopList) || index >= game.getTroopCount(troopList)) return;
    int layer = tables.getDomain(game.getTroop(troopList, index).m_weapon);
    // Domain 0 already is layer 0, and a domain outside the layers has no slot to move to; both
    // stay put.
    if (layer <= 0 || layer >= kLayers) return;
    hex.m_troopList[0] = 0;
    hex.m_troopIndex[0] = 0;
    hex.m_troopList[layer] = list;
    hex.m_troopIndex[layer] = index;
  });
}
