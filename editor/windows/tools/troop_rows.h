// The rows of the editor's troop list: one per troop slot of a side up to its troop limit, each
// the value side | slot << 16, ordered by one of the ten columns in either direction.
#pragma once

#include <cstdint>
#include <vector>

class KRVMECDocument;

constexpr int kTroopListColumns = 10;
// The columns' widths in pixels, in their fixed order.
constexpr int kTroopListColumnWidths[kTroopListColumns] = {24, 24, 48, 48, 228, 228, 32, 28, 32, 32};

inline int troopRowSide(std::uint32_t row) { return static_cast<int>(row & 0xFFFF); }
inline int troopRowSlot(std::uint32_t row) { return static_cast<int>(row >> 16); }

// The row holds a troop: its slot is below the side's slot count and in use.
bool isTroopRowInUse(const KRVMECDocument& document, std::uint32_t row);
// Whether row a comes before row b under column 0 to 9.
bool troopRowComesBefore(const KRVMECDocument& document, int column, std::uint32_t a, std::uint32_t b);
// The side's rows, max(slot count, troop limit) of them, sorted by the column; reverse turns round
// all rows for column 0 and only the leading rows of troops for the others.
void buildTroopRows(const KRVMECDocument& document, int side, int column, bool reverse, std::vector<std::uint32_t>& rows);
// The units of a troop, counted from the document's weapon table.
int troopUnits(const KRVMECDocument& document, int side, int slot);
