/*
 * Runs dialogs built from templates and routes their messages to the C++ object. Each create
 * passes the object as the creation parameter; WM_INITDIALOG attaches it to the new window and
 * runs initDialog, and later messages find it again through the window handle. WM_DESTROY ends
 * that link, deleting the object or only detaching it.
 */
#include "framework/dialog/dialog.h"
#include "platform/ui/dialog.h"

#include "framework/app/application.h"
#include "framework/gdi/app_palette.h"

namespace {
HINSTANCE applicationInstance() {
  qkCApplication* app = qkCApplication::get();
  return app ? app->getInstance() : nullptr;
}

HWND handleOf(qkCWindow* window) { return window ? window->getHandle() : nullptr; }
}  // namespace

qkCDialog::qkCDialog(UINT templateId, qkCWindow* parent, const qkCDialogItemBinding* bindings)
    : qkCWindow(nullptr, parent, 0), m_pBindings(bindings), m_nTemplate(templateId) {}

qkCDialog::~qkCDialog() = default;

BOOL qkCDialog::destroy() { return DestroyWindow(m_hWnd); }

int qkCDialog::onCommand(qkCMessage&, UINT id, UINT) {
  switch (id) {
    case IDOK:
      // The exchange's answer does not stop the closing.
      updateData(1);
      // Set before destroy, because the modal destroy hands m_nResult to EndDialog.
      m_nResult = 1;
      destroy();
      return 1;
    case IDCANCEL:
      m_nResult = 0;
      destroy();
      return 1;
    default: return 0;
  }
}

int qkCDialog::onInitDialog() { return 0; }

int qkCDialog::updateData(int direction) {
  // An override that does not call this base version leaves the dialog unconfirmed.
  if (direction == 1) m_bConfirmed = 1;
  return 1;
}

void qkCDialog::bindControls(bool refresh) {
  for (const qkCDialogItemBinding* entry = m_pBindings; entry && entry->creator; ++entry) {
    HWND item = GetDlgItem(m_hWnd, static_cast<int>(entry->id));
    if (!item) continue;
    if (!m_nFirstBoundId) m_nFirstBoundId = entry->id;
    // An item that already has an object is skipped, so a repeated call does not create a second
    // one.
    if (!fromHandle(item)) entry->creator(this, entry->id);
  }
  if (refresh) updateData(0);
}

int qkCDialog::initDialog() {
  // Cleared on each start, so an object run again keeps nothing from its previous window.
  m_bConfirmed = 0;
  m_nFirstBoundId = 0;
  bindControls(false);
  int result = onInitDialog();
  if (m_nFirstBoundId) {
    HWND first = GetDlgItem(m_hWnd, static_cast<int>(m_nFirstBoundId));
    if (first && fromHandle(first)) {
      SetFocus(first);
      result = 1;
    }
  }
  // Comes after onInitDialog, so data prepared there by an override can reach the controls.
  updateData(0);
  return result;
}


INT_PTR qkCDialog::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<qkCDialog*>(lParam);
    if (!dialog) return FALSE;
    dialog->attach(window, true);
    return dialog->initDialog();
  }
  auto* dialog = static_cast<qkCDialog*>(fromHandle(window));
  // Windows sends some messages, such as WM_SETFONT, before WM_INITDIALOG, when no object is
  // attached yet.
  if (!dialog) return FALSE;
  qkCMessage msg{message, wParam, lParam, 0};
  qkCApplication* app = qkCApplication::get();
  HCURSOR forced = app ? app->getForcedCursor() : nullptr;
  switch (message) {
    case WM_DESTROY: {
      // The answer is kept in a local because the object may be gone before the return.
      int value = dialog->dispatchMessage(msg);
      if (dialog->isAutoDelete()) {
        delete dialog;
      } else {
        dialog->detach(false);
      }
      return value;
    }
    case WM_SETCURSOR:
      if (forced) {
        SetCursor(forced);
        return TRUE;
      }
      break;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      // A menu item has no child window to look up, so it goes on to dispatchMessage.
      if (!item || item->CtlType == ODT_MENU) break;
      auto* child = dynamic_cast<qkCOwnerDrawn*>(fromHandle(GetDlgItem(window, static_cast<int>(item->CtlID))));
      if (!child) return FALSE;
      child->drawItem(item);
      return TRUE;
    }
    case WM_MOUSEMOVE:
      if (forced) SetCursor(forced);
      break;
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
      if (qkCAppPalette::isPaletteMode()) realizePaletteAndRepaint(window);
      break;
    case WM_ACTIVATEAPP:
      if (app) app->setActive(wParam == 1);
      break;
    default: break;
  }
  if (dialog->dispatchMessage(msg) != 1) return FALSE;
  // These messages give their result as the return value itself; for the others Windows reads
  // DWL_MSGRESULT once the procedure returns TRUE.
  if (platform::ui::isDirectResultMessage(message)) return msg.result;
  SetWindowLongA(window, DWL_MSGRESULT, msg.result);
  return TRUE;
}

// EndDialog only marks the dialog as ended; Windows destroys the window after the procedure
// returns.
BOOL qkCModalDialog::destroy() { return EndDialog(m_hWnd, m_nResult); }

bool qkCModalDialog::create() {
  INT_PTR result = DialogBoxParamA(applicationInstance(), MAKEINTRESOURCEA(m_nTemplate), handleOf(m_pParent),
                                   &qkCDialog::dialogProc, reinterpret_cast<LPARAM>(this));
  // Overwrites m_nResult with the value given to EndDialog, 1 after IDOK or 0 after IDCANCEL.
  m_nResult = static_cast<int>(result);
  return result != -1;
}

qkCModelessDialog::qkCModelessDialog(UINT templateId, qkCWindow* parent, const qkCDialogItemBinding* bindings)
    : qkCDialog(templateId, parent, bindings) {
  // Registration follows the object's lifetime, not the window's: the dialog is in the chain even
  // before create.
  if (qkCApplication* app = qkCApplication::get()) app->addModelessDialog(this);
}

qkCModelessDialog::~qkCModelessDialog() {
  if (qkCApplication* app = qkCApplication::get()) app->removeModelessDialog(this);
}

bool qkCModelessDialog::create() {
  HWND window = CreateDialogParamA(applicationInstance(), MAKEINTRESOURCEA(m_nTemplate), handleOf(m_pParent),
                                   &qkCDialog::dialogProc, reinterpret_cast<LPARAM>(this));
  return window != nullptr;
}
