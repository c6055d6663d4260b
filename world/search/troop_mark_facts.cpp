/*
 * Works out the facts of a troop and packs them into one 32-bit word, each with a mark that it is
 * known. The with functions take a word and return it with one more fact, and the class's getters
 * call them when that mark is missing. staleFact and freshWord start again from an empty word to
 * set the kept facts against the present ones.
 */
#include "world/search/troop_mark_facts.h"

#include "world/model/game.h"
#include "world/rules/detection_map.h"

static_assert(KRVCTroopMarkFacts::kKinds <= 8, "the attack bits of the kinds fit in a byte each");
static_assert(KRVCGame::kCountries == 8, "who sees a troop fits in a byte");

std::uint32_t KRVCTroopMarkFacts::basicsOf(const KRVCTroop& t) {
  const bool markable = t.getAliveState() == 1 && !t.hasFlag(KRVCTroop::Carried) && !t.hasFlag(KRVCTroop::Stored);
  return kKnown | (markable ? kMarkable : 0);
}

std::uint32_t KRVCTroopMarkFacts::withLocked(const KRVCTroop& troop, std::uint32_t word) {
  return word | kLockedKnown | (troop.isCommandLocked() ? kLocked : 0);
}

std::uint32_t KRVCTroopMarkFacts::withDomain(const KRVCGame& world, const KRVCTroop& troop, std::uint32_t word) {
  const int domain = domainOf(world, troop);
  // Domain 3 is stored as 4 and domain 13 as 14, the largest that fits; 14 and above, or a
  // negative one, store 15, which sends domain() to the tables at each read.
  const bool fits = domain >= 0 && domain + 1 < static_cast<int>(kDomainMask);
  return word | (fits ? static_cast<std::uint32_t>(domain + 1) : kDomainMask) << kDomainShift;
}

int KRVCTroopMarkFacts::domainOf(const KRVCGame& world, const KRVCTroop& troop) { return world.getTables().getDomain(troop.m_weapon); }

std::uint32_t KRVCTroopMarkFacts::withSeen(const KRVCGame& world, int list, int index, std::uint32_t word) {
  // The mask has a bit for each of the eight countries, so one call settles the answer for all of
  // them.
  const int seeing = world.getCountriesSeeingTroop((1 << KRVCGame::kCountries) - 1, list, index);
  return word | kSeenKnown | static_cast<std::uint32_t>(seeing & 0xFF) << kSeenShift;
}

std::uint32_t KRVCTroopMarkFacts::withAttack(const KRVCTroop& troop, int kind, std::uint32_t word) {
  // Kind 2 sets bit 10 as known and bit 18 only if the troop attacks it, so bit 10 alone is a
  // known no.
  word |= 1u << (kAttackKnownShift + kind);
  return troop.canAttackKind(kind) ? word | 1u << (kAttackShift + kind) : word;
}

bool KRVCTroopMarkFacts::attacks(const KRVCTroop& troop, int kind) { return troop.canAttackKind(kind); }

const char* KRVCTroopMarkFacts::staleFact() const {
  if ((m_word & kKnown) == 0) return nullptr;
  KRVCTroopMarkFacts fresh(m_world, m_list, m_index, m_troop, 0);
  if (fresh.isMarkable() != isMarkable()) return "markable";
  if ((m_word & kLockedKnown) != 0 && fresh.isCommandLocked() != ((m_word & kLocked) != 0)) return "command-locked";
  // domain() may fill in its word, which a const method cannot allow on itself, so a copy is
  // asked.
  if (((m_word >> kDomainShift) & kDomainMask) != 0 && fresh.domain() != KRVCTroopMarkFacts(*this).domain()) return "weapon domain";
  for (int kind = 0; kind < kKinds; ++kind) {
    if (((m_word >> (kAttackKnownShift + kind)) & 1) == 0) continue;
    if (fresh.canAttackKind(kind) != (((m_word >> (kAttackShift + kind)) & 1) != 0)) return "attacks the target kind";
  }
  if ((m_word & kSeenKnown) != 0) {
    for (int c = 0; c < KRVCGame::kCountries; ++c) {
      if (fresh.isVisibleTo(c) != (((m_word >> (kSeenShift + c)) & 1) != 0)) return "who sees it";
    }
  }
  return nullptr;
}

std::uint32_t KRVCTroopMarkFacts::freshWord() const {
  if ((m_word & kKnown) == 0) return 0;
  KRVCTroopMarkFacts fresh(m_world, m_list, m_index, m_troop, 0);
  // The getters are called only for what they add to the fresh word; their results are not used.
  if ((m_word & kLockedKnown) != 0) fresh.isCommandLocked();
  if (((m_word >> kDomainShift) & kDomainMask) != 0) fresh.domain();
  for (int kind = 0; kind < kKinds; ++kind) {
    if (((m_word >> (kAttackKnownShift + kind)) & 1) != 0) fresh.canAttackKind(kind);
  }
  // Asking for one country is enough, since withSeen fills in all eight.
  if ((m_word & kSeenKnown) != 0) fresh.isVisibleTo(0);
  return fresh.word();
}

KRVCTroopPositions::FactsStamp KRVCTroopMarkFacts::stampOf(const KRVCGame& world) {
  KRVCTroopPositions::FactsStamp stamp;
  // Each country's alliance is shifted to its own byte: that of country 2 starts at bit 16.
  for (int c = 0; c < KRVCGame::kCountries; ++c) stamp.alliances |= static_cast<std::uint64_t>(world.getCountry(c).m_alliance) << (8 * c);
  stamp.sight = world.getDetectionMap().version();
  return stamp;
}
