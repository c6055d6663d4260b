// The game's map window: the child window of the main window that shows the hex map of the
// running game. Its display's back buffer holds the picture of the visible part of the map,
// composed hex by hex from the tile surfaces; only hexes whose redraw bit is set are drawn again
// and a scroll moves the still-visible part. It turns the player's clicks into orders (with the
// engine's order entry), carries out the effects the game thread asks for and waits on, and
// answers the game thread's display hand-offs.
#pragma once

#include <atomic>
#include <chrono>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/orders/order_entry.h"
#include "framework/gdi/bitmap.h"
#include "framework/gdi/font.h"
#include "framework/surface/direct_draw.h"
#include "framework/window/window.h"
#include "shell/main/game_children.h"
#include "shell/map/map_messages.h"
#include "shell/map/map_window_host.h"
#include "shell/map/order_menus.h"
#include "windows/command/troop_command_window.h"
#include "windows/production/production_dialog.h"
#include "world/model/view_geometry.h"

class KRVCGame;
class KRVCQuickTroopWindow;

// One surface copy of a hex's picture, as a recorded render notes it (before clipping).
struct KRVCTileCopy {
  int x, y, surface;
  RECT source;
  bool tolerant;  // a failure is swallowed (the troop picture)
  bool operator==(const KRVCTileCopy& o) const {
    return x == o.x && y == o.y && surface == o.surface && source.left == o.source.left && source.top == o.source.top &&
           source.right == o.source.right && source.bottom == o.source.bottom && tolerant == o.tolerant;
  }
};

// Surface ids of the map display.
enum KRVCMapSurface {
  kMapLand16 = 0, kMapLand32 = 1, kMapBuild16 = 2, kMapBuild32 = 3, kMapBridge16 = 4, kMapBridge32 = 5,
  kMapLandDark16 = 6, kMapLandDark32 = 7, kMapBuildDark16 = 8, kMapBuildDark32 = 9, kMapBridgeDark16 = 10,
  kMapBridgeDark32 = 11, kMapRoad16 = 12, kMapRoad32 = 13, kMapBeach16 = 14, kMapBeach32 = 15, kMapBeachDark16 = 16,
  kMapBeachDark32 = 17, kMapDigits = 18, kMapDigitsCarrier = 19, kMapEffect16 = 20, kMapEffect32 = 21,
  kMapUnit16 = 22, kMapUnit16e = 23, kMapUnit32 = 24, kMapBomb = 25, kMapMegaBomb16 = 26, kMapMegaBomb32 = 27,
  kMapRanges32 = 28, kMapRanges16 = 29, kMapSupplyBig = 30, kMapSupplySmall = 31, kMapActionMarks = 32,
  kMapProductionMark = 33, kMapSaveHex = 34, kMapSaveTwo = 35, kMapSaveSeven = 36, kMapDamageText = 37,
  kMapLayerMarks = 38, kMapScrollCopy = 39, kMapUnitPictures = 40,
};

class KRVCMapWindow : public KRVCGameMap,
                      private KRVCOrderEntryView,
                      public KRVCTroopCommandRelay,
                      private KRVCProductionHost {
 public:
  static constexpr const char* kClassName = "KRVC_MAPWINDOW_CNAME";

  // programFolder ends with a separator (empty: the program's own folder); the pictures come from its
  // "bmp" folder.
  KRVCMapWindow(qkCWindow* parent, KRVCGame& world, KRVCMapWindowHost& host, const std::string& programFolder);
  ~KRVCMapWindow() override;

  // Creates the window beside the panel over the parent's client area, its display at the screen's
  // size and the quick-troop window.
  bool createWindow();
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  // --- Geometry, scrolling and zoom.
  int hexSize() const;
  KRVCViewGeometry geometry() const { return {hexSize(), m_origin}; }
  KRVCPoint hexToPixel(int col, int row) const { return geometry().hexToPixel(col, row); }
  KRVCPoint pixelToHex(int x, int y) const { return geometry().pixelToHex(x, y); }
  KRVCPoint getVisibleSize() const { return geometry().visibleSize(clientWidth(), clientHeight()); }
  bool isHexVisible(int col, int row) const;
  void getViewArea(KRVCPoint& origin, KRVCPoint& size) const;
  // The view area for any thread: the window's own thread reads it live, any other the copy the
  // window keeps of it, so that a save on the clock's thread never calls into the window. While no
  // game is shown the origin is the world's.
  bool readViewArea(int& col, int& row, int& width, int& height) const override;
  void centreOnHex(int col, int row);
  void updateScrollBars();
  void setOrigin(int col, int row);
  KRVCPoint getOrigin() const { return m_origin; }
  void scrollBar(bool horizontal, int request, int thumb);

  // --- Drawing.
  void render();
  void present();
  void redrawHexNow(int col, int row);
  void redrawHex(int col, int row);
  void redrawHexes(const std::vector<KRVCPoint>& hexes) override;
  void checkDayNight(bool redrawNow);
  // Night wanted at the game clock (StageNight on and the hour below 6 or from 18).
  bool wantsNight() const;
  int getTileSet() const { return m_nTileSet; }
  void resize(int width, int height);
  // The main window's calls: fit to its client area, follow its move, rebuild the surfaces after a
  // display change, and the day-and-night check after the settings changed.
  void resize() override;
  void moveDisplay() override;
  void createSurfaces(int width, int height) override { buildSurfaces(width, height); }
  void checkDayNight() override { checkDayNight(false); }
  void postRefresh() override;

  // --- Effects (frames drawn into the back buffer, presented one by one).
  void blinkHex(int col, int row);
  void showBomb(int col, int row, int list, int index);
  void showExplosion(int col, int row, int sound, int variant);
  void showDoubleExplosion(int col1, int row1, int col2, int row2);
  void showMegaBomb(int col, int row);
  void showDamageNumbers(const std::uint8_t* record);
  void flashTroop(int col, int row, int list, int index);

  // --- Order entry. The troop command window's buttons come back as WM_MAP_TROOP_COMMAND and
  // WM_MAP_AUTO_MOVE, as the main window's relays post them.
  void postTroopCommand(int code, bool fast, bool intercept) override;
  void postAutoMove(int stance) override;
  void onLeftClick(int x, int y);
  void selectAt(int col, int row);
  void startOrderEntry(int list, int index);
  void onTroopCommand(int code, bool fast, bool intercept);
  void issueOrder(int code, int argument1, int argument2);
  void issueAutoMove(int stance);
  void cancelOrderStep();
  void selectTroop(int list, int index);
  void onBuildingCommand(int col, int row);
  void showTroopCommandWindow();
  void closeTroopCommandWindow();
  bool isEntering() const { return m_bEntering != 0; }
  int getPopupMode() const { return m_nPopupMode; }
  KRVCOrderMenu* getOpenMenu() const { return m_pMenu.get(); }
  KRVCPoint getRouteEnd() const { return m_routeEnd; }
  KRVCOrderEntry& orderEntry() { return m_entry; }
  KRVCTroopCommandWindow* getTroopCommandWindow() const { return m_pCommandWindow.get(); }
  bool isViewActive() const { return m_bViewActive != 0; }
  KRVCQuickTroopWindow* getQuickTroopWindow() const { return m_pQuickTroop.get(); }

  // --- The developer's tools (Shift + right click with the developer switch on).
  void openDeveloperMenu();
  void deployAtClick(int side);
  void addFuelAtClick();
  void setStrengthAtClick();
  void damageBuildingAtClick();
  KRVCPoint getDeveloperClick() const { return m_developerClick; }

  int clientWidth() const { return m_clientRect.right - m_clientRect.left; }
  int clientHeight() const { return m_clientRect.bottom - m_clientRect.top; }
  qkCDirectDraw* getDirectDraw() const { return m_pDisplay.get(); }
  KRVCGame& world() const { return m_world; }
  KRVCMapWindowHost& host() const { return m_host; }
  // Reported once per file: pictures that could not be loaded.
  const std::vector<std::string>& getMissingPictures() const { return m_missing; }

 protected:
  // The pause between effect frames; tests replace it.
  virtual void pause(int milliseconds);
  // Runs the modal production dialog for the hex; its result (1 something produced). Tests replace it.
  virtual int runProductionDialog(int col, int row);
  // Runs a popup menu; tests replace the loop.
  virtual UINT trackPopupMenu(HMENU menu, POINT screen);
  // A modal question (MB_YESNO); tests answer it.
  virtual int ask(const char* text, const char* caption);
  // The shortest time between two pictures asked for while the clock works on a minute; tests
  // lengthen it.
  virtual std::chrono::milliseconds refreshFrame() const { return std::chrono::milliseconds(16); }

 private:
  friend class KRVCMapDrawer;
  // KRVCOrderEntryView.
  void refreshMap() override;
  void showPanelTroop(int list, int index) override { m_host.showPanelTroop(list, index); }
  void entryEnded() override;
  void playSound(int id) override { m_host.playSoundUnlessPlaying(id); }
  std::uint32_t now() override;
  void sleep(std::uint32_t milliseconds) override { pause(static_cast<int>(milliseconds)); }
  // KRVCProductionHost: the modal production dialog asks for a pack through the arms change dialog,
  // and its 兵器詳細 opens the weapon detail window as the modeless form's does.
  int choosePack(int weapon, int currentPack) override;
  void showWeaponInfo(int weapon) override { m_host.openWeaponInfo(weapon); }

  void buildSurfaces(int width, int height);
  // WM_MAP_REFRESH: draws now, or at the end of the frame when the clock is working on a minute and
  // the last picture is younger than a frame (the fights of a minute ask hundreds of times).
  void onRefresh();
  void drawRefresh();
  // The hex under the developer popup's click, or false off the map.
  bool developerHex(int& col, int& row) const;
  void redrawDeveloperHex(int col, int row);
  void loadTileSet(int night);
  void loadUnitPictures(bool on);
  bool loadPicture(int id, const char* file, const char* folder = "bmp\\");
  void noteMissingPicture(const std::string& file);
  // "unit%02d_%d.bmp" of sheet 0..55 (the last one is number 64) for the side.
  static std::string unitSheetName(int side, int sheet);
  void fillBackground();
  // Keeps the copy of the view area that other threads read.
  void publishView();
  // Bars that cannot move: the window shows no map.
  void clearScrollBars();
  void startView();
  void endView();
  // A display hand-off's request is drawn only while its sender still waits for it (a stop may
  // have given it up); a message without a request's number is drawn as asked.
  bool isDisplayWanted(std::uint32_t ticket) const;
  // The answer to the hand-off numbered `ticket`; a message without a number answers nobody.
  void signalDisplayDone(std::uint32_t ticket);

  // Drawing of one hex (map_render.cpp).
  void drawHex(int x, int y, int col, int row);
  void drawTerrain(int x, int y, int col, int row, bool dark);
  void drawRanges(int x, int y, int col, int row);
  void drawTroops(int x, int y, int col, int row, bool dark);
  void drawTroopIcon(int x, int y, int col, int row, int list, int index, bool dark);
  bool drawUnitPicture(int x, int y, int side, int iconNumber);
  void drawHexMarks(int x, int y, int col, int row);
  void drawLabels(int x, int y, int col, int row, int pass);
  void drawRowLabels(int row);
  void drawNextRowOver(int col, int row);
  void beginText();
  void endText();
  // The troops beside each label drawn since the text began, drawn again over its text.
  void drawTroopsOverLabels();
  bool isDark(int col, int row) const;
  // Draws a surface rectangle clipped to the view; while a render records, it only notes the copy.
  void blit(int x, int y, int surface, const RECT& source);
  // Draws tile (col, row) of a sheet named by a hex's values, and nothing when the sheet has no such tile.
  void blitSheetTile(int x, int y, int surface, int col, int row);
  // The tile of the terrain sheet the hex's terrain is drawn from at that sheet row (sheet_tile.h).
  std::optional<KRVCPoint> terrainSheetTile(int surface, int col, int row, int sheetRow) const;
  // Something drew into the back buffer outside the recorded render: the recorded picture no
  // longer stands for it, and the next present shows the whole view.
  void backBufferTouched();
  // The render's two ways: every hex of the view marked and a recorded picture of the same view
  // (only the areas whose hexes or labels changed are composed again), or hex by hex as marked.
  bool composeChangedAreas(int columns, int rows);
  void recordView(int columns, int rows, std::vector<int>& starts, std::vector<struct KRVCTileCopy>& copies,
                  std::vector<RECT>& labelRects);
  void grab(int x, int y, int surface, const RECT& area);
  int landKind(int land) const;

  // Mouse (map_window.cpp).
  void startDrag(int x, int y);
  void dragTo(int x, int y);
  void endDrag();
  void trackHover(int x, int y);
  void hideQuickTroop();

  // Order entry helpers (map_orders.cpp).
  void orderClick(int col, int row);
  void confirmAttack(int list, int index);
  bool forecastAccepted(int list, int index);
  void confirmFire(int list, int index);
  void confirmDestroy(int col, int row);
  void confirmOccupy();
  void confirmDisband();
  void confirmJam();
  void chooseCarrier();
  void chooseArmsChange();
  void runArmsChange(int partner);
  void supplyAt(int col, int row);
  // Ends whatever order entry is under way without giving an order (the game's view ends or
  // starts again).
  void dropOrderEntry();
  void targetMenu(const std::vector<std::uint32_t>& refs, int mode);
  // Opens a popup at the hex and acts on the chosen item by popup mode.
  void runPopup(std::unique_ptr<KRVCOrderMenu> menu, int mode, KRVCPoint at, bool atCentre);
  void onPopupChoice(UINT id);
  KRVCOrderMenuContext menuContext();
  bool isProductionGreyed() const;
  bool mayEnterOrders() const;

  KRVCGame& m_world;
  KRVCMapWindowHost& m_host;
  std::string m_programFolder;
  std::unique_ptr<qkCDirectDraw> m_pDisplay;
  int m_nTileSet = -1;  // 0 day, 1 night
  RECT m_clientRect{};
  std::uint8_t m_bViewActive = 0;
  // A WM_MAP_REFRESH is in the queue (set by any thread that asks for one).
  std::atomic<bool> m_bRefreshQueued{false};
  // A refresh waits for timer 3; any other message to the window draws it first.
  bool m_bRefreshDeferred = false;
  std::chrono::steady_clock::time_point m_lastRefresh{};
  KRVCPoint m_origin{0, 0};
  // The thread that owns the window, and the view area as it last changed, for the other threads.
  std::atomic<DWORD> m_ownerThread{0};
  mutable std::mutex m_viewLock;
  KRVCPoint m_publishedOrigin{0, 0};
  KRVCPoint m_publishedSize{0, 0};
  KRVCPoint m_previousOrigin{-1, -1};
  int m_nPreviousHexSize = -1;
  int m_nFrameWidth = 0;
  int m_nFrameHeight = 0;
  std::uint8_t m_bDragging = 0;
  POINT m_dragStart{};
  KRVCPoint m_dragStartOrigin{};
  HCURSOR m_hSavedCursor = nullptr;
  std::uint8_t m_bPaintAllowed = 1;

  // Order entry.
  KRVCOrderEntry m_entry;
  std::uint8_t m_bEntering = 0;
  KRVCPoint m_routeEnd{-1, -1};
  std::uint8_t m_bFastMove = 0;
  std::uint8_t m_bIntercept = 0;
  std::unique_ptr<KRVCTroopCommandWindow> m_pCommandWindow;
  int m_nPopupMode = -1;
  std::unique_ptr<KRVCOrderMenu> m_pMenu;
  qkCBitmap m_category;
  bool m_bCategory = false;
  std::uint8_t m_bPopupOpen = 0;
  HMENU m_hDeveloperMenu = nullptr;
  KRVCPoint m_developerClick{-1, -1};

  // Hover.
  std::unique_ptr<KRVCQuickTroopWindow> m_pQuickTroop;
  KRVCPoint m_hover{-1, -1};
  std::uint8_t m_bHoverTimer = 0;

  std::uint8_t m_bUnitPictures = 0;
  std::uint8_t m_unitSheetsLoaded[8] = {};

  // Text on the back buffer.
  int m_nTextDepth = 0;
  HDC m_hTextDC = nullptr;
  struct DrawnLabel {
    RECT text;
    int x, y, col, row;  // its hex's tile corner and place
  };
  std::vector<DrawnLabel> m_drawnLabels;  // since the text began
  HGDIOBJ m_hSavedFont = nullptr;
  int m_nSavedBkMode = 0;
  qkCFont m_labelFont14;
  qkCFont m_labelFont12;
  qkCFont m_font14;
  qkCFont m_font12;
  qkCFont m_font16;

  std::vector<std::string> m_missing;

  // The picture the back buffer holds after the last render that drew every hex of the view: per
  // view slot (rows -1.., columns -1..) its surface copies, and the rectangles its labels covered.
  struct Composition {
    bool valid = false;
    KRVCPoint origin{0, 0};
    int hexSize = 0, width = 0, height = 0;
    std::vector<int> starts;  // slot k's copies are copies[starts[k]..starts[k + 1])
    std::vector<KRVCTileCopy> copies;
    std::vector<RECT> labelRects;
  } m_composed;
  std::vector<KRVCTileCopy>* m_pRecording = nullptr;  // blit() notes copies here instead of drawing
  std::vector<RECT>* m_pLabelRecording = nullptr;      // drawLabels() notes its text rectangles here
  bool m_bTolerantCopy = false;
  const RECT* m_pClip = nullptr;  // blit() clips to this instead of the view while set
  bool m_bComposing = false;      // the render's own drawing (tracked for the present)
  // What changed in the back buffer since the last present: everything, or these rectangles.
  static constexpr std::size_t kMostPresentRects = 64;
  bool m_bPresentAll = true;
  std::vector<RECT> m_presentRects;
};
