// The full-scale world the world and engine benchmarks share: a 128 x 128 map with terrain costs
// spread from 1 to 9, eight sides of 1,000 troops each on all five layers, zones of control,
// stacking, layered detection and interception on. Built the same way every time.
#pragma once

#include <cstdint>
#include <memory>

#include "bench/world/bench_world.h"
#include "engine/combat/combat_values.h"
#include "platform/core/crt_random.h"
#include "world/data/rule_set.h"
#include "world/model/game.h"

// Six weapons: a fighter (high air), a helicopter (low air), a tank (ground), a ship (sea surface),
// a submarine (underwater) and an electronic-warfare aircraft that jams (low air). Nine terrains
// whose movement costs are 1..9 for every move type.
class FullScaleTables : public BenchTables {
 public:
  enum Weapon { Fighter = 0, Helicopter, Tank, Ship, Submarine, Jammer, kWeapons };
  static constexpr int kLands = 9;

  int getWeaponCount() const override { return kWeapons; }
  const char* getWeaponName(int w) const override {
    static const char* const names[kWeapons] = {"fighter", "helicopter", "tank", "ship", "submarine", "ew aircraft"};
    return names[w];
  }
  int getUnitClass(int w) const override { return w == Jammer ? 6 : 19; }
  int getDomain(int w) const override { return w == Jammer ? 1 : w; }
  int getTargetKind(int w) const override { return getDomain(w); }
  int getLandCount() const override { return kLands; }
  int getLandMoveCost(int t, int) const override { return t + 1; }
  // Fighters watch both air layers, tanks the ground.
  int getInterceptRange(int w, int layer) const override {
    if (w == Fighter) return layer <= 1 ? 3 : 0;
    if (w == Tank) return layer == 2 ? 2 : 0;
    return 0;
  }
  int getLandSightRange(int, int layer) const override { return layer == 2 ? 3 : 1; }
};

struct FullScaleWorld {
  static constexpr int kSize = 128;
  static constexpr int kSides = 8;
  static constexpr int kTroopsPerSide = 1000;

  FullScaleTables tables;
  NoSettings settings;
  std::unique_ptr<KRVCGame> world;

  FullScaleWorld() {
    world = std::make_unique<KRVCGame>(tables, settings);
    KRVCGame& w = *world;
    w.setMapSize(kSize, kSize);
    installCombatRules(w);
    w.setRuleValue(KRVCRuleZoc, 1);
    w.setRuleValue(KRVCGame::kRuleStacking, 1);
    w.setRuleValue(KRVCRuleSearch, 1);
    w.setRuleValue(KRVCRuleSearchByLayer, 1);
    w.setRuleValue(KRVCRuleInterception, 1);
    for (int r = 0; r < kSize; ++r) {
      for (int c = 0; c < kSize; ++c) w.getCell(c, r).m_land = static_cast<std::uint8_t>(hash(c, r) % FullScaleTables::kLands);
    }
    // Sides 0 and 1 are allies; every other side stands alone.
    for (int s = 0; s < kSides; ++s) {
      KRVCCountry& country = w.getCountry(s);
      country.m_alliance = static_cast<std::uint8_t>(s < 2 ? 0x03 : 1 << s);
      country.m_control = KRVCCountry::Computer;
      country.m_playState = KRVCCountry::InPlay;
      country.m_troopLimit = kTroopsPerSide;
      w.setHqPosition(s, sectorCentre(s));
    }
    placeTowns();
    placeTroops();
    w.setLocalCountry(0);
    platform::crtSrand(1);
    w.getRandomPool().fill();
    w.updateViewerMasks();
    w.updateVisibility();
    w.updateInterceptJamMaps();
  }

  // Side s holds a 32 x 64 sector: four sectors across, two down.
  static KRVCPoint sectorOrigin(int s) { return {(s % 4) * 32, (s / 4) * 64}; }
  static KRVCPoint sectorCentre(int s) { return {sectorOrigin(s).x + 16, sectorOrigin(s).y + 32}; }

  static std::uint32_t hash(std::uint32_t a, std::uint32_t b) {
    std::uint32_t x = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    x ^= x >> 15;
    return x;
  }

 private:
  // A town every 16 hexes, owned by the side whose sector holds it.
  void placeTowns() {
    KRVCGame& w = *world;
    for (int r = 8; r < kSize; r += 16) {
      for (int c = 8; c < kSize; c += 16) {
        KRVCBuilding b;
        b.m_col = c;
        b.m_row = r;
        b.m_durability = 10;
        b.m_owner = static_cast<std::uint8_t>((c / 32) + (r / 64) * 4 + 1);
        w.getBuildings().push_back(b);
        w.getOccupancy(c, r).m_building = static_cast<std::uint16_t>(w.getBuildings().size());
      }
    }
  }

  // Most of a side's troops stand in its own sector, one in ten anywhere on the map; the weapon
  // mix is half tanks, a jammer in fifty. A troop takes the first free hex layer from its drawn hex.
  void placeTroops() {
    KRVCGame& w = *world;
    static constexpr int kMix[8] = {FullScaleTables::Tank,       FullScaleTables::Tank, FullScaleTables::Tank,
                                    FullScaleTables::Tank,       FullScaleTables::Fighter, FullScaleTables::Helicopter,
                                    FullScaleTables::Ship, FullScaleTables::Submarine};
    for (int s = 0; s < kSides; ++s) {
      const KRVCPoint origin = sectorOrigin(s);
      for (int k = 0; k < kTroopsPerSide; ++k) {
        const int weapon = k % 50 == 49 ? FullScaleTables::Jammer : kMix[k % 8];
        const int layer = tables.getDomain(weapon);
        const std::uint32_t h = hash(static_cast<std::uint32_t>(s * 7919 + k), 12345);
        const bool raider = k % 10 == 9;
        int col = raider ? static_cast<int>(h % kSize) : origin.x + static_cast<int>(h % 32);
        int row = raider ? static_cast<int>((h >> 8) % kSize) : origin.y + static_cast<int>((h >> 16) % 64);
        while (w.isHexLayerTaken(col, row, layer)) {
          col = (col + 1) % kSize;
          if (col == 0) row = (row + 1) % kSize;
        }
        const int index = w.allocateTroop(s);
        KRVCTroop& t = w.getTroop(s, index);
        t.m_weapon = static_cast<std::uint16_t>(weapon);
        t.m_col = static_cast<std::uint8_t>(col);
        t.m_row = static_cast<std::uint8_t>(row);
        t.m_strength = static_cast<std::uint8_t>(t.getFullStrength());
        t.m_fuel = 200;
        t.m_ammo[0] = 10;
        if (weapon == FullScaleTables::Fighter || weapon == FullScaleTables::Tank) {
          t.m_command.flags |= KRVCTroopCommand::Intercept;
        }
        w.setHexTroop(col, row, layer, s + 1, index);
      }
    }
  }
};

// The one full-scale world of a benchmark program (a program holds one world at a time).
inline FullScaleWorld& fullScaleWorld() {
  static FullScaleWorld w;
  return w;
}
