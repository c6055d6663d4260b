/*
 * Holds one picture of the chosen settings behind one mutex, fed by keep and written over a world
 * by putInto. Beside it runs a second path for sides that change hands: noteTaken stores how a
 * side stood in the world and here, and putBackUntaken restores both and drops that note. Both
 * paths share m_sides, so putting a side back also changes what putInto later writes.
 */
#include "network/net_chosen_sides.h"

#include "world/model/game.h"

void KRVCNetChosenSides::clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_sides = {};
  m_untaken = {};
  m_alliances.reset();
  m_dayLimit = -1;
}

void KRVCNetChosenSides::keep(int side, const KRVCCountry& country, const KRVCProductType& product,
                              const std::optional<std::array<std::uint8_t, 8>>& alliances, int dayLimit) {
  if (side < 0 || side >= KRVCGame::kCountries) return;
  std::lock_guard<std::mutex> guard(m_lock);
  m_sides[static_cast<std::size_t>(side)] = Side{country, product};
  // Each of the host's settings messages carries every side's alliances; the last one holds.
  if (alliances) m_alliances = alliances;
  // A negative limit leaves the earlier one standing; 0 counts as a limit and is stored.
  if (dayLimit >= 0) m_dayLimit = dayLimit;
}

void KRVCNetChosenSides::putInto(KRVCGame& world) const {
  std::lock_guard<std::mutex> guard(m_lock);
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    const std::optional<Side>& kept = m_sides[static_cast<std::size_t>(s)];
    if (!kept) continue;
    world.getCountry(s) = kept->country;
    world.getCountryProductType(s) = kept->product;
  }
  // This follows the loop because copying a whole country also copies its m_alliance. All eight
  // sides get the host's value, even those not kept.
  if (m_alliances)
    for (int s = 0; s < KRVCGame::kCountries; ++s) world.getCountry(s).m_alliance = (*m_alliances)[static_cast<std::size_t>(s)];
  if (m_dayLimit >= 0) world.getMapInfo().m_dayLimit = m_dayLimit;
}

void KRVCNetChosenSides::noteTaken(int side, KRVCGame& world, std::uint8_t entryState) {
  if (side < 0 || side >= KRVCGame::kCountries) return;
  std::lock_guard<std::mutex> guard(m_lock);
  std::optional<Untaken>& untaken = m_untaken[static_cast<std::size_t>(side)];
  // A second call must not replace the note, or the taker's own settings would pass for the
  // earlier state.
  if (untaken) return;
  untaken = Untaken{Side{world.getCountry(side), world.getCountryProductType(side)}, m_sides[static_cast<std::size_t>(side)],
                    entryState};
}

std::optional<std::uint8_t> KRVCNetChosenSides::putBackUntaken(int side, KRVCGame& world) {
  if (side < 0 || side >= KRVCGame::kCountries) return std::nullopt;
  std::lock_guard<std::mutex> guard(m_lock);
  std::optional<Untaken>& untaken = m_untaken[static_cast<std::size_t>(side)];
  if (!untaken) return std::nullopt;
  // The alliances are the host's to set, then as now.
  const std::uint8_t alliance = world.getCountry(side).m_alliance;
  world.getCountry(side) = untaken->inWorld.country;
  world.getCountry(side).m_alliance = alliance;
  world.getCountryProductType(side) = untaken->inWorld.product;
  m_sides[static_cast<std::size_t>(side)] = untaken->kept;
  // Copied out first, because reset destroys the note it lives in.
  const std::uint8_t entryState = untaken->entryState;
  untaken.reset();
  return entryState;
}
