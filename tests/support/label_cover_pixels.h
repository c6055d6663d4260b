// What a map label's text does to the troop beside it, read from three draws of the same band of the
// map: the troop alone, no troop, and the troop with the label.
#pragma once

#include <cstddef>
#include <vector>

struct TroopPixelsUnderLabel {
  int troopPixels = 0;  // the pixels the troop's picture sets in the band
  int covered = 0;      // of those, the ones the label's draw changed
};

template <class Pixel>
TroopPixelsUnderLabel troopPixelsUnderLabel(const std::vector<Pixel>& troopAlone, const std::vector<Pixel>& noTroop,
                                                const std::vector<Pixel>& withLabel) {
  TroopPixelsUnderLabel count;
  for (std::size_t i = 0; i < withLabel.size(); ++i) {
    if (troopAlone[i] == noTroop[i]) continue;
    ++count.troopPixels;
    count.covered += withLabel[i] != troopAlone[i];
  }
  return count;
}
