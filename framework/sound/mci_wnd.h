// A framework window of the system class "MCIWndClass", in which the game shows its movies. The
// class's own procedure does the work: the object handles no message itself. Requests go to its
// handle with the MCIWnd helpers of platform/media/movie_window.h (MCIWndOpen, MCIWndPlay, ...).
#pragma once

#include "framework/window/window.h"
#include "platform/media/movie_window.h"

class qkCMCIWnd : public qkCWindow {
 public:
  // A child of parent with control id 0; the first one in the process registers the class.
  explicit qkCMCIWnd(qkCWindow* parent);
  ~qkCMCIWnd() override = default;

  // Closes the window through WM_CLOSE: the class closes its movie and destroys the window.
  BOOL destroy() override;
  int onMessage(qkCMessage& msg) override;

  // The program-wide flag set when the class has been registered.
  static bool isClassRegistered();
};
