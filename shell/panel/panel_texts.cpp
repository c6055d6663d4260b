/*
 * Turns a troop's values into what the troop area writes: a warning colour for an amount and one
 * line of text for the order. describeTroopOrder tries its cases in a fixed order and the first
 * that fits supplies the text. The code keeps no state of its own and draws nothing.
 */
#include "shell/panel/panel_texts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "windows/common/text_cells.h"
#include "world/data/names.h"
#include "world/data/weapon.h"
#include "world/model/troop.h"

// For a maximum of 10, values up to 2 are red and up to 5 orange. A maximum of 0 makes 0 red.
COLORREF statusColour(int value, int maximum) {
  if (value <= maximum / 4) return KRVC_RED;
  if (value <= maximum / 2) return KRVC_ORANGE;
  return KRVC_WHITE;
}

namespace {

std::string format(const char* pattern, int value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// Code 7 is tested first because the range below contains it, while it counts only for weapons
// with one of two flags.
bool isShownOrder(int code, const KRVCWeapon& weapon) {
  if (code == 7) return (weapon.flags & (0x100 | 0x1000)) != 0;
  return (code >= 7 && code <= 16) || (code >= 18 && code <= 21) || code == 24 || code == 25 || code == 28;
}

}  // namespace

KRVCTroopOrderLine describeTroopOrder(const KRVCTroop& t, const KRVCWeapon& weapon) {
  KRVCTroopOrderLine line;
  const int code = t.m_command.code;
  if (code == 0 && t.m_jammingCountdown == 0) {
    if (t.getAliveState() == 0) {
      line.kind = KRVCTroopOrderLine::Production;
      line.text = format("生産     要:%3dカウント", t.m_countdown);
    }
    return line;
  }
  line.kind = KRVCTroopOrderLine::Order;
  // Jamming comes first, so it hides whatever order the troop has.
  if (t.m_jammingCountdown > 0) {
    line.text = format("妨害中    残:%2dカウント", t.m_jammingCountdown);
  } else if (t.m_actionState == 8 || t.m_actionState == 28) {
    line.text = format("補給中     残:%2dカウント", t.m_countdown);
  } else if (t.m_actionState == 9) {
    line.text = format("補充中     残:%2dカウント", t.m_countdown);
  } else if (t.getAliveState() == 0) {
    line.text = format("生産中     残:%3dカウント", t.m_countdown);
  } else if (isShownOrder(code, weapon)) {
    std::string name = getActionName(code);
    const int duration = t.getActionDuration();
    const bool inProgress = code == 13 ? t.m_actionState == 11 : t.m_nextCol == 0 && t.m_countdown <= duration;
    if (inProgress) name += "中";
    char text[96];
    std::snprintf(text, sizeof text, "           %s:%2dカウント", inProgress ? "残" : "要", inProgress ? t.m_countdown : duration);
    // The name is laid over the leading spaces.
    std::memcpy(text, name.data(), std::min(name.size(), std::strlen(text)));
    line.text = text;
  }
  return line;
}
