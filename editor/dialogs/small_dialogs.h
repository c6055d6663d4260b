// The editor's small modal dialogs: map size, version box, map check, label, ballistic missile and
// the save question. Each builds its controls in code on its empty template.
#pragma once

#include <string>
#include <vector>

#include "editor/document/document.h"
#include "framework/dialog/dialog.h"

class KRVMECMapSizeDialog : public qkCModalDialog {
 public:
  explicit KRVMECMapSizeDialog(qkCWindow* parent);
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  int onInitDialog() override;
  int updateData(int direction) override;
};

class KRVMECAboutDialog : public qkCModalDialog {
 public:
  explicit KRVMECAboutDialog(qkCWindow* parent);
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  int onInitDialog() override;
};

// The lines of the map check's findings, CR LF between them; the no-error line for none.
std::string formatMapCheckText(const KRVMECDocument& document, const std::vector<KRVMECMapCheckItem>& items);

class KRVMECMapCheckDialog : public qkCModalDialog {
 public:
  explicit KRVMECMapCheckDialog(qkCWindow* parent);
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  int onInitDialog() override;
  int updateData(int direction) override;
};

// The small dialogs about one hex, opened at the cursor: OK (1006, or Enter) stores through
// updateData, ｷｬﾝｾﾙ (1007, or Escape) ends with 0.
class KRVMECHexDialog : public qkCModalDialog {
 public:
  KRVMECHexDialog(int templateId, qkCWindow* parent, int col, int row);

 protected:
  // The client area of the size placed at the cursor; the document when the hex is on its map.
  KRVMECDocument* openAtCursor(int width, int height);
  // The document when the hex is on its map, else null.
  KRVMECDocument* documentOfHex() const;
  // True when the command was OK or ｷｬﾝｾﾙ, which it then carries out.
  bool answerOkOrCancel(UINT id);

  int m_col;
  int m_row;
};

class KRVMECLabelDialog : public KRVMECHexDialog {
 public:
  KRVMECLabelDialog(qkCWindow* parent, int col, int row);
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  int onInitDialog() override;
  int updateData(int direction) override;
};

class KRVMECMissileDialog : public KRVMECHexDialog {
 public:
  KRVMECMissileDialog(qkCWindow* parent, int col, int row);
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  int onInitDialog() override;
  int updateData(int direction) override;
};

// "編集中のマップを保存しますか？": ends with 6 (はい), 7 (いいえ) or 2 (ｷｬﾝｾﾙ).
class KRVMECSaveConfirmDialog : public qkCModalDialog {
 public:
  explicit KRVMECSaveConfirmDialog(qkCWindow* parent);
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  int onMessage(qkCMessage& msg) override;
};
