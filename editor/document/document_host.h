// What the document tells the editor's windows. The main window implements it; without one (tests,
// start-up) the notices go nowhere and boxes have no owner.
#pragma once

#include "platform/core/win_types.h"

class KRVMECDocumentHost {
 public:
  virtual ~KRVMECDocumentHost() = default;
  // The owner of the boxes the document shows (file errors, refused files).
  virtual HWND getOwnerWindow() { return nullptr; }
  // A building of the terrain and owner left or appeared on the map (the building count follows).
  virtual void notifyBuildingRemoved(int land, int owner) {}
  virtual void notifyBuildingAdded(int land, int owner) {}
  // Troops were deleted behind the troop list's back.
  virtual void refreshTroopList() {}
  // The edit mode was set (also when unchanged): the tool window follows and a move selection ends.
  virtual void onEditModeChanged() {}
};
