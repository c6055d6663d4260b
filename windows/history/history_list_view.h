// The history window's list: one owner-drawn row per event, painted on a row bitmap (time, hex,
// the event with its troop and terrain icons, the result) and copied to the list in one piece.
#pragma once

#include <functional>

#include "framework/control/control.h"
#include "windows/history/history_texts.h"

class KRVCHistoryListView : public qkCListView {
 public:
  static constexpr int kRowWidth = 2048;
  static constexpr int kRowHeight = 18;
  // The event of a row's item data, false when it lies beyond the log; and the viewer's mask.
  using EventSource = std::function<bool(int entry, KRVCHistoryEvent& event)>;

  KRVCHistoryListView(qkCWindow* parent, UINT id, EventSource source);
  ~KRVCHistoryListView() override;

  // Makes the window, its columns and the row bitmap.
  bool createList(int x, int y, int width, int height, const int (&columnWidths)[4]);
  void setViewerMask(int mask) { m_viewerMask = mask; }
  int getViewerMask() const { return m_viewerMask; }
  int getHeaderHeight() const { return m_headerHeight; }
  int getColumnWidth(int column) const;

  void drawItem(DRAWITEMSTRUCT* item) override;

 private:
  void drawColumn(HDC dc, const KRVCHistoryColumn& column, const RECT& cell);

  EventSource m_source;
  int m_viewerMask = 255;
  int m_headerHeight = 0;
  HDC m_rowDC = nullptr;
  HBITMAP m_rowBitmap = nullptr;
  HGDIOBJ m_oldBitmap = nullptr;
};
