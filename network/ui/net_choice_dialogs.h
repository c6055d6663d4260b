// The host's two small questions of the network flow: which game to start (a new one or a saved
// network game) and what becomes of the side of a player whose line was cut during play.
#pragma once

#include "framework/dialog/dialog.h"

class DPlay;

inline constexpr int KRVC_DLG_NET_CUT_SIDE = 135;
inline constexpr int KRVC_DLG_NET_GAME_SELECT = 136;

class KRVCNetGameSelectDialog : public qkCModalDialog {
 public:
  enum Control { kQuestion = 1049, kNewGame = 1050, kResume = 1051 };
  enum Choice { kNone = 0, kNewGameChoice = 1, kResumeChoice = 2 };

  KRVCNetGameSelectDialog(qkCWindow* parent, DPlay& session);
  ~KRVCNetGameSelectDialog() override;
  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  int getChoice() const { return m_nChoice; }

 private:
  DPlay& m_session;
  int m_nChoice = kNone;
};

class KRVCNetCutSideDialog : public qkCModalDialog {
 public:
  enum Control { kQuestion = 1043, kComputer = 1044, kGiveUp = 1046 };

  explicit KRVCNetCutSideDialog(qkCWindow* parent);
  ~KRVCNetCutSideDialog() override;
  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
};
