// Failures of the display and its surfaces, thrown by pointer like every framework error.
#pragma once

#include "framework/base/error.h"

class qkCDirectDrawError : public qkCError {
 public:
  enum Code {
    Startup = 0,         // the cooperative level cannot be set
    Display = 2,         // the display cannot be made (the manager falls back to GDI)
    CreateSurface = 3,   // an off-screen surface cannot be made after its second attempt
    SurfaceDC = 4,       // a surface's device context cannot be had to load its image
    Operation = 7,       // a blit, present, DC or colour-key operation failed
    RestoreDisplay = 8,  // the display cannot be restored
    RestoreSurface = 9,  // a surface cannot be restored
  };
  explicit qkCDirectDrawError(int code) : qkCError(code, static_cast<const char*>(nullptr)) {}
  // Shows text when the catcher gives one, otherwise the text of the code, so that the box never
  // comes up empty.
  int report(HWND owner, const char* text = nullptr) override;
  static const char* textOf(int code);
};
