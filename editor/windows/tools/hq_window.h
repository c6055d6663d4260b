// The HQ map "ＨＱマップ": the whole map at one or two pixels per hex with a white frame around the
// map window's view. Dragging in the overview moves the frame; releasing scrolls the map window.
#pragma once

#include <memory>

#include "editor/windows/tools/tool_host.h"
#include "framework/control/skin/skin_button.h"
#include "framework/gdi/bitmap.h"
#include "framework/window/window.h"

class KRVMECDocument;

// The overview's geometry for a map size.
struct KRVMECHqLayout {
  int scale = 2;
  int contentWidth = 0;
  int contentHeight = 0;
  int imageLeft = 0;
  int imageWidth = 0;
  int imageHeight = 0;
  static KRVMECHqLayout of(int width, int height);
};

// The terrain colour scheme of every HQ map of the run (0 or 1).
extern int hqColourMode;

class KRVMECHqWindow : public qkCWindow {
 public:
  static constexpr int kImageTop = 4;

  KRVMECHqWindow(KRVMECDocument& document, KRVMECToolHost& host);
  ~KRVMECHqWindow() override;

  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  const KRVMECHqLayout& layout() const { return m_layout; }
  bool isFrameShown() const { return m_frameShown != 0; }
  bool isDragging() const { return m_dragging != 0; }
  int getDragCol() const { return m_dragCol; }
  int getDragRow() const { return m_dragRow; }
  qkCBitmap* composedImage() const { return m_pComposed.get(); }
  qkCSkinButton* colourButton(int mode) const { return m_pButtons[mode]; }

  void drawCell(int col, int row);
  void rebuild();
  void drawFrame();
  // The view origin that centres the view on a client point, kept inside the map.
  void originOfPoint(int px, int py, int& col, int& row);

 private:
  void layOut(bool first);
  void setColourMode(int mode);
  void invalidateAll();

  KRVMECDocument& m_document;
  KRVMECToolHost& m_host;
  KRVMECHqLayout m_layout;
  std::unique_ptr<qkCBitmap> m_pMapImage;
  std::unique_ptr<qkCBitmap> m_pComposed;
  qkCSkinButton* m_pButtons[2] = {};
  std::uint8_t m_dragging = 0;
  std::uint8_t m_frameShown = 0;
  int m_dragCol = 0;
  int m_dragRow = 0;
};
