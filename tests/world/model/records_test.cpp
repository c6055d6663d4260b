/*
 * Pins the stored byte layout of the world's records. Each test sets a few fields to telling
 * values, turns the record into bytes and looks for them at fixed offsets, so a field that is
 * moved, resized or reordered shows up here before it makes existing data unreadable. Some records
 * are also read back and written again, and the last test covers input that is too short.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "world/model/building.h"
#include "world/model/country.h"
#include "world/model/map_records.h"
#include "world/model/troop.h"

namespace {

// Comparing the bytes of both writes covers fields the caller did not set and needs no operator==
// on the record. The checks are EXPECT because gtest's ASSERT macros cannot be used in a function
// that returns a value.
template <class R>
R roundTrip(const R& record) {
  const auto bytes = recordToBytes(record);
  R back;
  EXPECT_TRUE(readRecord(back, bytes));
  EXPECT_EQ(bytes, recordToBytes(back));
  return back;
}

// Built byte by byte, low byte first, so the offset need not be aligned and the host's byte order
// does not matter.
std::uint16_t u16At(const std::uint8_t* p, int offset) { return static_cast<std::uint16_t>(p[offset] | (p[offset + 1] << 8)); }
std::int32_t i32At(const std::uint8_t* p, int offset) {
  // The top byte is widened to unsigned first, since a byte of 0x80 or more shifted by 24 does not
  // fit in an int.
  return static_cast<std::int32_t>(p[offset] | (p[offset + 1] << 8) | (p[offset + 2] << 16) | (std::uint32_t{p[offset + 3]} << 24));
}

TEST(Records, TroopFieldsLandAtTheirStoredOffsets) {
  KRVCTroop t;
  t.m_inUse = 1;
  std::strcpy(t.m_name, "Tank");
  t.m_weapon = 0x1234;
  t.m_strength = 77;
  t.m_fuel = 0xBEEF;
  t.m_flags = KRVCTroop::Carrying;
  t.m_cargo[5] = 9;
  t.m_carrier = 3;
  t.m_command.code = 15;
  t.m_command.flags = 2;
  // Points are pairs of 32-bit values, so element 8 fills bytes 164 to 171 and argument1 follows
  // at 172; another element count or width would shift what comes after.
  t.m_command.points[8] = {5, 6};
  t.m_command.argument1 = -2;
  t.m_command.argument2 = 0x01020304;
  t.m_countdown = 600;
  t.m_actionState = 24;
  t.m_reload[4] = 0x0A0B;
  t.m_strategy = 6;
  t.m_workValue = 0xCAFE;
  const auto b = recordToBytes(t);
  // Stops the test on a wrong size, as the reads below index up to byte 205.
  ASSERT_EQ(b.size(), 206u);
  EXPECT_EQ(b[0], 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[1]), "Tank");
  EXPECT_EQ(u16At(b.data(), 36), 0x1234);
  EXPECT_EQ(b[38], 77);
  EXPECT_EQ(u16At(b.data(), 48), 0xBEEF);
  EXPECT_EQ(u16At(b.data(), 50), KRVCTroop::Carrying);
  EXPECT_EQ(u16At(b.data(), 66), 9);
  EXPECT_EQ(u16At(b.data(), 68), 3);
  EXPECT_EQ(u16At(b.data(), 92), 15);
  EXPECT_EQ(u16At(b.data(), 94), 2);
  EXPECT_EQ(i32At(b.data(), 164), 5);
  EXPECT_EQ(i32At(b.data(), 168), 6);
  EXPECT_EQ(i32At(b.data(), 172), -2);
  EXPECT_EQ(i32At(b.data(), 176), 0x01020304);
  EXPECT_EQ(u16At(b.data(), 180), 600);
  EXPECT_EQ(b[182], 24);
  EXPECT_EQ(u16At(b.data(), 194), 0x0A0B);
  EXPECT_EQ(b[200], 6);
  EXPECT_EQ(u16At(b.data(), 204), 0xCAFE);
  EXPECT_EQ(roundTrip(t).m_command.argument2, 0x01020304);
}

TEST(Records, CountryAndBuildingKeepUnalignedFields) {
  KRVCCountry c;
  c.m_troopLimit = 0x0102;
  // Lands at offset 50, which is no multiple of 4, so the stored form has no padding before it.
  c.m_money = -5;
  c.targetCountry = 7;
  c.m_bgm = 1003;
  c.m_moneySpent = 0x1122334455667788ull;
  c.m_unitsLost = 42;
  const auto cb = recordToBytes(c);
  ASSERT_EQ(cb.size(), 128u);
  EXPECT_EQ(u16At(cb.data(), 48), 0x0102);
  EXPECT_EQ(i32At(cb.data(), 50), -5);
  EXPECT_EQ(u16At(cb.data(), 76), 7);
  EXPECT_EQ(u16At(cb.data(), 102), 1003);
  // The low half of the 64-bit value comes first; the round trip below checks the whole of it.
  EXPECT_EQ(i32At(cb.data(), 112), 0x55667788);
  EXPECT_EQ(i32At(cb.data(), 124), 42);
  EXPECT_EQ(roundTrip(c).m_moneySpent, 0x1122334455667788ull);

  KRVCBuilding b;
  b.m_col = 100;
  b.m_row = -1;
  // List and index are separate arrays in memory but stored in turn, slot by slot: slot 1 has its
  // list at 16 and its index at 18.
  b.m_slotList[1] = 4;
  b.m_slotIndex[1] = 999;
  b.m_missileWeapon = 12;
  b.m_flags = KRVCBuilding::SupplyLine;
  b.m_word52 = -3;
  const auto bb = recordToBytes(b);
  ASSERT_EQ(bb.size(), 54u);
  EXPECT_EQ(i32At(bb.data(), 2), 100);
  EXPECT_EQ(i32At(bb.data(), 6), -1);
  EXPECT_EQ(u16At(bb.data(), 16), 4);
  EXPECT_EQ(u16At(bb.data(), 18), 999);
  EXPECT_EQ(u16At(bb.data(), 38), 12);
  EXPECT_EQ(bb[44], 1);
  EXPECT_EQ(static_cast<std::int16_t>(u16At(bb.data(), 52)), -3);
}

TEST(Records, StatusCellLabelAndStatisticsOffsets) {
  KRVCGameStatus s;
  s.m_localCountry = -1;
  s.m_randomCursor[1] = 23;
  std::strcpy(s.m_bgmFiles[7], "bgm\\x.mid");
  // Eight file names of 260 bytes from offset 20 end at 2100, and the eighth 32-bit time then lies
  // at 2100 + 7 x 4 = 2128.
  s.m_allianceTimes[7] = 1440;
  const auto sb = recordToBytes(s);
  EXPECT_EQ(static_cast<std::int16_t>(u16At(sb.data(), 4)), -1);
  EXPECT_EQ(i32At(sb.data(), 16), 23);
  EXPECT_STREQ(reinterpret_cast<const char*>(&sb[20 + 7 * 260]), "bgm\\x.mid");
  EXPECT_EQ(i32At(sb.data(), 2128), 1440);

  KRVCMapLabel label;
  label.m_col = 12;
  label.m_kind = KRVCMapLabel::VictoryCondition;
  const auto lb = recordToBytes(label);
  EXPECT_EQ(lb[34], 12);
  EXPECT_EQ(lb[36], 1);

  KRVCHourStats h;
  h.m_country[7].valueLost = 9;
  EXPECT_EQ(i32At(recordToBytes(h).data(), 220), 9);

  KRVCMapCell cell;
  cell.m_image = 0x0304;
  EXPECT_EQ(u16At(recordToBytes(cell).data(), 2), 0x0304);
}

TEST(Records, ShortInputIsRefusedAndTheRecordKept) {
  KRVCPillbox p;
  p.m_durability = 5;
  // One byte short of the ten a pillbox takes: two 32-bit coordinates and a two-byte durability
  // whose high byte is missing here. The 5 set above must survive, not turn into 9.
  const std::uint8_t shortBytes[9] = {1, 0, 0, 0, 2, 0, 0, 0, 9};
  EXPECT_FALSE(readRecord(p, shortBytes));
  EXPECT_EQ(p.m_durability, 5);
  const std::uint8_t bytes[10] = {1, 0, 0, 0, 2, 0, 0, 0, 9, 0};
  EXPECT_TRUE(readRecord(p, bytes));
  EXPECT_EQ(p.m_col, 1);
  EXPECT_EQ(p.m_row, 2);
  EXPECT_EQ(p.m_durability, 9);
}

}  // namespace
