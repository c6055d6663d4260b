// The editor's floating tool window "ツール": edit mode, terrain and troop tools, pen size, draw
// mode, view switches, toggle buttons of the other windows, the palette selection's preview and,
// in its extended panel, what lies on the hex under the cursor. Every choice lives in the document;
// the window only shows it and writes it when a button is clicked.
#pragma once

#include <map>

#include "editor/windows/tools/editor_skin_buttons.h"
#include "editor/windows/tools/picture_buttons.h"
#include "editor/windows/tools/tool_host.h"
#include "framework/window/window.h"

class KRVMECDocument;

class KRVMECToolWindow : public qkCWindow {
 public:
  static constexpr int kClientWidth = 248;
  static constexpr int kClientHeight = 178;
  static constexpr int kExtendedHeight = 320;

  KRVMECToolWindow(KRVMECDocument& document, KRVMECToolHost& host);

  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  void refreshTerrainTools();
  void refreshTroopTools();
  void refreshEditMode();
  void refreshEnabled();
  void refreshPaletteTerrain();
  void refreshPaletteTroop();
  void showCell(int col, int row);
  void setButtonChecked(UINT id, bool on);
  bool toggleButton(UINT id);

  qkCSkinFourStateButton* button(UINT id) const;
  int getLastCol() const { return m_lastCol; }
  int getLastRow() const { return m_lastRow; }

 private:
  void createAndShow();
  bool initialLatch(UINT id) const;
  void pressPenButtons();
  void pressDrawModeButtons();
  void enablePenButtons();
  void setText(UINT id, const char* text);
  void showControl(UINT id, bool show);
  void redrawMapWhenPresent();
  void setExtended(bool open);

  KRVMECDocument& m_document;
  KRVMECToolHost& m_host;
  qkCToolTip* m_pToolTip = nullptr;
  std::map<UINT, qkCSkinFourStateButton*> m_buttons;
  KRVMECTerrainPreview* m_pTerrainPreview = nullptr;
  KRVMECTroopPreview* m_pTroopPreview = nullptr;
  KRVMECTerrainPreview* m_pCellPreview = nullptr;
  KRVMECLayerMarker* m_pMarkers[5] = {};
  int m_frameWidth = 0;
  int m_frameHeight = 0;
  int m_lastCol = -1;
  int m_lastRow = -1;
};
