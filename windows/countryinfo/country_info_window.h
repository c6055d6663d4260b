// The side information window: the side table over its picture, one column per side, with the
// anthem of a side chosen by clicking its anthem cell.
#pragma once

#include <memory>

#include "framework/gdi/bitmap.h"
#include "framework/window/window.h"

class KRVCGame;

class KRVCCountryInfoWindow : public qkCWindow {
 public:
  static constexpr const char* kClassName = "KRVC_COUNTRYINFOWINDOW_CNAME";
  static constexpr UINT kAnthemBox = 1009;

  KRVCCountryInfoWindow(qkCWindow* mainWindow, KRVCGame& world);
  ~KRVCCountryInfoWindow() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  void drawCaptions();
  void drawValues();
  // The side whose anthem cell holds the client point, or -1.
  static int anthemCellAt(int x, int y);
  void beginAnthemEdit(int x, int y);
  void endAnthemEdit();
  int getEditedSide() const { return m_editedSide; }
  HWND anthemBox() const { return m_hAnthemBox; }

 private:
  void createChildren();

  KRVCGame& m_world;
  std::unique_ptr<qkCBitmap> m_pWorking;
  std::unique_ptr<qkCBitmap> m_pClean;
  HWND m_hAnthemBox = nullptr;
  int m_editedSide = -1;
};
