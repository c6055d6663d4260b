// The waiting dialog: where participants wait for the next game after a finished network game (or
// after a lobby launch, which this program does not have). The host closes the entry with OK; a
// client's dialog ends when the next game's data has arrived. Result 1 goes on, 0 leaves.
#pragma once

#include "network/ui/net_dialog_common.h"
#include "platform/net/dplay.h"

class DPlay;

inline constexpr int KRVC_DLG_NET_MAP_WAIT = 134;

class KRVCNetMapWaitDialog : public KRVCNetSessionDialog {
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
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

 private:
  void onTimer() override;
  void onNetEvent(int event, DPID player) override;
  void finish(int result) override;
  void onDestroyed() override;
  void showInformation(const char* text);

  bool m_bReopened;
  // The dialog has ended, or the host's departure is being reported: later news of the same end is not
  // told again.
  bool m_bEnding = false;
  int m_nInfoHold = 0;
};
