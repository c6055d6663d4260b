// The main window as the tool windows' host: their child names mapped onto its child table, the map
// window's view area, and the column-option window's place beside the troop list.
#include "editor/app/main_window.h"
#include "editor/windows/map/map_window.h"

namespace {

// The tool windows' names for the main window's children; the map window is not in the table.
bool childKindOf(KRVMECChild child, KRVMECChildWindow& kind) {
  switch (child) {
    case KRVMECChild::Hq: kind = KRVMECChildHq; return true;
    case KRVMECChild::LandPalette: kind = KRVMECChildLandPalette; return true;
    case KRVMECChild::TroopPalette: kind = KRVMECChildTroopPalette; return true;
    case KRVMECChild::BuildCount: kind = KRVMECChildBuildCnt; return true;
    case KRVMECChild::TroopList: kind = KRVMECChildTroopList; return true;
    case KRVMECChild::WeaponList: kind = KRVMECChildWeaponList; return true;
    case KRVMECChild::LabelList: kind = KRVMECChildLabelList; return true;
    case KRVMECChild::LandList: kind = KRVMECChildLandList; return true;
    case KRVMECChild::LandMoveList: kind = KRVMECChildLandMoveList; return true;
    case KRVMECChild::AvoidList: kind = KRVMECChildLandAvoidList; return true;
    case KRVMECChild::TransportList: kind = KRVMECChildTransportList; return true;
    case KRVMECChild::Map: return false;
  }
  return false;
}

}  // namespace

HWND KRVMECMainWindow::getChildHandle(KRVMECChild child) {
  if (child == KRVMECChild::Map) return m_pMapWindow ? m_pMapWindow->getHandle() : nullptr;
  KRVMECChildWindow kind;
  if (!childKindOf(child, kind)) return nullptr;
  qkCWindow* window = m_children[kind];
  return window ? window->getHandle() : nullptr;
}

bool KRVMECMainWindow::getMapViewArea(KRVMECViewArea& out) {
  out = KRVMECViewArea{};
  if (!m_pMapWindow) return false;
  KRVCPoint origin, size;
  m_pMapWindow->getViewArea(origin, size);
  out = KRVMECViewArea{origin.x, origin.y, size.x, size.y};
  return true;
}

void KRVMECMainWindow::placeTroopListOption() {
  qkCWindow* troopList = m_children[KRVMECChildTroopList];
  if (!troopList || !m_pTroopListOption) return;
  // Both are top-level windows owned by the main window, so they are placed in screen coordinates.
  RECT listWindow;
  GetWindowRect(troopList->getHandle(), &listWindow);
  POINT clientTop{0, 0};
  ClientToScreen(troopList->getHandle(), &clientTop);
  SetWindowPos(m_pTroopListOption->getHandle(), troopList->getHandle(), listWindow.right, clientTop.y, 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE);
}
