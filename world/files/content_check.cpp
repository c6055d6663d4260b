#include "world/files/content_check.h"

#include <algorithm>
#include <cstring>

#include "platform/core/cp932.h"
#include "world/data/names.h"
#include "world/model/game.h"

namespace {
// The next-hex column of a troop whose move waits where it is.
constexpr int kHeldNextHex = 255;
}  // namespace

std::string checkLandIndex(const KRVCWorldTables& tables, int land) {
  if (land < 0 || land >= tables.getLandCount()) return "地形データにない地形が使われています";
  return {};
}

std::string checkTroopList(const KRVCWorldTables& tables, const KRVCTroop* troops, int count, int width, int height) {
  for (int i = 0; i < count; ++i) {
    const KRVCTroop& t = troops[i];
    if (t.m_inUse == 0) continue;
    // Some readers take any non-zero byte for a troop, others only 1: another value would stand on
    // the map, keep its side in the game and yet never be stepped or fought.
    if (t.m_inUse != 1) return "部隊の使用状態が正しくありません";
    if (t.m_weapon >= tables.getWeaponCount()) return "兵器データにない兵器の部隊があります";
    if (t.m_pack >= 4) return "部隊の装備パックが正しくありません";
    // Order codes index the order names (and every order switch) without a check of their own.
    if (t.m_command.code >= KRVC_ACTION_NAME_COUNT) return "部隊の命令が正しくありません";
    if (t.m_col >= width || t.m_row >= height) return "マップの外にいる部隊があります";
    // The next hex of a move in progress (column + 1, 0 none, 255 held) is where the step puts the
    // troop without looking again.
    const bool nextNone = t.m_nextCol == 0 || t.m_nextCol == kHeldNextHex;
    if (!nextNone && (t.m_nextCol > width || t.m_nextRow == 0 || t.m_nextRow > height))
      return "部隊の移動先がマップの外にあります";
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

void endTextField(char* field, std::size_t size, std::size_t maxBytes) {
  const std::size_t limit = strnlen(field, std::min(maxBytes, size - 1));
  std::size_t end = 0;
  while (end < limit) {
    const std::size_t step = cp932::isLeadByte(static_cast<unsigned char>(field[end])) ? 2 : 1;
    if (end + step > limit) break;
    end += step;
  }
  std::fill(field + end, field + size, 0);
}
