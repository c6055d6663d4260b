// The small window beside a hex that lists the troops there while the clock is paused: one row per
// layer with the troop's class icon and name. A disabled child of the map window, reused all run.
#pragma once

#include <memory>
#include <string>

#include "framework/gdi/bitmap.h"
#include "framework/gdi/font.h"
#include "framework/window/window.h"

class KRVCGame;

class KRVCQuickTroopWindow : public qkCWindow {
 public:
  static constexpr const char* kClassName = "KRVC_QUCIKTROOPWINDOW_CNAME";
  static constexpr int kWidth = 226;
  static constexpr int kHeight = 96;

  KRVCQuickTroopWindow(qkCWindow* parent, KRVCGame& world, const std::string& programFolder);
  ~KRVCQuickTroopWindow() override;
  bool createWindow();
  int onMessage(qkCMessage& msg) override;

  bool hasVisibleTroop(int col, int row) const;
  void redraw();
  int getShownCol() const { return m_nCol; }
  int getShownRow() const { return m_nRow; }

 private:
  void paintCanvas(HDC dc, const RECT& area);

  KRVCGame& m_world;
  std::string m_programFolder;
  qkCBitmap m_canvas;
  qkCBitmap m_background;
  qkCBitmap m_icons;
  bool m_bIcons = false;
  qkCFont m_font;
  int m_nCol = -1;
  int m_nRow = -1;
};
