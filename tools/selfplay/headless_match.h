// A game played by computer sides alone, one game minute per call, without windows or threads: the
// steps of the game clock's minute that change the world (orders, the troop pass, the side maps,
// the six-hourly economy), then the computer players' thinking and production as the AI thread
// runs them. The same world, seed and map give the same game.
#pragma once

#include <array>
#include <atomic>
#include <string>

#include "ai/players/computer_players.h"
#include "engine/clock/engine_ports.h"
#include "engine/executor/troop_executor.h"

class KRVCGame;

// Loads the map into the world and starts a game of `sides` computer sides (the first sides that own
// a capital) from the random seed, ending after `days` days; false with the reason in error when
// the map cannot be read or has fewer than two such sides.
bool startComputerMatch(KRVCGame& world, const std::string& mapPath, int sides, unsigned int seed, int days,
                        std::string& error);

class KRVCHeadlessMatch {
 public:
  explicit KRVCHeadlessMatch(KRVCGame& world);
  // Plays the current minute and advances the clock; false once the game is decided or past its
  // day limit.
  bool playMinute();
  // The computer players' part of a minute alone: every side thinks, then the sides due plan.
  void thinkAll();
  // The computer players, to choose how many threads run their searches.
  KRVCComputerPlayers& players() { return m_players; }
  // One line per side: troops, buildings, money, units made and lost.
  std::string digest() const;
  // The winner's side, or -1 while more than one camp is left.
  int winner() const;

 private:
  void payEconomy();

  KRVCGame& m_world;
  KRVCWorldMinuteServices m_services;
  KRVCWorldTroopExecutor m_executor;
  KRVCComputerPlayers m_players;
  std::atomic<bool> m_abort{false};
  std::array<bool, 8> m_threat{};
};
