#include "windows/common/shadow_shape.h"

#include <vector>

#include "platform/core/window.h"

void setShadowedShape(HWND window, int width, int height, int rightBandTop) {
  constexpr int kShadow = 8;
  const int bodyWidth = width - kShadow, bodyHeight = height - kShadow;
  // The rectangles are handed to the window at once: uniting some thousand one-pixel regions one by
  // one costs far more.
  std::vector<RECT> shape{RECT{0, 0, bodyWidth, bodyHeight}};
  for (int y = rightBandTop; y < bodyHeight; ++y)
    for (int x = bodyWidth + (y % 2); x < width; x += 2) shape.push_back(RECT{x, y, x + 1, y + 1});
  for (int y = bodyHeight; y < height; ++y)
    for (int x = kShadow + (y % 2); x < width; x += 2) shape.push_back(RECT{x, y, x + 1, y + 1});
  platform::setWindowShape(window, &shape);
}
