// The one application object of a program: start-up arguments, the program object, the main window,
// the message loop with accelerators and the chain of modeless dialogs, the forced cursor, module
// paths, the palette, the random seed and the out-of-memory handler. The program defines one global
// object and supplies qkCApplication::run.
#pragma once

#include <atomic>
#include <string>

#include "platform/core/win_types.h"
#include "platform/gfx/gdi.h"

class qkCWindow;
class qkCModelessDialog;

// Both programs need a screen of at least 800 x 600: the warning to show when it is smaller, else
// null.
const char* screenSizeWarning();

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

  // Stores the start-up arguments, installs the out-of-memory handler, builds the palette and seeds
  // the random generator.
  void init(HINSTANCE instance, HINSTANCE previousInstance, char* commandLine, int showCommand);
  // The program's own: creates the program object and the main window, loads the accelerators and
  // runs messageLoop, catching the qkCError* that escapes it.
  void run();
  // Runs until WM_QUIT, whose code becomes the exit code; then deletes the program object. A
  // qkCError* thrown by a window procedure leaves it for the caller.
  void messageLoop();
  // The loop of run: messageLoop with a qkCError* that escapes it reported; then no main window.
  void messageLoopReportingErrors();
  int getExitCode() const { return m_nExitCode; }

  // The program object is owned: the end of the loop or the application deletes it.
  template <class T>
  void setProgramObject(T* object) {
    deleteProgramObject();
    m_pProgram = object;
    m_pfnDeleteProgram = [](void* p) { delete static_cast<T*>(p); };
  }
  template <class T>
  T* getProgramObject() const {
    return static_cast<T*>(m_pProgram);
  }
  void deleteProgramObject();

  void addModelessDialog(qkCModelessDialog* dialog);
  // Unlinks the dialog; one that is not in the chain leaves it as it is.
  void removeModelessDialog(qkCModelessDialog* dialog);
  qkCModelessDialog* getModelessChain() const { return m_pModelessChain; }

  // The cursor every framework window shows (null: none, which hides it); set at once. Returns the
  // previous one. Safe from any thread.
  HCURSOR setCursor(HCURSOR cursor);
  HCURSOR setWaitCursor();
  HCURSOR getForcedCursor() const { return m_hForcedCursor.load(); }

  // A resource number is passed as MAKEINTRESOURCEA.
  void loadAccelerators(const char* name);
  HACCEL getAccelerators() const { return m_hAccelerators; }

  void setActive(bool active) { m_bActive = active ? 1 : 0; }
  bool isActive() const { return m_bActive != 0; }

  // The window lookup's mutex "LMT_MUT_GETWIN".
  static void createLookupMutex();
  static void closeLookupMutex();

  int getModuleFileName(std::string& out) const;
  // Drive (empty here) and folder of the program file, ending in the folder separator.
  void getModuleDirectory(std::string& out) const;

  void setMainWindow(qkCWindow* window) { m_pMainWindow = window; }
  qkCWindow* getMainWindow() const { return m_pMainWindow.load(); }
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
  qkCModelessDialog* m_pModelessChain = nullptr;
  void* m_pProgram = nullptr;
  void (*m_pfnDeleteProgram)(void*) = nullptr;
  std::atomic<HCURSOR> m_hForcedCursor{nullptr};
  std::atomic<BYTE> m_bActive{0};
  HACCEL m_hAccelerators = nullptr;
  std::atomic<qkCWindow*> m_pMainWindow{nullptr};
  PALETTEENTRY m_systemPalette[256] = {};
  SHORT m_nReservedColors = 0;
};

// Initialises the application object, runs the program's run and returns the exit code.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, char* commandLine, int showCommand);
// The hand-over of a program's main: the layer's drawn message boxes, the command line from the
// arguments (CP932, quoted where they hold blanks), then WinMain.
int qkCMain(int argc, char** argv);

// Seeds the calling thread's C generator from the tick count.
void seedRandom();
// a + rand() mod (b - a + 1), the span taken unsigned; a span of 0 counts as 65535.
int randomInRange(int a, int b);

// The new-handler: asks to retry or cancel; Cancel ends the process with exit code -1.
void outOfMemoryHandler();
int showOutOfMemoryMessage();
