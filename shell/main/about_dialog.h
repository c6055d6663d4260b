// The version box of the help menu.
#pragma once

#include <string>

#include "framework/dialog/dialog.h"

class KRVCAboutDialog : public qkCModalDialog {
 public:
  enum Control { kTitle = 1000, kVersion = 1001, kOk = 1003 };
  explicit KRVCAboutDialog(qkCWindow* owner);
  ~KRVCAboutDialog() override;
  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
};

// "Version 1.01c" for 101: two digits after the point.
std::string formatProgramVersion(int version);
