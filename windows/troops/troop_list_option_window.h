// The troop list's column-option window: one check box per column of the list, ticked by the bits
// of the option mask, docked on the list's right. The game's form has thirteen boxes under a
// "表示項目" label, a child of the game's main window; the map editor's form has ten under the
// caption "表示項目", a popup. A click flips the
// column's bit and tells the troop list to lay its columns out again.
#pragma once

#include "framework/window/window.h"

class KRVCTroopListOptionWindow : public qkCWindow {
 public:
  struct Form {
    UINT firstBox;        // the id of column 0's box
    int columns;          // one box each
    UINT changedMessage;  // posted to the troop list after a click
    bool captioned;       // the title on the caption bar, else a label above the boxes
    bool child;           // a child of the owner (the game's main window), else a popup
  };
  static const Form kGameForm;
  static const Form kEditorForm;

  // Made at once, hidden, owned by owner; option must outlive the window.
  KRVCTroopListOptionWindow(qkCWindow* owner, qkCWindow* troopList, int& option, const Form& form);

  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  // Top-left corner at the list's right edge and the top of its client area.
  void dock();
  bool isColumnShown(int column) const { return (m_option >> column) & 1; }

 private:
  qkCWindow* m_pTroopList;
  int& m_option;
  Form m_form;
};
