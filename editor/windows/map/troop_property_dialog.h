// The troop property dialog: shows a placed troop's weapon and renames the troop (one undo step).
// Its template (151) carries only the caption; the controls are made in code.
#pragma once

#include <string>

#include "framework/dialog/dialog.h"
#include "framework/gdi/font.h"
#include "platform/ui/resources.h"

class KRVMECDocument;

constexpr UINT kTroopPropertyTemplate = 151;
// The template the program registers under kTroopPropertyTemplate.
platform::ui::DialogTemplate troopPropertyDialogTemplate();


class KRVMECTroopPropertyDialog : public qkCModalDialog {
 public:
  static constexpr UINT kWeaponName = 1001;
  static constexpr UINT kNameEdit = 1003;
  static constexpr UINT kOk = 1004;
  static constexpr UINT kCancel = 1005;

  // (x, y) is a point in the parent's client coordinates where the dialog is shown.
  KRVMECTroopPropertyDialog(qkCWindow* parent, KRVMECDocument& doc, int side, int troop, int x, int y);
  int onInitDialog() override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  int onMessage(qkCMessage& msg) override;
  int updateData(int direction) override;

 private:
  KRVMECDocument& m_doc;
  int m_nSide;
  int m_nTroop;
  int m_x;
  int m_y;
  qkCFont m_font;
};
