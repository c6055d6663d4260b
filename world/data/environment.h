// The user settings of the game, section "Environment" of the program's INI file.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "framework/base/ini_key.h"

// The key-name table: entry 0 is the section name, then every key in table order.
extern const std::span<const char* const> kEnvironmentKeyNames;

// A key object of section "Environment".
qkCIniKey initEnvironmentKey(const char* keyName);

// A setting that the interface thread and the game thread both read and write (the game speed:
// the player's choice, the host's batch). Each read and write is whole and seen by the other
// thread; copies of the settings copy the value as it stands.
class KRVCSharedSetting {
 public:
  constexpr KRVCSharedSetting(std::int32_t value = 0) : m_value(value) {}
  KRVCSharedSetting(const KRVCSharedSetting& other) : m_value(other.load()) {}
  KRVCSharedSetting& operator=(const KRVCSharedSetting& other) {
    store(other.load());
    return *this;
  }
  KRVCSharedSetting& operator=(std::int32_t value) {
    store(value);
    return *this;
  }
  operator std::int32_t() const { return load(); }
  std::int32_t load() const { return m_value.load(); }
  void store(std::int32_t value) { m_value.store(value); }

 private:
  std::atomic<std::int32_t> m_value;
};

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
  // Held with the running-game flags of the world, but read and written with the others. Written by
  // the game thread too (the host's speed), while the interface thread reads it for the menu.
  KRVCSharedSetting GameSpeed = 4;

  // Reads every held key with its default. A chime interval of 0 or below (a divisor of the game
  // clock) takes the default.
  void read();
  // Writes every held key, whether or not it changed.
  void write() const;
};

// AutoSaveInterval, read at every call; 0 or below gives the default 360 (it divides the clock).
int readAutoSaveInterval();
