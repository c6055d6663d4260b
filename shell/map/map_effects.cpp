// Short frame animations drawn straight into the back buffer while the game thread waits.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/gfx/gdi.h"
#include "shell/map/map_window.h"
#include "world/model/game.h"

namespace {

// Plays short animations over map hexes, holding the calling thread with pause between frames. The
// explosions and the damage numbers save the background with grab, then for each frame put it
// back, blit the new picture and present. The bomb draws its hex afresh each time, and the blink
// and the flash redraw hexes directly. Hexes off the map are left out, and the world's redraw mask
// is set where a hex must be drawn again.
constexpr int kSoundExplosion = 10;
constexpr int kSoundBomb = 11;
constexpr int kSoundMegaBomb = 12;

}  // namespace

// Two rounds of mark on and mark off. With 100 ms after each step but the last it takes about 300
// ms, and the mark is off at the end.
void KRVCMapWindow::blinkHex(int col, int row) {
  if (!m_world.isOnMap(col, row)) return;
  if (!isHexVisible(col, row)) centreOnHex(col, row);
  for (int i = 0; i < 2; ++i) {
    m_world.setHexMark(col, row, 0x0100);
    redrawHexNow(col, row);
    present();
    pause(100);
    m_world.clearHexMark(col, row, 0x0100);
    redrawHexNow(col, row);
    present();
    if (i == 0) pause(100);
  }
}

// The shared rule of the bomb, explosion and mega bomb: out of view nothing is shown unless the
// view follows the fights.
static bool showOrCentre(KRVCMapWindow& map, int col, int row) {
  // May scroll the map as a side effect, which is why the callers test the display and the map
  // bounds first.
  if (map.isHexVisible(col, row)) return true;
  if (!map.world().environment().MovingFight) return false;
  map.centreOnHex(col, row);
  return true;
}

void KRVCMapWindow::showBomb(int col, int row, int list, int index) {
  if (!m_pDisplay || !m_world.isOnMap(col, row) || !showOrCentre(*this, col, row)) return;
  if (m_world.environment().PlaySE) m_host.playSound(kSoundBomb);
  const int s = hexSize();
  const KRVCPoint p = hexToPixel(col, row);
  auto frame = [&](int k) {
    // Picks frame k in the bomb sheet: at size 32 frame 3 is at (96, 32), at size 16 it is at
    // (176, 64).
    const int x = s == 32 ? k * s : 128 + k * s, y = s == 32 ? 32 : 64;
    if (KRVCHexMask* mask = m_world.getRedrawMask()) mask->setBit(col, row);
    // The hex is drawn again under each frame, so a change in the world between two frames can
    // show below the later ones.
    drawHex(p.x, p.y, col, row);
    blit(p.x, p.y, kMapBomb, RECT{x, y, x + s, y + s});
    present();
    pause(100);
  };
  frame(0);
  frame(1);
  // Set after frames 0 and 1, so the last six frames are drawn with the mark in place.
  m_world.setMovingTroopMark(col, row, list, index);
  for (int k = 2; k < 8; ++k) frame(k);
  // Cleared before the last redraw, so the final picture is drawn without it.
  m_world.clearHexMark(col, row, 0x0080);
  redrawHex(col, row);
}

void KRVCMapWindow::showExplosion(int col, int row, int sound, int variant) {
  if (!m_pDisplay || !m_world.isOnMap(col, row) || !showOrCentre(*this, col, row)) return;
  const int s = hexSize();
  const KRVCPoint p = hexToPixel(col, row);
  // One copy of the untouched hex serves all eight frames; putting it back before each blit keeps
  // the frames from piling up.
  grab(0, 0, kMapSaveHex, RECT{p.x, p.y, p.x + s, p.y + s});
  if (sound == 1 && m_world.environment().PlaySE) m_host.playSound(kSoundExplosion);
  for (int k = 0; k < 8; ++k) {
    blit(p.x, p.y, kMapSaveHex, RECT{0, 0, s, s});
    // A nonzero variant takes the strip showBomb uses. At size 32 frame 3 is at (96, 0) or, with a
    // variant, (96, 32); at size 16 it is at (48, 64) or (176, 64).
    const int x = s == 32 ? k * s : (variant ? 128 : 0) + k * s;
    const int y = s == 32 ? (variant ? 32 : 0) : 64;
    blit(p.x, p.y, kMapBomb, RECT{x, y, x + s, y + s});
    present();
    pause(100);
  }
  if (KRVCHexMask* mask = m_world.getRedrawMask()) mask->setBit(col, row);
  redrawHex(col, row);
}

void KRVCMapWindow::showDoubleExplosion(int col1, int row1, int col2, int row2) {
  if (!m_pDisplay) return;
  KRVCPoint hexes[2] = {{col1, row1}, {col2, row2}};
  // Column 255 stands for no hex, so either half of the pair may be missing.
  bool present2[2] = {col1 != 255 && m_world.isOnMap(col1, row1), col2 != 255 && m_world.isOnMap(col2, row2)};
  // Only the first hex present decides about visibility and centring; the second is drawn without
  // its own test.
  const int first = present2[0] ? 0 : present2[1] ? 1 : -1;
  if (first < 0 || !showOrCentre(*this, hexes[first].x, hexes[first].y)) return;
  // Tested after showOrCentre, so the view may move to the fight even with the animation switched
  // off.
  if (!m_world.environment().MapOnBombAnim) return;
  const int s = hexSize();
  for (int i = 0; i < 2; ++i) {
    if (!present2[i]) continue;
    if (KRVCHexMask* mask = m_world.getRedrawMask()) mask->setBit(hexes[i].x, hexes[i].y);
    // Drawn afresh before the grab, so the saved copy shows the hex's present state.
    redrawHexNow(hexes[i].x, hexes[i].y);
    const KRVCPoint p = hexToPixel(hexes[i].x, hexes[i].y);
    grab(32 * i, 0, kMapSaveTwo, RECT{p.x, p.y, p.x + s, p.y + s});
  }
  for (int k = 0; k < 8; ++k) {
    for (int i = 0; i < 2; ++i) {
      if (!present2[i]) continue;
      const KRVCPoint p = hexToPixel(hexes[i].x, hexes[i].y);
      blit(p.x, p.y, kMapSaveTwo, RECT{32 * i, 0, 32 * i + s, s});
      const int x = k * s, y = s == 32 ? 0 : 64;
      blit(p.x, p.y, kMapBomb, RECT{x, y, x + s, y + s});
    }
    present();
    pause(100);
  }
  for (int i = 0; i < 2; ++i) {
    if (!present2[i]) continue;
    if (KRVCHexMask* mask = m_world.getRedrawMask()) mask->setBit(hexes[i].x, hexes[i].y);
    redrawHexNow(hexes[i].x, hexes[i].y);
  }
  present();
}

void KRVCMapWindow::showMegaBomb(int col, int row) {
  if (!m_pDisplay || !m_world.isOnMap(col, row) || !showOrCentre(*this, col, row)) return;
  const int s = hexSize();
  std::vector<KRVCPoint> hexes{{col, row}};
  // Runs parallel to hexes: slot 0 is the centre, d + 1 the neighbour in direction d. A neighbour
  // off the map is left out but the others keep their place; at size 32 direction 2 is always
  // saved at x = 96.
  std::vector<int> slot{0};
  for (int d = 0; d < kHexDirections; ++d) {
    KRVCPoint n;
    m_world.getNeighbourHex(n, col, row, d);
    if (n.x < 0) continue;
    hexes.push_back(n);
    slot.push_back(d + 1);
  }
  for (std::size_t i = 0; i < hexes.size(); ++i) {
    const KRVCPoint p = hexToPixel(hexes[i].x, hexes[i].y);
    grab(s * slot[i], 0, kMapSaveSeven, RECT{p.x, p.y, p.x + s, p.y + s});
  }
  if (m_world.environment().PlaySE) m_host.playSound(kSoundMegaBomb);
  const int sheet = s == 32 ? kMapMegaBomb32 : kMapMegaBomb16;
  for (int k = 0; k < 8; ++k) {
    // All backgrounds go back before any frame is drawn. In a single loop, restoring one hex could
    // wipe part of the frame just drawn on a neighbour whose rectangle overlaps it.
    for (std::size_t i = 0; i < hexes.size(); ++i) {
      const KRVCPoint p = hexToPixel(hexes[i].x, hexes[i].y);
      blit(p.x, p.y, kMapSaveSeven, RECT{s * slot[i], 0, s * slot[i] + s, s});
    }
    for (const KRVCPoint& h : hexes) {
      const KRVCPoint p = hexToPixel(h.x, h.y);
      blit(p.x, p.y, sheet, RECT{k * s, 0, k * s + s, s});
    }
    present();
    pause(100);
  }
  for (const KRVCPoint& h : hexes) {
    if (KRVCHexMask* mask = m_world.getRedrawMask()) mask->setBit(h.x, h.y);
    redrawHexNow(h.x, h.y);
  }
  present();
}

// The record must hold two whole KRVCDamageNumber entries; copying the bytes avoids relying on its
// alignment. Entries not flagged, off the map or out of view are skipped, and the view is never
// moved for them.
void KRVCMapWindow::showDamageNumbers(const std::uint8_t* record) {
  if (!m_pDisplay || !record) return;
  KRVCDamageNumber entries[2];
  std::memcpy(entries, record, sizeof entries);
  bool shown[2] = {};
  int width[2] = {};
  KRVCPoint at[2];
  for (int i = 0; i < 2; ++i) {
    const KRVCDamageNumber& e = entries[i];
    if (e.shown != 1 || !m_world.isOnMap(e.col, e.row) || !isHexVisible(e.col, e.row)) continue;
    char text[16];
    std::snprintf(text, sizeof text, "%d", e.before - e.after);
    const int len = static_cast<int>(std::strlen(text));
    // Eight pixels a character plus two for the outline: a fall from 100 to 85 gives "15" and a
    // width of 18. Each entry has its own band, rows 0 to 17 or 20 to 37.
    width[i] = 8 * len + 2;
    const int band = 20 * i;
    HDC dc = m_pDisplay->getSurfaceDC(kMapDamageText);
    if (!dc) continue;
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    RECT fill{0, band, width[i], band + 18};
    FillRect(dc, &fill, black);
    DeleteObject(black);
    HGDIOBJ old = SelectObject(dc, m_font16.getHandle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, PALETTERGB(32, 32, 32));
    // The dark text at four offsets forms an outline around the white text drawn at (1, 1).
    for (const POINT o : {POINT{0, 0}, POINT{2, 0}, POINT{0, 2}, POINT{2, 2}}) TextOutA(dc, o.x, band + o.y, text, len);
    SetTextColor(dc, PALETTERGB(255, 255, 255));
    TextOutA(dc, 1, band + 1, text, len);
    SelectObject(dc, old);
    m_pDisplay->releaseSurfaceDC(kMapDamageText, dc);
    shown[i] = true;
    at[i] = hexToPixel(e.col, e.row);
  }
  if (!shown[0] && !shown[1]) return;
  if (shown[0] && shown[1] && at[0] == at[1]) {
    // Two numbers on one hex: the smaller order key goes up.
    const bool firstDown = entries[0].orderKey >= entries[1].orderKey;
    // The shift of 9 each way puts the numbers 18 pixels apart, just the height of one band. With
    // keys 5 and 3 entry 0 goes down and entry 1 up; equal keys also send entry 0 down.
    at[firstDown ? 0 : 1].y += 9;
    at[firstDown ? 1 : 0].y -= 9;
  }
  for (int i = 0; i < 2; ++i)
    if (shown[i]) grab(32 * i, 0, kMapSaveTwo, RECT{at[i].x, at[i].y, at[i].x + 32, at[i].y + 64});
  auto frame = [&](int dy) {
    // Both backgrounds are restored before either number is drawn, since the two areas, 64 pixels
    // high, overlap when the numbers share a hex.
    for (int i = 0; i < 2; ++i)
      if (shown[i]) blit(at[i].x, at[i].y, kMapSaveTwo, RECT{32 * i, 0, 32 * i + 32, 64});
    for (int i = 0; i < 2; ++i)
      if (shown[i]) blit(at[i].x + (32 - width[i]) / 2, at[i].y + dy, kMapDamageText, RECT{0, 20 * i, width[i], 20 * i + 18});
    present();
    pause(60);
  };
  // The offset runs from 6 up to 0, then down to 7: 14 frames of 60 ms, about 840 ms.
  for (int k = 0; k <= 6; ++k) frame(6 - k);
  for (int k = 1; k <= 7; ++k) frame(k);
  for (int i = 0; i < 2; ++i)
    if (shown[i]) blit(at[i].x, at[i].y, kMapSaveTwo, RECT{32 * i, 0, 32 * i + 32, 64});
}

// The hex and its neighbours are redrawn first and the icon last, so nothing drawn for a neighbour
// covers it; after 200 ms the hex goes back to its normal picture.
void KRVCMapWindow::flashTroop(int col, int row, int list, int index) {
  if (!m_pDisplay || !m_world.isOnMap(col, row) || !isHexVisible(col, row)) return;
  std::vector<KRVCPoint> hexes{{col, row}};
  for (int d = 0; d < kHexDirections; ++d) {
    KRVCPoint n;
    m_world.getNeighbourHex(n, col, row, d);
    if (n.x >= 0) hexes.push_back(n);
  }
  for (const KRVCPoint& h : hexes) {
    if (KRVCHexMask* mask = m_world.getRedrawMask()) mask->setBit(h.x, h.y);
    redrawHexNow(h.x, h.y);
  }
  const KRVCPoint p = hexToPixel(col, row);
  drawTroopIcon(p.x, p.y, col, row, list, index, isDark(col, row));
  present();
  pause(200);
  if (KRVCHexMask* mask = m_world.getRedrawMask()) mask->setBit(col, row);
  redrawHex(col, row);
}
