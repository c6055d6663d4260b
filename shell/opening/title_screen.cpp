/*
 * Holds the two title pictures in surfaces 0 and 1, shows the first, then blends in the second and
 * presents each result.
 */
#include "shell/opening/title_screen.h"

#include "world/data/data_path.h"

namespace {

constexpr RECT kWhole{0, 0, KRVCTitleScreen::kWidth, KRVCTitleScreen::kHeight};

}  // namespace

KRVCTitleScreen::KRVCTitleScreen(qkCWindow* owner, bool emulation) : qkCDirectDraw(owner, false, emulation) {
  createDisplay(owner, 0, kWidth, kHeight);
  loadSurface(makeDataPath("title_0.bmp", KRVCDataFolderBitmap).c_str(), 0);
  loadSurface(makeDataPath("title_1.bmp", KRVCDataFolderBitmap).c_str(), 1);
}

KRVCTitleScreen::~KRVCTitleScreen() {
  releaseSurface(0);
  releaseSurface(1);
}

void KRVCTitleScreen::showFirst() {
  drawSurface(0, POINT{0, 0}, 0, kWhole, 16);
  present(0);
}

// At level 4 the picture is four sixteenths the second and twelve sixteenths the first.
void KRVCTitleScreen::fadeTo(int level) {
  blendThroughMask(-1, kWhole, 0, kWhole, 1, kWhole, level, false);
  present(0);
}
