// The one rule by which every surface operation settles: success and a busy surface end it (a busy
// blit is skipped), a lost surface is restored and the call tried again, a surface still drawing is
// tried again at once, and anything else is a failure of the operation.
#pragma once

#include "framework/surface/direct_draw_error.h"
#include "platform/gfx/ddraw.h"

// A surface that stays lost or busy drawing would otherwise hold the program in the loop for ever.
constexpr int kMaxSurfaceAttempts = 1000;

// Runs call until it settles; restoreLost runs before each retry of a lost surface. Returns the
// settling result (DD_OK or DDERR_SURFACEBUSY); throws qkCDirectDrawError(code) otherwise.
template <typename Call, typename Restore>
HRESULT settleSurfaceCall(Call call, Restore restoreLost, int code = qkCDirectDrawError::Operation) {
  for (int attempt = 0; attempt < kMaxSurfaceAttempts; ++attempt) {
    HRESULT result = call();
    if (result == DD_OK || result == DDERR_SURFACEBUSY) return result;
    if (result == DDERR_SURFACELOST)
      restoreLost();
    else if (result != DDERR_WASSTILLDRAWING)
      break;
  }
  throw new qkCDirectDrawError(code);
}

// Repeats a call while the surface is still drawing, within the same bound; returns its result.
template <typename Call>
HRESULT retryWhileDrawing(Call call) {
  HRESULT result = DDERR_WASSTILLDRAWING;
  for (int attempt = 0; attempt < kMaxSurfaceAttempts && result == DDERR_WASSTILLDRAWING; ++attempt) result = call();
  return result;
}
