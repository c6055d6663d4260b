// Building the order block at the single submission point.
#include <algorithm>

#include "world/model/game.h"

namespace {
// Orders that act on their target without going there: the target is no destination.
bool aimsWithoutDestination(int code, int argument2) {
  switch (code) {
    case 6:   // fire
    case 11:  // supply
    case 14:  // merge
    case 16:  // board
    case 30:  // approach a troop
    case 31:  // escort a troop
      return true;
    case 13:  // change arms at a partner
      return argument2 > 0;
    default:
      return false;
  }
}
}  // namespace

void KRVCGame::issueTroopCommand(int side, int troop, int targetCol, int targetRow, int code, int flags, int argument1,
                                 int argument2, bool computer, const std::vector<KRVCPoint>* waypoints) {
  KRVCTroopCommand order;
  order.code = static_cast<std::uint16_t>(code);
  order.targetCol = static_cast<std::int16_t>(targetCol);
  order.targetRow = static_cast<std::int16_t>(targetRow);
  order.argument1 = argument1;
  order.argument2 = argument2;
  constexpr int kWaypoints = KRVCTroopCommand::kPointCount - 1;
  int used = 0;
  if (!computer) {
    order.flags = static_cast<std::uint16_t>(flags | KRVCTroopCommand::Player);
    // The route's end is the order's target, not a way-point.
    if (waypoints != nullptr && !waypoints->empty()) used = std::min<int>(kWaypoints, static_cast<int>(waypoints->size()) - 1);
  } else {
    order.flags = static_cast<std::uint16_t>(flags | KRVCTroopCommand::Intercept);
    if (waypoints != nullptr) used = std::min<int>(kWaypoints, static_cast<int>(waypoints->size()));
  }
  for (int i = 0; i < used; ++i) order.points[i] = KRVCPoint((*waypoints)[i].x + 1, (*waypoints)[i].y + 1);

  const KRVCPoint target(targetCol + 1, targetRow + 1);
  if (aimsWithoutDestination(code, argument2)) {
    for (int i = kWaypoints - 1; i >= 0; --i) {
      if (order.points[i] == target) {
        order.points[i] = KRVCPoint(0, 0);
        break;
      }
    }
  } else {
    order.points[kWaypoints] = target;
  }
  issueTroopCommand(side, troop, order);
}
