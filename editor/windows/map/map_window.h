// The editor's central view: the map as staggered hexes with troops, labels and marks, drawn
// through its own display. Only cells whose bit in the document's redraw mask is set are painted;
// edits queue cells and flush them, scrolling moves the kept picture and paints what scrolls in.
// Every mouse edit goes through a document operation; other windows are told through the host.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/document/document.h"
#include "editor/document/messages.h"
#include "editor/windows/map/map_display.h"
#include "editor/windows/map/map_geometry.h"
#include "editor/windows/map/map_window_host.h"
#include "editor/windows/map/troop_menu.h"
#include "framework/gdi/bitmap.h"
#include "framework/gdi/font.h"
#include "framework/window/window.h"

// Commands of the map window's popup menus.
constexpr UINT kMapMenuTargetFirst = 40200;
constexpr UINT kMapMenuTargetLast = 40298;
constexpr UINT kCmdTroopProperty = 40300;
constexpr UINT kCmdTroopDelete = 40301;
constexpr UINT kCmdTroopInfo = 40302;
constexpr UINT kCmdTroopArms = 40303;
constexpr UINT kCmdTroopTransform = 40304;
constexpr UINT kCmdLabelProperty = 40305;
constexpr UINT kCmdLabelDelete = 40306;
constexpr UINT kCmdTerrainProperty = 40307;

class KRVMECMapWindow : public qkCWindow {
 public:
  static constexpr const char* kClassName = "KRVMEC_MAPWINDOW_CNAME";

  // programFolder ends with a separator; empty means the application's program folder.
  KRVMECMapWindow(qkCWindow* owner, KRVMECDocument& doc, KRVMECMapWindowHost& host,
                  const std::string& programFolder = std::string());
  ~KRVMECMapWindow() override;

  // Creates the window over the owner's client area and its display at the screen's size.
  bool createWindow();
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  // --- View, scrolling and redraw.
  int hexSize() const { return hexSizeOf(m_doc); }
  KRVCViewGeometry geometry() const { return {hexSize(), m_origin}; }
  void hexToPixel(int col, int row, int& x, int& y) const;
  void pixelToHex(int x, int y, int& col, int& row) const;
  void getVisibleSize(int& cols, int& rows) const;
  void getViewArea(KRVCPoint& origin, KRVCPoint& size) const;
  bool isCellVisible(int col, int row) const;
  void centreOnCell(int col, int row);
  void updateScrollBars();
  void redrawAll();
  void redrawCell(int col, int row);
  void redrawRow(int row);
  void flushRedraw();
  void present();
  void blinkCell(int col, int row);
  void blinkTroop(int side, int troop);
  void recreateDirectDraw(int screenWidth, int screenHeight);
  void updateDisplayOrigin();
  void resize(int width, int height);
  void postUnderlayPath(const char* path);
  void scrollBy(bool horizontal, int request, int thumb);

  KRVCPoint getOrigin() const { return m_origin; }
  KRVMECMapDisplay* getDisplay() const { return m_pDisplay.get(); }
  int clientWidth() const { return m_clientRect.right - m_clientRect.left; }
  int clientHeight() const { return m_clientRect.bottom - m_clientRect.top; }

  // --- Mouse editing (client coordinates).
  void onLButtonDown(int x, int y);
  void onMouseMove(int x, int y, WPARAM keys);
  void onLButtonUp(int x, int y);
  void onRButtonDown(int x, int y, WPARAM keys);
  void onRButtonUp(int x, int y);
  void cancelPick();
  void placeTroopAt(KRVCPoint c, bool storing);
  void confirmDeleteTroop(int side, int troop);
  void showTroopCommandMenu(int side, int troop);
  bool isPasting() const { return m_bPaste != 0; }
  KRVCPoint getMovePick() const { return m_movePick; }

  // --- Popup menu state, for the window's own command handling.
  KRVMECTroopMenuKind getTroopMenuKind() const { return m_troopMenuKind; }

 protected:
  // Runs a popup menu at a screen point; the chosen command arrives as a posted WM_COMMAND after
  // WM_EXITMENULOOP. Tests replace the loop.
  virtual void trackPopupMenu(HMENU menu, POINT screen);
  // The time of day in milliseconds, read when a menu loop ends and at every left click.
  virtual DWORD currentTime();
  // The pause between two steps of a blink.
  virtual void pauseForBlink();

 private:
  // Drawing (hex painting).
  void drawHex(int x, int y, int col, int row);
  // drawHex inside a rectangle of the composition surface.
  void drawHexClipped(int x, int y, int col, int row, const RECT& clip);
  // drawHex in a full pass: the lower part of the cell's tiles is drawn only over the cells of the
  // row below that this pass paints again; over the others it would cover their tops.
  void drawHexOverRowBelow(int x, int y, int col, int row);
  void drawTerrain(int x, int y, const KRVCMapHex& h, int category);
  void drawTroops(int x, int y, int col, int row);
  void drawMarks(int x, int y, std::uint16_t marks);
  void drawLabelOfCell(int x, int y, int col, int row);
  void redrawLabelLayer();
  void drawLabelsOfRow(int row);
  void beginOverlay();
  void endOverlay();
  // The troops beside each label drawn since the overlay began, drawn again over its text.
  void drawTroopsOverLabels();
  bool isLabelShown(int col, int row) const;
  void markAllDirty();
  void markRowDirty(int row);
  void queueCell(KRVCPoint c);
  void queueRow(int row);
  void queueNeighbours(KRVCPoint c);
  bool onMap(KRVCPoint c) const { return m_doc.isOnMap(c.x, c.y); }
  std::uint16_t& marks(KRVCPoint c);
  void newMap();
  void dragScroll(int x, int y);
  void endScrollDrag();

  // Terrain tools.
  void terrainButtonDown(KRVCPoint c);
  void penPaint(KRVCPoint c);
  void paintCell(KRVCPoint c);
  void cellAction(KRVCPoint c, int mode);
  void boxAction(KRVCPoint target, int mode);
  void lineAction(KRVCPoint target, int mode);
  void commitRoadLine(const std::vector<KRVCPoint>& line);
  void commitRiverLine(const std::vector<KRVCPoint>& line);
  void deleteRoadAt(KRVCPoint c);
  void fillAt(KRVCPoint c);
  void pasteGhostAction(KRVCPoint anchor, int mode);
  void movePasteGhost(KRVCPoint cursor);
  void endPaste(bool paste);
  void eyedropper(KRVCPoint c);
  // Troop and label tools.
  void placeToolDown(KRVCPoint c);
  void moveToolDown(KRVCPoint c);
  void movePickedTroops(KRVCPoint c);
  void deleteToolDown(KRVCPoint c);
  void labelToolDown(KRVCPoint c);
  std::vector<KRVMECTroopRef> layerTroops(KRVCPoint c) const;
  bool isLayerTaken(KRVCPoint c, int layer) const;
  int showBox(const char* text, const char* caption, UINT type);

  // Menus.
  void openTroopMenu(KRVCPoint c, KRVMECTroopMenuKind kind, const std::vector<std::uint32_t>& leading,
                     const std::vector<std::uint32_t>& items);
  void openSelectionMenu(KRVCPoint c);
  void runMenuAt(HMENU menu, KRVCPoint cell);
  void endMenus();
  void onMenuTarget(int position);
  void embark(int carrier);
  void transformTroop();
  void changeArms();
  void showTroopProperties();
  void deleteLabelAtMenuCell();
  KRVMECTroopMenuContext menuContext(KRVCPoint cell, KRVMECTroopMenuKind kind) const;

  KRVMECDocument& m_doc;
  KRVMECMapWindowHost& m_host;
  std::string m_programFolder;
  KRVCPoint m_origin{0, 0};
  KRVCPoint m_previousOrigin{-1, -1};
  KRVCPoint m_lastDragCell{-1, -1};
  KRVCPoint m_dragStart{-1, -1};  // also the paste anchor
  KRVCPoint m_dragEnd{-1, -1};
  KRVCPoint m_copyMin{0, 0};
  KRVCPoint m_copyMax{0, 0};
  std::vector<KRVCPoint> m_redrawQueue;
  std::vector<std::uint8_t> m_redrawDone;
  std::uint8_t m_bPaste = 0;
  std::uint8_t m_bDrag = 0;
  POINT m_scrollStartPoint{0, 0};
  KRVCPoint m_scrollStartOrigin{0, 0};
  std::uint8_t m_bScrollDrag = 0;
  HCURSOR m_hSavedCursor = nullptr;
  HDC m_hOverlayDC = nullptr;
  HGDIOBJ m_hSavedFont = nullptr;
  int m_nSavedBkMode = 0;
  int m_nOverlayDepth = 0;
  struct DrawnLabel {
    RECT text;
    int x, y, col, row;  // its cell's tile corner and place
  };
  std::vector<DrawnLabel> m_drawnLabels;  // since the overlay began
  std::unique_ptr<KRVMECMapDisplay> m_pDisplay;
  RECT m_clientRect{};
  KRVCPoint m_troopMenuCell{-1, -1};
  KRVMECTroopMenuKind m_troopMenuKind = KRVMECTroopMenuPlace;
  std::unique_ptr<KRVMECTroopMenu> m_pTroopMenu;
  KRVMECTroopRef m_commandTroop{};
  HMENU m_hCommandMenu = nullptr;
  DWORD m_menuCloseTime = 0;
  bool m_bMenuClosedOnce = false;
  KRVCPoint m_labelMenuCell{-1, -1};
  HMENU m_hLabelMenu = nullptr;
  KRVCPoint m_terrainMenuCell{-1, -1};
  HMENU m_hTerrainMenu = nullptr;
  KRVCPoint m_movePick{-1, -1};
  KRVCPoint m_lastCursorCell{0, 0};
  qkCFont m_regularFont;
  qkCFont m_boldFont;
  std::unique_ptr<qkCBitmap> m_pCategory;  // troop icons of the menu items
};
