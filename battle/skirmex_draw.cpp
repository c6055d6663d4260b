/*
 * Draws one side's window for one frame: background, figures with their fire and hits, caption,
 * and a flash where a blast lands. The unit's category selects a family, and the family decides
 * places, bobbing and explosions. Drawing also moves the battle on: a shot that lands lowers a
 * life and stores the frame, and later frames derive the fade, slide and explosion from that
 * stored frame. Frames therefore have to be drawn in rising order, and drawing one side also
 * writes to the other side's record of applied hits.
 */
#include "battle/skirmex_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/gdi.h"

namespace {

// Fixed1 to Fixed4 must stay next to each other and in this order, because placeFigure subtracts
// Fixed1 to get its table index.
enum class Family { None, GroundA, GroundB, Cycling, Group, Fixed1, Fixed2, Fixed3, Fixed4, LargeDrift, LargeDriftSub,
                    LargeFixed, Flyers };

// A category without a case becomes None, for which composeSideFrame draws neither background nor
// figures but still draws the caption.
Family familyOf(int c) {
  switch (c) {
    case 0: case 2: case 4: case 6: return Family::GroundA;
    case 3: return Family::GroundB;
    case 5: return Family::Cycling;
    case 1: case 7: case 8: case 9: case 36: case 37: return Family::Group;
    case 10: case 12: case 13: return Family::Fixed1;
    case 11: return Family::Fixed2;
    case 14: case 15: return Family::Fixed3;
    case 16: return Family::Fixed4;
    case 20: case 22: case 23: case 24: case 25: case 26: return Family::LargeDrift;
    case 21: case 27: case 28: case 29: return Family::LargeDriftSub;
    case 30: case 32: return Family::LargeFixed;
    case 31: return Family::Flyers;
    default: return Family::None;
  }
}

// These families draw one figure for the whole unit, so only index 0 of the life and hit arrays is
// used for the target, while shots are still counted per shooter.
bool isSingleFigure(Family f) {
  return f == Family::Group || f == Family::LargeDrift || f == Family::LargeDriftSub || f == Family::LargeFixed;
}

struct Cell {
  int x, y, w, h;
};
struct Point {
  int x, y;
};

// The pose picks the cell size as well as the explosion offset: 0 is the largest and nearest
// figure, 3 the smallest. Each pose used here needs an entry in the cell tables.
constexpr int kFormationPoses[kSkirmexFigures] = {0, 0, 1, 1, 2, 2, 3, 3, 3, 3};
constexpr int kFixedPoses[kSkirmexFigures] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1};
constexpr Cell kGroundACells[4] = {{0, 0, 160, 80}, {160, 0, 136, 68}, {160, 68, 112, 56}, {0, 80, 88, 44}};
constexpr Cell kGroundBCells[4] = {{0, 0, 220, 80}, {220, 0, 188, 68}, {220, 68, 154, 56}, {0, 80, 122, 44}};
constexpr Point kGroundANarrow[kSkirmexFigures] = {{320, 162}, {88, 146}, {272, 144}, {242, 129}, {40, 128},
                                                   {10, 113},  {360, 62}, {296, 48},  {128, 46},  {64, 32}};
// The wide scene moves each figure from its start to its end point in 150 frames. Both ground
// families use this pair of tables.
constexpr Point kGroundAWideStart[kSkirmexFigures] = {{1316, 162}, {1084, 146}, {1268, 144}, {1238, 129}, {1036, 128},
                                                      {1000, 113}, {1352, 62},  {1288, 48},  {1056, 46},  {992, 32}};
constexpr Point kGroundAWideEnd[kSkirmexFigures] = {{-160, 162}, {-400, 146}, {-130, 144}, {-160, 129}, {-360, 128},
                                                    {-390, 113}, {-88, 62},   {-160, 48},  {-380, 46},  {-440, 32}};
constexpr Point kGroundAExplosion[4] = {{28, -32}, {18, -42}, {-2, -50}, {0, -40}};
// Formation B's wider cells stand a little further out.
constexpr Point kGroundBNarrow[kSkirmexFigures] = {{270, 162}, {40, 146}, {236, 144}, {200, 129}, {12, 128},
                                                   {-10, 113}, {318, 62}, {250, 48},  {96, 46},   {30, 32}};
// Fixed formations: three in front, seven behind; y is the bottom of the figure's cell.
constexpr Point kFixedFeet[kSkirmexFigures] = {{40, 286},  {200, 296}, {330, 276}, {20, 200}, {120, 190},
                                               {220, 204}, {320, 186}, {60, 150},  {180, 140}, {300, 146}};
constexpr Point kFlyerBase[kSkirmexFigures] = {{60, 150}, {110, 120}, {150, 170}, {200, 100}, {240, 140},
                                               {290, 80}, {330, 130}, {370, 170}, {410, 110}, {440, 150}};

struct Figure {
  int x = 0, y = 0, pose = 0;
  Cell cell{};
  int bob = 0;
};

// Offsets are indexed by pose. The default of 4 for sheet2FromPose lies above the highest pose, so
// a family that leaves it alone uses sheet 1 only.
struct Explosion {
  Cell cell1{}, cell2{};  // cell sizes of sheet 1 and sheet 2 (x, y unused)
  int sheet2FromPose = 4;
  int divisor = 3;
  Point offset[4]{};
};

// The scene is held by reference, so what the drawing functions change through it outlives the
// frame.
struct FamilyDraw {
  KRVCSkirmexScene& scene;
  int frame;
  int side;
  int segment;
  int phase;
  Family family;
  bool wide;
  int t;  // segment time
};

// The % operator keeps the sign of its left side: -5 % 120 is -5, which becomes 115 here.
int positiveMod(int a, int m) {
  int r = a % m;
  return r < 0 ? r + m : r;
}

// Gives the vertical shift of a figure. Once a figure is destroyed, the clock is taken from its
// hit frame instead of the current one, so the shift stays constant while the figure fades. A
// group reads the delays and life of figure 0.
int bobFor(const FamilyDraw& d, int k) {
  const KRVCSkirmexSide& s = d.scene.side(d.side);
  const int figure = d.family == Family::Group ? 0 : k;
  const bool destroyed = s.life[figure] <= 0 && s.hitFrame[figure] >= 0;
  if (d.family == Family::Cycling) {
    int g = destroyed ? s.hitFrame[k] + s.delay2[k] : d.frame + s.delay2[k];
    g = positiveMod(g, 120);
    if (g < 61 || g > 105) return 0;
    // One full sine wave over 45 of every 120 frames, with a rest in between. The cut to int keeps
    // the shift within 2 pixels, and the parity of delay3 sends some figures up while others go
    // down.
    int offset = static_cast<int>(3 * std::sin((g - 60) * 2 * M_PI / 45));
    return s.delay3[k] % 2 == 0 ? -offset : offset;
  }
  if (d.family != Family::GroundA && d.family != Family::GroundB && d.family != Family::Group) return 0;
  int g = destroyed ? s.hitFrame[figure] + s.delay2[figure] : d.frame - 2 * s.delay2[figure];
  // In early frames g can be negative, and so can its remainder. groundBobOffset returns 0 for
  // anything below 1, so such a figure simply rests.
  return groundBobOffset(g % 270, s.delay3[figure]);
}

Figure placeFigure(const FamilyDraw& d, int k) {
  const KRVCSkirmexSide& s = d.scene.side(d.side);
  Figure f;
  const int F = d.frame;
  switch (d.family) {
    case Family::GroundA:
    case Family::GroundB: {
      f.pose = kFormationPoses[k];
      f.cell = d.family == Family::GroundA ? kGroundACells[f.pose] : kGroundBCells[f.pose];
      if (d.wide) {
        const int m = F % 150;
        // Multiplying before dividing keeps the movement smooth in whole numbers. Figure 0 at m =
        // 75 stands at 1316 - 1476 * 75 / 150 = 578.
        f.x = kGroundAWideStart[k].x + (kGroundAWideEnd[k].x - kGroundAWideStart[k].x) * m / 150;
        f.y = kGroundAWideStart[k].y;
      } else {
        const Point p = d.family == Family::GroundA ? kGroundANarrow[k] : kGroundBNarrow[k];
        f.x = p.x;
        f.y = p.y;
      }
      break;
    }
    case Family::Cycling: {
      static constexpr Cell sizes[4] = {{0, 0, 160, 80}, {160, 0, 136, 68}, {296, 0, 112, 56}, {408, 0, 88, 44}};
      f.pose = kFormationPoses[k];
      f.cell = sizes[f.pose];
      // The sheet holds four rows of pictures, and the row changes with each frame. delay1 shifts
      // the start, so figures with different delays need not move in step.
      f.cell.y = ((F + s.delay1[k]) % 4) * f.cell.h;
      f.x = kGroundANarrow[k].x;
      f.y = kGroundANarrow[k].y - 20;
      break;
    }
    case Family::Group:
      f.cell = {0, 0, 320, 120};
      // The group crosses from 1000 to -311 and starts again every 150 frames. At -320 the cell,
      // 320 wide, would be wholly past the edge.
      f.x = d.wide ? 1000 - 1320 * (F % 150) / 150 : 80;
      // Effect 83 makes a single pass counted from the start of the scene: 500 at frame 0 and -320
      // at frame 75, after which the figure stays out of view.
      if (s.effect == 83) f.x = 500 - 820 * F / 75;
      f.y = 75;
      break;
    case Family::Fixed1:
    case Family::Fixed2:
    case Family::Fixed3:
    case Family::Fixed4: {
      static constexpr Cell cells[4][2] = {{{0, 0, 160, 80}, {160, 0, 136, 68}},
                                           {{0, 0, 160, 160}, {160, 0, 136, 136}},
                                           {{0, 0, 220, 80}, {220, 0, 188, 68}},
                                           {{0, 0, 220, 160}, {220, 0, 188, 136}}};
      const int index = static_cast<int>(d.family) - static_cast<int>(Family::Fixed1);
      f.pose = kFixedPoses[k];
      f.cell = cells[index][f.pose];
      const int e = s.effect;
      const KRVCSkirmexSide& o = d.scene.side(1 - d.side);
      const bool alternate = (s.category == 12 && (e == 23 || (e >= 36 && e <= 45)) &&
                              o.background == kSkirmexBackgroundSky) ||
                             ((s.category == 13 || s.category == 15) &&
                              (e == 22 || e == 31 || e == 32 || e == 51 || e == 52));
      // The other picture lies one full cell height further down the sheet. This must come before
      // the height is cut below, or the row would start too early, at 60 instead of 80 for the
      // first cell.
      if (alternate) f.cell.y += f.cell.h;
      // Figures standing in water or sand show no lower edge.
      if (s.background == 13 || s.background == 26) f.cell.h -= f.pose == 0 ? 20 : 17;
      f.x = kFixedFeet[k].x;
      // Uses the height after the cut, so the feet line stays and the top sinks. Figure 0 with an
      // 80 high cell starts at 206, and with 20 rows cut it starts at 226.
      f.y = kFixedFeet[k].y - f.cell.h;
      break;
    }
    case Family::LargeDrift:
    case Family::LargeDriftSub:
      f.cell = {0, 0, 360, 160};
      // The figure drifts slowly by scene frame, not segment time: 105 at frame 0, 70 at frame 75.
      // Category 22 stays at 80.
      f.x = s.category == 22 ? 80 : 140 - (140 * F + 10500) / 300;
      f.y = d.family == Family::LargeDrift ? 100 : 80;
      break;
    case Family::LargeFixed:
      f.cell = {0, 0, 360, 160};
      f.x = 60;
      f.y = 62;
      break;
    case Family::Flyers: {
      f.cell = {18 * (k % 4), 0, 18, 18};
      // In the first ten frames of a segment the flyers close in on their places, starting 240
      // pixels further out and 240 higher.
      const int left = std::max(0, 10 - d.t);
      f.x = kFlyerBase[k].x + 24 * left;
      f.y = kFlyerBase[k].y - 24 * left;
      break;
    }
    case Family::None: break;
  }
  f.bob = bobFor(d, k);
  return f;
}

// Collects cell sizes, pace and offsets of the family's explosion. For LargeDrift they also depend
// on the other side's effect, since some effects strike from above and use a narrower, taller
// cell.
Explosion explosionOf(const FamilyDraw& d) {
  Explosion e;
  const KRVCSkirmexSide& o = d.scene.side(1 - d.side);
  switch (d.family) {
    case Family::GroundA:
    case Family::GroundB:
    case Family::Flyers:
      e.cell1 = {0, 0, 140, 160};
      e.cell2 = {0, 0, 110, 120};
      e.sheet2FromPose = 3;
      std::copy(std::begin(kGroundAExplosion), std::end(kGroundAExplosion), e.offset);
      break;
    case Family::Cycling:
      e.cell1 = {0, 0, 110, 120};
      e.cell2 = {0, 0, 70, 70};
      e.sheet2FromPose = 2;
      for (Point& p : e.offset) p = {20, -30};
      break;
    case Family::Group:
      e.cell1 = {0, 0, 140, 160};
      for (Point& p : e.offset) p = {90, -40};
      break;
    case Family::Fixed1:
    case Family::Fixed2:
    case Family::Fixed3:
    case Family::Fixed4:
      e.cell1 = {0, 0, 200, 120};
      e.cell2 = {0, 0, 152, 95};
      e.sheet2FromPose = 1;
      e.offset[0] = {-20, -40};
      e.offset[1] = {-8, -30};
      break;
    case Family::LargeDrift: {
      const bool dropped = d.scene.side(d.side).category != 22 &&
                           (o.effect == 13 || o.effect == 72 || o.effect == 73 || o.effect == 76 || o.effect == 77);
      e.cell1 = dropped ? Cell{0, 0, 76, 105} : Cell{0, 0, 156, 88};
      e.divisor = dropped ? 0 : 3;  // 0: the frame follows the hit-age table of a blast from above
      for (Point& p : e.offset) p = {dropped ? 140 : 100, dropped ? -10 : 30};
      break;
    }
    case Family::LargeDriftSub:
      e.cell1 = {0, 0, 136, 110};
      e.divisor = 4;
      for (Point& p : e.offset) p = {110, 20};
      break;
    case Family::LargeFixed:
      e.cell1 = {0, 0, 156, 88};
      for (Point& p : e.offset) p = {100, 30};
      break;
    case Family::None: break;
  }
  return e;
}

int explosionFrame(const Explosion& e, int age) {
  // Must be tested before the division, which rounds towards zero and would turn an age of -2 into
  // frame 0.
  if (age < 0) return -1;
  if (e.divisor == 0) {
    // Each entry is the age at which the next frame begins: frame 0 lasts to age 3, frame 7 covers
    // 31 to 35, and from 36 on nothing is shown.
    static constexpr int switches[8] = {4, 8, 12, 16, 21, 26, 31, 36};
    int frame = 0;
    while (frame < 8 && age >= switches[frame]) ++frame;
    return frame < 8 ? frame : -1;
  }
  // Eight frames at divisor 3 last 24 ages, 0 to 23; divisor 4 stretches them to 32.
  const int frame = age / e.divisor;
  return frame < 8 ? frame : -1;
}

void drawExplosion(const FamilyDraw& d, const Explosion& e, int pose, int x, int y, int age) {
  const int frame = explosionFrame(e, age);
  if (frame < 0) return;
  const KRVCSkirmexSide& s = d.scene.side(d.side);
  const bool second = pose >= e.sheet2FromPose;
  const Cell cell = second ? e.cell2 : e.cell1;
  const KRVCSkirmexSprite* sheet = d.scene.sheet(second ? s.explosionSheet2 : s.explosionSheet1);
  const KRVCSkirmexCanvas& canvas = d.scene.canvas[d.side];
  if (d.family == Family::LargeDriftSub) {
    // Ten bursts spread over the large figure, each starting a little later.
    for (int i = 0; i < 10; ++i) {
      const int f = (age - 2 * i) / e.divisor;
      if (age - 2 * i < 0 || f >= 8) continue;
      // The spots come from the burst number and not from a random source, so a burst stays in
      // place from frame to frame. Burst 3 is at x + 91, y + 29.
      blitSprite(canvas, sheet, x + (i * 37) % 260 - 20, y + (i * 23) % 90 - 40, cell.w, cell.h, f * cell.w, 0, d.side,
                 true);
    }
    return;
  }
  blitSprite(canvas, sheet, x + e.offset[pose].x, y + e.offset[pose].y, cell.w, cell.h, frame * cell.w, 0, d.side,
             true);
}

// Books a shot that has reached its target. The shooter's hitApplied entry makes it count once,
// however many later frames report the same landing.
void applyLandedShot(FamilyDraw& d, int k, int shooter) {
  KRVCSkirmexSide& s = d.scene.side(d.side);
  KRVCSkirmexSide& o = d.scene.side(1 - d.side);
  if (o.hitApplied[shooter]) return;
  // Stored as frame + 1 because 0 stands for no hit yet. Only the first hit sets it, and it starts
  // the blinking of the shooter's caption.
  if (s.criticalFrame == 0) s.criticalFrame = d.frame + 1;
  o.hitApplied[shooter] = 1;
  // Noted even when the figure is already destroyed, since per-hit explosions are drawn from this
  // array.
  s.shotHitFrame[shooter] = d.frame;
  // A destroyed figure keeps its hit frame, otherwise a further shot would restart its fade. Life
  // can fall below zero, which is why other code tests for <= 0.
  if (s.life[k] > 0) {
    s.life[k] -= o.fires[shooter];
    s.hitFrame[k] = d.frame;
  }
  if (d.scene.playCue) d.scene.playCue(d.side, 4);
}

// Draws each figure, its outgoing fire, the shots arriving at it, then its fade and explosion.
// That order matters: a shot that lands in this pass sets the hit frame before it is read below,
// so the explosion starts at age 0 in the same frame. hideFigure leaves out only the unit's own
// picture; fire, impacts and explosions still appear.
void drawFigures(FamilyDraw& d, bool hideFigure) {
  KRVCSkirmexSide& s = d.scene.side(d.side);
  KRVCSkirmexSide& o = d.scene.side(1 - d.side);
  const KRVCSkirmexCanvas& canvas = d.scene.canvas[d.side];
  const KRVCSkirmexSprite* unitSheet = d.scene.sheet(s.unitSheet);
  const bool single = isSingleFigure(d.family);
  const bool slides = d.family == Family::GroundA || d.family == Family::GroundB || d.family == Family::Group;
  const Explosion explosion = explosionOf(d);
  // Large figures, and a group of category 8 under beams, show every hit where it landed.
  const bool explosionPerHit =
      d.family == Family::LargeDrift || (d.family == Family::Group && s.category == 8 && o.effect == 82);
  // Flyers and the flying group are met by the interceptors' beams while they fly their own fire
  // segment: such a scene has no segment of hits.
  const bool metInFlight = d.phase == KRVCSkirmexPhaseFire && o.effect == 82 && (s.category == 31 || s.category == 8);
  // Runs from the last figure to the first, because low indexes stand nearer and have to cover
  // those behind.
  for (int k = single ? 0 : kSkirmexFigures - 1; k >= 0; --k) {
    const Figure f = placeFigure(d, k);
    const bool standing = s.life[k] > 0;
    if (standing && !hideFigure)
      blitSprite(canvas, unitSheet, f.x, f.y + f.bob, f.cell.w, f.cell.h, f.cell.x, f.cell.y, d.side, true);

    if (d.phase == KRVCSkirmexPhaseFire && standing && s.effect != 0) {
      if (single) {
        // A group fires every shot of its members from the one figure, each a little apart.
        const bool large = d.family != Family::Group;
        // For a group, life[0] is the number of members still there, so its fire thins out with
        // losses. Large figures fire one shot.
        const int shooters = d.family == Family::Group ? std::min(s.life[0], kSkirmexFigures) : 1;
        for (int q = 0; q < shooters; ++q) {
          // Spreads the shots over 30 frames: a delay1 of 47 gives 17, so the time is negative
          // until segment time 17.
          const int fireTime = large ? d.t : d.t - s.delay1[q] % 30;
          const int fx = large ? f.x : f.x + s.delay2[q] % 40;
          const int fy = large ? 100 : f.y + f.bob + s.delay3[q] % 20;
          drawFireEffect(d.scene, fireTime, d.side, fx, fy, 0, q);
        }
      } else {
        drawFireEffect(d.scene, d.t - s.delay1[k] % 30, d.side, f.x, f.y + f.bob, f.pose, k);
      }
    }

    if ((d.phase == KRVCSkirmexPhaseHit || metInFlight) && o.effect != 0) {
      for (int j = 0; j < kSkirmexFigures; ++j) {
        if (o.target[j] != k) continue;
        int cx = f.x + f.cell.w / 2, cy = f.y + f.cell.h / 2;
        if (single) {
          // Shots at a single figure are spread around its centre by shooter number, for example
          // -9, 9 for shooter 3. The per-hit explosions below use the same spread.
          cx += (j * 37) % 80 - 40;
          cy += (j * 23) % 40 - 20;
        }
        const int impactTime = d.t - s.delay1[j] % 30;
        // drawImpact both draws the shot and reports the landing, so lives change only on frames
        // that are really drawn.
        if (drawImpact(d.scene, impactTime, d.side, cx, cy, f.pose, o.fires[j], j, 0)) applyLandedShot(d, k, j);
      }
    }

    if (s.hitFrame[k] != -1) {
      const int age = d.frame - s.hitFrame[k];
      int x = f.x, y = f.y + f.bob;
      // A figure that was hit but still lives skips the fade and slide and gets only the
      // explosion.
      if (s.life[k] <= 0) {
        if (slides && age >= 8) {
          // From age 8 a moving figure falls back from the facing edge and sinks. A ground figure
          // at age 12 is 32 pixels further out and 16 lower, and its explosion follows because it
          // takes the same x and y.
          x += (d.family == Family::Group ? 6 : 8) * (age - 8);
          y += (d.family == Family::Group ? 1 : 4) * (age - 8);
        }
        // Age 0 gives level 16, a plain copy, and from age 16 nothing is left.
        if (!hideFigure) blendSprite(canvas, unitSheet, x, y, f.cell.w, f.cell.h, f.cell.x, f.cell.y, 16 - age, d.side);
      }
      if (!explosionPerHit) drawExplosion(d, explosion, f.pose, x, y, age);
    }
    if (explosionPerHit) {
      for (int j = 0; j < kSkirmexFigures; ++j) {
        if (s.shotHitFrame[j] < 0) continue;
        drawExplosion(d, explosion, f.pose, f.x + (j * 37) % 80 - 40, f.y + f.bob + (j * 23) % 40 - 20,
                      d.frame - s.shotHitFrame[j]);
      }
    }
  }
}

// Copies without mirroring, so backgrounds and icons look the same way round on both sides. Pixels
// outside the picture or the canvas are skipped one by one, which lets callers pass a rectangle
// that is larger than either.
void copyPicture(const KRVCSkirmexCanvas& canvas, const KRVCSkirmexPicture& picture, int sourceX, int sourceY,
                 int destX, int destY, int width, int height) {
  if (!canvas.valid() || !picture.loaded()) return;
  for (int y = 0; y < height; ++y) {
    const int sy = sourceY + y, dy = destY + y;
    if (sy < 0 || sy >= picture.height || dy < 0 || dy >= canvas.height) continue;
    const std::uint16_t* src = picture.row(sy);
    std::uint16_t* dst = canvas.row(dy);
    for (int x = 0; x < width; ++x) {
      const int sx = sourceX + x, dx = destX + x;
      if (sx >= 0 && sx < picture.width && dx >= 0 && dx < canvas.width) dst[dx] = src[sx];
    }
  }
}

}  // namespace

int scaleByPose(int value, int pose) {
  static constexpr int percent[4] = {100, 85, 70, 55};
  // Adding 50 rounds to the nearest whole number: 85 percent of 10 is 8.5 and becomes 9.
  return (percent[std::clamp(pose, 0, 3)] * value + 50) / 100;
}

// The first 150 of the caller's 270 frames hold one slow move: up to m = 37 the shift grows along
// a sine, to 74 it holds 6, to 112 it falls back along a cosine, and then it is 0. The rest of the
// period is a pause. An even delay3 turns the move upwards.
int groundBobOffset(int g, int delay3) {
  if (g < 1 || g > 149) return 0;
  const int m = g % 150;
  const int q = m * 4 / 150;
  const double angle = m * 2 * M_PI / 150;
  int offset = 0;
  switch (q) {
    case 0: offset = static_cast<int>(6 * std::sin(angle)); break;
    case 1: offset = 6; break;
    case 2: offset = static_cast<int>(-6 * std::cos(angle)); break;
    default: offset = 0; break;
  }
  return delay3 % 2 == 0 ? -offset : offset;
}

void drawSceneBackground(KRVCSkirmexScene& scene, int frame, int side, bool scroll, bool animated, int which) {
  const KRVCSkirmexSide& s = scene.side(side);
  const int entry = which == 0 ? s.backgroundEntry : which == 1 ? s.extraBackground1 : s.extraBackground2;
  const KRVCSkirmexPicture* picture = scene.resources.background(entry);
  const KRVCSkirmexCanvas& canvas = scene.canvas[side];
  if (!picture || !canvas.valid()) return;
  // The extra pictures get -1 so that they never match the list of animated background numbers;
  // they animate through the test on which instead.
  const int number = which == 0 ? s.background : -1;
  const bool animatedPicture = number == 27 || number == 60 || number == 61 || number == 63 || number == 64;
  if (animated && (animatedPicture || which != 0)) {
    static constexpr int order[4] = {0, 1, 2, 1};
    // Each picture shows for 12 frames in the order 0, 1, 2, 1, and side 1 runs one step ahead.
    // With no delay, frame 30 on side 0 gives step 2, so the copy starts at column 1000.
    const int index = order[((frame + s.delay1[0] % 15 + 12 * side) / 12) % 4];
    // Three pictures of 500 columns must fit side by side. A narrower file falls through and is
    // shown still or scrolling.
    if (picture->width >= 1500) {
      copyPicture(canvas, *picture, index * 500, 0, 0, 0, 500, kSkirmexCanvasHeight);
      return;
    }
  }
  if (!scroll) {
    copyPicture(canvas, *picture, 0, 0, 0, 0, std::min(canvas.width, 500), kSkirmexCanvasHeight);
    return;
  }
  const bool wide = canvas.width > kSkirmexCanvasWidth;
  // The scroll repeats after 960 columns: every 48 frames at 20 pixels, every 192 at 5.
  const int offset = (frame * (wide ? 5 : 20)) % 960;
  // Side 0 reads further right each frame and side 1 further left, so the two backgrounds run in
  // opposite directions.
  const int start = side == 0 ? offset : 960 - offset;
  for (int y = 0; y < std::min(canvas.height, picture->height); ++y) {
    const std::uint16_t* src = picture->row(y);
    std::uint16_t* dst = canvas.row(y);
    for (int x = 0; x < canvas.width; ++x) {
      const int sx = (start + x) % 960;
      // Columns missing from a picture narrower than 960 keep what the canvas held before.
      if (sx < picture->width) dst[x] = src[sx];
    }
  }
}

void drawSideCaption(KRVCSkirmexScene& scene, int side, int frame) {
  const KRVCSkirmexSide& s = scene.side(side);
  const KRVCSkirmexSide& o = scene.side(1 - side);
  const KRVCSkirmexCanvas& canvas = scene.canvas[side];
  const int x0 = canvas.width > kSkirmexCanvasWidth ? 340 : 150;
  if (canvas.dc) {
    // Counts steps of two frames from the first hit on the other side. Even steps are red and odd
    // ones white until step 16, so the blinking lasts 32 frames.
    const int a = (frame - o.criticalFrame) / 2;
    const bool blink = o.criticalFrame > 0 && a < 16 && a % 2 == 0;
    for (const auto& [text, y] : {std::pair<const char*, int>{s.troopName, 25}, {s.weaponName, 256}}) {
      const int length = static_cast<int>(std::strlen(text));
      SetTextColor(canvas.dc, RGB(0x10, 0x10, 0x10));
      // Both dark copies come first, so the text drawn last lies on top of its shadow.
      TextOutA(canvas.dc, x0 + 1, y + 1, text, length);
      TextOutA(canvas.dc, x0 + 2, y + 2, text, length);
      SetTextColor(canvas.dc, blink ? RGB(255, 0, 0) : RGB(255, 255, 255));
      TextOutA(canvas.dc, x0, y, text, length);
    }
  }
  const KRVCSkirmexPicture& icons = scene.resources.categoryIcons();
  const int iconX = s.unitClass * 16, iconY = s.country * 16;
  // The whole 16 x 16 icon must lie inside the sheet, or none is drawn. Class 3 of country 2 is
  // read from 48, 32. This needs no device context, unlike the text.
  if (s.unitClass >= 0 && s.country >= 0 && iconX + 16 <= icons.width && iconY + 16 <= icons.height)
    copyPicture(canvas, icons, iconX, iconY, x0 - 20, 26, 16, 16);
}

// Builds the frame from back to front: background, figures, caption, then the flash over all of
// them. A picture-only phase replaces everything, caption included.
void composeSideFrame(KRVCSkirmexScene& scene, int frame, int side, int segment) {
  const KRVCSkirmexCanvas& canvas = scene.canvas[side];
  if (!canvas.valid()) return;
  KRVCSkirmexSide& s = scene.side(side);
  // Only this lookup clamps the segment; the segment time further down is taken from the value as
  // passed.
  const int phase = scene.timeline.phases[side][std::clamp(segment, 0, kSkirmexSegments - 1)];
  if (phase == KRVCSkirmexPhasePictureOnly) {
    copyPicture(canvas, scene.resources.framePicture(side), 0, 0, 0, 0, 500, kSkirmexCanvasHeight);
    return;
  }
  FamilyDraw d{scene, frame, side, segment, phase, familyOf(s.category), scene.timeline.wide[side],
               frame - kSkirmexSegmentFrames * segment};
  if (d.family != Family::None) {
    int which = 0;
    bool hide = false;
    const bool firing = phase == KRVCSkirmexPhaseFire;
    const int e = s.effect;
    if (d.family == Family::LargeDrift && firing && (e == 72 || e == 73) && d.t >= 30) {
      which = 1;
      hide = true;
    } else if (d.family == Family::LargeDriftSub && firing) {
      if ((e == 74 || e == 78 || e == 79 || e == 80) && d.t >= 40) which = 1;
      // Effect 75 switches twice: the first extra picture from time 22 to 44, the second from 45
      // on. While an extra picture is up, the figure itself is hidden.
      if (e == 75 && d.t >= 22) which = d.t >= 45 ? 2 : 1;
      hide = which != 0;
    }
    const bool scroll = d.family == Family::GroundA || d.family == Family::GroundB || d.family == Family::Group ||
                        d.family == Family::Flyers;
    drawSceneBackground(scene, frame, side, scroll, d.family == Family::LargeDrift || which != 0, which);
    // A group that delivers the blast shows only its sky outside its own fire segment.
    const bool blastCarrierIdle = d.family == Family::Group && e == 83 && !firing;
    if (!blastCarrierIdle) drawFigures(d, hide);
  }
  drawSideCaption(scene, side, frame);
  // The flash belongs to the side being hit, so it is the opponent's effect that is tested.
  if (scene.side(1 - side).effect == 83 && phase == KRVCSkirmexPhaseHit)
    drawBlastFlash(scene, frame - kSkirmexSegmentFrames * segment, side);
}
