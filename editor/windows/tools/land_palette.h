// The terrain palette "地形パレット": every terrain of the game data as a 16 x 16 picture on three
// tabs (basic terrain, buildings by owner, roads and rivers). A click stores the cell as the
// document's terrain selection, which the terrain tools paint and the tool window previews.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "editor/document/records.h"
#include "editor/windows/tools/tool_host.h"
#include "framework/control/control.h"
#include "framework/gdi/bitmap.h"

class KRVMECDocument;
class KRVMECLandPaletteWindow;

class KRVMECLandPaletteGrid {
 public:
  static constexpr int kColumns = 30;
  static constexpr int kRows = 9;
  static constexpr int kCell = 20;
  static constexpr int kPictureWidth = 400;
  static constexpr int kPictureHeight = 180;

  KRVMECLandPaletteGrid(KRVMECDocument& document, KRVMECLandPaletteWindow& window, POINT origin, qkCToolTip* toolTip);

  void build(int tab);
  // True when a cell was chosen.
  bool click(int x, int y);
  void paint(HDC dc);

  const KRVMECTerrainChoice& cell(int col, int row) const { return m_cells[col + kColumns * row]; }
  int getTab() const { return m_tab; }
  POINT getOrigin() const { return m_origin; }

 private:
  void place(int col, int row, int owner, int land, int image, const char* sheet, int sheetRow, UINT_PTR toolId,
             const std::string& tip);

  KRVMECDocument& m_document;
  KRVMECLandPaletteWindow& m_window;
  std::unique_ptr<qkCBitmap> m_pPicture;
  int m_tab = 0;
  std::array<KRVMECTerrainChoice, kColumns * kRows> m_cells{};
  POINT m_origin;
  qkCToolTip* m_pToolTip;
};

class KRVMECLandPaletteWindow : public qkCWindow {
 public:
  static constexpr int kClientWidth = 420;
  static constexpr int kClientHeight = 220;

  KRVMECLandPaletteWindow(KRVMECDocument& document, KRVMECToolHost& host);
  ~KRVMECLandPaletteWindow() override;

  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override { return 0; }
  int onNotify(qkCMessage& msg, WPARAM id, NMHDR* header) override;

  KRVMECLandPaletteGrid* grid() const { return m_pGrid.get(); }
  HWND tabControl() const { return m_hTab; }
  void selectTab(int tab);

 private:
  void rebuildForCurrentTab();

  KRVMECDocument& m_document;
  KRVMECToolHost& m_host;
  HWND m_hTab = nullptr;
  qkCToolTip* m_pToolTip = nullptr;
  std::unique_ptr<KRVMECLandPaletteGrid> m_pGrid;
};
