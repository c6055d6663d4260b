#pragma once

// Where a side group's eight alliance boxes stand, in the game's condition dialog and the editor's
// map settings alike: two columns under the "同盟" label. Beside the label a side's group is too
// narrow for "PURPLE" and "ORANGE" to stand apart from the next box and for "MAGENTA" (the 13-pixel
// box, 4 pixels, seven letters: 59 pixels) to end inside the group.
struct KRVCAllianceBoxPlace {
  int x, y, width, height;
};

// Relative to the group's corner; labelTop is where the group's "同盟" label stands.
constexpr KRVCAllianceBoxPlace allianceBoxPlace(int partner, int labelTop) {
  return {10 + 64 * (partner % 2), labelTop + 12 + 12 * (partner / 2), partner % 2 == 0 ? 60 : 62, 12};
}
