// A building on the map and a pillbox, as saved games store them, with the building's service rules.
#pragma once

#include <cstdint>

#include "world/model/record_io.h"

struct KRVCBuilding {
  static constexpr int kSlots = 6;
  enum Flag : std::uint8_t { SupplyLine = 0x01 };

  std::uint8_t m_land = 0;
  std::uint8_t m_owner = 0;  // country + 1, 0 no owner
  std::int32_t m_col = 0;
  std::int32_t m_row = 0;
  std::uint8_t m_durability = 0;
  std::uint8_t m_occupation = 0;
  // The offset of one lets list 0 be told from an empty slot: it is stored as 1.
  std::uint16_t m_slotList[kSlots] = {};  // list code + 1, 0 empty
  // Means something only where the same slot of m_slotList is not 0, since 0 is also a real index.
  std::uint16_t m_slotIndex[kSlots] = {};
  std::uint8_t m_destroyed = 0;
  std::uint8_t m_reserved37 = 0;
  std::uint16_t m_missileWeapon = 0;  // index + 1, 0 none
  std::uint8_t m_reserved40[3] = {};
  std::uint8_t m_startOwner = 0;
  std::uint8_t m_flags = 0;
  std::uint8_t m_reserved45[7] = {};
  std::int16_t m_word52 = 0;

  // The order of the calls is the stored layout, so a field moved or resized here makes older
  // files read wrongly. The numbers in the reserved names are byte offsets: the twelve slot values
  // take 24 bytes from offset 12, which puts m_destroyed at 36 and m_reserved37 at 37.
  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(m_land);
    io.field(m_owner);
    io.field(m_col);
    io.field(m_row);
    io.field(m_durability);
    io.field(m_occupation);
    // The slots are stored as six (list, index) pairs.
    for (int i = 0; i < kSlots; ++i) {
      io.field(m_slotList[i]);
      io.field(m_slotIndex[i]);
    }
    io.field(m_destroyed);
    io.field(m_reserved37);
    io.field(m_missileWeapon);
    io.field(m_reserved40);
    io.field(m_startOwner);
    io.field(m_flags);
    io.field(m_reserved45);
    io.field(m_word52);
  }

  // Any value but 1 counts as intact here, while canStation accepts 0 alone.
  bool isIntact() const { return m_destroyed != 1; }
  bool isDamaged() const;
  bool canStation(int country, int group, bool requireFreeSlot) const;
  bool hasFreeSlot() const;
  bool canRefuel(int country, int group) const;
  bool canRearm(int country, int group) const;
  bool canReplenish(int country, int group) const;
  int countStationed() const;
  // Returns false when no slot within the capacity is empty; the same troop added twice would take
  // two slots.
  bool addStationed(int list, int index);
  void removeStationed(int list, int index);

 private:
  int capacity() const;
  bool ownerAdmits(int country) const;
  bool serves(int kind, int group) const;
};
// Stops the build if a change to transfer alters the stored length.
static_assert(recordFileSize<KRVCBuilding>() == 54);

struct KRVCPillbox {
  std::int32_t m_col = 0;
  std::int32_t m_row = 0;
  std::uint8_t m_durability = 0;
  std::uint8_t m_reserved9 = 0;

  // Stored in this order as 4 + 4 + 1 + 1 bytes, the 10 asserted below.
  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(m_col);
    io.field(m_row);
    io.field(m_durability);
    io.field(m_reserved9);
  }
};
static_assert(recordFileSize<KRVCPillbox>() == 10);
