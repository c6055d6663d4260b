// The fire effects in the shooter's window, the shots arriving in the target's window, and the
// blast flash. The sheets' cell layouts are our own: weapon sheets hold flashes in the top band,
// shells at rows 64 and 80, missiles at row 96 and 80 x 80 cells at row 140; effect sheets hold
// either a smoke strip (trails) or eight burst frames side by side.
#include <algorithm>
#include <cmath>

#include "battle/skirmex_draw.h"

namespace {

constexpr int kShellRowA = 64;
constexpr int kShellRowB = 80;
constexpr int kMissileRow = 96;
constexpr int kLargeRow = 140;
constexpr std::uint16_t kDebrisGrey = 0x6318;

bool in(int v, std::initializer_list<int> values) { return std::find(values.begin(), values.end(), v) != values.end(); }

// Joins the window being drawn with the record the sheets come from. In drawFireEffect both belong
// to the shooter; in drawImpact side and canvas are the target's while s stays the shooter's.
struct Shot {
  KRVCSkirmexScene& scene;
  int side;
  const KRVCSkirmexSide& s;
  const KRVCSkirmexCanvas& canvas;
  bool wide;

  const KRVCSkirmexSprite* weapon() const { return scene.sheet(s.weaponSheet); }
  const KRVCSkirmexSprite* effect(int i) const { return scene.sheet(s.effectSheets[i]); }
  void blit(const KRVCSkirmexSprite* sheet, int x, int y, int w, int h, int cx, int cy, bool noFlip = true) const {
    blitSprite(canvas, sheet, x, y, w, h, cx, cy, side, noFlip);
  }
  void cue(int index) const {
    if (scene.playCue) scene.playCue(side, index);
  }
};

// Full strength 16 up to t = 20, then about two levels lost every three frames: t = 23 gives 14,
// and from t = 44 the trail is gone.
int trailLevel(int t) { return t <= 20 ? 16 : std::clamp((20 - t) * 2 / 3 + 16, 0, 16); }

// A shell flying towards the enemy from the fire point, with its trail behind it.
void drawShell(const Shot& shot, int fx, int fy, int distance, int pose, int t) {
  const int x = fx - distance;
  shot.blit(shot.weapon(), x, fy, 60, 16, 60 * pose, t % 2 ? kShellRowB : kShellRowA);
  // The trail is twice the distance flown, or just the distance for category 5, cut at 800: a
  // distance of 100 gives 200.
  const int trail = std::min(shot.s.category == 5 ? distance : 2 * distance, 800);
  if (trail > 0) blendSprite(shot.canvas, shot.effect(0), x + 30, fy + 2, trail, 13, 0, 0, trailLevel(t), shot.side);
}

// A missile travelling (dx towards the enemy, dy up) per frame with a smoke trail of segments.
void drawMissile(const Shot& shot, int fx, int fy, int dx, int dy, int t, int segment) {
  const int x = fx - dx * t, y = fy - dy * t;
  // Walks back along the flight path, one piece per elapsed frame, so piece i = t lies at the
  // launch point. Strength falls by one every second piece and stays at 1 from i = 30; the 800
  // limit stops a trail of 17 pixel segments after 47 pieces.
  for (int i = 1; i <= t && i * segment < 800; ++i)
    blendSprite(shot.canvas, shot.effect(0), x + 40 + i * dx, y + 12 + i * dy, segment, 13, 0, 0,
                std::max(1, 16 - i / 2), shot.side);
  shot.blit(shot.weapon(), x, y, 80, 40, 80 * (t % 3), kMissileRow);
}

void drawVerticalLaunch(const Shot& shot, int fx, int fy, int speed, int t) {
  const int y = fy - speed * t;
  for (int i = 1; i <= t; ++i)
    blendSprite(shot.canvas, shot.effect(0), fx + 10, y + 40 + i * speed, 40, 13, 0, 0, std::max(1, 16 - i), shot.side);
  shot.blit(shot.weapon(), fx, y, 60, 44, 0, kMissileRow);
}

// A burst frame (0..7) centred on (x, y); the sheet holds eight frames side by side.
void drawBurst(const Shot& shot, const KRVCSkirmexSprite* sheet, int x, int y, int frame) {
  // Callers pass a running clock without checking its range, so a frame outside 0 to 7, like a
  // missing sheet, draws nothing and the burst simply ends.
  if (!sheet || frame < 0 || frame >= 8) return;
  const int w = sheet->width / 8, h = sheet->cellRows();
  shot.blit(sheet, x - w / 2, y - h / 2, w, h, frame * w, 0);
}

// The descent of a warhead on the extra background: from 12 pixels per frame, one slower every 5
// frames down to 5, until it stands at y = 270; a burst 30 frames after it began.
void drawDescent(const Shot& shot, int t0, int startSpeed) {
  // The height is summed again from the start on every call, so nothing is kept between frames.
  // With speed 12 the first five steps add 60 (y = 20), the next five 55 (y = 75), and 270 is
  // reached at step 35.
  int y = -40, speed = startSpeed;
  for (int i = 0; i < t0 && y < 270; ++i) {
    y = std::min(270, y + speed);
    if (i % 5 == 4 && speed > 5) --speed;
  }
  // Three cells from high to low: the warhead turns as it comes down.
  const int cell = std::clamp((y + 40) / 104, 0, 2);
  shot.blit(shot.weapon(), 220, y, 40, 44, 40 * cell, kMissileRow);
  if (t0 >= 30) drawBurst(shot, shot.effect(2), 229 + 14, 252 + 14, (t0 - 30) / 2);
}

// A missile rising from the launcher on the extra background, and its burst.
void drawRise(const Shot& shot, int t0, int speed) {
  const int grow = std::min(t0 * 4, 60);
  shot.blit(shot.weapon(), 230, 240 - speed * t0, grow, grow * 44 / 60, 0, kMissileRow);
  drawBurst(shot, shot.effect(1), 180 + 50, 195 + 23, t0 / 3);
}

void launchCue(const Shot& shot, int figure) {
  std::uint8_t& mark = shot.scene.side(shot.side).soundMarks[figure];
  if (mark & kSkirmexLaunchSoundPlayed) return;
  mark |= kSkirmexLaunchSoundPlayed;
  shot.cue(2);
}

}  // namespace

// Truncation comes before squaring: t = 5 gives 6 * 6 = 36, or 9 * 9 = 81 when wide.
int shellDistance(int t, bool wide) {
  const int v = static_cast<int>((wide ? 1.95 : 1.3) * t);
  return v * v;
}

// The picture follows from t on each call; what is remembered between calls is the figure's sound
// marks. A negative t means nothing has been fired yet, and it must leave before the cue at the
// end.
void drawFireEffect(KRVCSkirmexScene& scene, int t, int side, int x, int y, int pose, int figure) {
  if (t < 0) return;
  KRVCSkirmexSide& s = scene.side(side);
  const Shot shot{scene, side, s, scene.canvas[side], scene.timeline.wide[side]};
  const int fx = x + scaleByPose(s.fireX, pose), fy = y + scaleByPose(s.fireY, pose);
  const int e = s.effect;
  const bool otherUnderwater = scene.side(1 - side).background == kSkirmexBackgroundUnderwater;
  if (in(e, {1, 2})) {
    drawShell(shot, fx, fy, shellDistance(t, shot.wide), pose, t);
  } else if (e == 3) {
    // The flash grows from 6 to 48 pixels in eight frames; the shell's distance then counts from t
    // - 8, so it leaves from the fire point.
    if (t < 8) shot.blit(shot.weapon(), fx - 6 * t, fy - 3 * t, 6 * t + 6, 6 * t + 6, 0, 0);
    else drawShell(shot, fx, fy, shellDistance(t - 8, shot.wide), pose, t);
  } else if (in(e, {6, 8, 7})) {
    // Effects 6 and 8 show four flash cells of four frames each before the shell leaves; effect 7
    // skips them. At t = 20 effect 6 has v = 4 and has flown 16 pixels, or 36 when wide.
    const int start = e == 7 ? 0 : 16;
    if (t < start) shot.blit(shot.weapon(), fx - 40, fy - 28, 60, 56, 60 * (t / 4), 0);
    else {
      const int v = static_cast<int>((shot.wide ? 1.5 : 1.0) * (t - start));
      drawShell(shot, fx, fy, v * v, pose, t);
    }
  } else if (e == 9) {
    drawShell(shot, fx, fy, (shot.wide ? 38 : 32) * t, pose, t);
    drawBurst(shot, shot.effect(1), fx, fy, t / 3);
  } else if (in(e, {11, 12})) {
    if (t >= 5) {
      const int u = t - 5;
      shot.blit(shot.weapon(), fx - u, fy + static_cast<int>(0.3 * u * u), 60, 44, 0, kMissileRow);
    }
  } else if (e == 13) {
    shot.blit(shot.weapon(), fx, fy + 10 * t, 40, 16, 0, kShellRowA);
  } else if (in(e, {16, 17, 18, 23, 24, 25, 26})) {
    if (t < 16) shot.blit(shot.weapon(), fx - 6, fy - 6, 12, 12, 0, (t / 2) % 2 ? 12 : 0);
  } else if (in(e, {19, 21, 22, 61})) {
    if (t < 16) shot.blit(shot.weapon(), fx - 20, fy - 20, 40, 40, 40 * ((t / 2) % 6), 0);
  } else if (e == 31) {
    drawShell(shot, fx, fy, 16 * t, pose, t);
  } else if (in(e, {32, 51, 52})) {
    const int dy = e == 51 ? 9 : 10;
    const int launches = e == 52 ? 3 : 1;
    static constexpr int apart[3] = {0, 9, 15};
    // Effect 52 launches three missiles, at t = 0, 9 and 15, each on its own clock; the test keeps
    // a later one from being drawn at a negative time.
    for (int i = 0; i < launches; ++i)
      if (t >= apart[i]) drawMissile(shot, fx, fy, 17, dy, t - apart[i], 17);
    if (e != 32) drawBurst(shot, shot.effect(1), fx, fy, t / 3);
  } else if (in(e, {36, 38, 40, 42, 44, 53, 56, 58, 57, 59})) {
    // This default step is replaced by effect. For 36, 38, 40, 42 and 44 drawImpact uses the same
    // pair, so the missile arrives at the slope at which it left; change both together.
    int dx = 15, dy = 10;
    if (e == 38 || e == 42) dx = 18, dy = 6;
    if (e == 40) dx = 16, dy = 8;
    if (e == 44) dx = 18, dy = 18;
    if (e >= 53) dx = 14, dy = 12;
    drawMissile(shot, fx, fy, dx, dy, t, 17);
  } else if (in(e, {37, 39, 41, 43, 45, 54})) {
    drawVerticalLaunch(shot, fx, fy, 20, t);
  } else if (in(e, {62, 66, 68, 70})) {
    drawMissile(shot, fx, fy, 11, 11, t, 14);
    drawBurst(shot, shot.effect(1), fx, fy, t / 3);
  } else if (in(e, {67, 69, 71})) {
    drawVerticalLaunch(shot, fx, fy, 16, t);
    drawBurst(shot, shot.effect(1), fx, fy, t / 3);
  } else if (in(e, {72, 73})) {
    if (t < 30) {
      if (e == 72) drawMissile(shot, fx, fy, 11, 11, t, 14);
      else drawVerticalLaunch(shot, fx, fy, 16, t);
    } else {
      launchCue(shot, figure);
      drawDescent(shot, t - 30, 12);
    }
  } else if (in(e, {74, 78, 79, 80})) {
    if (t < 40) {
      if (e == 74 || e == 80) drawMissile(shot, fx, fy, e == 74 ? 8 : 7, e == 74 ? 8 : 7, t, 14);
      else if (otherUnderwater) shot.blit(shot.weapon(), fx - 8 * t, fy, 40, 16, 0, kShellRowA);
    } else {
      launchCue(shot, figure);
      drawRise(shot, t - 40, 11);
    }
  } else if (e == 75) {
    // Three stages, each with its own clock: level flight through t = 21, the rise from 22, the
    // descent from 45.
    if (t <= 21) shot.blit(shot.weapon(), fx - 12 * t, fy, 40, 16, 0, kShellRowA);
    else if (t < 45) {
      launchCue(shot, figure);
      drawRise(shot, t - 22, 14);
    } else {
      // The third stage sounds the launch again and takes the impact cue's place for this figure.
      std::uint8_t& mark = s.soundMarks[figure];
      if (!(mark & kSkirmexImpactSoundPlayed)) {
        mark |= kSkirmexImpactSoundPlayed;
        shot.cue(2);
      }
      drawDescent(shot, t - 45, 18);
    }
  } else if (in(e, {76, 77})) {
    if (otherUnderwater) shot.blit(shot.weapon(), fx - 8 * t, fy, 40, 16, 0, kShellRowA);
  } else if (e == 82) {
    if (t <= 31) {
      const int m = t % 32;
      const int level = m <= 16 ? m : 32 - m;
      blendSprite(shot.canvas, shot.weapon(), 0, fy, std::max(0, fx), 3, 0, kShellRowA, level, side);
    }
  }
  // Reached by every effect, even one with no branch above, on the first call with t >= 0; the
  // mark keeps later frames silent.
  if (!(s.soundMarks[figure] & kSkirmexFireSoundPlayed)) {
    s.soundMarks[figure] |= kSkirmexFireSoundPlayed;
    shot.cue(1);
  }
}

// Returns true when the shot's front has reached the target and counts is 1. It goes on returning
// true on later frames, so the result is a state and not a single event.
bool drawImpact(KRVCSkirmexScene& scene, int t, int targetSide, int cx, int cy, int pose, int counts, int shooter,
                int variant) {
  if (t < 0) return false;
  const int shootingSide = 1 - targetSide;
  KRVCSkirmexSide& s = scene.side(shootingSide);
  // The shot is drawn in the target's window with the shooter's sheets.
  const Shot shot{scene, targetSide, s, scene.canvas[targetSide], scene.timeline.wide[targetSide]};
  const int e = s.effect;
  const bool targetUnderwater = scene.side(targetSide).background == kSkirmexBackgroundUnderwater;
  bool front = false;  // the shot's front has reached the target
  // The leading edge is at speed * t, so the shot is wholly outside at t = 0. At speed 24 and cx =
  // 240, t = 10 is not yet a hit and t = 11 is. A drop such as 18 * t - cx at speed 18 starts
  // negative and is 0 when the edge meets cx, which slopes the flight down onto cy.
  auto flyIn = [&](int speed, int w, int h, int cellY, int drop) {
    const int travelled = speed * t;
    shot.blit(shot.weapon(), travelled - w, cy - h / 2 + drop, w, h, 0, cellY, false);
    front = travelled > cx;
  };
  if (in(e, {1, 2, 3})) flyIn(24, 60, 16, kShellRowA, 0);
  else if (in(e, {6, 7, 8, 9})) flyIn(14, 60, 16, kShellRowA, 0);
  else if (in(e, {11, 12})) flyIn(13, 60, 44, kMissileRow, t * t / 20 - 20);
  else if (e == 31) flyIn(20, 60, 16, kShellRowA, 0);
  else if (e == 32) flyIn(17, 80, 40, kMissileRow, 10 * t - 10 * cx / 17);
  else if (in(e, {36, 37})) flyIn(15, 80, 40, kMissileRow, 10 * t - 10 * cx / 15);
  else if (in(e, {38, 39, 42, 43})) flyIn(18, 80, 40, kMissileRow, 6 * t - 6 * cx / 18);
  else if (in(e, {40, 41})) flyIn(16, 80, 40, kMissileRow, 8 * t - 8 * cx / 16);
  else if (in(e, {44, 45})) flyIn(18, 80, 40, kMissileRow, 18 * t - cx);
  else if (e == 81) flyIn(24, 18, 18, kShellRowA, 24 * t - cx);
  else if (e == 21) {
    fillCanvas(shot.canvas, 28 * t - 60, cy, 28 * t, cy + 4, 0x7FE0, targetSide);
    front = 28 * t > cx;
  } else if (in(e, {13, 72, 73, 75, 76, 77}) && targetUnderwater) {
    // When the target is not under water these effects fall through to the last branch and land
    // unseen at t = 10.
    flyIn(8, 40, 16, kShellRowA, 0);
  } else if (e == 82) {
    const int m = t % 32;
    blendSprite(shot.canvas, shot.weapon(), 0, cy, 480, 3, 0, kShellRowA, m <= 16 ? m : 32 - m, targetSide);
    front = t >= 16;
  } else if (e == 83) {
    front = t >= 30;
  } else if (e == 62 && targetUnderwater) {
    // Against a target under water the missile drops a shell that sinks onto it and explodes.
    const int y = 6 * t - 44;
    // The frame at which the centre of the 44 high shell sits on cy: cy = 200 gives 222 / 6 = 37,
    // and y is then 178.
    const int landing = (cy + 44 - 22) / 6;
    if (t < landing) {
      shot.blit(shot.weapon(), cx - 30, y, 60, 44, 0, kMissileRow, false);
    } else {
      // The blast comes from the target side's own sheet, unlike the shell. front is set even when
      // that sheet is missing, so the hit still counts.
      const KRVCSkirmexSprite* blast = scene.sheet(scene.side(targetSide).explosionSheet1);
      const int frame = (t - landing) / 4;
      if (blast && frame < 8) shot.blit(blast, cx - 68, cy - 55, 136, 110, 136 * frame, 0, false);
      front = true;
    }
  } else if (in(e, {51, 52, 62})) {
    // Each speck's direction is worked out from i, so it keeps its path from frame to frame with
    // nothing stored. Speck 1 at t = 8 is 23 right and 29 - 4 = 25 up, the 4 being the fall.
    for (int i = 0; i < 30; ++i) {
      const int px = cx + ((i * 53) % 61 - 30) * t / 8, py = cy - ((i * 29) % 41) * t / 8 + t * t / 16;
      fillCanvas(shot.canvas, px, py, px + 2, py + 2, kDebrisGrey, targetSide);
    }
    if (e == 62) {
      for (int i = 0; i < 3; ++i) drawBurst(shot, shot.effect(1), cx - 20 + 20 * i, cy, (t - 4 * i) / 2);
    } else {
      drawBurst(shot, shot.effect(1), cx, cy, t / 4);
    }
    front = t >= 29;
  } else if (in(e, {53, 54})) {
    const int y = 20 * t - 80;
    shot.blit(shot.weapon(), cx - 40, y, 80, 80, 0, kLargeRow, false);
    front = y + 40 >= cy;
  } else if (in(e, {56, 57})) {
    flyIn(20, 80, 80, kLargeRow, 10 * t - 10 * cx / 20);
  } else if (in(e, {58, 59})) {
    flyIn(16, 80, 80, kLargeRow, 16 * t - cx);
  } else if (in(e, {66, 67, 68, 69, 70, 71, 74, 78, 79, 80})) {
    flyIn(10, 60, 44, kMissileRow, 0);
  } else {
    // Guns and flashes: the shot is not seen, it lands a third of a second in.
    front = t >= 10;
  }
  const bool arrived = front && counts == 1;
  // The mark and the cue belong to the shooter, though the window is the target's. The sound comes
  // with the first call at t >= 0, not with the arrival.
  std::uint8_t& mark = s.soundMarks[shooter];
  if (!(mark & kSkirmexImpactSoundPlayed)) {
    mark |= kSkirmexImpactSoundPlayed;
    if (scene.playCue) scene.playCue(shootingSide, 3);
  }
  (void)pose;
  (void)variant;
  return arrived;
}

// Slides a picture from the other side's weapon sheet in from the top left. The slide would reach
// exactly (0, 121) at t = 35, where the second phase holds it, so there is no jump.
void drawBlastFlash(KRVCSkirmexScene& scene, int t, int side) {
  const KRVCSkirmexCanvas& canvas = scene.canvas[side];
  const KRVCSkirmexSprite* sheet = scene.sheet(scene.side(1 - side).weaponSheet);
  if (t <= 34) {
    blitSprite(canvas, sheet, t * 404 / 35 - 404, t * 270 / 35 - 149, 404, 149, 0, 0, side, true);
  } else if (t <= 49) {
    blitSprite(canvas, sheet, 0, 121, 404, 149, 0, 0, side, true);
    // Brightening runs from level 2 at t = 39 to 28 at t = 49; the last phase takes over at 31 and
    // fades to 0 by t = 74.
    if (t >= 39) brightenCanvas(canvas, std::min((t - 38) * 31 / 12, 31));
  } else {
    const int level = 31 - std::min((t - 50) * 31 / 24, 31);
    if (level > 0) brightenCanvas(canvas, level);
  }
}
