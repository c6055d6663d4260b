// The hex layers when the stacking rule is switched. Both run before the new rule is written, on
// the cell records directly, and empty the undo lists: their cell records name the old layers.
#include <algorithm>

#include "editor/document/document.h"

void KRVMECDocument::collapseStacks() {
  for (int row = 0; row < getHeight(); ++row)
    for (int col = 0; col < getWidth(); ++col) {
      KRVMECCellRecord& c = cell(col, row);
      int kept = -1;
      for (int layer = 0; layer < kEditorLayers; ++layer) {
        if (c.layerList[layer] == 0) continue;
        if (kept < 0) {
          kept = layer;
          continue;
        }
        // The troops above the lowest one have no place left: they go with their cargo.
        const int side = c.layerList[layer] - 1;
        const int slot = c.layerSlot[layer];
        c.layerList[layer] = 0;
        c.layerSlot[layer] = 0;
        if (side >= 0 && side < kEditorSides) deleteTroop(side, slot, false, false);
      }
      if (kept > 0) {
        c.layerList[0] = c.layerList[kept];
        c.layerSlot[0] = c.layerSlot[kept];
        c.layerList[kept] = 0;
        c.layerSlot[kept] = 0;
      }
      if (kept >= 0) markRedraw(col, row);
    }
  clearHistory();
}

void KRVMECDocument::spreadStacks() {
  for (int row = 0; row < getHeight(); ++row)
    for (int col = 0; col < getWidth(); ++col) {
      KRVMECCellRecord& c = cell(col, row);
      const int side = c.layerList[0] - 1;
      if (side < 0 || side >= kEditorSides || c.layerSlot[0] >= kTroopSlots) continue;
      const KRVCWeapon* w = weapon(troop(side, c.layerSlot[0]).m_weapon);
      const int layer = w ? std::min<int>(w->domain, kEditorLayers - 1) : 0;
      if (layer <= 0) continue;
      c.layerList[layer] = c.layerList[0];
      c.layerSlot[layer] = c.layerSlot[0];
      c.layerList[0] = 0;
      c.layerSlot[0] = 0;
      markRedraw(col, row);
    }
  clearHistory();
}
