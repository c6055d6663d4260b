// Victory, defeat and elimination: which countries leave the game, what becomes of what they held,
// and when the game is over.
#include "world/model/game.h"

namespace {
// Decides which countries are out, what happens to their property and whether the game has ended.
// Flags raised elsewhere select the checks: fallen headquarters first, then lost troops, then the
// victory labels if the game is still running. A losing side passes through destroyCountry, which
// reads the headquarters building's owner as the heir, so any transfer of the headquarters has to
// come before it. Owner values are country + 1, with 0 for neutral, while alliance masks use the
// bit of the country itself.
enum Outcome { Running = 0, HeadquartersFell = 1, TroopsLost = 2, VictoryLabels = 3 };
enum NoticeReason { NoticeHeadquarters = 0, NoticeTroops = 1, NoticeVictory = 2 };
}  // namespace

void KRVCGame::checkVictory(bool notices) {
  // Taken before anything is destroyed, so that the end of this method can still tell which human
  // sides were in play at the start.
  std::uint8_t aliveBefore = 0;
  for (int c = 0; c < kCountries; ++c) aliveBefore |= isCountryAlive(c) ? 1 << c : 0;
  auto showNotice = [&](int country, int reason) {
    if (!notices || !m_pHooks->canShowNotices()) return;
    if (m_pRedrawMask) m_pRedrawMask->setAll();
    m_pHooks->refreshMap();
    m_pHooks->showDefeatNotice(country, reason);
  };

  int outcome = Running;
  bool fell = false;
  if (m_victoryFlags & HeadquartersFell) {
    for (int c = 0; c < kCountries; ++c) {
      if (!isCountryAlive(c)) continue;
      const KRVCPoint hq = getHqPosition(c);
      bool fallen = hq.x < 0 || !isOnMap(hq.x, hq.y);
      if (!fallen) {
        if (m_tables.getLandCategory(getCell(hq.x, hq.y).m_land) != KRVCLandCapital) {
          fallen = true;
        } else if (const KRVCBuilding* building = findBuildingAt(hq.x, hq.y); building && !building->isIntact()) {
          // The land is still a capital but its building is not intact, so the cell is converted
          // here; a cell that is no longer a capital needs no conversion.
          turnIntoLargeCity(hq.x, hq.y);
          fallen = true;
        }
      }
      if (!fallen) continue;
      showNotice(c, NoticeHeadquarters);
      destroyCountry(c);
      outcome = HeadquartersFell;
      fell = true;
    }
  }
  // Tested after the headquarters pass because destroying a country there can itself raise this
  // flag, through removeTroopsAtBuilding and destroyTroop.
  if (m_victoryFlags & TroopLost) {
    for (int c = 0; c < kCountries; ++c) {
      const int count = getTroopCount(c);
      // A side with no troop records at all is not eliminated by this check.
      if (!isCountryAlive(c) || count == 0) continue;
      if (countActiveTroops(c, 1) != 0 || countPlacementTroops(c) == count) continue;
      showNotice(c, NoticeTroops);
      // This must precede destroyCountry, which would otherwise find the side still owning its
      // headquarters and leave the rest to nobody.
      transferFallenHeadquarters(c);
      destroyCountry(c);
      fell = true;
      if (outcome != HeadquartersFell) outcome = TroopsLost;
    }
  }
  if (fell) {
    int first = -1;
    for (int c = 0; c < kCountries && first < 0; ++c) first = isCountryAlive(c) ? c : -1;
    // Stays true when no country is left alive, so the game then ends without a winner.
    bool allAllied = true;
    for (int c = 0; c < kCountries && first >= 0; ++c) {
      // The first living side is compared with its own mask too, so a country's mask must contain
      // its own bit.
      if (isCountryAlive(c) && !((m_countries[first].m_alliance >> c) & 1)) allAllied = false;
    }
    if (allAllied) {
      for (int c = 0; c < kCountries; ++c) {
        if (isCountryAlive(c)) m_countries[c].m_result = 1;
      }
      m_gameStatus.m_gameOver = static_cast<std::uint8_t>(outcome);
    } else {
      bool humanBefore = false;
      bool humanLeft = false;
      for (int c = 0; c < kCountries; ++c) {
        if (!((aliveBefore >> c) & 1) || m_countries[c].m_control != KRVCCountry::Human) continue;
        humanBefore = true;
        humanLeft |= m_countries[c].m_playState == KRVCCountry::InPlay;
      }
      // Ends the game once the last human side has fallen. A game that had no human side at the
      // start of the check goes on until the survivors are allied.
      if (humanBefore && !humanLeft) m_gameStatus.m_gameOver = static_cast<std::uint8_t>(outcome);
    }
  }
  if ((m_victoryFlags & LabelBuildingChanged) && m_gameStatus.m_gameOver == Running) checkVictoryLabels(showNotice);
}

void KRVCGame::checkVictoryLabels(const std::function<void(int, int)>& showNotice) {
  std::uint16_t owners = 0;  // bit owner value (0 neutral, country + 1)
  const int labels = getLabelCount();
  for (int i = 0; i < labels; ++i) {
    const KRVCMapLabel& label = m_pLabels[i];
    if (label.m_kind != KRVCMapLabel::VictoryCondition) continue;
    if (const KRVCBuilding* b = findBuildingAt(label.m_col, label.m_row)) owners = static_cast<std::uint16_t>(owners | 1 << b->m_owner);
  }
  // One neutral victory building is enough to hold off the end, as is having no building under the
  // labels.
  if (owners == 0 || (owners & 1)) return;
  // Finds the lowest owning country: owners with bits 1 and 3 set means countries 0 and 2, and k
  // stays 0. The test above guarantees that a bit is found.
  int k = 0;
  while (!((owners >> (k + 1)) & 1)) ++k;
  for (int c = 0; c < kCountries; ++c) {
    // Sharing the victory buildings counts as a win only when the other owners are in k's
    // alliance.
    if (((owners >> (c + 1)) & 1) && c != k && !((m_countries[k].m_alliance >> c) & 1)) return;
  }
  m_gameStatus.m_gameOver = VictoryLabels;
  for (int l = 0; l < kCountries; ++l) {
    if (!isCountryAlive(l)) continue;
    if (l == k || ((m_countries[k].m_alliance >> l) & 1)) {
      m_countries[l].m_result = 1;
      showNotice(l, NoticeVictory);
    } else {
      transferFallenHeadquarters(l);
      destroyCountry(l);
      m_countries[l].m_result = 2;
    }
  }
}

void KRVCGame::removeTroopsAtBuilding(KRVCBuilding& building, int captor) {
  for (int s = 0; s < KRVCBuilding::kSlots; ++s) {
    if (building.m_slotList[s] == 0) continue;
    destroyTroop(building.m_slotList[s] - 1, building.m_slotIndex[s]);
    building.m_slotList[s] = 0;
    building.m_slotIndex[s] = 0;
  }
  for (int layer = 0; layer < KRVCHexOccupancy::kLayers; ++layer) {
    KRVCHexOccupancy& o = getOccupancy(building.m_col, building.m_row);
    if (o.m_producingList[layer] == 0) continue;
    const int value = o.m_producingList[layer];
    // Undoes the hex encoding, in which first lists are stored as list + 1 and second lists as
    // they are.
    const int list = value >= kSecondListBase ? value : value - 1;
    const int index = o.m_producingIndex[layer];
    // When a captor is given, troops in production for its friends stay in place.
    if (captor >= 0 && isFriendlyCountry(captor, countryOfList(list))) continue;
    // The list and index were copied out above, so the slot can be emptied before the troop is
    // destroyed.
    o.m_producingList[layer] = 0;
    o.m_producingIndex[layer] = 0;
    destroyTroop(list, index);
  }
}

void KRVCGame::transferFallenHeadquarters(int country) {
  const KRVCPoint hq = getHqPosition(country);
  KRVCBuilding* building = findBuildingAt(hq.x, hq.y);
  if (hq.x < 0 || building == nullptr) return;
  // Kept because the conversion below changes the land, and the transfer record takes both values.
  const int oldLand = building->m_land;
  turnIntoLargeCity(hq.x, hq.y);
  int newOwner = 0;
  // Finds the other side of the capture pair, or 255 if this country is not in it. With the pair 2
  // and 5 and country 5 fallen, other is 2 and the new owner value is 3.
  const int other = m_capturePair[0] == country ? m_capturePair[1] : m_capturePair[1] == country ? m_capturePair[0] : 255;
  if (other < kCountries && !isRuleOn(KRVCRuleCapitalTakenOwner)) newOwner = other + 1;
  recordBuildingTransfer(newOwner, building->m_land, building->m_owner, building->isIntact(), oldLand);
  building->m_owner = static_cast<std::uint8_t>(newOwner);
  removeTroopsAtBuilding(*building);
}

void KRVCGame::destroyCountry(int country) {
  const KRVCPoint hq = getHqPosition(country);
  const KRVCBuilding* hqBuilding = findBuildingAt(hq.x, hq.y);
  int heir = isRuleOn(KRVCRuleCapitalTakenOwner) || hqBuilding == nullptr ? 0 : hqBuilding->m_owner;
  // A capital destroyed rather than taken is still the fallen side's own: nobody inherits.
  if (heir == country + 1) heir = 0;
  for (int i = 0; i < static_cast<int>(m_buildings.size()); ++i) {
    KRVCBuilding& b = m_buildings[i];
    // A headquarters already handed over has a different owner by now and is passed by.
    if (b.m_owner != country + 1) continue;
    b.m_owner = static_cast<std::uint8_t>(heir);
    recordBuildingTransfer(heir, b.m_land, country + 1, b.isIntact(), -1);
    // The heir sees around what it inherits at once, not only from the next minute's visibility.
    if (heir != 0) addBuildingSight(i);
    removeTroopsAtBuilding(b);
  }
  for (int i = 0; i < getTroopCount(country); ++i) {
    KRVCTroop& t = getTroop(country, i);
    if (t.m_inUse == 0) continue;
    if (isOnMap(t.m_col, t.m_row)) {
      const int layer = m_tables.getDomain(t.m_weapon);
      KRVCTroopRef producing;
      // A troop is tied to its hex in one of three ways, as the holder of the layer, as one stored
      // in the building or as one in production, and the matching link is removed before the
      // record is cleared.
      if (isHexLayerHeldBy(t.m_col, t.m_row, layer, country, i)) {
        setHexTroop(t.m_col, t.m_row, layer, 0, 0);
      } else if (t.hasFlag(KRVCTroop::Stored)) {
        if (KRVCBuilding* b = findBuildingAt(t.m_col, t.m_row)) b->removeStationed(country, i);
      } else if (t.getAliveState() == 0 && !isRuleOn(KRVCRuleStoring) &&
                 getHexProducingTroop(t.m_col, t.m_row, layer, producing) && producing.list == country && producing.index == i) {
        setHexProducingTroop(t.m_col, t.m_row, layer, 0, 0);
      }
    }
    const int units = t.getUnits();
    recordLosses(country, t.m_weapon, units);
    m_countries[country].m_unitsLost += units;
    t.m_inUse = 0;
  }
  // Troops of the second list leave the map without being counted as losses.
  const int second = kSecondListBase + country;
  for (int i = 0; i < getTroopCount(second); ++i) {
    KRVCTroop& t = getTroop(second, i);
    if (t.m_inUse == 0) continue;
    const int layer = m_tables.getDomain(t.m_weapon);
    if (isOnMap(t.m_col, t.m_row) && isHexLayerHeldBy(t.m_col, t.m_row, layer, second, i)) setHexTroop(t.m_col, t.m_row, layer, 0, 0);
    t.m_inUse = 0;
  }
  m_firstCounts[country] = 0;
  m_secondCounts[country] = 0;
  std::fill_n(m_firstLists[country].get(), kTroopsPerList, KRVCTroop{});
  std::fill_n(m_secondLists[country].get(), kTroopsPerList, KRVCTroop{});
  m_countries[country].m_playState = KRVCCountry::Destroyed;
  if (isNetworkGame()) {
    // In a network game the beaten player's own machine gets all viewer bits, the same values that
    // updateViewerMasks sets when there is no living local side.
    if (getLocalCountry() == country) m_gameStatus.m_viewerMask = m_gameStatus.m_viewerBit = 255;
    m_pHooks->postMainNotice(KRVCMainNotice::SideButtonsChanged, 0, 0);
  }
}
