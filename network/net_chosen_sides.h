// The sides as they went on the wire while the conditions were set: each participant's own side as
// he sent it, the sides nobody plays as the host sent them, the day limit the host set and the
// alliances of the last settings sent. Every machine has the same, and starts play with them: a
// confirmation made on one machine while its dialog still showed an older picture of the others'
// sides (their choice had arrived, the dialog had not yet shown it) must not leave that machine with
// a world the others do not have.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

#include "world/data/product_type.h"
#include "world/model/country.h"

class KRVCGame;

class KRVCNetChosenSides {
 public:
  // A new map or saved game: nothing chosen yet.
  void clear();
  // One side's settings as sent or received; dayLimit -1 when the message did not set it, alliances
  // none when the message came from a participant, who has no say in them.
  void keep(int side, const KRVCCountry& country, const KRVCProductType& product,
            const std::optional<std::array<std::uint8_t, 8>>& alliances, int dayLimit);
  // Puts every side kept back into the world as it was sent.
  void putInto(KRVCGame& world) const;

 private:
  struct Side {
    KRVCCountry country;
    KRVCProductType product;
  };
  mutable std::mutex m_lock;
  std::array<std::optional<Side>, 8> m_sides;
  std::optional<std::array<std::uint8_t, 8>> m_alliances;
  int m_dayLimit = -1;
};
