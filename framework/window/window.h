// Every window of the system is one object of a class derived from qkCWindow, bound one to one to
// its window handle: the object finds the window through its handle, the window finds the object
// through its property "w+". Messages reach the object's virtual handlers through windowProc.
#pragma once

#include <string>
#include <vector>

#include "platform/core/window.h"
#include "platform/ui/control_structs.h"
#include "platform/ui/window_manager.h"

// The message handed to the handlers; result is what the window procedure returns when a handler
// claims the message.
struct qkCMessage {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
};

class qkCWindow {
 public:
  qkCWindow(const char* className, qkCWindow* parent, UINT id);
  virtual ~qkCWindow();
  qkCWindow(const qkCWindow&) = delete;
  qkCWindow& operator=(const qkCWindow&) = delete;

  virtual BOOL destroy();
  // Registers the class unless it exists, creates the window and binds this object to it.
  virtual bool create();
  // Handlers: nonzero claims the message (in a dialog only exactly 1 does).
  virtual int onMessage(qkCMessage& msg);
  virtual int onCommand(qkCMessage& msg, UINT id, UINT code);
  virtual int onNotify(qkCMessage& msg, WPARAM id, NMHDR* header);

  // Objects allocated through these delete themselves when their window is destroyed.
  static void* operator new(std::size_t size);
  static void operator delete(void* block);

  void setDefaults(const char* className, qkCWindow* parent, UINT id);
  void attach(HWND window, bool noSubclass);
  void detach(bool restoreProcedure);
  static qkCWindow* fromHandle(HWND window);

  int dispatchMessage(qkCMessage& msg);
  LRESULT handleMessage(qkCMessage& msg);
  static LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // Fits the rectangle into the work area by mode (1 whole window, 2 top-left corner, 3 any corner)
  // and moves the window there; returns 1 when the rectangle had to change.
  int moveInWorkArea(int x, int y, int width, int height, BOOL repaint, int mode);
  void savePlacement(const char* name);
  // One value of a window's placement in section WindowInfo (key name + suffix), or fallback.
  static int readPlacementValue(const char* name, const char* suffix, int fallback);
  void restorePlacement(const char* name, bool withSize, bool show);
  void getChildWindows(std::vector<HWND>& out);
  HWND findChildByClass(const std::string& className);
  int getTextNumber(int scale);
  void setTextNumber(int value, int scale);

  HWND getHandle() const { return m_hWnd; }
  // How much larger the window is than its client area: frame, caption, menu and scroll bars.
  SIZE getFrameSize() const;
  bool isAutoDelete() const { return m_bAutoDelete != 0; }
  WNDCLASSA& windowClass() { return m_windowClass; }

  // Creation parameters: the owner sets them before create.
  const char* m_pszWindowName = nullptr;
  DWORD m_dwStyle = 0;
  DWORD m_dwExStyle = 0;
  int m_x = CW_USEDEFAULT;
  int m_y = CW_USEDEFAULT;
  int m_nWidth = CW_USEDEFAULT;
  int m_nHeight = CW_USEDEFAULT;
  qkCWindow* m_pParent = nullptr;
  UINT m_nId = 0;
  LPARAM m_createParam = 0;

 protected:
  BOOL m_bAutoDelete = FALSE;
  WNDPROC m_pfnPreviousProc = nullptr;
  HWND m_hWnd = nullptr;
  std::string m_className;
  WNDCLASSA m_windowClass;
};

// Window objects that draw their own items (owner-drawn controls) take WM_DRAWITEM from their
// parent's procedure.
class qkCOwnerDrawn {
 public:
  virtual ~qkCOwnerDrawn() = default;
  virtual void drawItem(DRAWITEMSTRUCT* item) = 0;
};

// The program's top-level window; destroying it ends the message loop.
class qkCFrameWindow : public qkCWindow {
 public:
  explicit qkCFrameWindow(const char* className);
  ~qkCFrameWindow() override;
  int onMessage(qkCMessage& msg) override;
};

// An object attached to a window that something else made: found by lookup, the window keeps its
// own procedure.
class qkCAttachedWindow : public qkCWindow {
 public:
  explicit qkCAttachedWindow(HWND window);
};

// Repaints every window of the program after the application palette was realised on window.
void realizePaletteAndRepaint(HWND window);
