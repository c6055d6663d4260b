// The title: an 800 x 600 display holding the two title pictures the opening cross-fades between.
#pragma once

#include "framework/surface/direct_draw.h"

class KRVCTitleScreen : public qkCDirectDraw {
 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
  // Loads title_0.bmp and title_1.bmp; a picture that cannot be read throws the bitmap's file error.
  KRVCTitleScreen(qkCWindow* owner, bool emulation);
  ~KRVCTitleScreen() override;

  void showFirst();
  // Level 1 to 16: the second picture's share in sixteenths.
  void fadeTo(int level);
};
