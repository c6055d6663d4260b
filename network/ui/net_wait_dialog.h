// The waiting dialog: where participants wait for the next game after a finished network game (or
// after a lobby launch, which this program does not have). The host closes the entry with OK; a
// client's dialog ends when the next game's data has arrived. Result 1 goes on, 0 leaves.
#pragma once

#include "framework/dialog/dialog.h"
#include "platform/net/dplay.h"

class DPlay;

inline constexpr int KRVC_DLG_NET_MAP_WAIT = 134;

class KRVCNetMapWaitDialog : public qkCModalDialog {
 public:
  enum Control {
    kOk = 1,
    kCancel = 2,
    kDescription = 1032,
    kParticipants = 1034,
    kHostRole = 1037,
    kClientRole = 1038,
    kChatBox = 1040,
    kInformation = 1042,
    kRefuse = 1057,
  };

  KRVCNetMapWaitDialog(qkCWindow* parent, DPlay& session, bool reopened);
  ~KRVCNetMapWaitDialog() override;

  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

 private:
  void onTimer();
  void onNetEvent(int event, DPID player);
  void showInformation(const char* text);
  void finish(int result);
  HWND item(int id) const { return GetDlgItem(m_hWnd, id); }

  DPlay& m_session;
  bool m_bReopened;
  int m_nInfoHold = 0;
  UINT_PTR m_nTimer = 0;
};
