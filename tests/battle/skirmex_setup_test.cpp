/*
 * Checks what a battle scene contains before it is drawn: who fires at whom, how long the scene
 * runs, which background and graphics it uses. Most tests build a small unit table with tableOf,
 * describe the two sides with fighter, and let Fixture::run fill one timeline, whose side 0 is the
 * attacker and side 1 the defender. Tests about losses then call landShots to apply the planned
 * shots and compare what is left with the losses asked for. The wide window and background rules
 * are also called directly, with plain numbers.
 */
#include "battle/skirmex_setup.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

namespace {

// Unit records: weapon w uses record w + 1.
std::vector<KRVCSkirmexUnitData> tableOf(std::initializer_list<std::pair<int, int>> categoryAndEffect) {
  // Record 0 stays a default one, which is what shifts weapon 0 to record 1.
  std::vector<KRVCSkirmexUnitData> table(1);
  for (auto [category, effect] : categoryAndEffect) {
    KRVCSkirmexUnitData r;
    // Kind 2 leaves the terrain background as it is, so tests that don't care about the background
    // rule are not disturbed by it.
    r.kind = 2;
    r.category = category;
    // The slots share one effect, so a fighter gets the same effect whichever valid slot it names.
    for (KRVCSkirmexArmament& a : r.slots) a.effect = effect;
    table.push_back(r);
  }
  return table;
}

KRVCSkirmexParticipant fighter(int weapon, int before, int after, int hits, int country = 0) {
  KRVCSkirmexParticipant p;
  p.country = country;
  p.weapon = weapon;
  p.slot = 0;
  // Backgrounds are counted from one here: 1 stands for terrain background 0.
  p.background = 1;
  p.unitsBefore = before;
  p.unitsAfter = after;
  p.hits = hits;
  return p;
}

struct Fixture {
  explicit Fixture(std::vector<KRVCSkirmexUnitData> units) : table(std::move(units)) {}
  std::vector<KRVCSkirmexUnitData> table;
  // Kept from one run to the next, with the lives landShots has lowered, so a second run gives the
  // expected values only if the setup writes them afresh.
  KRVCSkirmexTimeline t{};
  void run(KRVCSkirmexParticipant a, KRVCSkirmexParticipant d, unsigned seed = 1) {
    std::mt19937 gen(seed);
    KRVCSkirmexParticipant p[2] = {a, d};
    // The generator is seeded anew in each run, so a seed gives the same scene each time. The
    // remainder keeps draws within 0 to 32767.
    setUpSkirmexScene(p, table, [&] { return int(gen() % 32768); }, t);
  }
  // Lands every counted shot of side s, as the drawing does.
  void landShots(int s) {
    KRVCSkirmexSide& o = t.sides[1 - s];
    for (int k = 0; k < kSkirmexFigures; ++k)
      if (t.sides[s].fires[k] && t.sides[s].target[k] >= 0) o.life[t.sides[s].target[k]] -= 1;
  }
  // Life can fall below zero when more shots land than a figure has lives, so anything above zero
  // counts as standing.
  int standing(int s) const {
    int n = 0;
    for (int v : t.sides[s].life) n += v > 0;
    return n;
  }
};

}  // namespace

// Three hits against two losses (4 to 2): two shots kill and the third must hit a figure with life
// 2. After landing, the lives of the three targets are 0, 0 and 1, and the fourth figure is
// untouched, which leaves two standing.
TEST(SkirmexSetUp, KillingShotsAndSurvivedHitsFollowTheLosses) {
  Fixture f{tableOf({{0, 1}, {0, 1}})};
  for (unsigned seed = 1; seed <= 20; ++seed) {
    f.run(fighter(0, 5, 5, 3), fighter(1, 4, 2, 0), seed);
    const KRVCSkirmexSide& a = f.t.sides[0];
    EXPECT_EQ((std::vector<int>(a.fires, a.fires + 5)), (std::vector<int>{1, 1, 1, 0, 0}));
    std::set<int> targets(a.target, a.target + 3);
    EXPECT_EQ(targets.size(), 3u) << "three shots at four figures go to three figures";
    EXPECT_EQ(f.t.sides[1].life[a.target[2]], 2);  // the extra hit is survived
    // Five units fill figures 0 to 4; the empty places must hold -1, the value landShots skips.
    for (int k = 5; k < 10; ++k) EXPECT_EQ(a.target[k], -1);
    f.landShots(0);
    EXPECT_EQ(f.standing(1), 2);
  }
}

TEST(SkirmexSetUp, TargetsOfOneFigureAndOfAGroup) {
  Fixture f{tableOf({{0, 1}, {0, 1}, {1, 36}})};
  f.run(fighter(0, 6, 6, 0), fighter(1, 1, 1, 0));
  // Figures that score no hit are still given a target, here the single figure there is.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(f.t.sides[0].target[k], 0);

  f.run(fighter(0, 6, 6, 4), fighter(2, 12, 8, 0));
  EXPECT_EQ(f.t.sides[1].life[0], 12);  // the group is one figure whose life is its size
  for (int k = 0; k < 6; ++k) EXPECT_EQ(f.t.sides[0].target[k], 0);
  f.landShots(0);
  EXPECT_EQ(f.t.sides[1].life[0], 8);

  // A group losing more units than the ten shots a scene shows still ends with the units it keeps:
  // wiped out, it is destroyed.
  const struct {
    int before, after;
  } large[] = {{15, 0}, {15, 5}, {30, 25}, {40, 12}};
  for (const auto& c : large) {
    SCOPED_TRACE(testing::Message() << c.before << " -> " << c.after);
    // Ten landed shots take ten lives, so the starting life has to be chosen from the result: 40
    // to 12 works out from 22, and 30 to 25 from 35, more than the group's size.
    f.run(fighter(0, 10, 10, 10), fighter(2, c.before, c.after, 0));
    f.landShots(0);
    EXPECT_EQ(std::max(f.t.sides[1].life[0], 0), c.after);
  }
}

// Troops of 25 and 30 with 40 hits exceed the figure arrays on both sides, so the counts have to
// be capped before they serve as indexes.
TEST(SkirmexSetUp, TroopsLargerThanTheFiguresAndGrowingTroopsStayInBounds) {
  Fixture f{tableOf({{0, 1}, {0, 1}})};
  f.run(fighter(0, 25, 3, 40), fighter(1, 30, 2, 40));
  for (const KRVCSkirmexSide& s : f.t.sides)
    for (int k = 0; k < kSkirmexFigures; ++k) {
      EXPECT_GE(s.target[k], 0);
      EXPECT_LT(s.target[k], kSkirmexFigures);
      EXPECT_EQ(s.fires[k], 1);
    }
  f.run(fighter(0, 3, 3, 0), fighter(1, 2, 5, 0));  // more units after than before: no losses
  for (int v : f.t.sides[0].fires) EXPECT_EQ(v, 0);
}

TEST(SkirmexSetUp, LengthAndPhasesByCase) {
  // Weapon 2, with effect 82, is the beam; weapons 1 and 3, of categories 31 and 8, are the
  // flyers.
  Fixture f{tableOf({{0, 1}, {31, 0}, {0, 82}, {8, 0}})};
  // Country 9 hides a side: its phases are all 3, the visible side starts at phase 2, and the
  // scene lasts 75 frames instead of 150. A beam against flyers also takes 75 frames, in either
  // direction, but keeps the phases of an ordinary fight.
  const struct {
    const char* what;
    KRVCSkirmexParticipant a, d;
    int frames;
    std::vector<int> attacker, defender;
  } cases[] = {
      {"fight", fighter(0, 3, 3, 1), fighter(0, 3, 2, 1), 150, {1, 2, 0, 0, 0}, {1, 2, 0, 0, 0}},
      {"hidden attacker", fighter(0, 3, 3, 1, 9), fighter(0, 3, 2, 1), 75, {3, 3, 3, 3, 3}, {2, 0, 0, 0, 0}},
      {"hidden defender", fighter(0, 3, 3, 1), fighter(0, 3, 2, 1, 9), 75, {2, 0, 0, 0, 0}, {3, 3, 3, 3, 3}},
      {"beam at flyers", fighter(2, 3, 3, 1), fighter(1, 3, 2, 1), 75, {1, 2, 0, 0, 0}, {1, 2, 0, 0, 0}},
      {"flyers at beam", fighter(3, 3, 3, 1), fighter(2, 3, 2, 1), 75, {1, 2, 0, 0, 0}, {1, 2, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    f.run(c.a, c.d);
    EXPECT_EQ(f.t.frameCount, c.frames) << c.what;
    EXPECT_EQ(std::vector<int>(f.t.phases[0], f.t.phases[0] + 5), c.attacker) << c.what;
    EXPECT_EQ(std::vector<int>(f.t.phases[1], f.t.phases[1] + 5), c.defender) << c.what;
  }
}

TEST(SkirmexSetUp, WideWindowGoesToAPanoramaAgainstANonPanorama) {
  // 0 against 20 widens the window of the side holding 0, whichever side that is. Like pairs (0
  // with 1, 20 with 21) widen neither, nor do 5 or 31 against 20, and country 9 on the first side
  // cancels the wide window.
  const struct {
    int a, d, countryA;
    bool wideA, wideD;
  } cases[] = {
      {0, 20, 0, true, false}, {20, 0, 0, false, true}, {5, 20, 0, false, false}, {0, 1, 0, false, false},
      {31, 20, 0, false, false}, {0, 20, 9, false, false}, {20, 21, 0, false, false},
  };
  for (const auto& c : cases) {
    // Left unset on purpose of the check: chooseWideWindow has to write both entries, false ones
    // included.
    bool wide[2];
    chooseWideWindow(c.a, c.d, c.countryA, 0, wide);
    EXPECT_EQ(wide[0], c.wideA) << c.a << " vs " << c.d;
    EXPECT_EQ(wide[1], c.wideD) << c.a << " vs " << c.d;
  }
}

TEST(SkirmexSetUp, RecordBackgroundNamesAndCriticalFlag) {
  Fixture f{tableOf({{0, 1}})};
  f.table[1].kind = 3;
  KRVCSkirmexParticipant a = fighter(0, 2, 2, 0);
  a.background = 13;  // terrain background 12 becomes 60 by the record's rule
  a.critical = 1;
  a.troopName = "第一戦車中隊ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰ";  // longer than 32 bytes
  // Weapon 5 has no record: the index wraps around the table.
  KRVCSkirmexParticipant d = fighter(5, 2, 2, 0);
  d.slot = -1;
  f.run(a, d);
  EXPECT_EQ(f.t.sides[0].background, 60);
  EXPECT_EQ(f.t.sides[0].criticalFrame, 0);
  EXPECT_EQ(f.t.sides[1].criticalFrame, -1);
  // Weapon 5 asks for record 6, and with two records in the table 6 % 2 gives record 0.
  EXPECT_EQ(f.t.sides[1].unitRecord, 6 % 2);
  EXPECT_EQ(f.t.sides[1].effect, 0);
  const std::string name = f.t.sides[0].troopName;
  EXPECT_LE(name.size(), 32u);
  // The name holds double-byte characters alone, so an odd length would mean that half a character
  // was left at the end.
  EXPECT_EQ(name.size() % 2, 0u) << "cut between two double-byte characters";

  // These calls pass the terrain number itself, without the one added in a participant's
  // background. Kind 3 replaces certain terrains and passes others through, as 5 shows.
  const struct {
    int kind, terrain, want;
  } rules[] = {{0, 5, 67}, {1, 5, 67}, {4, 5, 65}, {3, 39, 27}, {3, 37, 64}, {3, 5, 5}, {2, 12, 12}};
  for (const auto& r : rules) EXPECT_EQ(skirmexBackgroundByKind(r.kind, r.terrain), r.want);
}

TEST(SkirmexSetUp, GraphicsPlanFollowsTheEffectAndCategory) {
  Fixture f{tableOf({{5, 75}, {20, 13}})};
  f.table[1].sprite = 7;
  f.table[1].kind = 1;
  f.run(fighter(0, 2, 2, 0), fighter(1, 2, 2, 0));
  using K = KRVCSkirmexLoadKind;
  // Load order is part of the expectation, since the lists are compared element by element; the
  // variant is left out here and checked separately for the unit sheet at index 1.
  std::vector<std::pair<K, int>> got;
  for (const KRVCSkirmexLoadItem& i : planSideGraphics(f.t, f.table, 0)) got.push_back({i.kind, i.id});
  const std::vector<std::pair<K, int>> want = {
      {K::Background, 66},      {K::UnitSheet, 7},        {K::ExtraBackground, 27}, {K::ExtraBackground, 68},
      {K::WeaponSheet, 75},     {K::EffectWeaponSheet, 75}, {K::EffectSheet, 24},   {K::EffectSheet, 25},
      {K::EffectSheet, 26},     {K::ExplosionSheet, 14},  {K::ExplosionSheet, 15}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(planSideGraphics(f.t, f.table, 0)[1].variant, 1);  // the attacker's own form, file letter a
}
