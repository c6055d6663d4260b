/*
 * Sets up and plays a match between computer sides in a world the caller owns. startComputerMatch
 * has to succeed first; playMinute is then called until it returns false. A minute pays the
 * economy when due, applies orders, runs the troops and refreshes the side maps, and only then
 * lets the players think, so that they work on the minute's outcome. The game's state lives in the
 * world; the match itself keeps the threat flags that pass from thinking to production planning.
 */
#include "tools/selfplay/headless_match.h"

#include <algorithm>
#include <cstdio>

#include "engine/clock/think_thread.h"
#include "engine/combat/combat_values.h"
#include "engine/economy/market.h"
#include "platform/core/crt_random.h"
#include "world/data/rule_set.h"
#include "world/model/game.h"

bool startComputerMatch(KRVCGame& world, const std::string& mapPath, int sides, unsigned int seed, int days,
                        std::string& error) {
  installCombatRules(world);
  if (!world.loadMapFile(mapPath.c_str())) {
    error = world.getLastFileError();
    return false;
  }
  int chosen = 0;
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    KRVCCountry& c = world.getCountry(s);
    // Sides are taken in index order: with capitals at 0, 2 and 5 and two sides wanted, 0 and 2
    // play and the rest sit out.
    if (chosen < sides && world.findCapitalHex(s).x >= 0) {
      c.m_control = KRVCCountry::Computer;
      c.m_playState = KRVCCountry::InPlay;
      ++chosen;
    } else {
      c.m_control = KRVCCountry::NotTakingPart;
      c.m_playState = KRVCCountry::NotInPlay;
    }
  }
  if (chosen < 2) {
    error = "the map has fewer than two sides with a capital";
    return false;
  }
  // Seeding comes before the pool is filled and the game started, so that the same seed repeats
  // the game.
  platform::crtSrand(seed);
  world.getRandomPool().fill();
  world.getMapInfo().m_dayLimit = days;
  world.startGame(false);
  world.setLocalCountry(-1);
  return true;
}

KRVCHeadlessMatch::KRVCHeadlessMatch(KRVCGame& world) : m_world(world), m_services(world) { m_executor.bind(world); }

void KRVCHeadlessMatch::payEconomy() {
  updateMarketPrices(m_world);
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    if (m_world.isCountryAlive(s)) creditIncome(m_world.getCountry(s), m_world.getIncome(s));
  }
}

bool KRVCHeadlessMatch::playMinute() {
  KRVCGameStatus& status = m_world.getGameStatus();
  const int clock = status.m_clock;
  // The clock counts minutes from 0; minute 0 is left out, so the first hour is recorded at minute
  // 60.
  if (clock != 0 && clock % 60 == 0) {
    m_world.recordTroopStats();
    m_world.recordHourStats();
  }
  if (clock != 0 && clock % 360 == 0) payEconomy();
  m_world.getCommandQueue().flipSelector();
  m_world.getCommandQueue().applyOrders(m_world, m_services, false);
  m_services.clearJammingMarks(m_world);
  m_executor.runMinute(m_world);
  if (status.m_gameOver != 0) return false;
  m_services.updateSideMaps(m_world);
  thinkAll();
  const int dayLimit = m_world.getMapInfo().m_dayLimit;
  // Looks one minute ahead: with a limit of 1 day, clock 1439 gives 1440 / 1440 + 1 = 2 and ends
  // the match with the clock still at 1439. A limit of 0 means none.
  if (dayLimit > 0 && (status.m_clock + 1) / 1440 + 1 > dayLimit) return false;
  ++status.m_clock;
  return winner() < 0;
}

void KRVCHeadlessMatch::thinkAll() {
  int thinking = 0;
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    if (m_world.isCountryAlive(s)) thinking |= 1 << s;
  }
  {
    KRVCThinkPasses passes(m_players, m_world, thinking, m_abort);
    for (int s = 0; s < KRVCGame::kCountries; ++s) {
      // A side that is out gets false without thinking, which clears its flag from an earlier
      // minute.
      m_threat[static_cast<std::size_t>(s)] = ((thinking >> s) & 1) != 0 && m_players.think(m_world, s, m_abort);
    }
  }
  if (!m_world.isRuleOn(KRVCRuleProduction)) return;
  const int interval = std::max(KRVCThinkThread::kMinimumProductionInterval,
                                m_world.getTables().getActionCount(KRVCThinkThread::kProductionIntervalCount));
  int candidates = 0;
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    if (m_world.isCountryAlive(s) && m_world.getCountry(s).m_control == KRVCCountry::Computer) candidates |= 1 << s;
  }
  const int sides = KRVCThinkThread::productionSides(m_world.getGameStatus().m_clock, interval, m_threat, candidates);
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    if ((sides >> s) & 1) m_players.planProduction(m_world, s);
  }
}

// Compares each living side with the first one found, so an allied camp is reported by its lowest
// index; the result is also -1 when no side is alive.
int KRVCHeadlessMatch::winner() const {
  int first = -1;
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    if (!m_world.isCountryAlive(s)) continue;
    if (first < 0) {
      first = s;
    } else if (!m_world.isFriendlyCountry(first, s)) {
      return -1;
    }
  }
  return first;
}

std::string KRVCHeadlessMatch::digest() const {
  std::string out;
  char line[160];
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    if (!m_world.takesPart(s)) continue;
    const KRVCCountry& c = m_world.getCountry(s);
    std::snprintf(line, sizeof(line), "  side %d%s troops %d units %d buildings %d money %d made %d lost %d target %d\n", s,
                  m_world.isCountryAlive(s) ? "" : " (out)", m_world.countLiveTroops(s), m_world.countUnits(s),
                  m_world.countBuildings(s), c.m_money, c.m_unitsProduced, c.m_unitsLost, c.targetCountry);
    out += line;
  }
  return out;
}
