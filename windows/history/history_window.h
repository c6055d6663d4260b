// The history window: the game's log of events for one day, listed for the local side and the
// kinds switched on in the HistoryOption setting, with a day box and the button that shows the
// filter window. New events are appended on each refresh; a change of viewer, kinds or day rebuilds.
#pragma once

#include <cstdint>

#include "framework/window/window.h"

class KRVCGame;
class KRVCHistoryListView;

class KRVCHistoryWindow : public qkCWindow {
 public:
  static constexpr const char* kClassName = "KRVC_HISTORYWINDOW_CNAME";
  static constexpr UINT kList = 1000, kOptionButton = 1001, kBar = 1002, kDayBox = 1024;
  static constexpr int kRowHeight = 18;

  KRVCHistoryWindow(qkCWindow* mainWindow, KRVCGame& world);

  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  void refresh();
  int getDay() const { return m_day; }
  int getRowCount() const;
  // The history entry of a row (-1 none).
  int getRowEntry(int row) const;
  // A row's text in a column as drawn (0 time, 1 hex, 2 event, 3 result; icons left out).
  std::string getRowText(int row, int column) const;
  int getColumnWidth(int column) const;
  // The height above the rows (frame and day bar); a sizing drag adds whole rows to it.
  int fixedHeight() const;

 private:
  void createChildren();
  void fillDayBox(int today);
  void layout(int width, int height);

  KRVCGame& m_world;
  KRVCHistoryListView* m_pList = nullptr;
  std::uint8_t m_viewer = 0;
  int m_examined = 0;
  std::int32_t m_kinds = 0;
  int m_day = 0;
  int m_frameHeight = 0;
};
