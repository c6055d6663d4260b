/*
 * Moves the user settings between KRVCEnvironment and the INI file by walking one table that ties
 * each key to a struct member. Reading and writing share that table, so an added setting needs a
 * member and one row there, not code in both directions. The auto-save interval stays outside the
 * table and is fetched on demand.
 */
#include "world/data/environment.h"

namespace {

// Entry 0 must stay the section name, because initEnvironmentKey uses it as such.
const char* const kKeyNames[] = {
    "Environment", "WINTER_GATE", "NewGamePath", "SaveGamePath", "NetworkSaveGamePath", "UserProductPath",
    "ShowTroopList", "ShowCountryInfo", "ShowConditionInfo", "ShowRuleInfo", "ShowActionHistory", "ShowTool",
    "ShowFight", "FightOnSkirmex", "FightOfAll", "MapOnTroopNum", "MapOnBombAnim", "MapOnLabel",
    "MapOnLabelSize", "PlayBGM", "PlaySE", "PlayChime", "IntervalChime", "WaveVolume", "SeVolume", "ShowIncome",
    "TroopCommandFix", "MapOnWinLabel", "MapOnWinLabelSize", "StageNight", "MovingFight", "TroopMoveAnim",
    "AutoSave", "HistoryWinTimeWidth", "HistoryWinPosWidth", "HistoryWinActionWidth", "HistoryWinResultWidth",
    "GameSpeed", "HistoryOption", "TroopListOption", "SelArms", "SelArmsKind", "ChatBeep", "AutoSaveInterval",
    "WriteHistory", "PlayMoneyAlarm", "MoneyAlarm", "NetworkLog", "ShowBuildDialog", "ShowAttackForecast",
    "ShowUnitIcon", "HostName", "PlayerName", "NetworkCutSecond", "HEL"};

// One held setting: its key and where it lives. Bytes hold bools and SelArmsKind (its low byte).
struct HeldSetting {
  // The macros below make this text from the member's name, so renaming a member also changes its
  // INI key and loses the user's stored value.
  const char* key;
  // Exactly one of the three member pointers is set in a row; isBool matters only for a byte
  // member.
  std::uint8_t KRVCEnvironment::*byteField;
  std::int32_t KRVCEnvironment::*intField;
  bool isBool;
  KRVCSharedSetting KRVCEnvironment::*sharedField;
};

#define KRV_BOOL(name) {#name, &KRVCEnvironment::name, nullptr, true, nullptr}
#define KRV_INT(name) {#name, nullptr, &KRVCEnvironment::name, false, nullptr}
#define KRV_BYTE_INT(name) {#name, &KRVCEnvironment::name, nullptr, false, nullptr}
#define KRV_SHARED_INT(name) {#name, nullptr, nullptr, false, &KRVCEnvironment::name}
// In the order in which they are read and written.
const HeldSetting kHeld[] = {
    KRV_BOOL(ShowFight), KRV_BOOL(FightOnSkirmex), KRV_BOOL(FightOfAll), KRV_BOOL(MapOnTroopNum),
    KRV_BOOL(MapOnBombAnim), KRV_BOOL(MapOnLabel), KRV_BOOL(MapOnLabelSize), KRV_BOOL(PlayBGM), KRV_BOOL(PlaySE),
    KRV_BOOL(PlayChime), KRV_INT(IntervalChime), KRV_BOOL(ShowIncome), KRV_BOOL(TroopCommandFix),
    KRV_BOOL(MapOnWinLabel), KRV_BOOL(MapOnWinLabelSize), KRV_BOOL(StageNight), KRV_BOOL(MovingFight),
    KRV_INT(TroopMoveAnim), KRV_INT(WaveVolume), KRV_INT(SeVolume), KRV_BOOL(AutoSave), KRV_SHARED_INT(GameSpeed),
    KRV_INT(HistoryOption), KRV_INT(TroopListOption), KRV_BOOL(SelArms), KRV_BYTE_INT(SelArmsKind),
    KRV_INT(NetworkCutSecond), KRV_BOOL(ChatBeep), KRV_BOOL(WriteHistory), KRV_BOOL(PlayMoneyAlarm),
    KRV_INT(MoneyAlarm), KRV_BOOL(NetworkLog), KRV_BOOL(ShowBuildDialog), KRV_BOOL(ShowAttackForecast),
    KRV_BOOL(ShowUnitIcon), KRV_BOOL(HEL)};
#undef KRV_BOOL
#undef KRV_INT
#undef KRV_BYTE_INT
#undef KRV_SHARED_INT

}  // namespace

const std::span<const char* const> kEnvironmentKeyNames{kKeyNames};

qkCIniKey initEnvironmentKey(const char* keyName) { return qkCIniKey{kKeyNames[0], keyName}; }

void KRVCEnvironment::read() {
  // A fresh object supplies the fallbacks, so reading again with a key absent returns to the
  // initial value, not to the one currently held.
  const KRVCEnvironment defaults;
  for (const HeldSetting& s : kHeld) {
    qkCIniKey key = initEnvironmentKey(s.key);
    // The order of tests selects the storage: shared, then integer, and what remains is a byte,
    // either a bool or a number cut to its low byte (259 becomes 3).
    if (s.sharedField)
      this->*s.sharedField = key.readInt(defaults.*s.sharedField);
    else if (s.intField)
      this->*s.intField = key.readInt(defaults.*s.intField);
    else if (s.isBool)
      this->*s.byteField = key.readBool(defaults.*s.byteField == 1) ? 1 : 0;
    else
      this->*s.byteField = static_cast<std::uint8_t>(key.readInt(defaults.*s.byteField));
  }
  // Checked after the loop because a stored 0 or negative number is a readable value and would not
  // trigger the key's own default.
  if (IntervalChime <= 0) IntervalChime = defaults.IntervalChime;
}

void KRVCEnvironment::write() const {
  // The branches must mirror those in read, so that each key is stored in the form in which it is
  // read back. A bool byte counts as true only when it is exactly 1.
  for (const HeldSetting& s : kHeld) {
    qkCIniKey key = initEnvironmentKey(s.key);
    if (s.sharedField)
      key.writeInt(this->*s.sharedField);
    else if (s.intField)
      key.writeInt(this->*s.intField);
    else if (s.isBool)
      key.writeBool(this->*s.byteField == 1);
    else
      key.writeInt(this->*s.byteField);
  }
}

int readAutoSaveInterval() {
  // The 360 here covers an absent key; the next line covers a stored value such as 0 or -5.
  int interval = initEnvironmentKey("AutoSaveInterval").readInt(360);
  return interval > 0 ? interval : 360;
}
