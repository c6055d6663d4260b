// The interception and jamming maps: which countries' interceptors and electronic-warfare units
// cover each hex, what the local viewer can see of them, and the edge bits that draw their ranges.
// Relation of a country to the viewer: 0 own, 1 allied, 2 other.
#pragma once

#include <cstdint>
#include <vector>

#include "world/rules/ring_stencils.h"

class KRVCGame;

// A byte or word per hex of a map.
template <class T>
class KRVCHexPlane {
 public:
  void resize(int width, int height) {
    m_nWidth = width;
    m_cells.assign(static_cast<std::size_t>(width) * height, T{});
  }
  void clear() { m_cells.assign(m_cells.size(), T{}); }
  T& at(int col, int row) { return m_cells[col + row * m_nWidth]; }
  T at(int col, int row) const { return m_cells[col + row * m_nWidth]; }
  const T* rowOf(int row) const { return m_cells.data() + static_cast<std::size_t>(row) * m_nWidth; }

 private:
  int m_nWidth = 0;
  std::vector<T> m_cells;
};

class KRVCInterceptMap {
 public:
  static constexpr int kPlanes = 6;  // layers 0..4 and warhead interception
  static constexpr int kWarheadPlane = 5;
  static constexpr int kRelations = 3;

  explicit KRVCInterceptMap(const KRVCGame& game);

  void clear();
  // One covering interceptor of side at the hex: flagBits are the countries that see it, edgeBits
  // and relation go to the drawing planes when the viewer sees it (confirmed).
  void mark(int side, int col, int row, int plane, bool confirmed, int flagBits, std::uint32_t edgeBits, int relation);
  // mark on every hex of an interceptor's range around (col, row), with the edge bits that draw it;
  // innerRings false leaves the centre and the ring next to it out (it cannot fire there).
  void markRange(int side, int col, int row, int plane, int radius, bool innerRings, bool confirmed, int flagBits,
                 int relation);
  // A country outside side and its alliance covers the hex on the plane, as far as the viewer knows.
  bool isCoveredByOthers(int side, int col, int row, int plane) const;
  // Side can see an interceptor that covers the hex on the plane.
  bool isWatched(int side, int col, int row, int plane) const;
  // isWatched of every hex of a width x height map, 1 or 0, into out at column + row x width.
  void takeWatched(int side, int plane, int width, int height, std::uint8_t* out) const;
  int getLayerBits(int col, int row) const;
  std::uint32_t getKindBits(int col, int row, int relation) const;
  bool isSideCovering(int side, int col, int row, int plane) const;

 private:
  bool isValid(int col, int row, int plane) const;

  const KRVCGame& m_game;
  int m_nWidth;
  int m_nHeight;
  KRVCHexPlane<std::uint8_t> m_side[kPlanes];
  KRVCHexPlane<std::uint8_t> m_confirmed[kPlanes];
  KRVCHexPlane<std::uint32_t> m_kind[kRelations];
  KRVCHexPlane<std::uint8_t> m_flag[kPlanes];
  KRVCRingStencils m_stencils;
};

class KRVCJammingMap {
 public:
  static constexpr int kRelations = 3;

  explicit KRVCJammingMap(const KRVCGame& game);

  void clear();
  void mark(int side, int col, int row, bool confirmed, std::uint32_t edgeBits, int relation);
  // mark on every hex of a jammer's range around (col, row), with the edge bits that draw it.
  void markRange(int side, int col, int row, int radius, bool confirmed, int relation);
  bool testSide(int side, int col, int row) const;
  int getConfirmedBits(int col, int row) const;
  std::uint32_t getKindBits(int col, int row, int relation) const;

 private:
  bool contains(int col, int row) const { return col >= 0 && row >= 0 && col < m_nWidth && row < m_nHeight; }

  int m_nWidth;
  int m_nHeight;
  KRVCHexPlane<std::uint8_t> m_side;
  KRVCHexPlane<std::uint8_t> m_confirmed;
  KRVCHexPlane<std::uint32_t> m_kind[kRelations];
  KRVCRingStencils m_stencils;
};
