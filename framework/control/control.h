// Control objects: child windows of the system's control classes bound to window objects, with
// keyboard and focus conveniences (Enter as a click, a Tab and arrow-key focus chain, notices to the
// parent about keys and focus) and the typed controls built on them.
#pragma once

#include <memory>
#include <string>

#include "framework/window/window.h"
#include "platform/controls/controls.h"

// Notices posted to the parent window.
constexpr UINT WM_CONTROL_ESCAPE = WM_USER + 100;
constexpr UINT WM_CONTROL_KEYDOWN = WM_USER + 101;
constexpr UINT WM_CONTROL_SETFOCUS = WM_USER + 102;
constexpr UINT WM_CONTROL_KILLFOCUS = WM_USER + 103;

class qkCControl : public qkCWindow, public qkCOwnerDrawn {
 public:
  // Binds at once to the parent's item with this id when there is one.
  qkCControl(const char* className, qkCWindow* parent, UINT id, DWORD style);

  // True when bound (already, or now to the parent's item with the control's id).
  bool attachToDialogItem();
  // Binds to an existing item (which keeps its own place and text) or creates the window there.
  bool createInRect(int x, int y, int width, int height);
  bool createInRectWithText(const char* text, int x, int y, int width, int height);

  int onMessage(qkCMessage& msg) override;
  void drawItem(DRAWITEMSTRUCT* item) override {}

  BYTE m_bEnterClicks = 0;
  qkCWindow* m_pPrevControl = nullptr;
  qkCWindow* m_pNextControl = nullptr;
  BYTE m_bEscapeNotice = 0;
  BYTE m_bKeyNotice = 0;
  BYTE m_bFocusNotice = 0;
  BYTE m_bFocusOnHover = 0;

 private:
  void postNotice(UINT message, WPARAM wParam, LPARAM lParam);
};

class qkCButton : public qkCControl {
 public:
  qkCButton(qkCWindow* parent, UINT id, DWORD style) : qkCControl(WC_BUTTONA, parent, id, style) {}
  ~qkCButton() override = default;
};

class qkCCheckBox : public qkCButton {
 public:
  qkCCheckBox(qkCWindow* parent, UINT id) : qkCButton(parent, id, BS_AUTOCHECKBOX | WS_TABSTOP) {}
  ~qkCCheckBox() override = default;
};

class qkCRadioButton : public qkCControl {
 public:
  qkCRadioButton(qkCWindow* parent, UINT id, DWORD style = 0)
      : qkCControl(WC_BUTTONA, parent, id, BS_AUTORADIOBUTTON | WS_TABSTOP | style) {}
  ~qkCRadioButton() override = default;
};

class qkCToggleButton : public qkCControl {
 public:
  qkCToggleButton(qkCWindow* parent, UINT id) : qkCControl(WC_BUTTONA, parent, id, BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP) {}
  ~qkCToggleButton() override = default;
};

class qkCStatic : public qkCControl {
 public:
  qkCStatic(qkCWindow* parent, UINT id, DWORD style = 0) : qkCControl(WC_STATICA, parent, id, style) {}
  ~qkCStatic() override = default;
};

class qkCComboBox : public qkCControl {
 public:
  qkCComboBox(qkCWindow* parent, UINT id, DWORD style) : qkCControl(WC_COMBOBOXA, parent, id, style) {}
  ~qkCComboBox() override = default;
};

class qkCDropDownList : public qkCComboBox {
 public:
  qkCDropDownList(qkCWindow* parent, UINT id) : qkCComboBox(parent, id, CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER | WS_TABSTOP) {}
  ~qkCDropDownList() override = default;
};

// A list box whose owner-draw requests reach drawItem.
class qkCListBox : public qkCControl {
 public:
  qkCListBox(qkCWindow* parent, UINT id, DWORD style = 0)
      : qkCControl(WC_LISTBOXA, parent, id,
                   WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT | style) {}
  ~qkCListBox() override = default;
};

// An edit whose typed characters pass a filter: an allowed list, a forbidden list, or both. The
// lists are CP932 text and a double-byte character is tested whole.
class qkCEdit : public qkCControl {
 public:
  qkCEdit(qkCWindow* parent, UINT id, DWORD style, DWORD exStyle = 0);
  ~qkCEdit() override = default;

  void setAllowedChars(const char* text);
  void setForbiddenChars(const char* text);
  int onMessage(qkCMessage& msg) override;

 private:
  bool accepts(const std::string& character) const;

  // Null (no list) is kept apart from an empty list.
  std::unique_ptr<std::string> m_pszAllowed;
  std::unique_ptr<std::string> m_pszForbidden;
  unsigned char m_pendingLead = 0;
};

class qkCNumberEdit : public qkCEdit {
 public:
  using qkCEdit::qkCEdit;
  ~qkCNumberEdit() override = default;
};

class qkCReadOnlyEdit : public qkCEdit {
 public:
  using qkCEdit::qkCEdit;
  ~qkCReadOnlyEdit() override = default;
};

class qkCListView : public qkCControl {
 public:
  qkCListView(qkCWindow* parent, UINT id, DWORD style) : qkCControl(WC_LISTVIEWA, parent, id, style) {}
  ~qkCListView() override = default;

  int insertColumn(int index, const char* text, int width);
  void setItem(int row, int subItem, const char* text, LPARAM data);
  HWND getHeader();
  void setHeaderFont(HFONT font);
};

class qkCToolTip : public qkCWindow {
 public:
  explicit qkCToolTip(qkCWindow* owner);
  ~qkCToolTip() override = default;

  LRESULT addTool(HWND tool, const char* text);
  LRESULT addToolRect(UINT_PTR id, const RECT& rect, const char* text);
  void deleteAllTools();

  qkCWindow* m_pOwner;
};
