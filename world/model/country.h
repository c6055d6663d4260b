// One side (a country in identifiers) and the game's clock and viewpoint, as saved games store them.
#pragma once

#include <cstdint>

#include "world/model/record_io.h"

struct KRVCCountry {
  enum Control : std::uint8_t { NotTakingPart = 0, Human = 1, Computer = 2 };
  enum PlayState : std::uint16_t { NotInPlay = 0, InPlay = 1, Destroyed = 2 };

  char m_name[42] = {};
  std::uint8_t m_aiLevel = 0;
  std::uint8_t m_control = 0;
  std::uint8_t m_alliance = 0;  // bit n: allied with n; the own bit while taking part
  std::uint8_t m_productTypeId = 0;  // the map file's country byte 45
  std::uint8_t m_oldBgm = 0;
  std::uint8_t m_reserved47 = 0;
  std::uint16_t m_troopLimit = 0;
  std::int32_t m_money = 0;
  std::uint16_t m_playState = 0;
  std::uint16_t m_result = 0;
  std::uint8_t m_marketIndex = 0;
  std::uint8_t m_reserved59 = 0;
  std::uint8_t m_reserved60[14] = {};
  // Troops of the computer player that found no carrier; the production rules buy transports by it.
  std::uint16_t transportDemand = 0;
  // The enemy side the computer player works against (8 none); the troop-centred scans' reference.
  std::uint16_t targetCountry = 0;
  std::int32_t m_productionSpending = 0;
  std::int32_t m_enemyTroopsDestroyed = 0;
  std::int32_t m_troopsLost = 0;
  std::int32_t m_buildingsFromNeutral = 0;
  std::int32_t m_buildingsFromEnemies = 0;
  std::int32_t m_buildingsLost = 0;
  std::uint16_t m_bgm = 0;
  std::uint64_t m_moneyReceived = 0;
  std::uint64_t m_moneySpent = 0;
  std::int32_t m_unitsProduced = 0;
  std::int32_t m_unitsLost = 0;

  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(m_name);
    io.field(m_aiLevel);
    io.field(m_control);
    io.field(m_alliance);
    io.field(m_productTypeId);
    io.field(m_oldBgm);
    io.field(m_reserved47);
    io.field(m_troopLimit);
    io.field(m_money);
    io.field(m_playState);
    io.field(m_result);
    io.field(m_marketIndex);
    io.field(m_reserved59);
    io.field(m_reserved60);
    io.field(transportDemand);
    io.field(targetCountry);
    io.field(m_productionSpending);
    io.field(m_enemyTroopsDestroyed);
    io.field(m_troopsLost);
    io.field(m_buildingsFromNeutral);
    io.field(m_buildingsFromEnemies);
    io.field(m_buildingsLost);
    io.field(m_bgm);
    io.field(m_moneyReceived);
    io.field(m_moneySpent);
    io.field(m_unitsProduced);
    io.field(m_unitsLost);
  }
};
static_assert(recordFileSize<KRVCCountry>() == 128);

struct KRVCGameStatus {
  static constexpr int kPathLength = 260;

  std::int32_t m_clock = 0;
  std::int16_t m_localCountry = 0;
  std::uint8_t m_reserved6[2] = {};
  std::uint8_t m_viewerMask = 0;
  std::uint8_t m_viewerBit = 0;
  std::uint8_t m_gameOver = 0;
  std::uint8_t m_reserved11 = 0;
  std::int32_t m_randomCursor[2] = {};
  char m_bgmFiles[8][kPathLength] = {};
  std::int32_t m_allianceTimes[8] = {};

  // An autosave falls on this game minute: the clock is above 0 and a multiple of AutoSaveInterval,
  // read from the settings at every call.
  bool isAutosaveDue() const;

  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(m_clock);
    io.field(m_localCountry);
    io.field(m_reserved6);
    io.field(m_viewerMask);
    io.field(m_viewerBit);
    io.field(m_gameOver);
    io.field(m_reserved11);
    io.field(m_randomCursor);
    io.field(m_bgmFiles);
    io.field(m_allianceTimes);
  }
};
static_assert(recordFileSize<KRVCGameStatus>() == 2132);
