/*
 * Checks the scans that look for enemy troops around a hex: interceptors, enemy presence by
 * domain, and attack targets. One tank faces three enemy troops in rings 1 and 2, and each case
 * compares a scan's output with the packed references of the troops it should find. The second
 * test changes the world inside a troop pass, scans there, and scans again after the pass; both
 * scans must give the same text.
 */
#include <functional>

#include "tests/world/visitors/visitor_fixture.h"
#include "world/search/visitors/troop_presence_scans.h"

namespace {

// Country 0's tank at (4, 4); country 1's interceptors at (5, 4) (ring 1) and (6, 4) (ring 2, met
// after (4, 2)), and its infantry at (4, 2) without the intercept flag.
class TroopScanTest : public VisitorTest {
 protected:
  void SetUp() override {
    VisitorTest::SetUp();
    tables.weapons[0].slots[0] = gun(10, 1);
    FakeWeapon interceptor;
    interceptor.slots[0] = gun(10, 3);
    // Range 3 reaches the tank from ring 1 and from ring 2, so distance rejects neither
    // interceptor where they are first placed.
    interceptor.interceptRange[2] = 3;
    const int w = addWeapon(interceptor);
    FakeWeapon infantry;
    infantry.unitClass = 37;
    infantry.slots[0] = gun(5, 1);
    const int inf = addWeapon(infantry);
    tank = placeMover(0, 0, 4, 4);
    near = placeArmed(1, w, 5, 4);
    far = placeArmed(1, w, 6, 4);
    foot = placeArmed(1, inf, 4, 2);
    troop(1, near).m_command.flags = KRVCTroopCommand::Intercept;
    troop(1, far).m_command.flags = KRVCTroopCommand::Intercept;
  }
  // The list sits in the low 16 bits and the index above it: list 1, index 2 gives 2 * 65536 + 1 =
  // 131073.
  std::string ref(int list, int index) const { return std::to_string(packed(list, index)); }
  int tank = 0, near = 0, far = 0, foot = 0;
};

TEST_F(TroopScanTest, TroopScansListTheirTroopsInOrder) {
  struct Case {
    const char* name;
    std::function<std::string()> run;
    // A function rather than a string, because the troop indexes are assigned by the SetUp call in
    // the loop, after this table is built.
    std::function<std::string()> expected;
  };
  const Case cases[] = {
      {"interceptors reaching the centre, nearest first",
       [&] {
         KRVCInterceptorScan scan(0, 2, 2);
         scan.run(4, 4, 3);
         return results(scan);
       },
       [&] { return "5,4:1:" + ref(1, near) + " 6,4:2:" + ref(1, far); }},
      {"an ally's interceptors are left out",
       [&] {
         allyCountries(0, 1);
         KRVCInterceptorScan scan(0, 2, 2);
         scan.run(4, 4, 3);
         return results(scan);
       },
       [] { return std::string(); }},
      {"enemy presence collecting in walking order, first infantry ring",
       [&] {
         // Collected entries keep walking order and carry value 0, so (4, 2) comes before (6, 4)
         // although both lie in ring 2. The infantry ring is 2 because `foot` stands there.
         KRVCEnemyPresenceScan scan(0, 1 << 2, true, false, false);
         scan.run(4, 4, 2);
         return results(scan) + " ring " + std::to_string(scan.getFirstInfantryRing());
       },
       [&] { return "5,4:0:" + ref(1, near) + " 4,2:0:" + ref(1, foot) + " 6,4:0:" + ref(1, far) + " ring 2"; }},
      {"enemy presence without collecting stops looking after the first",
       [&] {
         // The walk ends at `near` in ring 1, before it meets `foot`, so the infantry ring stays
         // at -1.
         KRVCEnemyPresenceScan scan(0, 1 << 2, false, false, false);
         scan.run(4, 4, 2);
         return std::string(scan.isFound() ? "found" : "-") + " ring " + std::to_string(scan.getFirstInfantryRing());
       },
       [] { return std::string("found ring -1"); }},
      {"enemy presence outside the domain mask",
       [&] {
         KRVCEnemyPresenceScan scan(0, 1 << 3, true, false, false);
         scan.run(4, 4, 2);
         return std::string(scan.isFound() ? "found" : "-");
       },
       [] { return std::string("-"); }},
      {"attack targets within the tank's range from its hex",
       [&] {
         // The tank's gun is built with gun(10, 1) and only `near`, one hex away, qualifies. The
         // expected text begins with the target, so the ordinary result list must be empty.
         KRVCAttackTargetScan scan(0, tank, 4, 4);
         scan.runForTroop();
         std::string out = results(scan);
         for (std::int32_t t : scan.getTargets()) out += std::to_string(t) + " ";
         return out;
       },
       [&] { return ref(1, near) + " "; }},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(c.run(), c.expected()) << c.name;
  }
}

// In a troop pass the interceptor scan looks only at the hexes where the copy of the troops' hexes
// holds a troop of a side outside the alliance; it must find what the whole walk finds after the
// pass. Each case changes the world inside the pass, the way the game writes it.
TEST_F(TroopScanTest, InATroopPassTheInterceptorScanFindsWhatTheWholeWalkFinds) {
  auto moveTroop = [&](int list, int index, int col, int row) {
    KRVCTroop& t = troop(list, index);
    // The old slot has to be emptied before the coordinates change, as they are the only record
    // here of where the troop stood.
    world->setHexTroop(t.m_col, t.m_row, 2, 0, 0);
    t.m_col = static_cast<std::uint8_t>(col);
    t.m_row = static_cast<std::uint8_t>(row);
    // Tells the world of the new position once the coordinates are set; the scan inside a pass
    // depends on its copy of the positions following such moves.
    world->noteTroopPlaced(t);
    // A first list is stored as list + 1, so list 1 becomes 2, while second lists go in unchanged.
    world->setHexTroop(col, row, 2, list >= KRVCGame::kSecondListBase ? list : list + 1, index);
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    KRVCPoint centre;
    std::function<std::string()> expected;
  };
  const KRVCPoint atTank{4, 4};
  // Set by a case's change and read by its expected text, so it has to outlive both lambdas.
  int second = -1;
  const Case cases[] = {
      {"as placed", [] {}, atTank, [&] { return "5,4:1:" + ref(1, near) + " 6,4:2:" + ref(1, far); }},
      {"an interceptor moved nearer in the pass", [&] { moveTroop(1, far, 3, 5); }, atTank,
       [&] { return "5,4:1:" + ref(1, near) + " 3,5:1:" + ref(1, far); }},
      {"an interceptor moved out of reach", [&] { moveTroop(1, near, 9, 9); }, atTank, [&] { return "6,4:2:" + ref(1, far); }},
      {"an interceptor moved into the next tile of the copy", [&] { moveTroop(1, far, 8, 4); }, KRVCPoint{6, 4},
       [&] { return "5,4:1:" + ref(1, near) + " 8,4:2:" + ref(1, far); }},
      {"an interceptor of another side's second list",
       [&] {
         const int list = KRVCGame::kSecondListBase + 2;
         second = world->allocateTroop(list);
         KRVCTroop& t = troop(list, second);
         // Sharing the weapon of `near` gives the newcomer the same intercept range of 3, enough
         // for (2, 3), two hexes from the tank.
         t.m_weapon = troop(1, near).m_weapon;
         t.m_strength = static_cast<std::uint8_t>(t.getFullStrength());
         t.m_ammo[0] = 5;
         t.m_command.flags = KRVCTroopCommand::Intercept;
         moveTroop(list, second, 2, 3);
       },
       atTank, [&] { return "5,4:1:" + ref(1, near) + " 2,3:2:" + ref(KRVCGame::kSecondListBase + 2, second) + " 6,4:2:" + ref(1, far); }},
      {"an ally's interceptors", [&] { allyCountries(0, 1); }, atTank, [] { return std::string(); }},
  };
  for (const Case& c : cases) {
    SetUp();
    auto scan = [&] {
      KRVCInterceptorScan interceptors(0, 2, 2);
      interceptors.run(c.centre.x, c.centre.y, 3);
      return results(interceptors);
    };
    std::string inPass;
    {
      // The pass lasts as long as this object. The change must come after it: made earlier, it
      // would already be in the copy and the case would not test how the copy is kept up to date.
      const KRVCTroopPositionsKept positionsKept(*world);
      c.change();
      inPass = scan();
    }
    // The expected text is worked out after the change, since `second` has no valid index before
    // it.
    EXPECT_EQ(inPass, c.expected()) << c.name;
    EXPECT_EQ(inPass, scan()) << c.name;
  }
}

}  // namespace
