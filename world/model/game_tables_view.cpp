/*
 * Answers the table questions that take a choice or a calculation rather than one field read. The
 * price and the loading check also use the game given to setGame, and each has its own answer
 * while that is null: the price falls back to an index of 100, the loading check says no. Weapon
 * and land numbers index the tables directly, so callers must pass numbers that exist.
 */
#include "world/model/game_tables_view.h"

#include "world/model/game.h"

int KRVCGameTablesView::getProductionPrice(int w, int country) const {
  const unsigned index = m_pGame ? m_pGame->getCountry(country).m_marketIndex : 100u;
  // Multiplying before dividing keeps the precision, and the fraction is dropped: price 7 at index
  // 150 gives 1050 / 100 = 10, so 100 is returned.
  unsigned base = static_cast<unsigned>(weapon(w).price) * index / 100u;
  // A small price at a low index would otherwise round down to 0; this floor makes 10 the lowest
  // result.
  if (base < 1) base = 1;
  return static_cast<int>(base * 10u);
}

bool KRVCGameTablesView::canTransportLoadAt(int w, int col, int row, int country) const {
  if (m_pGame == nullptr || !m_pGame->isOnMap(col, row)) return false;
  const KRVCGame& game = *m_pGame;
  const int category = land(game.getCell(col, row).m_land).category;
  const bool port = category == KRVCLandPort;
  const bool shallows = category == KRVCLandShallows;
  bool terrainSuits = false;
  switch (weapon(w).transportClass) {
    case KRVCTransportAircraft: terrainSuits = land(game.getCell(col, row).m_land).hasFlag(KRVCLandTransportAircraftLoad); break;
    case KRVCTransportVtol: terrainSuits = game.canVtolLoadAt(col, row); break;
    case KRVCTransportHelicopter: terrainSuits = game.canHeliLoadAt(col, row); break;
    case KRVCTransportVehicle: terrainSuits = true; break;
    case KRVCTransportShip: terrainSuits = port; break;
    case KRVCTransportLandingShip: terrainSuits = port || shallows; break;
    case KRVCTransportHovercraft: terrainSuits = port || shallows || game.getMoveCost(col, row, 9) > 0; break;
    default: terrainSuits = weapon(w).unitClass == 49 && port; break;
  }
  if (!terrainSuits) return false;
  // The building on the hex is ignored only when the first rule is off and the second is on; every
  // other combination goes on to the ownership test.
  if (!game.isRuleOn(KRVCRuleStoring) && game.isRuleOn(KRVCRuleLoadingBuildingOwner)) return true;
  const KRVCBuilding* building = game.findBuildingAt(col, row);
  if (building == nullptr) return true;
  if (building->m_owner == 0) return false;
  // Owners are stored one higher than country numbers, with 0 for nobody: an m_owner of 3 is
  // country 2, whose bit 2 is tested in the alliance mask.
  const int owner = building->m_owner - 1;
  return owner == country || ((game.getCountry(country).m_alliance >> owner) & 1) != 0;
}

int KRVCGameTablesView::getMissileWeapon(int w) const {
  // A number beyond the table names no weapon.
  const int missile = weapon(w).missileWeapon - 1;
  // The stored number is one too high, so a stored 0 has already become -1 and passes through as
  // no weapon.
  return missile < getWeaponCount() ? missile : -1;
}

int KRVCGameTablesView::getLandServiceMask(int t, int kind) const {
  switch (kind) {
    case 0: return land(t).refuelMask;
    case 1: return land(t).rearmMask;
    default: return land(t).replenishMask;
  }
}

int KRVCGameTablesView::getSpecialLand(int which) const {
  switch (which) {
    case RoadLand: return m_tables.specialLands.road;
    case LargeCityLand: return m_tables.specialLands.largeCity;
    case PillboxLand: return m_tables.specialLands.pillbox;
    case WastelandLand: return m_tables.specialLands.wasteland;
    case BridgeLand: return m_tables.specialLands.bridge;
    case MissileBaseLand: return m_tables.specialLands.missileBase;
    default: return -1;
  }
}

int KRVCGameTablesView::getActionCount(int k) const {
  // Counts default to 10 until gcnt.dat has been read.
  return m_tables.actionCounts ? m_tables.actionCounts->getCount(k) : 10;
}
