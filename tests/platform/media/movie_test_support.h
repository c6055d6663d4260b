// Helpers of the movie tests: small generated movies, a window that records what MCI devices and
// MCI windows report, a message pump with a deadline, and pixels of window surfaces.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/media/mci.h"
#include "tests/support/temp_dir.h"
#include "tools/movies/movie_encoder.h"

namespace movie_test {

// A movie of 64 x 48 pictures at 25 a second, written into the folder; returns its path.
std::string writeSmallMovie(const TempDir& folder, const std::string& name, movie_tool::Container container,
                            int frames = 8, bool withSound = true);

struct Report {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// A window whose procedure records MM_MCINOTIFY, MCIWNDM_NOTIFYMODE and MCIWNDM_NOTIFYERROR.
HWND makeListener(DWORD style, int x, int y, int width, int height, HWND parent = nullptr);
std::vector<Report>& reports();
std::vector<Report> reportsOf(UINT message);

// Dispatches this thread's messages until done() holds; false when 20 seconds pass first.
bool pumpUntil(const std::function<bool()>& done);

// Sends MM_MCINOTIFY through PostMessageA while it lives, as a program's framework does.
class PostedNotifications {
 public:
  PostedNotifications();
  ~PostedNotifications();

 private:
  platform::MciNotifyPoster m_previous;
};

// The colour (0xRRGGBB) at a point of a top-level window's surface, window coordinates.
std::uint32_t windowPixel(HWND topLevel, int x, int y);
// True when each channel of two colours differs by at most tolerance.
bool closeColour(std::uint32_t a, std::uint32_t b, int tolerance = 32);

}  // namespace movie_test
