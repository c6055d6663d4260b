// Giving the map a new size with its content anchored at a corner, an edge's middle or the centre.
#include <algorithm>

#include "editor/document/document.h"

namespace {

// Where the kept part starts in the old map (source) and in the new one (destination) along one
// axis: position 0 start, 1 middle, 2 end. Divisions round toward zero.
int sourceOffset(int position, int oldSize, int newSize) {
  if (newSize >= oldSize) return 0;
  return position == 1 ? (oldSize - newSize) / 2 : position == 2 ? oldSize - newSize : 0;
}

}  // namespace

void KRVMECDocument::resizeMap(int width, int height, int anchor) {
  if (width < 1 || width > kMaxSize || height < 1 || height > kMaxSize || anchor < 0 || anchor > 8) return;
  const int w = getWidth();
  const int h = getHeight();
  const int a = anchor % 3;
  const int b = anchor / 3;
  const std::vector<KRVCMapHex> old(m_map.hexes.begin(), m_map.hexes.begin() + w * h);

  m_map.info.m_width = static_cast<std::uint8_t>(width);
  m_map.info.m_height = static_cast<std::uint8_t>(height);
  const int sea = getSeaLand();
  std::fill(m_map.hexes.begin(), m_map.hexes.end(), KRVCMapHex{});
  for (int i = 0; i < width * height; ++i) {
    m_map.hexes[i].land = static_cast<std::uint8_t>(sea);
    m_map.hexes[i].image = land(sea).image;
  }
  std::fill(m_map.cells.begin(), m_map.cells.end(), KRVMECCellRecord{});
  std::fill(m_map.marks.begin(), m_map.marks.end(), 0);

  const int sx = sourceOffset(a, w, width);
  const int sy = sourceOffset(b, h, height);
  const int dx = sourceOffset(a, width, w);
  const int dy = sourceOffset(b, height, h);
  for (int j = 0; j < std::min(h, height); ++j)
    for (int i = 0; i < std::min(w, width); ++i) hex(dx + i, dy + j) = old[(sx + i) + (sy + j) * w];

  auto moved = [&](int col, int row) { return KRVCPoint(col - sx + dx, row - sy + dy); };
  int kept = 0;
  for (int i = 0; i < kLabelSlots; ++i) {
    if (!isLabelInUse(i)) continue;
    const KRVCPoint p = moved(m_map.labels[i].m_col, m_map.labels[i].m_row);
    if (!isOnMap(p.x, p.y)) continue;
    KRVCMapLabel l = m_map.labels[i];
    l.m_col = static_cast<std::uint8_t>(p.x);
    l.m_row = static_cast<std::uint8_t>(p.y);
    m_map.labels[kept++] = l;
  }
  std::fill(m_map.labels.begin() + kept, m_map.labels.end(), KRVCMapLabel{});

  for (int side = 0; side < kEditorSides; ++side)
    for (int i = 0; i < m_map.troopCounts[side]; ++i) {
      KRVCTroop& t = m_map.troops[side][i];
      if (t.m_inUse == 0 || t.hasFlag(KRVCTroop::Carried)) continue;
      const KRVCPoint p = moved(t.m_col, t.m_row);
      if (!isOnMap(p.x, p.y)) {
        clearTroopTree(side, i);
        continue;
      }
      t.m_col = static_cast<std::uint8_t>(p.x);
      t.m_row = static_cast<std::uint8_t>(p.y);
      moveCarriedWith(t, side);
    }

  rebuildLabelIndex();
  rebuildTroopCellIndex();
  // Recorded hexes name the old columns and rows.
  clearHistory();
  resetRedrawMask();
  saved = 0;
}
