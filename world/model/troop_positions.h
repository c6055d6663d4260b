// A compact copy of where every troop stands, for the movement searches: each search marks the
// troops near its start, and reading two bytes a troop instead of its whole record is what makes
// that cheap. The copy is kept only while a troop pass runs (it is taken afresh when the pass
// begins, and every write of a troop's hex inside the pass updates it); outside a pass nothing
// uses it, so the records may be set freely then.
#pragma once

#include <array>
#include <cstdint>

class KRVCGame;
struct KRVCTroop;

class KRVCTroopPositions {
 public:
  static constexpr int kLists = 16;
  static constexpr int kTroopsPerList = 1000;

  // Column in the low byte, row in the high byte, as the record holds them.
  static std::uint16_t pack(int col, int row) { return static_cast<std::uint16_t>((col & 0xFF) | (row & 0xFF) << 8); }

  bool isKept() const { return m_nKeepers > 0; }
  // Takes the copy from the records when the first keeper begins; nested keepers share it.
  void beginKeeping(const KRVCGame& world);
  void endKeeping() { --m_nKeepers; }
  // Takes the records of every list afresh (a whole list cleared or loaded) while the copy is kept.
  void refreshAll(const KRVCGame& world);
  void set(int slot, int index, int col, int row) { m_positions[slot][index] = pack(col, row); }
  // The copy of one list by its list code.
  const std::uint16_t* ofList(int list) const { return m_positions[slotOf(list)].data(); }
  static int slotOf(int list);
  // Whether every troop a search may mark (alive, neither carried nor stored) stands where the copy
  // says; the searches check this in the debug build, so that a missed update shows in the tests.
  bool matchesRecords(const KRVCGame& world, int& badList, int& badIndex) const;

 private:
  int m_nKeepers = 0;
  std::array<std::array<std::uint16_t, kTroopsPerList>, kLists> m_positions{};
};

// Keeps the copy for the lifetime of the scope (a troop pass).
class KRVCTroopPositionsKept {
 public:
  explicit KRVCTroopPositionsKept(KRVCGame& world);
  ~KRVCTroopPositionsKept();
  KRVCTroopPositionsKept(const KRVCTroopPositionsKept&) = delete;
  KRVCTroopPositionsKept& operator=(const KRVCTroopPositionsKept&) = delete;

 private:
  KRVCGame& m_world;
};
