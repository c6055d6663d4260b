// A manager on the screen (no owner window) over a device set up for each test, with helpers that
// fill and read surfaces whichever form, device or GDI, they took.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/surface/direct_draw.h"
#include "platform/gfx/ddraw.h"

class SurfaceTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::gfx::setDirectDrawSetup({}); }

  // Makes the manager and an 8 x 8 (or given) display after applying setup.
  qkCDirectDraw& make(const platform::gfx::DirectDrawSetup& setup = {}, int width = 8, int height = 8);

  static void fillSurface(qkCDirectDraw& dd, int id, const RECT& inclusive, COLORREF colour);
  static void fillBackBuffer(qkCDirectDraw& dd, const RECT& inclusive, COLORREF colour);
  // 0x00RRGGBB of a pixel.
  static std::uint32_t surfacePixel(qkCDirectDraw& dd, int id, int x, int y);
  static std::uint32_t backPixel(qkCDirectDraw& dd, int x, int y);
  // The raw stored value of a device surface's pixel.
  static std::uint32_t rawSurfacePixel(qkCDirectDraw& dd, int id, int x, int y);

  std::unique_ptr<qkCDirectDraw> m_dd;
};
