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
  // A participant takes a side: how it stood before (in the world, as kept here, its entry state)
  // is noted the first time, so that it can go back to nobody's when he leaves it for another.
  void noteTaken(int side, KRVCGame& world, std::uint8_t entryState);
  // The side goes back in the world and here to how it stood before it was taken; its entry state
  // then, or nothing when it was not taken.
  std::optional<std::uint8_t> putBackUntaken(int side, KRVCGame& world);

 private:
  struct Side {
    KRVCCountry country;
    KRVCProductType product;
  };
  struct Untaken {
    Side inWorld;
    std::optional<Side> kept;
    std::uint8_t entryState = 0;
  };
  mutable std::mutex m_lock;
  std::array<std::optional<Side>, 8> m_sides;
  std::array<std::optional<Untaken>, 8> m_untaken;
  std::optional<std::array<std::uint8_t, 8>> m_alliances;
  int m_dayLimit = -1;
};
