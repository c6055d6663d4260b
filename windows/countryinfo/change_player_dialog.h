// The change-player dialog: each side still in play switched between the player and the computer.
#pragma once

#include <memory>

#include "framework/dialog/dialog.h"
#include "framework/gdi/bitmap.h"
#include "windows/common/window_context.h"

class KRVCGame;

class KRVCChangePlayerDialog : public qkCModalDialog {
 public:
  static constexpr UINT kFirstBox = 1008, kOk = 1006, kCancel = 1007;
  KRVCChangePlayerDialog(qkCWindow* parent, KRVCGame& world);
  ~KRVCChangePlayerDialog() override;
  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  // 1: the boxes' choices become the sides' control.
  int updateData(int direction) override;

 private:
  KRVCGame& m_world;
  qkCWindow* m_pParentWindow;
  std::unique_ptr<qkCBitmap> m_pBackground;
  KRVCOpenDialogGuard m_counted;
};
