/*
 * Finds the hex columns that a label's text rectangle spans on its row and returns, for each but
 * the label's own, the part of the rectangle inside it.
 */
#include "world/model/label_cover.h"

#include <algorithm>

std::vector<KRVCLabelCover> hexesUnderLabel(const RECT& text, int hexLeft, int hexTop, int hexSize) {
  std::vector<KRVCLabelCover> covers;
  const int s = hexSize;
  if (s <= 0 || text.right <= text.left || text.bottom <= text.top) return covers;
  // Rounds down, where plain division rounds towards zero: with s = 32, -1 gives column -1, not
  // the label's own 0.
  const auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  const int first = floorDiv(text.left - hexLeft, s), last = floorDiv(text.right - 1 - hexLeft, s);
  for (int k = first; k <= last; ++k) {
    if (k == 0) continue;
    const RECT area{std::max(static_cast<int>(text.left), hexLeft + k * s), std::max(static_cast<int>(text.top), hexTop),
                    std::min(static_cast<int>(text.right), hexLeft + (k + 1) * s),
                    std::min(static_cast<int>(text.bottom), hexTop + 3 * s / 4)};
    if (area.right > area.left && area.bottom > area.top) covers.push_back(KRVCLabelCover{k, area});
  }
  return covers;
}
