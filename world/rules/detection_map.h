// Which countries detect each hex, in seven planes: planes 0..4 are the layers (high air, low air,
// ground, sea surface, underwater), plane 5 serves stealth weapons, plane 6 weapons seen only from
// close by and concealed troops. Bit c of a hex's byte: country c detects the hex in that plane.
// While detection is not layered, planes 0..4 are one plane (every access goes to plane 0).
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

class KRVCGame;

class KRVCDetectionMap {
 public:
  static constexpr int kPlanes = 7;
  static constexpr int kStealthPlane = 5;
  static constexpr int kClosePlane = 6;

  // Planes for the world's current map size, cleared.
  explicit KRVCDetectionMap(const KRVCGame& game);

  void setBit(int side, int col, int row, int plane);
  // setBit on every hex of the map within radius steps of (col, row) (the centre alone for a
  // radius below 1); nothing when the centre is off the map.
  void markArea(int side, int col, int row, int plane, int radius);
  // markArea around one centre on every plane p whose radius[p] is not kNoArea.
  static constexpr int kNoArea = std::numeric_limits<int>::min();
  void markAreas(int side, int col, int row, const int (&radius)[kPlanes]);
  // Between these two calls markArea only gathers its areas, and drawGatheredAreas draws them all
  // at once: each plane grows from its widest range inwards, one ring over the whole plane per step,
  // so a whole world's overlapping areas cost a few passes over the map instead of one run of bytes
  // per row of every area. The planes end as if each area had been marked on its own.
  void gatherAreas();
  void drawGatheredAreas();
  void clearPlane(int plane);
  void fillPlane(int plane);
  bool testMask(int mask, int col, int row, int plane) const;
  // The countries (a bit each) that detect the hex in the plane; 0 off the map or for no plane.
  int getSides(int col, int row, int plane) const;
  // testMask with the country's alliance mask.
  bool testCountry(int country, int col, int row, int plane) const;
  // Layered: some plane i (0..4) whose bit i is in layerMask; otherwise the plane 0 test.
  bool testMaskOnLayers(int mask, int col, int row, int layerMask) const;

  // A number that changes whenever a plane is written (a bit set, an area marked or drawn, a plane
  // cleared or filled) and is never given twice, by any map: what was worked out from the planes
  // holds while it stays.
  std::uint64_t version() const { return m_nVersion; }

  int getWidth() const { return m_nWidth; }
  int getHeight() const { return m_nHeight; }

 private:
  int planeOf(int plane) const;
  bool contains(int col, int row) const { return col >= 0 && row >= 0 && col < m_nWidth && row < m_nHeight; }
  std::uint8_t byteAt(int col, int row, int plane) const { return m_planes[planeOf(plane)][col + row * m_nWidth]; }
  void drawArea(int side, int col, int row, int plane, int radius);
  void drawGatheredPlane(int plane);
  void renewVersion();

  const KRVCGame& m_game;
  int m_nWidth;
  int m_nHeight;
  std::vector<std::uint8_t> m_planes[kPlanes];
  bool m_bGathering = false;
  std::uint64_t m_nVersion = 0;
  // The gathered centres of each plane by radius, as their index in the working planes x 8 + side.
  std::vector<std::vector<std::uint32_t>> m_centres[kPlanes];
  // Two working planes with a border of empty hexes all round, so that a ring step has no edge cases.
  std::vector<std::uint8_t> m_grown;
  std::vector<std::uint8_t> m_step;
};
