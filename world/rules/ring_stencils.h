// The hexes the ring walk visits within a radius of a centre, as offsets from the centre with the
// ring, side and step the walk meets each at. They are learnt from the walk itself, once per radius
// and row parity, and then replayed around any centre: a replay costs a bounds test per hex, where
// the walk steps round every ring and calls out for each hex. The side maps mark their thousands of
// ranges each game minute this way.
#pragma once

#include <cstdint>
#include <vector>

struct KRVCRingHex {
  std::int16_t dx;
  std::int16_t dy;
  std::uint8_t ring;
  std::uint8_t side;
  std::uint8_t step;
};

class KRVCRingStencils {
 public:
  // The walk's hexes around a centre on a row of the given parity (0 even, 1 odd), in walking order;
  // nullptr when the running world's map is too small to hold the whole area, or the radius is
  // below 0 or beyond a ring byte: the caller then walks.
  const std::vector<KRVCRingHex>* find(int radius, int rowParity);

 private:
  struct Learnt {
    bool tried = false;
    bool whole = false;
    std::vector<KRVCRingHex> hexes;
  };
  std::vector<Learnt> m_learnt[2];
};
