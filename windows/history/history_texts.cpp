/*
 * Turns a logged event into what a history row displays, without drawing anything.
 * historyRowLayout formats time and position, then has one function fill the event column and
 * another the result column, both switching on the event kind. They place pieces through a
 * ColumnWriter, which tracks where the last piece ended so that the next can follow it. The
 * meaning of valueA, side1 and weapon1 changes with the kind, so the two switches must agree on
 * how they read an event. Listing is decided separately, by matching the kind number against a bit
 * mask.
 */
#include "windows/history/history_texts.h"

#include <cstdio>
#include <cstring>

#include "world/rules/production_check.h"

// Bit n of a mask stands for event kind n: 0xc000 switches kinds 14 and 15. The masks do not
// overlap and together cover bits 0 to 23. The option window finds an entry by its box id, so the
// order here is the order of the boxes.
const KRVCHistoryFilter kHistoryFilters[kHistoryFilterCount] = {
    {"生産", 0x800001},  {"目標到達", 0x40000}, {"燃料切れ", 0x600000}, {"戦闘", 0xc000},     {"射撃", 0x80000},
    {"占領", 0x8},       {"変形", 0x4},         {"破壊", 0x1000},       {"修復", 0x2},        {"合流", 0x80},
    {"分散", 0x100},     {"収納", 0x800},       {"搭載", 0x10000},      {"武装交換", 0x40},   {"妨害", 0x2000},
    {"ﾄｰﾁｶ設営", 0x200}, {"架橋", 0x400},       {"補給", 0x10},         {"補充", 0x100020},   {"解散", 0x20000},
};

namespace {

// Every character of the 12-pixel face is 6 pixels per byte.
constexpr int kPixelsPerByte = 6;
// A party's name starts after its 16-pixel icon and one pixel of space.
constexpr int kIconStep = 17;
// The 17-pixel icon step plus the seven bytes of "Unknwon" at 6 pixels each: 17 + 42 = 59.
constexpr int kHiddenPartyWidth = 59;
// Where the first party of the event column starts, and the gap after a joining text.
constexpr int kFirstPartyX = 49;
// Counted from where the joining text starts, not from its end: " vs " is 4 bytes, or 24 pixels.
constexpr int kJoinGap = 24;

// Patterns with a single number ignore b. Output beyond 63 bytes is cut off.
std::string format(const char* pattern, int a, int b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

int textWidth(const std::string& text) { return kPixelsPerByte * static_cast<int>(text.size()); }

// The cast through int16_t keeps the sign, so a half of 0xffff reads as -1 and not as 65535.
int low16(std::uint32_t v) { return static_cast<std::int16_t>(v & 0xffff); }
int high16(std::uint32_t v) { return static_cast<std::int16_t>(v >> 16); }
// Byte 0 is the lowest: for 0x0a080a07, byte 0 is 7 and byte 3 is 10.
int byteAt(std::uint32_t v, int k) { return static_cast<int>((v >> (8 * k)) & 0xff); }

// Lays pieces one after another, each at a given offset from the column's left edge.
class ColumnWriter {
 public:
  explicit ColumnWriter(KRVCHistoryColumn& column) : m_column(column) {}
  int end() const { return m_column.width; }

  void text(int x, std::string text) {
    KRVCHistoryPiece p;
    p.x = x;
    p.text = std::move(text);
    // The width is worked out before add runs, since add moves the text out of p.
    add(p, x + textWidth(p.text));
  }
  // A troop: its icon and, unless iconOnly, its name (the 34-byte block may lack its terminator).
  void party(int x, std::uint8_t side, int weapon, const char* name, int viewerMask, bool iconOnly = false) {
    KRVCHistoryPiece p;
    p.x = x;
    p.country = side & 0x0f;
    p.weapon = weapon;
    // Two conditions hide a troop: the event carries the hidden bit, and the viewer's mask lacks
    // the country's bit. Country 2 is hidden from mask 3 but shown to mask 4; mask 255 shows
    // countries 0 to 7.
    const bool hidden = (side & KRVCActionHistory::kHiddenBit) && !((viewerMask >> p.country) & 1);
    if (hidden) {
      p.kind = KRVCHistoryPiece::HiddenParty;
      if (!iconOnly) p.text = "Unknwon";
      add(p, x + (iconOnly ? 16 : kHiddenPartyWidth));
      return;
    }
    p.kind = KRVCHistoryPiece::Party;
    // strnlen stops at the end of the block when a name fills it completely.
    if (!iconOnly) p.text.assign(name, strnlen(name, KRVCActionHistory::kNameBytes));
    add(p, x + (iconOnly ? 16 : kIconStep + textWidth(p.text)));
  }
  // A terrain packed as owner << 8 | terrain index.
  void terrain(int x, int packed) { terrain(x, packed & 0xff, (packed >> 8) & 0xff); }
  void terrain(int x, int land, int owner) {
    KRVCHistoryPiece p;
    p.kind = KRVCHistoryPiece::Terrain;
    p.x = x;
    p.land = land;
    p.owner = owner;
    add(p, x + 16);
  }
  // Moves the end without adding a piece, for a gap that the next piece should leave.
  void skipTo(int x) { m_column.width = x; }

 private:
  // Takes over the contents of p. The width becomes the end of this piece even if an earlier one
  // reached further, so pieces are to be added from left to right.
  void add(KRVCHistoryPiece& p, int end) {
    m_column.pieces.push_back(std::move(p));
    m_column.width = end;
  }
  KRVCHistoryColumn& m_column;
};

// Fills the event column: a short phrase at 0, then the first party at 49 and, for kinds with two
// parties, a joining text and the other party. A kind without a case leaves the column empty.
void layOutEvent(const KRVCHistoryEvent& e, int viewer, ColumnWriter& out) {
  auto first = [&](int x) { out.party(x, e.side0, e.weapon0, e.name0, viewer); };
  auto second = [&](int x) { out.party(x, e.side1, e.weapon1, e.name1, viewer); };
  auto plain = [&](const char* what) {
    out.text(0, what);
    first(kFirstPartyX);
  };
  auto joined = [&](const char* what, const char* join, bool secondFirst) {
    out.text(0, what);
    secondFirst ? second(kFirstPartyX) : first(kFirstPartyX);
    // Read before the joining text is added, because that call moves the end.
    const int at = out.end();
    out.text(at, join);
    secondFirst ? first(at + kJoinGap) : second(at + kJoinGap);
  };
  // Signed, so that the failure value -1 of merge and split can be compared directly.
  const int value = static_cast<std::int32_t>(e.valueA);
  switch (e.kind) {
    case KRVCHistoryProductionDone: plain("生産完了"); break;
    // For a repair, side1 is not a side: it is the number the new durability is compared with, and
    // the repair is complete when both are equal.
    case KRVCHistoryRepair: plain(low16(e.valueA) == e.side1 ? "修復完了" : "修復実行"); break;
    // The second party is written on the left here, so the arrow leads from it to the first.
    case KRVCHistoryTransform: joined("変形完了", " → ", true); break;
    case KRVCHistoryOccupy: plain(low16(e.valueA) != 0 ? "占領実行" : "占領完了"); break;
    case KRVCHistorySupply: plain(value == 1 ? "補給完了" : "補給不可"); break;
    case KRVCHistoryReplenish: plain(e.weapon1 != 0 ? "補充完了" : "補充実行"); break;
    case KRVCHistoryArmsChange: plain(high16(e.valueA) == low16(e.valueA) ? "交換不可" : "交換完了"); break;
    case KRVCHistoryMerge: plain(value == -1 ? "合流失敗" : "合流完了"); break;
    case KRVCHistorySplit: plain(value == -1 ? "分散失敗" : "分散完了"); break;
    case KRVCHistoryPillbox: plain("設営完了"); break;
    case KRVCHistoryBridge: plain("架橋完了"); break;
    case KRVCHistoryStore: plain("収納完了"); break;
    case KRVCHistoryDestroy: plain(low16(e.valueA) == 0 ? "破壊完了" : "破壊実行"); break;
    case KRVCHistoryJammingEnd: plain("妨害終了"); break;
    case KRVCHistoryBattle: joined("戦闘発生", " vs ", false); break;
    case KRVCHistoryOneSidedBattle: joined("戦闘発生", " → ", false); break;
    case KRVCHistoryBoard: joined("搭載完了", " → ", false); break;
    case KRVCHistoryDisband: plain("部隊解散"); break;
    case KRVCHistoryArrival: plain("目標到達"); break;
    case KRVCHistoryMissileLaunch: {
      out.text(0, "ﾐｻｲﾙ発射");
      // With this bit set the launcher is a building, and weapon0 holds a packed terrain instead
      // of a weapon.
      if (e.side0 & KRVCActionHistory::kBuildingParty) {
        out.terrain(kFirstPartyX, e.weapon0);
        // The icon ends at 49 + 16 = 65; one more pixel matches the spacing of a party's icon.
        out.skipTo(66);
      } else {
        first(kFirstPartyX);
      }
      const int at = out.end();
      out.text(at, " → ");
      // The target is a building (8), a pillbox's hex (9) or a troop of that list.
      if (e.side1 == 8 || e.side1 == 9) out.terrain(at + kJoinGap, e.weapon1);
      else second(at + kJoinGap);
      break;
    }
    case KRVCHistoryReplenishFailed: plain("補充不可"); break;
    // Both kinds share this phrase; the result column tells a crash from a troop that waits.
    case KRVCHistoryCrash:
    case KRVCHistoryOutOfFuel: plain("燃料切れ"); break;
    case KRVCHistoryProductionStart: plain(value != 0 ? "生産失敗" : "生産開始"); break;
    default: break;
  }
}

// Fills the result column from the numbers in valueA. In the "before → after" texts the high half
// is the old value and the low half the new one: 0x00500032 gives 80 → 50.
void layOutResult(const KRVCHistoryEvent& e, int viewer, ColumnWriter& out) {
  const int value = static_cast<std::int32_t>(e.valueA);
  switch (e.kind) {
    case KRVCHistoryRepair:
    case KRVCHistoryDestroy:
      out.terrain(0, e.weapon1);
      out.text(kIconStep, format("耐久度 %d → %d", high16(e.valueA), low16(e.valueA)));
      break;
    case KRVCHistoryOccupy:
      out.terrain(0, e.weapon1);
      if (low16(e.valueA) != 0) {
        out.text(kIconStep, format(" %d → %d", high16(e.valueA), low16(e.valueA)));
      } else {
        out.text(kIconStep, " → ");
        // Placed after the icon step and the arrow, 17 + 24 = 41. Owner 0 means none, so country 2
        // becomes owner 3.
        out.terrain(41, e.weapon1 & 0xff, (e.side0 & 0x0f) + 1);
      }
      break;
    case KRVCHistorySupply:
      if (value == 0) out.text(0, "軍資金不足");
      break;
    case KRVCHistoryReplenishFailed: out.text(0, "軍資金不足"); break;
    case KRVCHistoryProductionStart:
      // The reason comes from a file too: one past the byte names none.
      if (value > 0 && value <= 0xff) out.text(0, productionRefusalShortText(static_cast<KRVCProductionRefusal>(value)));
      break;
    case KRVCHistoryReplenish: out.text(0, format("機数 %d → %d", high16(e.valueA), low16(e.valueA))); break;
    case KRVCHistoryArmsChange:
      // Packs are stored from 0 and shown from 1: halves 0 and 1 give "PACK1 → PACK2". Equal
      // halves mean no exchange, which the event column already says.
      if (high16(e.valueA) != low16(e.valueA)) out.text(0, format("PACK%d → PACK%d", high16(e.valueA) + 1, low16(e.valueA) + 1));
      break;
    case KRVCHistoryMerge:
    case KRVCHistorySplit:
      // After a failure there are no counts to show, so the column stays empty.
      if (value != -1)
        out.text(0, format(e.kind == KRVCHistoryMerge ? "合流後機数 %d  合流元残機数 %d" : "分散後機数 %d  分散元残機数 %d",
                           low16(e.valueA), high16(e.valueA)));
      break;
    case KRVCHistoryStore:
      // Unlike the packed terrain elsewhere, the land is in the high half and the owner in the low
      // half.
      out.terrain(0, high16(e.valueA) & 0xff, low16(e.valueA) & 0xff);
      out.text(kIconStep, "へ収納");
      break;
    case KRVCHistoryBattle: {
      out.party(0, e.side0, e.weapon0, e.name0, viewer, true);
      // Each side uses two bytes, the old strength above the new: 0x0a080a07 gives 10 → 7 for the
      // first party and 10 → 8 for the second.
      out.text(kIconStep, format("%2d → %2d", byteAt(e.valueA, 1), byteAt(e.valueA, 0)));
      const int defender = out.end() + 12;
      out.party(defender, e.side1, e.weapon1, e.name1, viewer, true);
      out.text(defender + kIconStep, format("%2d → %2d", byteAt(e.valueA, 3), byteAt(e.valueA, 2)));
      break;
    }
    case KRVCHistoryOneSidedBattle:
      // Just the second party is shown, with the upper two bytes, because the event has the first
      // one acting on it.
      out.party(0, e.side1, e.weapon1, e.name1, viewer, true);
      out.text(kIconStep, format("%2d → %2d", byteAt(e.valueA, 3), byteAt(e.valueA, 2)));
      break;
    case KRVCHistoryArrival: {
      int at = 0;
      if (value == 4) {
        out.text(0, "要撃行動開始");
        // The fuel text starts 6 pixels after the phrase: six wide characters take 72 pixels, five
        // take 60.
        at = 78;
      } else if (value == 1) {
        out.text(0, "ここに待機");
        at = 66;
      }
      // For an arrival weapon1 carries the remaining fuel, not a weapon.
      out.text(at, format("燃料残 %d", e.weapon1));
      break;
    }
    case KRVCHistoryMissileLaunch: out.text(0, format("残ミサイル数 %d", value)); break;
    case KRVCHistoryCrash: out.text(0, "墜落"); break;
    case KRVCHistoryOutOfFuel: out.text(0, "ここに待機 燃料残 0"); break;
    default: break;
  }
}

// Text made up of blanks alone gives an empty string, which plainText then skips.
std::string trimmedBlanks(const std::string& text) {
  const std::size_t from = text.find_first_not_of(' ');
  if (from == std::string::npos) return "";
  return text.substr(from, text.find_last_not_of(' ') - from + 1);
}

}  // namespace

// Icons without a name add nothing, and the blanks around a joining text are trimmed, so " → "
// between two names does not double the separators.
std::string KRVCHistoryColumn::plainText() const {
  std::string all;
  for (const KRVCHistoryPiece& p : pieces) {
    const std::string text = trimmedBlanks(p.text);
    if (text.empty()) continue;
    if (!all.empty()) all += ' ';
    all += text;
  }
  return all;
}

bool isHistoryEventListed(const KRVCHistoryEvent& e, int viewerMask, std::int32_t kinds) {
  // The limit on kind comes before the shift, because shifting a 32-bit value by 32 or more is
  // undefined.
  return (e.sidesInvolved & viewerMask) != 0 && e.kind < 32 && ((static_cast<std::uint32_t>(kinds) >> e.kind) & 1);
}

KRVCHistoryRowLayout historyRowLayout(const KRVCHistoryEvent& e, int viewerMask) {
  KRVCHistoryRowLayout row;
  const int minute = static_cast<int>(e.minute);
  char text[32];
  // Days count from 1 while the clock starts at 0: minute 1500 gives "02/01:00".
  std::snprintf(text, sizeof text, "%02d/%02d:%02d", minute / 1440 + 1, minute / 60 % 24, minute % 60);
  row.time = text;
  std::snprintf(text, sizeof text, "%03d,%03d", e.col, e.row);
  row.position = text;
  ColumnWriter event(row.event);
  layOutEvent(e, viewerMask, event);
  ColumnWriter result(row.result);
  layOutResult(e, viewerMask, result);
  return row;
}

// Rounds up to whole 6-pixel blanks so that the text is not narrower than the drawing: 100 pixels
// need 17 blanks, or 102.
std::string historyPlaceholder(int width) { return std::string(static_cast<std::size_t>((width + 5) / 6), ' '); }
