// Visible enemy troops around a troop that it can hit and get within range of, ranked by the damage
// it would deal (or by its margin over the damage it would take back).
#pragma once

#include <cstdint>

#include "world/search/troop_range_scan.h"

class KRVCAttackChanceScan : public KRVCTroopRangeScan {
 public:
  static constexpr int kDamageOnlyMargin = -10;
  using KRVCTroopRangeScan::KRVCTroopRangeScan;
  void setMinimumDamage(int damage) { m_nMinimumDamage = damage; }
  // With the default margin the value is the damage dealt; any other margin ranks by damage dealt
  // minus damage taken, which can be negative.
  void setMinimumMargin(int margin) { m_nMinimumMargin = margin; }
  void setStopAtFirst(bool stop) { m_bStopAtFirst = stop ? 1 : 0; }

 protected:
  void visit(int col, int row) override;
  void end() override { sortByValueDescending(); }

 private:
  bool canGetInRange(const KRVCTroopRef& target, int col, int row) const;

  std::int32_t m_nMinimumDamage = 0;
  std::int32_t m_nMinimumMargin = kDamageOnlyMargin;
  std::uint8_t m_bStopAtFirst = 0;
};
