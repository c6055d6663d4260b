// The order entry's per-hex marks; every change asks for the hex to be redrawn.
#include "world/model/game.h"

void KRVCGame::setHexMark(int col, int row, int bits) {
  std::uint16_t& word = m_pHexMarks[hexIndex(col, row, getMapSize())];
  // A mark that is already there ends the call, so an unchanged hex is not drawn again.
  if ((word & bits) != 0) return;
  if (m_pRedrawMask) m_pRedrawMask->setBit(col, row);
  word = static_cast<std::uint16_t>(word | bits);
}

void KRVCGame::clearHexMark(int col, int row, int bits) {
  std::uint16_t& word = m_pHexMarks[hexIndex(col, row, getMapSize())];
  if ((word & bits) == 0) return;
  if (m_pRedrawMask) m_pRedrawMask->setBit(col, row);
  // The complement is computed as an int, and the cast brings the result back to the 16 bits of a
  // mark word.
  word = static_cast<std::uint16_t>(word & ~bits);
}

void KRVCGame::clearHexMarkAll(int bits) {
  const KRVCMapSize size = getMapSize();
  for (int row = 0; row < size.height; ++row) {
    // Going through clearHexMark limits the redraw to hexes that carried the mark.
    for (int col = 0; col < size.width; ++col) clearHexMark(col, row, bits);
  }
}

void KRVCGame::setMovingTroopMark(int col, int row, int list, int index) {
  setHexMark(col, row, 0x0080);
  // One pair serves the whole map: a later call replaces it, while the earlier hex keeps its bit.
  m_movingMarkList = list;
  m_movingMarkIndex = index;
}
