// The controls the editor's dialogs build in code: each binds one window class and style to the
// framework's control base and adds no behaviour.
#pragma once

#include "framework/control/control.h"

class KRVMECButton : public qkCControl {
 public:
  // A style passed in replaces the default instead of adding to it, so the caller must repeat
  // WS_TABSTOP to keep the button in the tab order.
  KRVMECButton(qkCWindow* parent, UINT id, DWORD style = BS_PUSHBUTTON | WS_TABSTOP)
      : qkCControl(WC_BUTTONA, parent, id, style) {}
};

class KRVMECCheckBox : public qkCControl {
 public:
  // The automatic style flips the check mark on a click, without help from the dialog.
  KRVMECCheckBox(qkCWindow* parent, UINT id) : qkCControl(WC_BUTTONA, parent, id, BS_AUTOCHECKBOX | WS_TABSTOP) {}
};

class KRVMECAllianceCheckBox : public KRVMECCheckBox {
 public:
  using KRVMECCheckBox::KRVMECCheckBox;
};

// The automatic style clears the other radio buttons of the same group on a click; the caller
// passes WS_GROUP in the style to start a new group.
class KRVMECRadioButton : public qkCControl {
 public:
  KRVMECRadioButton(qkCWindow* parent, UINT id, DWORD style = BS_AUTORADIOBUTTON | WS_TABSTOP)
      : qkCControl(WC_BUTTONA, parent, id, style) {}
};

class KRVMECStatic : public qkCControl {
 public:
  KRVMECStatic(qkCWindow* parent, UINT id, DWORD style = 0) : qkCControl(WC_STATICA, parent, id, style) {}
};

class KRVMECEdit : public qkCEdit {
 public:
  // ES_AUTOHSCROLL lets the text grow beyond the visible width.
  KRVMECEdit(qkCWindow* parent, UINT id, DWORD style = WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, DWORD exStyle = 0)
      : qkCEdit(parent, id, style, exStyle) {}
};

class KRVMECMapCheckEdit : public qkCEdit {
 public:
  KRVMECMapCheckEdit(qkCWindow* parent, UINT id, DWORD style, DWORD exStyle = 0) : qkCEdit(parent, id, style, exStyle) {}
};

class KRVMECComboBox : public qkCControl {
 public:
  KRVMECComboBox(qkCWindow* parent, UINT id, DWORD style) : qkCControl(WC_COMBOBOXA, parent, id, style) {}
};

// The user can only pick a listed row, never type a text.
class KRVMECDropDownList : public KRVMECComboBox {
 public:
  KRVMECDropDownList(qkCWindow* parent, UINT id)
      : KRVMECComboBox(parent, id, CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER | WS_TABSTOP) {}
};
