// The question whether to save the running game before it is left: "はい" (6), "いいえ" (7) or
// "ｷｬﾝｾﾙ" (2), which is also the answer when the dialog is closed.
#pragma once

#include <optional>

#include "framework/dialog/dialog.h"
#include "windows/common/window_context.h"

inline constexpr int KRVC_DLG_SAVE_CONFIRM = 124;

class KRVCSaveConfirmDialog : public qkCModalDialog {
 public:
  explicit KRVCSaveConfirmDialog(qkCWindow* parent);
  int onInitDialog() override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  int onMessage(qkCMessage& msg) override;

 private:
  std::optional<KRVCOpenDialogGuard> m_counted;
};
