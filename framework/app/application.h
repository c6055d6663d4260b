// The one application object of a program: start-up arguments, the main window, module paths, the
// random seed and the out-of-memory handler. The message loop and the palette come with the window
// classes.
#pragma once

#include <string>

#include "platform/core/win_types.h"
#include "platform/gfx/gdi.h"

class qkCWindow;

class qkCApplication {
 public:
  qkCApplication();
  ~qkCApplication();
  qkCApplication(const qkCApplication&) = delete;
  qkCApplication& operator=(const qkCApplication&) = delete;

  // The program's application object, or null before it is constructed.
  static qkCApplication* get();
  // The main window's handle, or null when there is no application or no main window yet.
  static HWND mainWindowHandle();

  int getModuleFileName(std::string& out) const;
  // Drive (empty here) and folder of the program file, ending in the folder separator.
  void getModuleDirectory(std::string& out) const;

  void setMainWindow(qkCWindow* window) { m_pMainWindow = window; }
  qkCWindow* getMainWindow() const { return m_pMainWindow; }
  HINSTANCE getInstance() const { return m_hInstance; }

  static void installOutOfMemoryHandler();

  // Builds the application palette from "pal.bmp" (null: the one in the program folder) and the
  // screen's reserved colours. The palette state is in framework/gdi/app_palette.h.
  void loadPalette(const char* path);
  const PALETTEENTRY* getSystemPalette() const { return m_systemPalette; }
  SHORT getReservedColors() const { return m_nReservedColors; }

 protected:
  HINSTANCE m_hInstance = nullptr;
  char* m_pszCommandLine = nullptr;
  HINSTANCE m_hPrevInstance = nullptr;
  int m_nShowCommand = 0;
  int m_nExitCode = 0;
  qkCWindow* m_pMainWindow = nullptr;
  PALETTEENTRY m_systemPalette[256] = {};
  SHORT m_nReservedColors = 0;
};

// Seeds the calling thread's C generator from the tick count.
void seedRandom();
// a + rand() mod (b - a + 1), the span taken unsigned; a span of 0 counts as 65535.
int randomInRange(int a, int b);

// The new-handler: asks to retry or cancel; Cancel ends the process with exit code -1.
void outOfMemoryHandler();
int showOutOfMemoryMessage();
