// One movie played modally through the digital-video device under the alias "visual", in a
// borderless dialog of the movie's own size; a click or Enter skips it.
#pragma once

#include <string>

#include "framework/dialog/dialog.h"
#include "platform/media/mci.h"

class KRVCMovieDialog : public qkCModalDialog {
 public:
  KRVCMovieDialog(qkCWindow* parent, int x, int y, const std::string& fileName);
  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  static constexpr UINT kStartMessage = 3129;  // WM_USER + 2105

 private:
  void start();
  void reportAndEnd(MCIERROR error);
  void finish();

  int m_x, m_y;
  std::string m_fileName;
  MCIDEVICEID m_device = 0;
  int m_playing = -1;  // -1 no device open, 0 playing
};

// Plays the movie of the program folder at (x, y); -1 at once for an empty name, else 0 when done.
int playMovie(qkCWindow* parent, int x, int y, int width, int height, const char* fileName);
