// The map window's drawing manager: tile surfaces, one screen-sized composition surface that keeps
// its picture between redraws, the rectangles changed since the last present, and the underlay
// picture shown under, instead of or blended with the map.
#pragma once

#include <string>
#include <vector>

#include "framework/surface/direct_draw.h"
#include "world/model/point.h"

class KRVMECDocument;
struct KRVMECUnderlayPicture;

enum KRVMECMapSurface {
  kSurfLand16 = 0, kSurfLand32 = 1, kSurfBuild16 = 2, kSurfBuild32 = 3, kSurfRoad16 = 4, kSurfRoad32 = 5,
  kSurfMark16 = 6, kSurfMark32 = 7, kSurfDigits = 8, kSurfStoredMark = 9, kSurfUnit16 = 10, kSurfUnit32 = 11,
  kSurfLayerSquares = 14, kSurfScrollTemp = 15, kSurfComposition = 16, kSurfUnderlay = 17,
  kSurfUnderlaySpare = 18,  // the next underlay, made beside the one shown
};

class KRVMECMapDisplay : public qkCDirectDraw {
 public:
  // Makes the display for the window at the screen's size and loads the tiles from the program
  // folder's "bmp" folder. A surface or bitmap that cannot be made throws the framework's error.
  KRVMECMapDisplay(qkCWindow* window, const KRVMECDocument& doc, const std::string& programFolder, int width,
                   int height);
  ~KRVMECMapDisplay() override;

  // A keyed blit onto the composition surface, clipped to the display rectangle, recorded as dirty.
  void drawTile(int x, int y, int surface, const RECT& source);
  void addDirtyRect(const RECT& rect);
  // Keeps the tiles drawn until the next call inside the rectangle (composition coordinates);
  // null lifts the limit.
  void setClip(const RECT* clip);
  // Moves part of the composition surface through a temporary surface (the scroll copy).
  void scrollImage(POINT destination, const RECT& source);
  void clearBackBuffer();
  // Copies the changed rectangles (or the whole screen) to the back buffer by the draw mode and
  // shows the window's rectangle when shown is true.
  void present(bool shown);

  // Underlay. Loading a BMP throws the framework's file or bitmap error for a file it cannot read;
  // any other picture that cannot be decoded is ignored. The old underlay stays on any failure.
  void loadUnderlay(const std::string& path);
  // Throws the framework's surface error, with the old underlay kept, when the surface for the
  // picture cannot be made.
  void setUnderlay(const KRVMECUnderlayPicture& picture);
  // Takes the desktop clipboard's picture as the underlay; false, with nothing changed, when it
  // holds none (or one of no sensible size) or its surface cannot be made. refusal: why a picture
  // the clipboard offered could not be taken (empty when there was none).
  bool pasteUnderlay(HWND window, std::string& refusal);
  void clearUnderlay();
  bool hasUnderlay() const { return m_bUnderlay != 0; }
  void composeUnderlay(const RECT& windowRect);

  void setDisplayRect(const RECT& rect) { m_displayRect = rect; }
  const RECT& getDisplayRect() const { return m_displayRect; }
  void setViewOrigin(KRVCPoint origin) { m_viewOrigin = origin; }
  KRVCPoint getViewOrigin() const { return m_viewOrigin; }
  const std::vector<RECT>& getDirtyRects() const { return m_dirty; }
  bool isPartialPresentAllowed() const { return m_bPartial != 0; }
  int getScreenWidth() const { return m_nScreenWidth; }
  int getScreenHeight() const { return m_nScreenHeight; }

 private:
  void blendHalf(const RECT& destination, const RECT& source, int mapWidth, int mapHeight);
  // The surface number the next underlay is made under, beside the one shown.
  int spareUnderlaySurface() const;
  // Makes the surface, filled, the underlay shown and lets the old one go.
  void takeUnderlaySurface(int surface, int width, int height);

  const KRVMECDocument& m_doc;
  std::vector<RECT> m_dirty;
  std::uint8_t m_bPartial = 1;
  std::uint8_t m_bUnderlay = 0;
  RECT m_displayRect{};
  RECT m_clip{};
  std::uint8_t m_bClip = 0;
  int m_nUnderlaySurface = kSurfUnderlay;
  int m_nUnderlayWidth = 0;
  int m_nUnderlayHeight = 0;
  KRVCPoint m_viewOrigin{0, 0};
  int m_nScreenWidth;
  int m_nScreenHeight;
};

// The hex size the document's view flags ask for: 16 in the wide view, else 32.
int hexSizeOf(const KRVMECDocument& doc);
