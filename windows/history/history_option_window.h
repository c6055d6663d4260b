// The history window's filter: twenty boxes under "表示項目", each switching some event kinds of
// the HistoryOption setting; a click tells the history window to rebuild its list. Docked on the
// history window's right edge.
#pragma once

#include <cstdint>

#include "framework/window/window.h"

class KRVCHistoryOptionWindow : public qkCWindow {
 public:
  static constexpr const char* kClassName = "KRVC_HISTORYOPTIONWINDOW_CNAME";
  static constexpr UINT kFirstBox = 1004;

  // Made at once, hidden; option must outlive the window.
  KRVCHistoryOptionWindow(qkCWindow* owner, qkCWindow* history, std::int32_t& option);

  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  void dock();

 private:
  void raiseHistory();

  qkCWindow* m_pHistory;
  std::int32_t& m_option;
};
