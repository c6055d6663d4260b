// The user settings of the game, section "Environment" of the program's INI file.
#pragma once

#include <cstdint>
#include <span>

#include "framework/base/ini_key.h"

// The key-name table: entry 0 is the section name, then every key in table order.
extern const std::span<const char* const> kEnvironmentKeyNames;

// A key object of section "Environment".
qkCIniKey initEnvironmentKey(const char* keyName);

// The settings the world holds from its construction to its destruction.
struct KRVCEnvironment {
  std::uint8_t ShowFight = 1;
  std::uint8_t FightOnSkirmex = 1;
  std::uint8_t FightOfAll = 0;
  std::uint8_t MapOnTroopNum = 1;
  std::uint8_t MapOnBombAnim = 1;
  std::uint8_t MapOnLabel = 1;
  std::uint8_t MapOnLabelSize = 0;
  std::uint8_t PlayBGM = 1;
  std::uint8_t PlaySE = 1;
  std::uint8_t PlayChime = 0;
  std::int32_t IntervalChime = 6;
  std::uint8_t ShowIncome = 1;
  std::uint8_t TroopCommandFix = 0;
  std::uint8_t MapOnWinLabel = 1;
  std::uint8_t MapOnWinLabelSize = 0;
  std::uint8_t StageNight = 1;
  std::uint8_t MovingFight = 0;
  std::int32_t TroopMoveAnim = 0;
  std::int32_t WaveVolume = 0;
  std::int32_t SeVolume = 0;
  std::uint8_t AutoSave = 0;
  std::uint8_t SelArms = 0;
  std::uint8_t SelArmsKind = 3;
  std::int32_t NetworkCutSecond = 60;
  std::int32_t HistoryOption = -1;
  std::int32_t TroopListOption = -1;
  std::uint8_t ChatBeep = 1;
  std::uint8_t WriteHistory = 0;
  std::uint8_t PlayMoneyAlarm = 0;
  std::int32_t MoneyAlarm = 0;
  std::uint8_t NetworkLog = 0;
  std::uint8_t ShowBuildDialog = 1;
  std::uint8_t ShowAttackForecast = 1;
  std::uint8_t ShowUnitIcon = 1;
  std::uint8_t HEL = 0;
  // Held with the running-game flags of the world, but read and written with the others.
  std::int32_t GameSpeed = 4;

  // Reads every held key with its default. A chime interval of 0 or below (a divisor of the game
  // clock) takes the default.
  void read();
  // Writes every held key, whether or not it changed.
  void write() const;
};

// AutoSaveInterval, read at every call; 0 or below gives the default 360 (it divides the clock).
int readAutoSaveInterval();
