// The six-hourly economy, the building command and the surrenders of a network game: services of the
// game clock between and at its minutes; and the order of a production the dialog asks for.
#include <algorithm>
#include <cstdint>
#include <mutex>

#include "engine/clock/game_thread.h"
#include "world/data/rule_set.h"
#include "engine/economy/market.h"
#include "engine/economy/production_request.h"
#include "world/model/game.h"

namespace {
constexpr int kMaxMoney = 99999999;
}  // namespace

int computeMarketIndex(int index, int income, std::int64_t spent) {
  // 64-bit throughout, so that no spending wraps the index down to its floor.
  std::int64_t b = spent * 17 / 10;
  if (income > 0) b /= income;
  const std::int64_t next = (3 * static_cast<std::int64_t>(index) + 100 * b) / 4;
  return static_cast<int>(std::clamp<std::int64_t>(next, KRVCMarketMinimum, KRVCMarketMaximum));
}

std::int32_t creditIncome(KRVCCountry& country, int income) {
  const std::int64_t old = country.m_money;
  const std::int64_t now = std::min<std::int64_t>(old + std::max(income, 0), kMaxMoney);
  const std::int32_t credited = static_cast<std::int32_t>(std::max<std::int64_t>(now - old, 0));
  country.m_money = static_cast<std::int32_t>(std::max(now, old));
  country.m_moneyReceived += static_cast<std::uint64_t>(credited);
  return credited;
}

void updateMarketPrices(KRVCGame& world) {
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    if (!world.isCountryAlive(s)) continue;
    KRVCCountry& c = world.getCountry(s);
    if (world.isRuleOn(KRVCRuleMarket)) {
      c.m_marketIndex = static_cast<std::uint8_t>(computeMarketIndex(c.m_marketIndex, world.getIncome(s), c.m_productionSpending));
    }
    c.m_productionSpending = 0;
  }
}

void KRVCGameThread::updateMarketPrices() { ::updateMarketPrices(m_world); }

void KRVCGameThread::payIncome() {
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    if (!m_world.isCountryAlive(s)) continue;
    const int income = m_world.getIncome(s);
    creditIncome(m_world.getCountry(s), income);
    if (ui().isMainWindowShown() && m_world.environment().ShowIncome == 1 && s == m_world.getLocalCountry()) {
      ui().refreshPanelClock();
      // The clock holds while the popup is open, and a game already paused stays paused.
      const bool wasPaused = m_world.isCommandPaused();
      if (!wasPaused) pauseClock(true);
      ui().showIncome(s, income);
      if (!wasPaused) resumeClock();
    }
    ui().refreshCountryInfo();
  }
}

int orderProduction(KRVCGame& world, const KRVCProductionRequest& request) {
  if (request.side < 0 || request.side >= KRVCGame::kCountries || request.weapon < 0 ||
      request.weapon >= world.getTables().getWeaponCount() || !world.isOnMap(request.col, request.row)) {
    return -1;
  }
  // The records are read under the locks the production holds when it makes a troop there.
  int index = -1;
  {
    const std::lock_guard<std::recursive_mutex> queueLock(world.getCommandQueue().getLock());
    const std::lock_guard<std::mutex> lock(world.getCriticalSection());
    index = world.getCommandQueue().findUnclaimedTroopSlot(world, request.side);
  }
  if (index < 0) return -1;
  // Whether the hex, the building's places and the money still serve is decided when the order is
  // applied, on every machine alike; one that fails then is told in the history.
  const int code = world.isRuleOn(KRVCRuleStoring) ? KRVCActionProduceStored : KRVCActionProduce;
  world.issueTroopCommand(request.side, index, request.col, request.row, code, KRVCTroopCommand::Intercept, request.weapon,
                          packProductionArgument({request.pack, false, -1}), false, nullptr);
  return index;
}

void KRVCGameThread::requestBuildingCommand(int col, int row) {
  std::lock_guard<std::mutex> guard(m_buildingCommandLock);
  m_buildingCommandCol = col;
  m_buildingCommandRow = row;
  m_bPauseRequest = true;
}

void KRVCGameThread::requestSurrender(int side) {
  if (side < 0 || side >= KRVCGame::kCountries || !isNetworkGame()) return;
  {
    std::lock_guard<std::mutex> guard(m_controlLock);
    m_surrenderRequests = static_cast<std::uint16_t>(m_surrenderRequests | 1u << side);
  }
  // The notice goes out before any batch that carries the surrender: every machine knows of it
  // should this host go before its batch does.
  if (m_bHost) m_ports.network->broadcastSideGiveUp(side);
  else m_ports.network->sendSurrender(side);
}

void KRVCGameThread::onSurrenderRequest(int side, int senderSide) {
  // A peer gives up only its own side.
  if (side < 0 || side >= KRVCGame::kCountries || (senderSide >= 0 && senderSide != side)) return;
  requestSurrender(side);
}

void KRVCGameThread::onSurrenderNotice(int side) {
  if (side < 0 || side >= KRVCGame::kCountries) return;
  std::lock_guard<std::mutex> guard(m_controlLock);
  m_surrenderRequests = static_cast<std::uint16_t>(m_surrenderRequests | 1u << side);
}

void KRVCGameThread::applySurrender(int side) {
  // A decided game takes nobody out any more; a side already out is not taken out twice.
  if (m_world.getGameStatus().m_gameOver != 0 || !m_world.isCountryAlive(side)) return;
  const int localBefore = m_world.getLocalCountry();
  m_world.takeOutSurrenderedCountry(side);
  {
    std::lock_guard<std::mutex> guard(m_surrenderLock);
    m_pendingSurrenders = static_cast<std::uint16_t>(m_pendingSurrenders | 1 << side);
  }
  ui().sideSurrendered(*this, side, side == localBefore || m_world.getLocalCountry() != localBefore);
}

void KRVCGameThread::finishSurrender(int side) {
  if (side < 0 || side >= KRVCGame::kCountries) return;
  std::lock_guard<std::mutex> guard(m_surrenderLock);
  m_pendingSurrenders = static_cast<std::uint16_t>(m_pendingSurrenders & ~(1 << side));
  if (m_pendingSurrenders == 0) m_surrendersDone.notify_all();
}
