#include "world/search/troop_mark_facts.h"

#include "world/model/game.h"

static_assert(KRVCTroopMarkFacts::kKinds <= 8, "the attack bits of the kinds fit in a byte each");
static_assert(KRVCGame::kCountries == 8, "who sees a troop fits in a byte");

void KRVCTroopMarkFacts::takeBasics() {
  m_word = kKnown;
  const KRVCTroop& t = m_troop;
  if (t.getAliveState() == 1 && !t.hasFlag(KRVCTroop::Carried) && !t.hasFlag(KRVCTroop::Stored)) m_word |= kMarkable;
}

void KRVCTroopMarkFacts::takeLocked() { m_word |= kLockedKnown | (m_troop.isCommandLocked() ? kLocked : 0); }

int KRVCTroopMarkFacts::takeDomain() {
  const int domain = m_world.getTables().getDomain(m_troop.m_weapon);
  const bool fits = domain >= 0 && domain + 1 < static_cast<int>(kDomainMask);
  m_word = (m_word & ~(kDomainMask << kDomainShift)) | (fits ? static_cast<std::uint32_t>(domain + 1) : kDomainMask) << kDomainShift;
  return domain;
}

void KRVCTroopMarkFacts::takeSeen() {
  const int seeing = m_world.getCountriesSeeingTroop((1 << KRVCGame::kCountries) - 1, m_list, m_index);
  m_word |= kSeenKnown | static_cast<std::uint32_t>(seeing & 0xFF) << kSeenShift;
}

void KRVCTroopMarkFacts::takeAttack(int kind) {
  m_word |= 1u << (kAttackKnownShift + kind);
  if (m_troop.canAttackKind(kind)) m_word |= 1u << (kAttackShift + kind);
}

bool KRVCTroopMarkFacts::attacksUnkeptKind(int kind) const { return m_troop.canAttackKind(kind); }

bool KRVCTroopMarkFacts::agreesWithRecord() const {
  if ((m_word & kKnown) == 0) return true;
  KRVCTroopMarkFacts fresh(m_world, m_list, m_index, m_troop, 0);
  if (fresh.isMarkable() != isMarkable()) return false;
  if ((m_word & kLockedKnown) != 0 && fresh.isCommandLocked() != ((m_word & kLocked) != 0)) return false;
  if (((m_word >> kDomainShift) & kDomainMask) != 0 && fresh.domain() != KRVCTroopMarkFacts(*this).domain()) return false;
  for (int kind = 0; kind < kKinds; ++kind) {
    if (((m_word >> (kAttackKnownShift + kind)) & 1) == 0) continue;
    if (fresh.canAttackKind(kind) != (((m_word >> (kAttackShift + kind)) & 1) != 0)) return false;
  }
  if ((m_word & kSeenKnown) != 0) {
    for (int c = 0; c < KRVCGame::kCountries; ++c) {
      if (fresh.isVisibleTo(c) != (((m_word >> (kSeenShift + c)) & 1) != 0)) return false;
    }
  }
  return true;
}

std::uint64_t KRVCTroopMarkFacts::stampOf(const KRVCGame& world) {
  std::uint64_t stamp = 0;
  for (int c = 0; c < KRVCGame::kCountries; ++c) stamp |= static_cast<std::uint64_t>(world.getCountry(c).m_alliance) << (8 * c);
  return stamp;
}
