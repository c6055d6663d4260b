// The information panel: the fixed strip on the left of the main window during a game. It shows
// the mini-map with the map window's view frame, the view buttons, the pause button, the clock and
// money of the local side, one button per side, and the status of one troop and one hex. All
// drawing goes into a back buffer; painting only copies it. It is driven by the main window's
// WM_PANEL_* messages, its buttons and the mouse, on the UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/gdi/bitmap.h"
#include "shell/main/game_children.h"

class KRVCGame;
class KRVCMainWindow;

class KRVCInfoPanelWindow : public KRVCGamePanel {
 public:
  static constexpr const char* kClassName = "KRVC_INFOPANELWINDOW_CNAME";
  enum ButtonId {
    kModeButton = 1000,       // 1000..1002
    kSearchLayerButton = 1004,  // 1004..1008
    kTroopLayerButton = 1009,   // 1009..1013
    kJammingButton = 1014,      // 1014..1016
    kInterceptButton = 1017,    // 1017..1019
    kSideButton = 1020,         // 1020..1027
    kPauseButton = 1028,
  };

  KRVCInfoPanelWindow(KRVCMainWindow& main, KRVCGame& world);
  ~KRVCInfoPanelWindow() override;

  // Creates the window at the main window's left edge over its client height, hidden buttons and
  // all, then shows it.
  bool createPanel();
  void resize() override;
  void getShownTroop(int& list, int& troop) const override {
    list = m_noCountry;
    troop = m_noTroop;
  }
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  // The operations the messages run (public for the tests that drive the panel directly).
  void resetForGame();
  void clearForNoGame();
  void drawMiniMap();
  void drawViewFrame();
  void drawClock();
  void refreshSideButtons();
  void showTroop(int list, int troop);
  void showHex(int col, int row);
  void showDefence(bool ownHexOnly);

  // Geometry of the mini-map for the map size: pixels per hex and the origin in the panel.
  static void miniMapLayout(int mapWidth, int mapHeight, int& pixels, int& originX, int& originY);
  // The view origin a point on the mini-map proposes, kept inside the map.
  static void proposeOrigin(int x, int y, int originX, int originY, int pixels, int viewWidth, int viewHeight, int mapWidth,
                            int mapHeight, int& col, int& row);

  HBITMAP backBuffer() const { return m_pBack ? m_pBack->getHandle() : nullptr; }
  HBITMAP miniMapBase() const { return m_pMiniBase ? m_pMiniBase->getHandle() : nullptr; }
  int miniMapMode() const { return m_nMode; }
  int miniMapOriginX() const { return m_nMiniX; }
  int miniMapOriginY() const { return m_nMiniY; }
  int miniMapPixels() const { return m_nPixels; }
  bool isDragging() const { return m_bDragging != 0; }

 private:
  void buildBackground(bool keep);
  void setUpMiniMap();
  void freeMiniMap();
  bool getViewArea(int& col, int& row, int& width, int& height) const;
  void onLeftDown(int x, int y);
  void onMouseMove(int x, int y);
  void onLeftUp();
  void setButton(int id, bool pressed, bool enabled);
  void setPressed(int id, bool pressed);
  void changeSide(int side);
  void onPauseButton();
  void invalidate(int left, int top, int right, int bottom);
  void copyCutOut(const qkCBitmap* cutOut, int y);
  // Status areas (the panel's lower half).
  void drawTroopArea();
  void drawOrderTarget(HDC dc, const struct KRVCTroop& troop, const struct KRVCTroopOrderLine& line);
  void drawArmaments(HDC dc, const struct KRVCTroop& troop, const struct KRVCWeapon& weapon);
  void drawHexArea();

  KRVCMainWindow& m_main;
  KRVCGame& m_world;
  std::unique_ptr<qkCBitmap> m_pBack;
  int m_nWidth;
  int m_nMode = 0;
  int m_nPixels = 1;
  int m_nMiniX = 0, m_nMiniY = 0;
  int m_nMiniWidth = 0, m_nMiniHeight = 0;
  std::unique_ptr<qkCBitmap> m_pMiniBase;
  std::unique_ptr<qkCBitmap> m_pMiniComposite;
  // Per hex, the sheet tile the mini-map base holds (kMiniCellUnknown: nothing known yet;
  // kMiniCellBlank: painted black, no sheet having the tile).
  static constexpr std::uint32_t kMiniCellUnknown = 0, kMiniCellBlank = 0x20000000u;
  static std::uint32_t miniCellSource(bool sides, int col, int row) {
    return (sides ? 0x80000000u : 0x40000000u) | (static_cast<std::uint32_t>(col) & 0x3FFFFFu) << 2 |
           (static_cast<std::uint32_t>(row) & 3u);
  }
  std::vector<std::uint32_t> m_miniCells;
  BYTE m_bDragging = 0;
  int m_nDragCol = 0, m_nDragRow = 0;
  std::unique_ptr<qkCBitmap> m_pClockBackground;
  std::unique_ptr<qkCBitmap> m_pTroopBackground;
  int m_noCountry = -1;
  int m_noTroop = -1;
  std::unique_ptr<qkCBitmap> m_pHexBackground;
  int m_nShownCol = -1, m_nShownRow = -1;
  // The sheets the panel draws from: panel_btn, exnum, category, the 16- and 32-pixel terrain
  // tiles and the mini-map sheets; each may be missing and is then left out. They are shared with
  // the world's pictures of the same files and only drawn from.
  std::shared_ptr<const qkCBitmap> m_pPanelSheet, m_pNumbers, m_pCategory, m_pLand16Base, m_pLand16Build, m_pLand32Base,
      m_pLand32Build, m_pMiniTerrain[2], m_pMiniSides[2];
};

// Registers the panel with the main window's game layout.
void registerInfoPanel();
