// What a movement search reads of a troop to mark it, packed in one word so that the compact copy
// of a troop pass (world/model/troop_positions.h) can keep it between searches. The word is filled
// in as the searches ask: the facts every mark needs at once, who sees the troop and which target
// kinds it can attack only for searches that treat it as an enemy.
#pragma once

#include <cstdint>

#include "world/model/troop_positions.h"

class KRVCGame;
struct KRVCTroop;

class KRVCTroopMarkFacts {
 public:
  static constexpr int kKinds = 7;  // target kinds whose attack is kept; others read the record

  KRVCTroopMarkFacts(const KRVCGame& world, int list, int index, const KRVCTroop& troop, std::uint32_t word)
      : m_world(world), m_list(list), m_index(index), m_troop(troop), m_word(word) {
    if ((m_word & kKnown) == 0) m_word = basicsOf(troop);
  }

  // Alive, neither carried nor stored: a troop the searches mark at all.
  bool isMarkable() const { return (m_word & kMarkable) != 0; }
  // As KRVCTroop::isCommandLocked.
  bool isCommandLocked() {
    if ((m_word & kLockedKnown) == 0) m_word = withLocked(m_troop, m_word);
    return (m_word & kLocked) != 0;
  }
  // The domain of the troop's weapon.
  int domain() {
    if (((m_word >> kDomainShift) & kDomainMask) == 0) m_word = withDomain(m_world, m_troop, m_word);
    const std::uint32_t kept = (m_word >> kDomainShift) & kDomainMask;
    return kept != kDomainMask ? static_cast<int>(kept) - 1 : domainOf(m_world, m_troop);
  }
  // As KRVCGame::isTroopVisibleTo. Worked out from the record (hex, weapon, aboard or not) and from
  // what no record holds: the detection map at the troop's hex, the terrain there (which may hide
  // it), the rules and the alliances; a pass's kept words hold while the stamp (stampOf) and the
  // terrain stay.
  bool isVisibleTo(int country) {
    if (country < 0 || country >= 8) return false;
    if ((m_word & kSeenKnown) == 0) m_word = withSeen(m_world, m_list, m_index, m_word);
    return ((m_word >> (kSeenShift + country)) & 1) != 0;
  }
  // As KRVCTroop::canAttackKind.
  bool canAttackKind(int kind) {
    if (kind < 0 || kind >= kKinds) return attacks(m_troop, kind);
    if (((m_word >> (kAttackKnownShift + kind)) & 1) == 0) m_word = withAttack(m_troop, kind, m_word);
    return ((m_word >> (kAttackShift + kind)) & 1) != 0;
  }
  // A kept word read on its own, for the searches' quick way over troops whose facts are all known.
  // A word that says the troop is not marked at all.
  static bool isKnownUnmarkable(std::uint32_t word) { return (word & (kKnown | kMarkable)) == kKnown; }
  // The known bits a word needs for a mark that reads who sees the troop and, for a kind 0..kKinds-1
  // (-1 for none), whether it attacks that kind.
  static std::uint32_t knownBitsFor(int attackKind) {
    return kKnown | kMarkable | kSeenKnown | (attackKind >= 0 ? 1u << (kAttackKnownShift + attackKind) : 0);
  }
  // Whether the word knows those bits, and the domain too where it is asked for.
  static bool knows(std::uint32_t word, std::uint32_t bits, bool domain) {
    return (word & bits) == bits && (!domain || ((word >> kDomainShift) & kDomainMask) - 1 < kDomainMask - 1);
  }
  // The bits of a word that a quick mark by the country reads, reading whether the troop attacks
  // the kind (-1: not read) and its domain where asked: two words alike in them mark alike.
  static std::uint32_t readBitsFor(int country, int attackKind, bool domain) {
    return kKnown | kMarkable | kSeenKnown | 1u << (kSeenShift + country) |
           (attackKind >= 0 ? 1u << (kAttackKnownShift + attackKind) | 1u << (kAttackShift + attackKind) : 0) |
           (domain ? kDomainMask << kDomainShift : 0);
  }
  // The word as a mark reading those bits sees it; a troop not marked at all shows the same always.
  static std::uint32_t asRead(std::uint32_t word, std::uint32_t bits) { return isKnownUnmarkable(word) ? kKnown : word & bits; }
  static bool isVisibleIn(std::uint32_t word, int country) { return ((word >> (kSeenShift + country)) & 1) != 0; }
  static bool attacksIn(std::uint32_t word, int kind) { return ((word >> (kAttackShift + kind)) & 1) != 0; }
  static int domainIn(std::uint32_t word) { return static_cast<int>((word >> kDomainShift) & kDomainMask) - 1; }

  // The word, with whatever was worked out since it was read; 0 is a word that knows nothing.
  std::uint32_t word() const { return m_word; }

  // The first fact the word knows that is not what the record says now, null when there is none
  // (the debug build's check that no write of a record went unseen).
  const char* staleFact() const;
  // The word worked out afresh, knowing what this one knows, to be shown beside it.
  std::uint32_t freshWord() const;

  // What the words of a pass were worked out with beyond the troops' records.
  static KRVCTroopPositions::FactsStamp stampOf(const KRVCGame& world);

 private:
  static constexpr std::uint32_t kKnown = 1u << 0;
  static constexpr std::uint32_t kMarkable = 1u << 1;
  static constexpr std::uint32_t kLockedKnown = 1u << 2;
  static constexpr std::uint32_t kLocked = 1u << 3;
  // The domain plus one: 0 not known yet, all ones one too large for the word (read each time).
  static constexpr int kDomainShift = 4;
  static constexpr std::uint32_t kDomainMask = 0xF;
  static constexpr int kAttackKnownShift = 8;
  static constexpr std::uint32_t kSeenKnown = 1u << 15;
  static constexpr int kAttackShift = 16;
  static constexpr int kSeenShift = 24;

  // The word's parts worked out from the record; static, so that the facts of a troop can stay in
  // registers while a search marks it.
  static std::uint32_t basicsOf(const KRVCTroop& troop);
  static std::uint32_t withLocked(const KRVCTroop& troop, std::uint32_t word);
  static std::uint32_t withDomain(const KRVCGame& world, const KRVCTroop& troop, std::uint32_t word);
  static int domainOf(const KRVCGame& world, const KRVCTroop& troop);
  static std::uint32_t withSeen(const KRVCGame& world, int list, int index, std::uint32_t word);
  static std::uint32_t withAttack(const KRVCTroop& troop, int kind, std::uint32_t word);
  static bool attacks(const KRVCTroop& troop, int kind);

  const KRVCGame& m_world;
  int m_list;
  int m_index;
  const KRVCTroop& m_troop;
  std::uint32_t m_word;
};
