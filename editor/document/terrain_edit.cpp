// The terrain operations behind the map window's tools, hex by hex, and the clean-ups before saving
// and after importing. Each records the hex for undo before it changes anything.
#include <algorithm>
#include <vector>

#include "editor/document/document.h"

namespace {

// Changes the map's hexes: painting land, adding river lines and road links, copying areas and
// rebuilding the link bits. The paint methods keep one order: record the hex, remove a building
// together with its stored troops, write the new land, then mark the redraw and clear the saved
// flag if something changed. Links are one bit per direction and each hex holds only its own half,
// so a full link between two hexes is a bit in both.
constexpr int kBallisticVehicleClass = 33;
constexpr int kWarheadClass = 34;
constexpr int kHovercraftMoveType = 17;
constexpr int kPlainLandFlag = 0x08;
constexpr int kDefaultMissileInterval = 5;
constexpr int kDefaultMissileCount = 2;

bool isLinearCategory(int c) {
  return c == KRVCLandRiver || c == KRVCLandDeepRiver || c == KRVCLandFrozenRiver || c == KRVCLandRoad;
}
bool isRiverCategory(int c) { return c == KRVCLandRiver || c == KRVCLandDeepRiver || c == KRVCLandFrozenRiver; }

}  // namespace

namespace {

// Covers the fields a paint stroke can change; the paint methods compare the hex before and after
// with it to decide whether the map counts as unsaved.
bool sameHex(const KRVCMapHex& a, const KRVCMapHex& b) {
  return a.land == b.land && a.owner == b.owner && a.image == b.image && a.roads == b.roads && a.lines == b.lines &&
         a.missileKind == b.missileKind && a.missileInterval == b.missileInterval && a.missileCount == b.missileCount;
}

}  // namespace

// Must run while the hex still holds the old land and owner, since both are read here for the
// host's notice. The stored troops are recorded as part of the caller's undo step, so the caller
// pushes the hex first: that record also holds the stored mark which the deletion clears.
void KRVMECDocument::removeBuildingAt(int col, int row) {
  const KRVCMapHex& h = hex(col, row);
  if (!isBuildingLand(h.land)) return;
  if (deleteStoredTroops(col, row)) m_pHost->refreshTroopList();
  m_pHost->notifyBuildingRemoved(h.land, h.owner);
}

// The result tells whether a victory label lost its kind, not whether the hex was painted. Linear
// lands are turned away here, before any change; paintLinearTerrain sets those together with their
// direction bits.
bool KRVMECDocument::paintTerrain(int col, int row) {
  if (!isOnMap(col, row)) return false;
  pushCellUndo(col, row);
  const int t = terrainChoice.land;
  const int category = landCategory(t);
  if (isLinearCategory(category)) return false;
  // Painting what is there already changes nothing and leaves the saved flag alone.
  const KRVCMapHex before = hex(col, row);
  removeBuildingAt(col, row);
  KRVCMapHex& h = hex(col, row);
  const int previousCategory = landCategory(h.land);
  h.land = static_cast<std::uint8_t>(t);
  h.owner = static_cast<std::uint8_t>(terrainChoice.owner);
  h.image = terrainChoice.image;
  h.lines = 0;
  if (isBuildingLand(t)) m_pHost->notifyBuildingAdded(t, terrainChoice.owner);
  bool victoryMarkTaken = false;
  const int labelNumber = cell(col, row).label;
  // The cell holds the label's number plus one, with 0 for no label. A victory mark stays only on
  // land of the structure categories or above; on lower ones the label remains but its kind
  // becomes 0.
  if (labelNumber != 0 && m_map.labels[labelNumber - 1].m_kind == KRVCMapLabel::VictoryCondition &&
      category < KRVCLandStructure) {
    m_map.labels[labelNumber - 1].m_kind = 0;
    victoryMarkTaken = true;
  }
  if (category == KRVCLandMissileBase) {
    // A missile base painted over a missile base keeps its settings.
    if (previousCategory != KRVCLandMissileBase) {
      h.missileKind = static_cast<std::uint16_t>(getDefaultMissileKind(terrainChoice.owner));
      h.missileInterval = kDefaultMissileInterval;
      h.missileCount = kDefaultMissileCount;
    }
  } else {
    h.missileKind = 0;
    h.missileInterval = 0;
    h.missileCount = 0;
  }
  // deleteRoad records this hex a second time, with the new land already in it. Undo applies the
  // first record last, so the old land still comes back.
  if (h.roads != 0 && !isOrdinaryTerrainCell(col, row)) deleteRoad(col, row);
  markRedraw(col, row);
  if (victoryMarkTaken || !sameHex(before, h)) saved = 0;
  return victoryMarkTaken;
}

// Sets the chosen land and adds the given directions to the lines already there: 0x09 painted with
// 0x02 gives 0x0B. Only the six low bits are directions, hence the mask. As in paintTerrain, true
// means a victory label lost its kind.
bool KRVMECDocument::paintLinearTerrain(int col, int row, int directionBits) {
  if (!isOnMap(col, row)) return false;
  pushCellUndo(col, row);
  const KRVCMapHex before = hex(col, row);
  removeBuildingAt(col, row);
  KRVCMapHex& h = hex(col, row);
  const int t = terrainChoice.land;
  h.land = static_cast<std::uint8_t>(t);
  h.owner = static_cast<std::uint8_t>(terrainChoice.owner);
  h.image = land(t).image;
  bool victoryMarkTaken = false;
  const int labelNumber = cell(col, row).label;
  if (labelNumber != 0 && m_map.labels[labelNumber - 1].m_kind == KRVCMapLabel::VictoryCondition) {
    m_map.labels[labelNumber - 1].m_kind = 0;
    victoryMarkTaken = true;
  }
  h.lines = static_cast<std::uint8_t>(h.lines | (directionBits & 0x3F));
  markRedraw(col, row);
  if (victoryMarkTaken || !sameHex(before, h)) saved = 0;
  return victoryMarkTaken;
}

// Adds this hex's half of the links only; the hex on the other side needs its own call with the
// opposite bit.
void KRVMECDocument::addRoadBits(int col, int row, int directionBits) {
  if (!isOnMap(col, row)) return;
  pushCellUndo(col, row);
  const std::uint8_t roads = static_cast<std::uint8_t>(hex(col, row).roads | (directionBits & 0x3F));
  if (roads == hex(col, row).roads) return;
  hex(col, row).roads = roads;
  markRedraw(col, row);
  saved = 0;
}

bool KRVMECDocument::deleteRoad(int col, int row) {
  if (!isOnMap(col, row)) return false;
  pushCellUndo(col, row);
  KRVCMapHex& h = hex(col, row);
  if (h.roads == 0) return false;
  h.roads = 0;
  // Each neighbour keeps its half of the link in the opposite direction's bit. Left set, it would
  // still draw a road towards the emptied hex. The neighbours are recorded too, so one undo
  // restores both halves.
  for (int d = 0; d < kHexDirections; ++d) {
    const KRVCPoint n = neighbour(col, row, d);
    if (n.x < 0 || hex(n.x, n.y).roads == 0) continue;
    pushCellUndo(n.x, n.y);
    hex(n.x, n.y).roads = static_cast<std::uint8_t>(hex(n.x, n.y).roads & ~(1 << oppositeDirection(d)));
    markRedraw(n.x, n.y);
  }
  markRedraw(col, row);
  saved = 0;
  return true;
}

void KRVMECDocument::copyCells(KRVCPoint corner1, KRVCPoint corner2, KRVCPoint destination) {
  const int left = std::min(corner1.x, corner2.x);
  const int right = std::max(corner1.x, corner2.x);
  const int top = std::min(corner1.y, corner2.y);
  const int bottom = std::max(corner1.y, corner2.y);
  const int columns = right - left + 1;
  const int rows = bottom - top + 1;
  if (columns <= 0 || rows <= 0 || columns > kMaxSize || rows > kMaxSize) return;
  // With the mega pen each position stands for the hex and its neighbours, so k below n is a
  // direction and k equal to n the hex itself. With six directions perHex is 7, and in a copy 3
  // columns wide slot(1, 2, 6) is (3 + 2) * 7 + 6 = 41.
  const int n = penSize == KRVMECPenMega ? kHexDirections : 0;
  const int perHex = n + 1;
  std::vector<KRVCMapHex> buffer(static_cast<std::size_t>(columns * rows * perHex));
  std::vector<char> filled(buffer.size(), 0);
  std::vector<char> done(static_cast<std::size_t>(kMapMaxHexes), 0);
  auto slot = [&](int j, int i, int k) { return static_cast<std::size_t>((j * columns + i) * perHex + k); };
  auto hexAt = [&](int col, int row, int k) { return k < n ? neighbour(col, row, k) : KRVCPoint(isOnMap(col, row) ? col : -1, isOnMap(col, row) ? row : -1); };

  // The whole source is read before the first hex is written, so the destination may overlap it.
  // Neighbouring mega positions share hexes: done lets the first position that reaches a hex keep
  // it and leaves the other slots unfilled.
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i)
      for (int k = 0; k <= n; ++k) {
        const KRVCPoint p = hexAt(left + i, top + j, k);
        if (p.x < 0 || done[index(p.x, p.y)]) continue;
        buffer[slot(j, i, k)] = hex(p.x, p.y);
        filled[slot(j, i, k)] = 1;
        done[index(p.x, p.y)] = 1;
      }

  std::fill(done.begin(), done.end(), 0);
  for (int j = 0; j < rows; ++j) {
    // Rows of different parity lie half a hex apart: the paste keeps the picture's shape.
    int shift = 0;
    if ((j & 1) != 0) {
      if ((top & 1) == 0 && (destination.y & 1) != 0) shift = 1;
      if ((top & 1) != 0 && (destination.y & 1) == 0) shift = -1;
    }
    for (int i = 0; i < columns; ++i)
      for (int k = 0; k <= n; ++k) {
        const KRVCPoint p = hexAt(destination.x + i + shift, destination.y + j, k);
        if (p.x < 0 || done[index(p.x, p.y)] || !filled[slot(j, i, k)]) continue;
        pushCellUndo(p.x, p.y);
        // The old building is taken away before the hex is overwritten, because removeBuildingAt
        // reads the land and owner from the map.
        removeBuildingAt(p.x, p.y);
        const KRVCMapHex& from = buffer[slot(j, i, k)];
        if (isBuildingLand(from.land)) m_pHost->notifyBuildingAdded(from.land, from.owner);
        hex(p.x, p.y) = from;
        done[index(p.x, p.y)] = 1;
        markRedraw(p.x, p.y);
      }
  }
  saved = 0;
}

bool KRVMECDocument::deleteStoredTroops(int col, int row) {
  // The list is gathered first because each deletion changes the troops it is built from. Both
  // flags are true, so the deletions join the current undo step instead of starting a new one.
  const std::vector<KRVMECTroopRef> stored = collectStoredTroops(col, row);
  for (const KRVMECTroopRef& t : stored) deleteTroop(t.side, t.slot, true, true);
  return !stored.empty();
}

// A river hex without any line has no tile to show, so it turns into snowfield if it was frozen
// and into land 1 otherwise. Roads on building land are dropped.
void KRVMECDocument::normalizeCells() {
  const KRVCSpecialLands& s = tables().specialLands;
  for (int row = 0; row < getHeight(); ++row)
    for (int col = 0; col < getWidth(); ++col) {
      KRVCMapHex& h = hex(col, row);
      if ((h.land == s.river || h.land == s.deepRiver || h.land == s.frozenRiver) && h.lines == 0) {
        const int to = h.land == s.frozenRiver ? s.snowfield : 1;
        h.land = static_cast<std::uint8_t>(to);
        h.image = land(to).image;
      }
      if (h.roads != 0 && isBuildingLand(h.land)) h.roads = 0;
    }
}

void KRVMECDocument::relinkRoadBits() {
  // Decided on the roads as they were, so that the links come out the same in both directions.
  std::vector<char> hadRoad(static_cast<std::size_t>(getWidth() * getHeight()));
  for (int i = 0; i < getWidth() * getHeight(); ++i) hadRoad[i] = m_map.hexes[i].roads != 0;
  for (int row = 0; row < getHeight(); ++row)
    for (int col = 0; col < getWidth(); ++col) {
      KRVCMapHex& h = hex(col, row);
      if (h.roads == 0) continue;
      int bits = 0;
      // Land of the structure categories or above gets no bits, and a road hex with neither road
      // nor building beside it ends with 0, which means no road. Road neighbours in directions 0
      // and 3 give 1 + 8 = 9.
      if (landCategory(h.land) < KRVCLandStructure) {
        for (int d = 0; d < kHexDirections; ++d) {
          const KRVCPoint n = neighbour(col, row, d);
          if (n.x >= 0 && (hadRoad[index(n.x, n.y)] || isBuildingLand(hex(n.x, n.y).land))) bits |= 1 << d;
        }
      }
      h.roads = static_cast<std::uint8_t>(bits);
    }
}

// Reads only the land and writes only the lines, so hexes can be updated in place without the
// snapshot relinkRoadBits takes. Hexes that are not rivers have their lines cleared.
void KRVMECDocument::relinkRiverBits() {
  for (int row = 0; row < getHeight(); ++row)
    for (int col = 0; col < getWidth(); ++col) {
      KRVCMapHex& h = hex(col, row);
      int bits = 0;
      if (isRiverCategory(landCategory(h.land))) {
        for (int d = 0; d < kHexDirections; ++d) {
          const KRVCPoint n = neighbour(col, row, d);
          if (n.x < 0) continue;
          const int c = landCategory(hex(n.x, n.y).land);
          if (isRiverCategory(c) || c == KRVCLandSea || isPlainLandCell(n.x, n.y)) bits |= 1 << d;
        }
      }
      h.lines = static_cast<std::uint8_t>(bits);
    }
}

bool KRVMECDocument::isPlainLandCell(int col, int row) const {
  const KRVCLand& l = land(hex(col, row).land);
  return l.moveCost[kHovercraftMoveType] > 0 && l.category != KRVCLandSea && !isRiverCategory(l.category) &&
         (l.flags & kPlainLandFlag) == 0;
}

bool KRVMECDocument::isOrdinaryTerrain(int t) const {
  const KRVCSpecialLands& s = tables().specialLands;
  return !(t == 0 || t == s.sea || t == s.mountain || t == s.snowyMountain || t == s.shallows);
}

// Looks for the dearest included ballistic vehicle that the owner's product type has; of equal
// prices the earlier one stays. Without a match, or with an owner outside 1 to the number of
// sides, the first included one is used. The result is a weapon number counted from 1, and 0 means
// no missile.
int KRVMECDocument::getDefaultMissileKind(int owner) const {
  const auto& weapons = tables().weapons;
  const KRVCProductType* type = nullptr;
  if (owner >= 1 && owner <= kEditorSides) type = &getProductType(m_map.countries[owner - 1].productTypeId);
  int first = -1;
  int chosen = -1;
  for (int w = 0; w < static_cast<int>(weapons.size()); ++w) {
    if (!weapons[w].isIncluded() || weapons[w].unitClass != kBallisticVehicleClass) continue;
    if (first < 0) first = w;
    if (type && type->hasWeapon(w) && (chosen < 0 || weapons[w].price > weapons[chosen].price)) chosen = w;
  }
  if (chosen < 0) chosen = first;
  if (chosen < 0) return 0;
  // Only a warhead may be a missile base's kind.
  const KRVCWeapon* missile = weapon(weapons[chosen].missileWeapon - 1);
  return missile && missile->isIncluded() && missile->unitClass == kWarheadClass ? weapons[chosen].missileWeapon : 0;
}
