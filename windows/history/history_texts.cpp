#include "windows/history/history_texts.h"

#include <cstdio>
#include <cstring>

const KRVCHistoryFilter kHistoryFilters[kHistoryFilterCount] = {
    {"生産", 0x800001},  {"目標到達", 0x40000}, {"燃料切れ", 0x600000}, {"戦闘", 0xc000},     {"射撃", 0x80000},
    {"占領", 0x8},       {"変形", 0x4},         {"破壊", 0x1000},       {"修復", 0x2},        {"合流", 0x80},
    {"分散", 0x100},     {"収納", 0x800},       {"搭載", 0x10000},      {"武装交換", 0x40},   {"妨害", 0x2000},
    {"ﾄｰﾁｶ設営", 0x200}, {"架橋", 0x400},       {"補給", 0x10},         {"補充", 0x100020},   {"解散", 0x20000},
};

namespace {

std::string format(const char* pattern, int a, int b) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

// The 34-byte name block may lack its terminator.
std::string partyName(const char* block) { return std::string(block, strnlen(block, KRVCActionHistory::kNameBytes)); }

std::string party(std::uint8_t side, const char* name, int viewerMask) {
  const bool hidden = (side & KRVCActionHistory::kHiddenBit) && !((viewerMask >> (side & 0x0f)) & 1);
  return hidden ? "Unknwon" : partyName(name);
}

int low16(std::uint32_t v) { return static_cast<std::int16_t>(v & 0xffff); }
int high16(std::uint32_t v) { return static_cast<std::int16_t>(v >> 16); }
int byteAt(std::uint32_t v, int k) { return static_cast<int>((v >> (8 * k)) & 0xff); }

}  // namespace

bool isHistoryEventListed(const KRVCHistoryEvent& e, int viewerMask, std::int32_t kinds) {
  return (e.sidesInvolved & viewerMask) != 0 && e.kind < 32 && ((static_cast<std::uint32_t>(kinds) >> e.kind) & 1);
}

KRVCHistoryRowTexts historyRowTexts(const KRVCHistoryEvent& e, int viewerMask) {
  KRVCHistoryRowTexts row;
  const int minute = static_cast<int>(e.minute);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d:%02d", minute / 1440 + 1, minute / 60 % 24, minute % 60);
  row.time = text;
  std::snprintf(text, sizeof text, "%03d,%03d", e.col, e.row);
  row.position = text;
  const std::string first = party(e.side0, e.name0, viewerMask);
  const std::string second = party(e.side1, e.name1, viewerMask);
  const int value = static_cast<std::int32_t>(e.valueA);
  auto plain = [&](const char* what) { row.event = std::string(what) + " " + first; };
  switch (e.kind) {
    case KRVCHistoryProductionDone: plain("生産完了"); break;
    case KRVCHistoryRepair:
    case KRVCHistoryDestroy: {
      const int before = high16(e.valueA), after = low16(e.valueA);
      if (e.kind == KRVCHistoryRepair) plain(after == static_cast<int>(e.side1) ? "修復完了" : "修復実行");
      else plain(after == 0 ? "破壊完了" : "破壊実行");
      row.result = format("耐久度 %d → %d", before, after);
      break;
    }
    case KRVCHistoryTransform: row.event = "変形完了 " + second + " → " + first; break;
    case KRVCHistoryOccupy: {
      const int before = high16(e.valueA), after = low16(e.valueA);
      plain(after != 0 ? "占領実行" : "占領完了");
      row.result = after != 0 ? format(" %d → %d", before, after) : " → ";
      break;
    }
    case KRVCHistorySupply:
      plain(value == 1 ? "補給完了" : "補給不可");
      if (value == 0) row.result = "軍資金不足";
      break;
    case KRVCHistoryReplenish: {
      const int before = high16(e.valueA), after = low16(e.valueA);
      plain(e.weapon1 != 0 ? "補充完了" : "補充実行");
      row.result = format("機数 %d → %d", before, after);
      break;
    }
    case KRVCHistoryArmsChange: {
      const int before = high16(e.valueA), after = low16(e.valueA);
      plain(before == after ? "交換不可" : "交換完了");
      if (before != after) row.result = format("PACK%d → PACK%d", before + 1, after + 1);
      break;
    }
    case KRVCHistoryMerge:
    case KRVCHistorySplit: {
      const bool merge = e.kind == KRVCHistoryMerge;
      plain(value == -1 ? (merge ? "合流失敗" : "分散失敗") : (merge ? "合流完了" : "分散完了"));
      if (value != -1)
        row.result = format(merge ? "合流後機数 %d  合流元残機数 %d" : "分散後機数 %d  分散元残機数 %d", low16(e.valueA), high16(e.valueA));
      break;
    }
    case KRVCHistoryPillbox: plain("設営完了"); break;
    case KRVCHistoryBridge: plain("架橋完了"); break;
    case KRVCHistoryStore: plain("収納完了"); row.result = "へ収納"; break;
    case KRVCHistoryJammingEnd: plain("妨害終了"); break;
    case KRVCHistoryBattle:
      row.event = "戦闘発生 " + first + " vs " + second;
      row.result = format("%2d → %2d", byteAt(e.valueA, 1), byteAt(e.valueA, 0)) + " " + format("%2d → %2d", byteAt(e.valueA, 3), byteAt(e.valueA, 2));
      break;
    case KRVCHistoryOneSidedBattle:
      row.event = "戦闘発生 " + first + " → " + second;
      row.result = format("%2d → %2d", byteAt(e.valueA, 3), byteAt(e.valueA, 2));
      break;
    case KRVCHistoryBoard: row.event = "搭載完了 " + first + " → " + second; break;
    case KRVCHistoryDisband: plain("部隊解散"); break;
    case KRVCHistoryArrival:
      plain("目標到達");
      row.result = std::string(value == 4 ? "要撃行動開始 " : value == 1 ? "ここに待機 " : "") + format("燃料残 %d", e.weapon1, 0);
      break;
    case KRVCHistoryMissileLaunch:
      row.event = "ﾐｻｲﾙ発射 " + first + " → " + second;
      row.result = format("残ミサイル数 %d", value, 0);
      break;
    case KRVCHistoryReplenishFailed: plain("補充不可"); row.result = "軍資金不足"; break;
    case KRVCHistoryCrash: plain("燃料切れ"); row.result = "墜落"; break;
    case KRVCHistoryOutOfFuel: plain("燃料切れ"); row.result = "ここに待機 燃料残 0"; break;
    case KRVCHistoryProductionStart: plain("生産開始"); break;
    default: break;
  }
  return row;
}
