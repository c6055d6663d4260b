// Dialogs: window objects whose windows come from dialog templates. A dialog is not subclassed; its
// object is reached through qkCDialog::dialogProc, where a handler claims a message only by
// returning exactly 1.
#pragma once

#include "framework/window/window.h"
#include "platform/ui/dialog.h"

class qkCDialog;

// One entry of a static table that binds control objects to the template's items when the dialog
// starts; a null creator ends the table. The creator makes the control with new and binds it.
struct qkCDialogItemBinding {
  void (*creator)(qkCDialog* dialog, UINT id);
  UINT id;
};

class qkCDialog : public qkCWindow {
 public:
  qkCDialog(UINT templateId, qkCWindow* parent, const qkCDialogItemBinding* bindings);
  ~qkCDialog() override;

  BOOL destroy() override;
  // IDOK: updateData(1), result 1, destroy; IDCANCEL: result 0, destroy. Returns 1 for those two.
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  // Called once the controls are bound; its value is the WM_INITDIALOG answer.
  virtual int onInitDialog();
  // 0 fills the controls from the data, 1 reads them back (and marks the dialog confirmed).
  virtual int updateData(int direction);

  int initDialog();
  void bindControls(bool refresh);
  static INT_PTR dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  int getResult() const { return m_nResult; }
  void setResult(int result) { m_nResult = result; }
  BOOL isConfirmed() const { return m_bConfirmed; }
  UINT getFirstBoundId() const { return m_nFirstBoundId; }

 protected:
  BOOL m_bConfirmed = FALSE;
  const qkCDialogItemBinding* m_pBindings;
  UINT m_nTemplate;
  int m_nResult = 0;
  UINT m_nFirstBoundId = 0;
};

// Run with DialogBoxParamA: create returns when the dialog has ended, with the object unbound.
class qkCModalDialog : public qkCDialog {
 public:
  using qkCDialog::qkCDialog;
  // EndDialog with the result.
  BOOL destroy() override;
  // False only when the dialog could not be made (the result is then -1).
  bool create() override;
};

// Created with CreateDialogParamA; lives in the application's chain of modeless dialogs, through
// which the message loop gives it keyboard navigation.
class qkCModelessDialog : public qkCDialog {
 public:
  qkCModelessDialog(UINT templateId, qkCWindow* parent, const qkCDialogItemBinding* bindings);
  ~qkCModelessDialog() override;
  // The caller shows the window.
  bool create() override;

  qkCModelessDialog* m_pNextModeless = nullptr;
};
