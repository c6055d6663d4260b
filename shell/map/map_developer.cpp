// The developer's tools on the map: the popup at Shift + right click and its commands on the hex
// under the click.
#include "platform/ui/menu.h"
#include "platform/ui/window_manager.h"
#include "shell/main/developer_mode.h"
#include "shell/map/map_window.h"
#include "windows/deploy/deploy_dialog.h"
#include "world/model/game.h"

// Shows the developer popup and runs its commands on one hex. openDeveloperMenu keeps a client
// point in m_developerClick and posts the chosen id to the window as WM_COMMAND; the command
// methods turn that point into a hex through developerHex and do nothing when it is off the map.
void KRVCMapWindow::openDeveloperMenu() {
  if (m_hDeveloperMenu) DestroyMenu(m_hDeveloperMenu);
  m_hDeveloperMenu = buildDeveloperMenu();
  POINT cursor{};
  GetCursorPos(&cursor);
  const UINT id = trackPopupMenu(m_hDeveloperMenu, cursor);
  POINT click{};
  GetCursorPos(&click);
  ScreenToClient(m_hWnd, &click);
  m_developerClick = {click.x, click.y};
  // The chosen command comes back as the popup's own WM_COMMAND would.
  if (id != 0) PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// col and row are written even when the result is false, so callers must test it before using
// them.
bool KRVCMapWindow::developerHex(int& col, int& row) const {
  const KRVCPoint hex = pixelToHex(m_developerClick.x, m_developerClick.y);
  col = hex.x;
  row = hex.y;
  return m_world.isOnMap(col, row);
}

void KRVCMapWindow::redrawDeveloperHex(int col, int row) {
  // The bit is set before render, so that the pass finds this hex marked for redrawing.
  if (KRVCHexMask* mask = m_world.getRedrawMask()) mask->setBit(col, row);
  m_host.redrawPanel();
  render();
  present();
}

void KRVCMapWindow::deployAtClick(int side) {
  int col, row;
  if (!developerHex(col, row)) return;
  KRVCDeployDialog dialog(this, m_world, col, row, side);
  dialog.create();
  // Redraws only after result 1; a dismissed dialog leaves the picture alone.
  if (dialog.getResult() == 1) redrawDeveloperHex(col, row);
}

void KRVCMapWindow::addFuelAtClick() {
  int col, row;
  if (developerHex(col, row)) m_world.addFuelAt(col, row);
}

void KRVCMapWindow::setStrengthAtClick() {
  int col, row;
  if (developerHex(col, row)) m_world.setStrengthAt(col, row);
}

void KRVCMapWindow::damageBuildingAtClick() {
  int col, row;
  if (developerHex(col, row)) m_world.damageBuildingAt(col, row);
}
