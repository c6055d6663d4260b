// Composition of one side's picture for a frame: background, figures with their fire, the enemy's
// shots arriving, damage and destruction, names; and the fire and impact effects the figures call.
#pragma once

#include <functional>

#include "battle/skirmex_canvas.h"
#include "battle/skirmex_resources.h"
#include "battle/skirmex_setup.h"

// Everything a running scene draws from and changes.
struct KRVCSkirmexScene {
  KRVCSkirmexTimeline timeline;
  KRVCSkirmexResources resources;
  KRVCSkirmexCanvas canvas[kSkirmexSides];  // each side's canvas (the panorama canvas for a wide side)
  std::function<void(int side, int cue)> playCue;

  KRVCSkirmexSide& side(int s) { return timeline.sides[s]; }
  const KRVCSkirmexSprite* sheet(int slot) const { return resources.sprite(slot); }
};

// One side's picture for the drawn frame (already clamped to the scene) and segment.
void composeSideFrame(KRVCSkirmexScene& scene, int frame, int side, int segment);

// The side's background (which 0), or one of its extra backgrounds (1, 2).
void drawSceneBackground(KRVCSkirmexScene& scene, int frame, int side, bool scroll, bool animated, int which);
void drawSideCaption(KRVCSkirmexScene& scene, int side, int frame);

// Effects (fire in the shooter's window, the shot arriving in the target's window, the blast flash).
void drawFireEffect(KRVCSkirmexScene& scene, int fireTime, int side, int x, int y, int pose, int figure);
bool drawImpact(KRVCSkirmexScene& scene, int impactTime, int targetSide, int centreX, int centreY, int pose,
                int counts, int shooter, int variant);
void drawBlastFlash(KRVCSkirmexScene& scene, int segmentTime, int side);

// Pose sizes: 100, 85, 70, 55 percent; a fire point is scaled with rounding.
int scaleByPose(int value, int pose);
// Bob offset of a ground formation figure (or the group figure) at g.
int groundBobOffset(int g, int delay3);
// Distance a shell of effect 1 or 2 has flown at fire time t: trunc(1.3 t)^2, or trunc(1.95 t)^2 wide.
int shellDistance(int t, bool wide);
