// The connection dialog: protocol, role, host name or the addresses to look at, player name, then
// the wait while participants gather. The host closes the entry with OK; a client's dialog closes
// once the host's map or saved game has arrived. Result 1 goes on, 0 was cancelled.
#pragma once

#include <memory>
#include <string>

#include "framework/net/direct_play_lists.h"
#include "network/ui/net_dialog_common.h"

class DPlay;

inline constexpr int KRVC_DLG_NET_CONNECT = 132;

class KRVCNetConnectDialog : public KRVCNetSessionDialog {
 public:
  enum Control {
    kProtocols = 1015,
    kHostName = 1016,
    kHosts = 1017,
    kOk = 1018,
    kCancel = 1019,
    kHostRole = 1020,
    kClientRole = 1021,
    kPlayerName = 1022,
    kParticipants = 1024,
    kDescription = 1025,
    kChatBox = 1039,
    kInformation = 1041,
    kRefuse = 1056,
  };
  // The longest address text a client may type: several "host:port" entries.
  static constexpr int kAddressLimit = 200;

  KRVCNetConnectDialog(qkCWindow* parent, DPlay& session);
  ~KRVCNetConnectDialog() override;

  int onInitDialog() override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  bool OnCreateDirectPlay();
  bool OnCreateSession();
  bool OnCreatePlayer();

  int getStep() const { return m_nStep; }
  bool isClient() const { return m_bClient != 0; }

 private:
  void runOk();
  void stepAction();
  void cancel();
  void setStep(int step);
  void onTimer() override;
  void onNetEvent(int event, DPID player) override;
  void finish(int result) override;
  void showChatBox(bool show);
  void showInformation(const std::string& text);
  std::string fieldText(int id) const;
  void refreshHosts();

  qkCDirectPlayConnectionList m_connections;
  qkCDirectPlaySessionList m_sessions;
  qkCDirectPlayPlayerList m_players;
  int m_nStep = 0;
  int m_bClient = 0;
  int m_bDirectPlayReady = 0;
  int m_bSessionOpen = 0;
  int m_bPlayerCreated = 0;
  int m_bListHosts = 0;
  int m_bListParticipants = 0;
  int m_bAwaitData = 0;
  int m_nInfoHold = 0;
  // The host's departure is being reported: the loss of the session that comes with it is the same news.
  bool m_bHostGone = false;
  // The addresses the host list was last looked up at.
  std::string m_lookedAt;
};

// Registers template 132 unless the program has its own.
void registerNetConnectTemplate();
