// The building count window "建物数情報": how many buildings each side owns in twelve kinds, with
// their income, printed into the fields of a prepared picture. The main window forwards every
// building put on or taken off the map, so the table follows by increments instead of recounting.
#pragma once

#include <memory>
#include <vector>

#include "editor/windows/tools/tool_host.h"
#include "framework/gdi/bitmap.h"
#include "framework/window/window.h"

class KRVMECDocument;

class KRVMECBuildCntWindow : public qkCWindow {
 public:
  static constexpr int kRows = 10;      // sides 0 to 7, unowned (8), total (9)
  static constexpr int kColumns = 13;   // kinds 0 to 11, total (12)
  static constexpr int kClientWidth = 646;
  static constexpr int kClientHeight = 278;

  KRVMECBuildCntWindow(KRVMECDocument& document, KRVMECToolHost& host);
  ~KRVMECBuildCntWindow() override;

  int onMessage(qkCMessage& msg) override;

  void recount();
  void addBuilding(int land, int owner, int delta);
  void drawRow(HDC dc, int row);

  int kindOf(int land) const;
  int count(int row, int kind) const { return m_counts[row][kind]; }
  int income(int row, int kind) const { return m_income[row][kind]; }
  qkCBitmap* picture() const { return m_pPicture.get(); }
  // Where the count of a row and kind is printed in the picture; the income line is 14 lower.
  static RECT countField(int row, int kind);
  // The colour a row's numbers are printed in for the count c.
  COLORREF fieldColour(int row, int c) const;

 private:
  void add(int row, int kind, int count, int income);

  KRVMECDocument& m_document;
  KRVMECToolHost& m_host;
  std::unique_ptr<qkCBitmap> m_pPicture;
  std::vector<int> m_kindOfLand;
  int m_counts[kRows][kColumns] = {};
  int m_income[kRows][kColumns] = {};
};
