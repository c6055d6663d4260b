// The troops of a side that hold a claim of one task kind, by target. A try weighs many targets in
// a row, each against every claim on it; the index lets it ask only the troops that hold one instead
// of walking the side's whole list for every target.
#pragma once

#include <span>
#include <vector>

class KRVCGame;
struct KRVCTroop;

class KRVCClaimHolders {
 public:
  // Indexes the troops of the list on the first question, so that a loop that weighs no target
  // costs nothing. Orders issued during a think pass wait in the queue and tasks change only for the
  // troop deciding, so the index holds for that troop's loops of claims; holds() still reads each
  // troop as it stands.
  KRVCClaimHolders(const KRVCGame& world, int list, int kind);

  int getKind() const { return m_kind; }
  // The troops that may hold a claim on the target, in list order.
  std::span<const int> of(int target) const;
  // Whether the troop holds a claim on the target, with its claim (a distance or a cost) when it does:
  // a troop whose order carries the claim names the target in its order, any other one in its task.
  bool holds(const KRVCTroop& troop, int target, int& claim) const;
  // Whether the troop's order itself takes it to the target (its task aside): the occupied hex, the
  // hex in the arguments of a demolition or repair, the troop packed in a supply order's.
  bool isOrderedTo(const KRVCTroop& troop, int target) const;

 private:
  void build() const;

  const KRVCGame& m_world;
  int m_list;
  int m_kind;
  int m_orderCode = 0;   // the order that carries a claim of the kind, 0 none
  int m_orderState = 0;  // the action state in which that order's claim is its work value
  mutable bool m_built = false;
  mutable std::vector<int> m_targets;  // ascending, with m_troops in step
  mutable std::vector<int> m_troops;
};
