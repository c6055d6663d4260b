// One level of undo and redo over the last user step. Records are applied from the last to the
// first, so a hex recorded several times in one step ends with the state it had before the step.
#include "editor/document/document.h"

// Stores the state of hexes and troops in m_undo and exchanges it with the present state on undo
// and redo. The push methods have to run before the change, because captureRecord reads the map as
// it stands. Both directions share applyUndoList, which fills the opposite list while it empties
// its own.
void KRVMECDocument::pushCellUndo(int col, int row) {
  if (!isOnMap(col, row)) return;
  KRVMECUndoRecord r;
  r.kind = KRVMECUndoHex;
  r.col = static_cast<std::uint16_t>(col);
  r.row = static_cast<std::uint16_t>(row);
  m_undo.push_back(captureRecord(r));
}

void KRVMECDocument::pushTroopUndo(int col, int row, int side, int slot) {
  if (!isOnMap(col, row) || slot < 0 || slot >= kTroopSlots) return;
  KRVMECUndoRecord r;
  r.kind = KRVMECUndoTroopAndHex;
  r.side = static_cast<std::uint16_t>(side);
  r.slot = static_cast<std::uint16_t>(slot);
  r.col = static_cast<std::uint16_t>(col);
  r.row = static_cast<std::uint16_t>(row);
  m_undo.push_back(captureRecord(r));
}

void KRVMECDocument::pushCargoUndo(int side, int slot) {
  if (slot < 0 || slot >= kTroopSlots) return;
  KRVMECUndoRecord r;
  r.kind = KRVMECUndoTroop;
  r.side = static_cast<std::uint16_t>(side);
  r.slot = static_cast<std::uint16_t>(slot);
  m_undo.push_back(captureRecord(r));
}

KRVMECUndoRecord KRVMECDocument::captureRecord(const KRVMECUndoRecord& like) const {
  KRVMECUndoRecord r = like;
  if (r.kind != KRVMECUndoTroop) {
    r.hex = hex(r.col, r.row);
    r.cell = cell(r.col, r.row);
    r.labelKind = r.cell.label != 0 ? m_map.labels[r.cell.label - 1].m_kind : 0;
  }
  if (r.kind != KRVMECUndoHex) r.troop = m_map.troops[r.side][r.slot];
  return r;
}

// The side's troop count is not part of a record: undoing a placement leaves an empty slot inside
// the count, which getNextTroopIndex hands out again.
void KRVMECDocument::applyRecord(const KRVMECUndoRecord& r) {
  if (r.kind != KRVMECUndoTroop && isOnMap(r.col, r.row)) {
    hex(r.col, r.row) = r.hex;
    cell(r.col, r.row) = r.cell;
    if (r.cell.label != 0 && isLabelInUse(r.cell.label - 1)) m_map.labels[r.cell.label - 1].m_kind = r.labelKind;
    markRedraw(r.col, r.row);
  }
  if (r.kind != KRVMECUndoHex) m_map.troops[r.side][r.slot] = r.troop;
}

void KRVMECDocument::applyUndoList(std::vector<KRVMECUndoRecord>& from, std::vector<KRVMECUndoRecord>& to) {
  to.clear();
  for (auto it = from.rbegin(); it != from.rend(); ++it) {
    // Captured just before it is overwritten. For a hex recorded as A, then B, and now C, the
    // other list receives C and then B; walked from its end, it gives B and finally C again.
    to.push_back(captureRecord(*it));
    applyRecord(*it);
  }
  from.clear();
}

void KRVMECDocument::undo() { applyUndoList(m_undo, m_redo); }

void KRVMECDocument::redo() { applyUndoList(m_redo, m_undo); }
