// The situation chart: five pages comparing the sides at a glance: buildings held, income over
// time, troops by kind, and enemy units destroyed and own units lost over time.
#pragma once

#include <memory>

#include "framework/gdi/bitmap.h"
#include "framework/window/window.h"

class KRVCGame;

class KRVCConditionInfoWindow : public qkCWindow {
 public:
  static constexpr const char* kClassName = "KRVC_CONDITIONINFOWINDOW_CNAME";
  static constexpr UINT kFirstPageButton = 1000;

  KRVCConditionInfoWindow(qkCWindow* mainWindow, KRVCGame& world);
  ~KRVCConditionInfoWindow() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  int getPage() const { return m_nPage; }
  int getScaleX() const { return m_nScaleX; }
  int getScaleY() const { return m_nScaleY; }
  HBITMAP canvas() const { return m_pCanvas ? m_pCanvas->getHandle() : nullptr; }
  void drawPage();
  void drawPageValues();

  // The first scale of the list that is not below the value, else the last.
  static int scaleFor(std::initializer_list<int> scales, long long value);

 private:
  void createChildren();
  void restoreArea(int left, int top, int right, int bottom);
  void shareBar();
  void buildingBars();
  void troopBars();
  void hourGraph(int column);
  void horizontalLabels(int a, int y, bool bars);
  void verticalLabels();
  bool isShown(int side, bool publicOnly) const;

  KRVCGame& m_world;
  std::unique_ptr<qkCBitmap> m_pCanvas;
  std::unique_ptr<qkCBitmap> m_pPageBitmap;
  int m_nPage = 0;
  int m_nScaleX = 0;
  int m_nScaleY = 0;
};
