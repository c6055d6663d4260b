/*
 * Keeps the fixed name lists in constant arrays and serves them in both directions: linear
 * searches turn data-file text into an index or a carry bit, and getters turn a number back into
 * text or a colour. An entry's position is its number, so inserting or swapping entries changes
 * what stored numbers and enum values mean. The getters index their arrays without a range test
 * and rely on the caller's number being valid.
 */
#include "world/data/names.h"

#include <cstring>

namespace {

const char* const landCategories[] = {
    "基本地形", "河川", "深い河", "凍結河川", "雪原", "浅瀬", "海", "トーチカ", "荒地",
    "道路", "建物", "首都", "大都市", "中都市", "小都市", "空港", "港", "工場",
    "基地", "橋", "油田", "原発", "ミサイル基地", "兵器工場", "ダム", "トンネル", "要塞"};
const char* const domains[] = {"高空", "低空", "地上", "海上", "海中"};
const char* const moveTypes[] = {"高空", "低空", "キャタピラA", "キャタピラB", "キャタピラC", "キャタピラD",
                                 "車両A", "車両B", "車両C", "歩兵A", "歩兵B", "歩兵C",
                                 "海上A", "海上B", "海上C", "海中A", "海中B", "ホバークラフト"};
const char* const weaponRoles[] = {"対空攻撃", "対地攻撃", "対艦攻撃", "空中支援", "地上支援", "海支援",
                                   "占領", "輸送", "補給", "偵察", "弾道ミサイル", "弾頭",
                                   "対潜哨戒", "爆撃", "対潜攻撃", "防空レーダー", "工事", "搭載"};
// Some entries use half-width katakana. The search compares bytes, so "攻撃ﾍﾘ" is found at 13 while
// a full-width spelling would fall back to 0.
const char* const unitClasses[] = {
    "要撃機", "戦闘機", "戦闘攻撃機", "攻撃機", "VTOL", "爆撃機", "電子戦機", "早期警戒機", "偵察機",
    "対潜哨戒機", "輸送機", "給油機", "弾道弾迎撃機", "攻撃ﾍﾘ", "兵員輸送ﾍﾘ", "大型輸送ﾍﾘ", "偵察ﾍﾘ",
    "対潜ﾍﾘ", "哨戒ﾍﾘ", "主力戦車", "歩兵戦闘車", "兵員輸送車", "偵察車", "戦車駆逐車", "自走砲",
    "牽引野砲", "自走ﾛｹｯﾄ砲", "対地ﾐｻｲﾙ車両", "対空車両", "牽引対空砲", "自走対空ﾐｻｲﾙ", "対空ﾐｻｲﾙ車両",
    "対艦ﾐｻｲﾙ車両", "弾道ﾐｻｲﾙ車両", "弾頭", "ﾚｰﾀﾞｰ車両", "補給車", "歩兵", "工作部隊", "司令部", "戦艦",
    "ｲｰｼﾞｽ巡洋艦", "巡洋艦", "ｲｰｼﾞｽ駆逐艦", "駆逐艦", "ﾌﾘｹﾞｰﾄ", "ｺﾙﾍﾞｯﾄ", "高速ﾐｻｲﾙ艇", "空母", "ﾍﾘ空母",
    "揚陸艦", "ﾎﾊﾞｰｸﾗﾌﾄ", "輸送艦", "補給艦", "潜水艦", "戦略型潜水艦", "特殊潜航艇"};
const char* const transportClasses[] = {"なし", "輸送機", "VTOL", "輸送ヘリ", "輸送車両", "輸送艦", "揚陸艦", "ホバークラフト"};
const char* const armamentTypes[] = {"通常", "ﾐｻｲﾙ", "弾道ﾐｻｲﾙ", "対空", "魚雷", "補給", "大砲", "爆弾", "弾頭", "ECM", "工作"};
const char* const targetKinds[] = {"航空機", "ヘリ", "装甲硬", "艦船", "潜水艦", "装甲軟"};

// Each class but the first owns one distinct bit, so several classes can be combined in a single
// byte: "ヘリ" with "歩兵" is 0x20 | 0x02 = 0x22.
const KRVCCarryClassName carryClasses[] = {
    {"なし", 0},      {"艦載機", 0x80}, {"VTOL", 0x40}, {"ヘリ", 0x20},          {"重車両", 0x10},
    {"車両", 0x08}, {"軽車両", 0x04}, {"歩兵", 0x02}, {"ホバークラフト", 0x01}};

const char* const countryColorNames[] = {"BLUE", "RED", "GREEN", "YELLOW", "PURPLE", "CYAN", "ORANGE", "MAGENTA"};
// Indexed by owner code, which is one above the index in countryColorNames: "BLUE" is name 0 but
// colour 1. Both ends hold the same neutral grey.
const KRVCCountryColor countryColors[] = {{198, 198, 198}, {0, 80, 240},  {224, 0, 0},   {0, 160, 80},
                                          {200, 160, 0},   {160, 0, 200}, {0, 200, 240}, {240, 144, 0},
                                          {240, 48, 160},  {198, 198, 198}};
const char* const countryStances[] = {"攻撃重視", "防衛重視", "攻防均等"};
const char* const troopStrategies[] = {"遊撃", "攻撃重視", "防衛重視", "索敵重視", "破壊重視", "占領重視", "修復重視"};
const char* const rankLetters[] = {"Ｅ", "Ｄ", "Ｃ", "Ｂ", "Ａ", "★"};
// Names repeat on purpose of their codes: 2, 3, 22, 30 and 31 all read "移動". Text therefore cannot
// be turned back into an action code.
const char* const actionNames[] = {"なし", "待機", "移動", "移動", "要撃", "攻撃", "射撃", "破壊", "修復", "変形",
                                   "占領", "補給", "補充", "武装交換", "合流", "分散", "搭載", "収納", "解散",
                                   "ﾄｰﾁｶ設営", "架橋", "妨害", "移動", "なし", "生産", "生産", "降伏", "部隊名称",
                                   "補給", "補給", "移動", "移動"};

// These checks stop the build when an entry is lost or added; they cannot notice two entries that
// changed places.
static_assert(std::size(landCategories) == 27);
static_assert(std::size(moveTypes) == KRVC_MOVE_TYPE_COUNT);
static_assert(std::size(weaponRoles) == 18);
static_assert(std::size(unitClasses) == KRVC_UNIT_CLASS_COUNT);
static_assert(std::size(armamentTypes) == 11);
static_assert(std::size(actionNames) == KRVC_ACTION_NAME_COUNT);

}  // namespace

// The spans view the arrays above without copying them, and take their length from the array, so a
// search covers a new entry without further changes.
const KRVCNameTable kLandCategoryNames{landCategories};
const KRVCNameTable kDomainNames{domains};
const KRVCNameTable kMoveTypeNames{moveTypes};
const KRVCNameTable kWeaponRoleNames{weaponRoles};
const KRVCNameTable kUnitClassNames{unitClasses};
const KRVCNameTable kTransportClassNames{transportClasses};
const KRVCNameTable kArmamentTypeNames{armamentTypes};
const KRVCNameTable kTargetKindNames{targetKinds};
const std::span<const KRVCCarryClassName> kCarryClassNames{carryClasses};

// A result of 0 also stands for the first entry: among the domains "海中" gives 4, while both "高空"
// and an unknown word give 0.
int findNameIndex(KRVCNameTable table, const char* text) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (std::strcmp(table[i], text) == 0) return static_cast<int>(i);
  return 0;
}

// Unknown text and "なし" both give 0, so a caller cannot tell them apart.
std::uint8_t findCarryClassBit(const char* text) {
  for (const auto& entry : kCarryClassNames)
    if (std::strcmp(entry.name, text) == 0) return entry.bit;
  return 0;
}

const char* getCountryColorName(int country) { return countryColorNames[country]; }
const KRVCCountryColor& getCountryColor(int ownerCode) { return countryColors[ownerCode]; }
const char* getCountryStanceName(int stance) { return countryStances[stance]; }
const char* getTroopStrategyName(int strategy) { return troopStrategies[strategy]; }
const char* getRankLetter(int rank) { return rankLetters[rank]; }
const char* getActionName(int actionCode) { return actionNames[actionCode]; }
const char* getMoveTypeName(int moveType) { return moveTypes[moveType]; }
const char* getUnitClassName(int unitClass) { return unitClasses[unitClass]; }
