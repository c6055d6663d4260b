/*
 * Binds objects to window handles and routes messages to their virtual handlers. Creating a window
 * ends in attach, which stores the object in the window's property and puts windowProc in front of
 * the previous procedure; detach undoes both. A message that the handlers leave unclaimed goes on
 * to that previous procedure. The allocation operator and setDefaults share a per-thread pointer,
 * through which an object learns whether it was made on the heap and is to be deleted with its
 * window.
 */
#include "framework/window/window.h"

#include <cstdlib>
#include <new>

#include "framework/app/application.h"
#include "framework/window/text_number.h"
#include "platform/core/kernel.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/resources.h"

namespace {

// The block most recently handed out by qkCWindow::operator new on this thread. Windows are made
// on more than one thread, so each thread keeps its own.
thread_local void* t_lastWindowBlock = nullptr;

HINSTANCE applicationInstance() {
  qkCApplication* app = qkCApplication::get();
  return app ? app->getInstance() : nullptr;
}

}  // namespace

// Leaves the block's address for the constructor that runs next on this thread, which compares it
// with its own object in setDefaults.
void* qkCWindow::operator new(std::size_t size) {
  void* block = ::operator new(size);
  t_lastWindowBlock = block;
  return block;
}

void qkCWindow::operator delete(void* block) { ::operator delete(block); }

qkCWindow::qkCWindow(const char* className, qkCWindow* parent, UINT id) : m_className(className ? className : "") {
  setDefaults(className, parent, id);
}

qkCWindow::~qkCWindow() {
  // Queued messages and error reports must not reach a main window that is gone.
  if (qkCApplication* app = qkCApplication::get(); app && app->getMainWindow() == this) app->setMainWindow(nullptr);
  // A window that outlives its object gets its old procedure back and loses the property, so no
  // later message can reach the destroyed object.
  detach(true);
}

void qkCWindow::setDefaults(const char*, qkCWindow* parent, UINT id) {
  m_pfnPreviousProc = nullptr;
  m_hWnd = nullptr;
  // Equal only for an object that starts at the block just allocated; a window on the stack or
  // held as a member of another object differs and is left to its owner. The pointer is then
  // cleared, so that a later construction cannot match an old address.
  m_bAutoDelete = static_cast<void*>(this) == t_lastWindowBlock;
  t_lastWindowBlock = nullptr;
  m_windowClass = WNDCLASSA{};
  m_windowClass.style = CS_CLASSDC | CS_HREDRAW | CS_VREDRAW;
  m_windowClass.lpfnWndProc = &DefWindowProcA;
  m_windowClass.hInstance = applicationInstance();
  m_windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  m_windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  m_windowClass.lpszClassName = m_className.c_str();
  m_pszWindowName = nullptr;
  m_dwStyle = 0;
  m_dwExStyle = 0;
  m_x = m_y = m_nWidth = m_nHeight = CW_USEDEFAULT;
  m_pParent = parent;
  m_nId = id;
  m_createParam = 0;
  if (parent) m_dwStyle = WS_CHILD | WS_VISIBLE;
}

BOOL qkCWindow::destroy() { return DestroyWindow(m_hWnd); }

bool qkCWindow::create() {
  WNDCLASSA existing;
  HINSTANCE instance = applicationInstance();
  // The second lookup, without an instance, finds system classes such as "EDIT", which must not be
  // registered again. A failed registration is noticed only through the creation below failing.
  if (!GetClassInfoA(instance, m_className.c_str(), &existing) &&
      !GetClassInfoA(nullptr, m_className.c_str(), &existing)) {
    // Taken again because a change to m_className since construction may have moved its
    // characters.
    m_windowClass.lpszClassName = m_className.c_str();
    RegisterClassA(&m_windowClass);
  }
  // Messages sent during this call, WM_CREATE among them, come before attach and so reach the
  // class's own procedure, not this object's handlers. For a child window the menu argument
  // carries the control id.
  HWND window = CreateWindowExA(m_dwExStyle, m_className.c_str(), m_pszWindowName, m_dwStyle, m_x, m_y, m_nWidth,
                                m_nHeight, m_pParent ? m_pParent->getHandle() : nullptr,
                                reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(m_nId)), instance, &m_createParam);
  if (window) attach(window, false);
  return m_hWnd != nullptr;
}

int qkCWindow::onMessage(qkCMessage&) { return 0; }
int qkCWindow::onCommand(qkCMessage&, UINT, UINT) { return 0; }
int qkCWindow::onNotify(qkCMessage&, WPARAM, NMHDR*) { return 0; }

void qkCWindow::attach(HWND window, bool noSubclass) {
  m_hWnd = window;
  // Set before the procedure is swapped, so that windowProc finds the object from its first
  // message on.
  SetPropA(window, "w+", static_cast<HANDLE>(this));
  if (!noSubclass) {
    m_pfnPreviousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&qkCWindow::windowProc)));
  }
}

void qkCWindow::detach(bool restoreProcedure) {
  if (!m_hWnd) return;
  // The procedure goes back before the property is removed; in the reverse order windowProc could
  // run without finding its object. IsWindow guards against a handle whose window is already
  // destroyed.
  if (restoreProcedure && m_pfnPreviousProc && IsWindow(m_hWnd))
    SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnPreviousProc));
  m_pfnPreviousProc = nullptr;
  if (IsWindow(m_hWnd)) RemovePropA(m_hWnd, "w+");
  m_hWnd = nullptr;
}

int qkCWindow::dispatchMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_NOTIFY: return onNotify(msg, msg.wParam, reinterpret_cast<NMHDR*>(msg.lParam));
    case WM_COMMAND: return onCommand(msg, LOWORD(msg.wParam), HIWORD(msg.wParam));
    default: return onMessage(msg);
  }
}

// The fields are read from msg again after the handlers ran, so a handler can alter a message,
// return 0 and let the altered one go on.
LRESULT qkCWindow::handleMessage(qkCMessage& msg) {
  if (dispatchMessage(msg)) return msg.result;
  if (!m_pfnPreviousProc) return DefWindowProcA(m_hWnd, msg.message, msg.wParam, msg.lParam);
  return CallWindowProcA(m_pfnPreviousProc, m_hWnd, msg.message, msg.wParam, msg.lParam);
}

int qkCWindow::getTextNumber(int scale) {
  int length = GetWindowTextLengthA(m_hWnd);
  // One character more than the length, for the terminating null that GetWindowTextA writes; the
  // resize below cuts it off. A failed read leaves an empty text, which gives 0.
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
  int got = GetWindowTextA(m_hWnd, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return parseTextNumber(text, scale);
}

void qkCWindow::setTextNumber(int value, int scale) { SetWindowTextA(m_hWnd, formatTextNumber(value, scale).c_str()); }

qkCFrameWindow::qkCFrameWindow(const char* className) : qkCWindow(className, nullptr, 0) {
  m_dwStyle = WS_OVERLAPPEDWINDOW;
  m_windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
}

// The quit message is tied to the end of the object: for a frame made with new, windowProc deletes
// it on WM_DESTROY, and that ends the message loop.
qkCFrameWindow::~qkCFrameWindow() { PostQuitMessage(0); }

int qkCFrameWindow::onMessage(qkCMessage&) { return 0; }

qkCAttachedWindow::qkCAttachedWindow(HWND window) : qkCWindow(nullptr, nullptr, 0) {
  m_x = m_y = m_nWidth = m_nHeight = 0;
  attach(window, false);
  // The window keeps its own procedure; only the property points at this object.
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnPreviousProc));
}

SIZE qkCWindow::getFrameSize() const {
  RECT window{}, client{};
  GetWindowRect(m_hWnd, &window);
  GetClientRect(m_hWnd, &client);
  // A client rectangle starts at 0,0, so its right and bottom are its size: a window 400 wide with
  // a client area of 384 gives 16.
  return SIZE{(window.right - window.left) - client.right, (window.bottom - window.top) - client.bottom};
}
