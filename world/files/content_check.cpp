#include "world/files/content_check.h"

#include "world/data/names.h"
#include "world/model/game.h"

std::string checkLandIndex(const KRVCWorldTables& tables, int land) {
  if (land < 0 || land >= tables.getLandCount()) return "地形データにない地形が使われています";
  return {};
}

std::string checkTroopList(const KRVCWorldTables& tables, const KRVCTroop* troops, int count, int width, int height) {
  for (int i = 0; i < count; ++i) {
    const KRVCTroop& t = troops[i];
    if (t.m_inUse == 0) continue;
    if (t.m_weapon >= tables.getWeaponCount()) return "兵器データにない兵器の部隊があります";
    if (t.m_pack >= 4) return "部隊の装備パックが正しくありません";
    // Order codes index the order names (and every order switch) without a check of their own.
    if (t.m_command.code >= KRVC_ACTION_NAME_COUNT) return "部隊の命令が正しくありません";
    if (t.m_col >= width || t.m_row >= height) return "マップの外にいる部隊があります";
  }
  if (!checkTroopCargoLinks(troops, count)) return "部隊の搭載関係が正しくありません";
  return {};
}

std::string checkCarriedTroops(const KRVCTroop* troops, int count) {
  for (int i = 0; i < count; ++i) {
    const KRVCTroop& t = troops[i];
    if (t.m_inUse == 0 || !t.hasFlag(KRVCTroop::Carried)) continue;
    // Such a troop would be on no hex and in no carrier, and locking its chain would write into
    // the free slot.
    if (t.m_carrier == 0 || t.m_carrier > count || troops[t.m_carrier - 1].m_inUse == 0)
      return "搭載元のない搭載中の部隊があります";
  }
  return {};
}

std::string checkLabels(const KRVCMapLabel* labels, int count, int width, int height) {
  for (int i = 0; i < count; ++i) {
    if (labels[i].m_text[0] != 0 && (labels[i].m_col >= width || labels[i].m_row >= height))
      return "マップの外にあるラベルがあります";
  }
  return {};
}
