// The program's resources: dialog templates, accelerator tables and strings, kept as C++ tables in
// each program's resource file and registered here at start-up. A resource is named by a number
// (MAKEINTRESOURCEA) or by a text; "#123" names the number 123.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/win_types.h"

// One entry of an accelerator table.
struct ACCEL {
  BYTE fVirt = 0;
  WORD key = 0;
  WORD cmd = 0;
};
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

// The system icons; a program's own icons are not drawn by the layer.
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
// A system icon (null instance) by its number; null for anything else.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);

// The string with that id into buffer (cut on a whole character); 0 when there is none.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferSize);

namespace platform::ui {

// One control of a dialog template; positions and sizes in dialog units.
struct DialogItemTemplate {
  const char* className = nullptr;
  const char* text = nullptr;
  int id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogTemplate {
  const char* caption = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  // With DS_SETFONT: the face and size in points that the dialog units come from.
  const char* fontFace = nullptr;
  int fontPointSize = 9;
  std::vector<DialogItemTemplate> items;
  // The window class; null for the system dialog class.
  const char* className = nullptr;
};

void registerDialogTemplate(LPCSTR name, const DialogTemplate& dialog);
std::optional<DialogTemplate> findDialogTemplate(LPCSTR name);

void registerAcceleratorTable(LPCSTR name, const std::vector<ACCEL>& entries);
std::optional<std::vector<ACCEL>> findAcceleratorTable(LPCSTR name);

void registerString(UINT id, const char* text);

// The registry key of a resource name: "#<number>" for numbers and "#123" texts, the text itself
// (upper-cased, as names compare without case) otherwise.
std::string resourceKey(LPCSTR name);

}  // namespace platform::ui
