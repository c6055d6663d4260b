// Puts a small picture of one colour on the clipboard, as another program's copy would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/backend/clipboard.h"
#include "platform/gfx/gdi.h"

inline void putPlainBitmapOnClipboard(std::uint32_t rgb) {
  std::vector<std::uint32_t> pixels(64 * 48, rgb);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_BITMAP, CreateBitmap(64, 48, 1, 32, pixels.data()));
  CloseClipboard();
}
