// Who makes a new troop when a production order is applied: the economy's production, which checks
// limits and money and places the troop on its hex or in its building.
#pragma once

class KRVCTroopProducer {
 public:
  virtual ~KRVCTroopProducer() = default;
  // Produces a troop of the weapon for the side at the hex (stored in the building there when
  // stored is set), in slot index when index >= 0, else in any free slot; the troop's index, or -1
  // when nothing was produced.
  virtual int produceTroop(int col, int row, int side, int weapon, bool stored, int index) = 0;
};
