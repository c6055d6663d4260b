/*
 * Decides what a computer side buys and where, then queues the orders. run() gathers the threat,
 * the production sites and the force counts; fillRandomly() and the ratio rules turn these into
 * weapons on four lists, list 0 being the most urgent; orderPass() walks a list while
 * orderProduction() checks the money and finds a site. m_capacity limits what the choosers ask
 * for, and m_spent, m_ordered and m_claimedLayers remember what this run has queued. The counts
 * must be taken before the choosers read them, and the budget is narrowed from pass to pass.
 */
#include "ai/production/production_planner.h"

#include <algorithm>

#include "ai/think/think_proc.h"
#include "world/data/rule_set.h"
#include "world/model/game.h"
#include "world/search/visitors/troop_presence_scans.h"

namespace {
constexpr int kThreatRadius = 8;
constexpr int kGroundDomainMask = 1 << 2;
constexpr int kBomberRole = 13;
constexpr int kPackCount = 4;

// The unit classes that get an attack or defence stance when produced.
bool getsStance(int k) {
  return (k >= 0 && k <= 5) || k == 13 || k == 19 || k == 23 || k == 24 || k == 26 || k == 28 || k == 30 ||
         (k >= 40 && k <= 47) || (k >= 54 && k <= 56);
}
}  // namespace

KRVCProductionPlanner::KRVCProductionPlanner(int country)
    : m_world(*getGame()), m_tables(m_world.getTables()), m_country(country) {}

KRVCProductionPlanner::~KRVCProductionPlanner() = default;

int KRVCProductionPlanner::moneyLeft() const { return m_world.getCountry(m_country).m_money - m_ordered; }

// Queued orders do not show in the world yet, so the layers claimed earlier in this run are
// checked as well; without them two orders could go to the same hex and layer.
bool KRVCProductionPlanner::isLayerClaimed(int col, int row, int domain) const {
  if (m_world.isHexLayerTaken(col, row, domain) || m_world.isHexLayerProducing(col, row, domain)) return true;
  for (const ClaimedLayer& c : m_claimedLayers)
    if (c.col == col && c.row == row && c.domain == domain) return true;
  return false;
}

int KRVCProductionPlanner::targetCountry() const { return m_world.getCountry(m_country).targetCountry; }

int KRVCProductionPlanner::run() {
  KRVCCountry& side = m_world.getCountry(m_country);
  m_liveTroops = m_world.countLiveTroops(m_country);
  if (m_liveTroops >= side.m_troopLimit) return 0;
  const KRVCPoint hq = m_world.getHqPosition(m_country);
  // A side without a headquarters on the map skips the scan and keeps m_threatened as it was,
  // which is 0 for a new planner.
  if (m_world.isOnMap(hq.x, hq.y)) {
    KRVCEnemyPresenceScan scan(m_country, kGroundDomainMask, false, true, false);
    scan.run(hq.x, hq.y, kThreatRadius);
    m_threatened = scan.isFound() ? 1 : 0;
  }
  collectSites();
  const int clock = m_world.getGameStatus().m_clock;
  if (m_capacity > 0) {
    countBuildings();
    countOwnTroops();
    countTargetTroops();
    // Splits the capacity between the ratio rules (r) and the random filler. At clock 0 the filler
    // gets everything. Later the rules get six tenths, but at least 1: capacity 20 gives 12 to the
    // rules and 8 to the filler, and capacity 1 gives the rules 1 and the filler none.
    const int r = clock == 0 ? 0 : std::max(1, m_capacity * 6 / 10);
    const int total = m_capacity;
    if (total - r > 0) {
      // Both choosers read their share from m_capacity, so it is set anew before each of them. The
      // filler goes first, and the infantry it counts is seen by the rules.
      m_capacity = total - r;
      fillRandomly();
    }
    if (r > 0) {
      m_capacity = r;
      applyRatioRules();
    }
  }
  // The urgent list may use the whole treasury; the reserve for upkeep and supply is held back
  // only for the lists after it.
  m_budget = m_cap = side.m_money;
  // At clock 0 no single troop may cost more than half the money, so the opening purchase cannot
  // go into one expensive weapon.
  m_priceCeiling = clock == 0 ? side.m_money / 2 : side.m_money;
  orderPass(0, 100);

  const auto [upkeep, supply] = estimateUpkeep();
  if (moneyLeft() < upkeep + supply) {
    m_budget = 0;
  } else {
    m_budget = std::min(m_budget, moneyLeft() - upkeep - supply);
  }
  const int income = m_world.getIncome(m_country);
  // Applies to an unthreatened side with the market on and less than ten times its income left. A
  // higher market index lowers the cap: income 170 at index 100 gives 170 * 100 / 170 = 100, at
  // index 50 it gives 250. Production spending and this run's orders are then taken off, and the
  // cap stops at 0.
  if (!m_threatened && m_world.isRuleOn(KRVCRuleMarket) && moneyLeft() < 10 * income) {
    const int g = income * (400 - 3 * side.m_marketIndex) / 170;
    const int left = g - (side.m_productionSpending + m_ordered);
    m_cap = left > 0 ? left : 0;
  }
  orderPass(1, 100);
  // Set by an order refused for money in list 0 or 1; the less urgent lists then work within half
  // the income at most.
  if (m_shortOfMoney) m_budget = std::min(m_budget, income / 2);
  orderPass(2, 95);
  orderPass(3, 95);
  // Less than a tenth of the allowance was spent, so ten picks for each site with capacity left
  // are added. List 1 is not emptied in between, so the repeated pass goes over its earlier
  // entries together with the new picks, now only up to 80 percent of the troop limit.
  if (m_spent * 10 < std::min(m_budget, m_cap)) {
    int k = 0;
    for (const KRVCProductionSite& s : m_sites) k += s.capacity > 0 ? 1 : 0;
    if (k > 0) {
      m_capacity = 10 * k;
      fillRandomly();
      orderPass(1, 80);
    }
  }
  return 0;
}

// Shuffles the list, then tries each weapon on it once. The percentage keeps part of the troop
// limit free: with a limit of 40, 95 percent stops at 38 troops and 80 percent at 32. A threatened
// side may fill the whole limit.
void KRVCProductionPlanner::orderPass(int list, int percent) {
  std::vector<int>& weapons = m_lists[list];
  const int n = static_cast<int>(weapons.size());
  for (int i = 0; i < n; ++i) {
    const int d = m_world.getRandom(0, n - 1);
    if (d != i) std::swap(weapons[static_cast<std::size_t>(i)], weapons[static_cast<std::size_t>(d)]);
  }
  const int limit = m_world.getCountry(m_country).m_troopLimit;
  for (int w : weapons) {
    const int allowed = m_threatened ? limit : percent * limit / 100;
    // A refused weapon does not end the pass, since a cheaper one or one of another domain may
    // still fit. The count rises with each order because the ordered troops are not in the world
    // yet.
    if (m_liveTroops < allowed && orderProduction(w, !m_threatened)) ++m_liveTroops;
  }
}

// Queues one troop at the first suitable site and returns true. It returns false when the money
// checks fail, no site fits or no troop slot is free, and in those cases no order is counted.
bool KRVCProductionPlanner::orderProduction(int weapon, bool nearEnemyFirst) {
  // Sites near the target's headquarters come first, or those near the side's own when it is
  // threatened. The sort is stable, so sites at equal distance keep the order they had.
  std::stable_sort(m_sites.begin(), m_sites.end(), [nearEnemyFirst](const KRVCProductionSite& a, const KRVCProductionSite& b) {
    return nearEnemyFirst ? a.targetHqDistance < b.targetHqDistance : a.ownHqDistance < b.ownHqDistance;
  });
  KRVCCountry& side = m_world.getCountry(m_country);
  const int price = m_tables.getProductionPrice(weapon, m_country);
  // Price, one percent on top and the first supply: a price of 250 with supplies of 30 gives 250 +
  // 2 + 30 = 282. This total counts toward m_spent, while m_ordered takes the bare price.
  const int total = price + price / 100 + supplyCostOf(weapon);
  // The budget is tested with the new order included, the cap only against what is already spent.
  // One order may therefore pass the cap, and even a cap of 0 allows the first order of a run.
  if (price > moneyLeft() || price > m_priceCeiling || m_spent + total > m_budget || m_spent > m_cap) {
    m_shortOfMoney = 1;
    return false;
  }
  const int domain = m_tables.getDomain(weapon);
  const bool storing = m_world.isRuleOn(KRVCRuleStoring);
  for (KRVCProductionSite& site : m_sites) {
    if (!((site.layers >> domain) & 1) || site.capacity <= 0) continue;
    // A troop made inside a building under the storing rule does not stand on the hex, so neither
    // a taken layer nor land its move type cannot enter rules the site out.
    const bool stored = storing && m_world.getOccupancy(site.col, site.row).m_building != 0;
    if (!stored && (isLayerClaimed(site.col, site.row, domain) ||
                    m_tables.getLandMoveCost(m_world.getCell(site.col, site.row).m_land, m_tables.getMoveType(weapon)) == 0)) {
      continue;
    }
    // Only the order is given: every machine makes the troop when it applies the order, in the same
    // minute and record, with the pack, control and stance the order carries.
    const int index = m_world.getCommandQueue().findUnclaimedTroopSlot(m_world, m_country);
    // Tested before capacity, role counts and money are touched, so giving up here leaves the
    // books unchanged.
    if (index < 0) return false;
    const int k = m_tables.getUnitClass(weapon);
    const int group = getAttackGroupOfClass(k);
    int pack = m_tables.getDefaultPack(weapon);
    // Only classes with an attack group below 5 choose a pack; the others, and those that find no
    // fitting one, keep the default.
    if (group < 5) {
      int chosen = -1;
      // Nine bombers in ten go by demolition range; the tenth takes the general choice below.
      if (m_tables.getRole(weapon) == kBomberRole && m_world.getRandom(0, 9) < 9) {
        // The pack that reaches farthest with armament that breaks buildings.
        int best = -1;
        for (int p = 0; p < kPackCount; ++p) {
          int range = 0;
          for (int s = 0; s < KRVCTroop::kSlotCount; ++s) {
            if (m_tables.hasArmament(weapon, s) && m_tables.getSlotDemolition(weapon, s) > 0 &&
                m_tables.getSlotArmamentType(weapon, s) != KRVCArmamentBallistic && m_tables.getPackAmmo(weapon, p, s) > 0) {
              range = std::max(range, m_tables.getSlotRange(weapon, s));
            }
          }
          // The strict comparison keeps the lowest-numbered pack on a tie. Because best starts at
          // -1, pack 0 is taken even when no pack has a range to offer.
          if (range > best) {
            best = range;
            chosen = p;
          }
        }
      } else {
        std::vector<int> usable;
        for (int p = 0; p < kPackCount; ++p) {
          // The default pack passes without an ammunition check, any other needs rounds in at
          // least one slot. Both must also have the group as their main target kind.
          bool holds = p == m_tables.getDefaultPack(weapon);
          for (int s = 0; s < KRVCTroop::kSlotCount && !holds; ++s) holds = m_tables.getPackAmmo(weapon, p, s) != 0;
          if (holds && m_tables.getPackMainTargetKind(weapon, p) == group) usable.push_back(p);
        }
        if (!usable.empty()) chosen = m_world.getRandomItem(usable);
      }
      if (chosen >= 0) pack = chosen;
    }
    const int role = m_tables.getRole(weapon);
    // Keeps the role count current for the refill in run(), which looks at it when deciding
    // whether a weapon is the side's first infantry.
    if (role >= 0 && role < kRoles) ++m_ownByRole[role];
    --site.capacity;
    int stance = -1;
    if (getsStance(k)) {
      // Both columns are compared with the same draw of 0 to 99, attack first. Level 0 attacks in
      // 70 cases of 100 and has no stance in the rest; level 1 attacks in 20, defends in 40 and
      // has none in 40; level 2 and above attack in 40 and have none in 60.
      static constexpr int kThresholds[3][2] = {{70, 10}, {20, 60}, {40, 40}};
      const int level = std::min<int>(side.m_aiLevel, 2);
      const int draw = m_world.getRandom(0, 99);
      if (draw < kThresholds[level][0]) {
        stance = KRVCStrategyAttack;
      } else if (draw < kThresholds[level][1]) {
        stance = KRVCStrategyDefend;
      }
    }
    m_world.issueTroopCommand(m_country, index, site.col, site.row, stored ? KRVCActionProduceStored : KRVCActionProduce, 0, weapon,
                              packProductionArgument({pack, true, stance}), true, nullptr);
    // A stored troop takes no hex layer, so only the others make a claim.
    if (!stored) m_claimedLayers.push_back({site.col, site.row, domain});
    m_ordered += price;
    m_spent += total;
    return true;
  }
  return false;
}

// ---- seeing the side ----------------------------------------------------------------------------

void KRVCProductionPlanner::collectSites() {
  // Rebuilds the site list and adds up m_capacity, which later sizes the filler's share and the
  // rules' batches.
  m_sites.clear();
  m_capacity = 0;
  const KRVCPoint hq = m_world.getHqPosition(m_country);
  const int target = targetCountry();
  const KRVCPoint targetHq = target < KRVCGame::kCountries ? m_world.getHqPosition(target) : KRVCPoint(-1, -1);
  const bool storing = m_world.isRuleOn(KRVCRuleStoring);
  const bool laterMinute = m_world.getGameStatus().m_clock != 0;
  // Gives 0 when either point is off the map. With no target country every site is then equally
  // far from it, and sorting by that distance changes nothing.
  auto distance = [](const KRVCPoint& a, const KRVCPoint& b) { return b.x < 0 || a.x < 0 ? 0 : getHexDistance(a, b); };
  for (const KRVCBuilding& b : m_world.getBuildings()) {
    const int layers = m_world.getProductionLayers(b.m_col, b.m_row, m_country);
    if (layers == 0) continue;
    KRVCProductionSite site;
    site.col = b.m_col;
    site.row = b.m_row;
    site.ownHqDistance = distance(KRVCPoint(b.m_col, b.m_row), hq);
    site.targetHqDistance = distance(KRVCPoint(b.m_col, b.m_row), targetHq);
    site.layers = static_cast<std::uint16_t>(layers);
    if (storing) {
      // Capacity is the free room, and after the first minute at most half the slots, rounded up:
      // 5 slots with 1 troop stationed leave 4, cut to 3. Without the storing rule a site makes
      // one troop.
      const int slots = m_tables.getLandCapacity(b.m_land);
      site.capacity = std::max(0, slots - b.countStationed());
      if (laterMinute) site.capacity = std::min(site.capacity, (slots + 1) / 2);
    } else {
      site.capacity = 1;
    }
    m_capacity += site.capacity;
    m_sites.push_back(site);
  }
  if (!storing && m_world.isRuleOn(KRVCRuleProductionNextToCapital) && m_world.isOnMap(hq.x, hq.y)) {
    for (int d = 0; d < kHexDirections; ++d) {
      KRVCPoint n;
      m_world.getNeighbourHex(n, hq.x, hq.y, d);
      // Neighbours with a building are passed over because the loop above has already looked at
      // every building; taking them here would list a site twice.
      if (n.x < 0 || m_world.getOccupancy(n.x, n.y).m_building != 0) continue;
      const int layers = m_world.getProductionLayers(n.x, n.y, m_country);
      if (layers == 0) continue;
      KRVCProductionSite site;
      site.col = n.x;
      site.row = n.y;
      site.ownHqDistance = 1;
      site.targetHqDistance = distance(n, targetHq);
      site.layers = static_cast<std::uint16_t>(layers);
      site.capacity = 1;
      m_capacity += 1;
      m_sites.push_back(site);
    }
  }
}

void KRVCProductionPlanner::countTargetTroops() {
  std::fill(std::begin(m_targetByDomain), std::end(m_targetByDomain), 0);
  const int target = targetCountry();
  // A target number outside the countries means there is no target. The counts stay 0, and rules
  // that compare with the target fall back on their constants.
  if (target >= KRVCGame::kCountries) return;
  for (int i = 0; i < m_world.getTroopCount(target); ++i) {
    const KRVCTroop& t = m_world.getTroop(target, i);
    if (t.m_inUse != 1) continue;
    const int d = m_tables.getDomain(t.m_weapon);
    if (d >= 0 && d < kDomains) ++m_targetByDomain[d];
  }
}

void KRVCProductionPlanner::countOwnTroops() {
  // Classes, roles and domains outside the arrays are left out of the tally, so each of the three
  // can add up to less than the number of troops.
  std::fill(std::begin(m_ownByDomain), std::end(m_ownByDomain), 0);
  std::fill(std::begin(m_ownByRole), std::end(m_ownByRole), 0);
  std::fill(std::begin(m_ownByClass), std::end(m_ownByClass), 0);
  for (int i = 0; i < m_world.getTroopCount(m_country); ++i) {
    const KRVCTroop& t = m_world.getTroop(m_country, i);
    if (t.m_inUse != 1) continue;
    const int d = m_tables.getDomain(t.m_weapon);
    const int r = m_tables.getRole(t.m_weapon);
    const int k = m_tables.getUnitClass(t.m_weapon);
    if (d >= 0 && d < kDomains) ++m_ownByDomain[d];
    if (r >= 0 && r < kRoles) ++m_ownByRole[r];
    if (k >= 0 && k < kUnitClasses) ++m_ownByClass[k];
  }
}

void KRVCProductionPlanner::countBuildings() {
  m_ownAirports = m_targetAirports = m_enemyAirports = 0;
  m_ownPorts = m_targetPorts = m_enemyPorts = 0;
  m_friendlyBuildings = m_targetBuildings = m_enemyBuildings = 0;
  for (const KRVCBuilding& b : m_world.getBuildings()) {
    // Owners are stored one higher than the country number, with 0 for nobody, so a building
    // without an owner becomes -1. It counts as a target but not as an enemy's.
    const int owner = b.m_owner - 1;
    const bool own = owner == m_country;
    const bool friendly = owner >= 0 && m_world.isFriendlyCountry(m_country, owner);
    const bool enemy = owner >= 0 && !friendly;
    const bool targetable = owner < 0 || enemy;
    const int category = m_tables.getLandCategory(b.m_land);
    if (category == KRVCLandAirport) {
      m_ownAirports += own;
      m_targetAirports += targetable;
      m_enemyAirports += enemy;
    } else if (category == KRVCLandPort) {
      m_ownPorts += own;
      m_targetPorts += targetable;
      m_enemyPorts += enemy;
    }
    m_friendlyBuildings += friendly;
    m_targetBuildings += targetable;
    m_enemyBuildings += enemy;
  }
}

bool KRVCProductionPlanner::isProducible(int weapon) const {
  return m_world.getCountryProductType(m_country).hasWeapon(weapon) && m_tables.isWeaponIncluded(weapon) &&
         (m_tables.getWeaponFlags(weapon) & KRVCWeaponProducible) != 0;
}

// Collects every match first and draws among them, so each candidate is one entry in the draw.
// With no match it returns before drawing.
int KRVCProductionPlanner::randomWeapon(int role, int domain, int unitClass) {
  std::vector<int> candidates;
  const int count = std::min(m_tables.getWeaponCount(), KRVC_MAX_WEAPONS);
  for (int w = 0; w < count; ++w) {
    if (!isProducible(w)) continue;
    if (role >= 0 && m_tables.getRole(w) != role) continue;
    if (domain >= 0 && m_tables.getDomain(w) != domain) continue;
    if (unitClass >= 0 && m_tables.getUnitClass(w) != unitClass) continue;
    candidates.push_back(w);
  }
  if (candidates.empty()) return -1;
  return m_world.getRandomItem(candidates);
}

void KRVCProductionPlanner::append(int list, int weapon) {
  // Ignoring negative numbers lets the rules pass on a weapon search that found nothing.
  if (weapon >= 0) m_lists[list].push_back(weapon);
}

int KRVCProductionPlanner::batchList(int k) {
  if (k == 0) return 1;
  return m_threatened && m_world.getRandom(0, 2) == 0 ? 1 : 2;
}

int KRVCProductionPlanner::listByCount(int have, int want) {
  // For want 6, none owned gives list 1, one or two give list 2, and three or more give list 3.
  if (have == 0) return 1;
  return have < want / 2 ? 2 : 3;
}

int KRVCProductionPlanner::sidesInPlay() const {
  int n = 0;
  // The side itself is counted too, which is why the radar rule subtracts one.
  for (int c = 0; c < KRVCGame::kCountries; ++c) n += m_world.isCountryAlive(c) ? 1 : 0;
  return n;
}

int KRVCProductionPlanner::enemySidesInPlay() const {
  int n = 0;
  for (int c = 0; c < KRVCGame::kCountries; ++c) n += c != m_country && m_world.isCountryAlive(c) && !m_world.isFriendlyCountry(m_country, c);
  return n;
}

// ---- money ----------------------------------------------------------------------------------------

std::pair<int, int> KRVCProductionPlanner::estimateUpkeep() {
  int u = 0;
  int s = 0;
  const bool supplyCosts = m_world.isRuleOn(KRVCRuleSupplyCostsMoney);
  for (int i = 0; i < m_world.getTroopCount(m_country); ++i) {
    const KRVCTroop& t = m_world.getTroop(m_country, i);
    if (t.m_inUse != 1 || t.getAliveState() != 1) continue;
    const int k = t.getFineUnits();
    const int p = m_tables.getProductionPrice(t.m_weapon, m_country);
    u += k < 10 ? k * p / 10 : p / 100;
    if (supplyCosts) {
      // Sets aside a complete refill, full fuel and maximum rounds, whatever the troop still
      // carries.
      s += m_tables.getPackFuelCapacity(t.m_weapon, t.m_pack);
      for (int slot = 0; slot < KRVCTroop::kSlotCount; ++slot) {
        const int rounds = t.getMaxAmmo(slot);
        const int price = m_tables.hasArmament(t.m_weapon, slot) ? t.getAmmoPrice(slot) : 0;
        if (rounds > 0 && price > 0) s += rounds * price;
      }
    }
  }
  return {u, s};
}

int KRVCProductionPlanner::supplyCostOf(int weapon) const {
  if (!m_world.isRuleOn(KRVCRuleSupplyCostsMoney)) return 0;
  const int pack = m_tables.getDefaultPack(weapon);
  // Each unit of fuel counts as one of money: a fuel capacity of 50 and one slot with 6 rounds at
  // 5 cost 80.
  int cost = m_tables.getPackFuelCapacity(weapon, pack);
  for (int s = 0; s < KRVCTroop::kSlotCount; ++s) {
    if (m_tables.hasArmament(weapon, s)) cost += m_tables.getSlotShotPrice(weapon, s) * m_tables.getPackAmmo(weapon, pack, s);
  }
  return cost;
}

// ---- the ratio rules ----------------------------------------------------------------------------

void KRVCProductionPlanner::applyRatioRules() {
  // A rule only appends to the lists and leaves the own and target counts alone, so no rule sees
  // what another has just asked for. Their order still matters for the random draws.
  ruleAirForce();
  ruleHelicopters();
  ruleEngineers();
  ruleTanks();
  ruleInfantry();
  ruleArtillery();
  ruleAntiAircraft();
  ruleScoutCars();
  ruleRadar();
  ruleSupplyTrucks();
  ruleInfantryVehicles();
  ruleMissileVehicles();
  // Ships are left out while the side is threatened or owns no port.
  if (!m_threatened && m_ownPorts > 0) {
    ruleCarriers();
    ruleLandingShips();
    ruleWarships();
  }
}

void KRVCProductionPlanner::ruleAirForce() {
  // Room for six aircraft for each airport and each class 48 troop: two airports and one such
  // troop allow 18. Picks gather in q first so that the total can be cut to this room.
  const int a = 6 * (C(48) + m_ownAirports);
  if (O(0) >= a) return;
  std::vector<int> q;
  auto add = [&](int w) {
    if (w >= 0) q.push_back(w);
  };
  if (C(0) + C(1) < (T(0) + T(1) + 1) / 2) add(classWeapon(m_world.getRandom(0, 2) != 0 ? 1 : 0));
  if (C(2) + C(3) + C(4) < (T(2) + 3) / 4) {
    int w = -1;
    // Class 2 is tried only while the target has more in domain 0. Otherwise, or when none can be
    // made, class 4 is drawn one time in five and class 3 the rest, with class 3 also standing in
    // for a missing 4.
    if (O(0) < T(0)) w = classWeapon(2);
    if (w < 0) {
      w = classWeapon(m_world.getRandom(0, 4) == 0 ? 4 : 3);
      if (w < 0) w = classWeapon(3);
    }
    add(w);
  }
  // With the bombing rule it is one for every 15 target buildings, rounded down (44 give 2);
  // without it one for every 15 target ground troops, rounded up (1 gives 1).
  const int bombers = m_world.isRuleOn(KRVCRuleBombing) ? m_targetBuildings / 15 : (T(2) + 14) / 15;
  if (C(5) < bombers) add(classWeapon(5));
  if (C(6) < (C(0) + C(1) + 5) / 6) add(classWeapon(6));
  if (m_world.isRuleOn(KRVCRuleSearch) && C(7) + C(8) < enemySidesInPlay()) add(classWeapon(m_world.getRandom(0, 1) == 0 ? 8 : 7));
  if (C(9) < (T(4) + 3) / 4) add(classWeapon(9));
  const int target = targetCountry();
  if (target < KRVCGame::kCountries) {
    const KRVCPoint targetHq = m_world.getHqPosition(target);
    if (m_world.getHqDistance(m_country, 9, targetHq.x, targetHq.y) == -1 && C(10) < (O(2) + 11) / 12) add(classWeapon(10));
  }
  const int n = static_cast<int>(q.size());
  if (n + O(0) < a && C(11) < O(0) / 20) add(classWeapon(11));
  if (n + O(0) > a) {
    // Shuffled before the cut so that chance, not the order of the tests above, decides what is
    // dropped. With room for 12, 10 owned and 4 picked, two remain.
    for (int i = 0; i < n; ++i) {
      const int d = m_world.getRandom(0, n - 1);
      if (d != i) std::swap(q[static_cast<std::size_t>(i)], q[static_cast<std::size_t>(d)]);
    }
    q.resize(static_cast<std::size_t>(std::max(0, a - O(0))));
  }
  for (int w : q) append(1, w);
}

void KRVCProductionPlanner::ruleHelicopters() {
  const bool search = m_world.isRuleOn(KRVCRuleSearch);
  if (C(13) < (T(2) + 3) / 4) append(1, classWeapon(13));
  if (C(14) + C(15) < (C(37) + 9) / 10) append(1, classWeapon(m_world.getRandom(0, 1) == 0 ? 15 : 14));
  if (search && C(16) < O(2) / 10) append(1, classWeapon(16));
  if (C(17) < (T(4) + 3) / 4) append(1, classWeapon(17));
  if (search && C(18) < (T(4) + 5) / 6) append(1, classWeapon(18));
}

void KRVCProductionPlanner::ruleEngineers() {
  int destroyed = 0;
  for (const KRVCBuilding& b : m_world.getBuildings()) destroyed += b.isIntact() ? 0 : 1;
  // One is wanted even with nothing damaged, but then only on list 2. With three damaged buildings
  // and two of role 16, one more goes on list 1.
  if (R(16) == 0 || R(16) < destroyed) append(destroyed > 0 ? 1 : 2, randomWeapon(16, KRVCDomainGround, -1));
}

void KRVCProductionPlanner::ruleTanks() {
  const int have = C(19) + C(23);
  if (have >= T(2) + 5) return;
  // Aims at five more than the target's ground troops, half the capacity at most: 8 owned against
  // 10 are 7 short, and capacity 12 cuts that to 6.
  const int n = std::min(T(2) + 5 - have, m_capacity / 2);
  for (int k = 0; k < n; ++k) {
    int w = m_world.getRandom(0, 3) == 0 ? classWeapon(23) : classWeapon(19);
    if (w < 0) w = classWeapon(19);
    append(batchList(k), w);
  }
}

void KRVCProductionPlanner::ruleInfantry() {
  const int limit = m_world.getCountry(m_country).m_troopLimit;
  // The weapon must match both the role and the class, so the smaller of the two counts is used.
  const int a = std::min(C(37), R(6));
  const int d = std::min((limit + 9) / 10, m_targetBuildings);
  if (a >= d) return;
  const int n = std::min(d - a, m_capacity / 2);
  for (int k = 0; k < n; ++k) {
    // With none owned the whole batch is urgent. For d = 5, one owned puts the first pick on list
    // 1 and the rest on list 2, while two owned already reach d / 2 and go to list 3.
    const int list = a == 0 ? 0 : a >= d / 2 ? 3 : k == 0 ? 1 : 2;
    append(list, randomWeapon(6, -1, 37));
  }
}

void KRVCProductionPlanner::ruleArtillery() {
  const int a = C(24) + C(25) + C(26);
  const int tanks = C(19) + C(23);
  if (a >= tanks) return;
  const int n = std::min(tanks - a, m_capacity / 3);
  for (int k = 0; k < n; ++k) {
    const int r = m_world.getRandom(0, 6);
    // Of seven equal draws, class 25 gets one and classes 26 and 24 three each. A class with no
    // weapon adds nothing, as there is no substitute here.
    const int w = classWeapon(r == 0 ? 25 : r <= 3 ? 26 : 24);
    append(batchList(k), w);
  }
}

void KRVCProductionPlanner::ruleAntiAircraft() {
  const int a = C(28) + C(29) + C(30);
  // One for every three target troops of domains 0 and 1, rounded up; a single batch is held to a
  // quarter of the capacity.
  const int b = (T(0) + T(1) + 2) / 3;
  if (a >= b) return;
  const int n = std::min(b - a, (m_capacity + 3) / 4);
  static constexpr int kClasses[3] = {28, 30, 29};
  for (int k = 0; k < n; ++k) append(a < (n + 1) / 2 ? 1 : 2, classWeapon(kClasses[m_world.getRandom(0, 2)]));
}

void KRVCProductionPlanner::ruleScoutCars() {
  if (!m_world.isRuleOn(KRVCRuleSearch)) return;
  const int c = sidesInPlay();
  // The goal is a quarter of the tanks, but never below the number of living sides. Below that
  // floor the pick is pressing and goes on list 1.
  if (C(22) < std::max((C(19) + C(23)) / 4, c)) append(C(22) < c ? 1 : 2, classWeapon(22));
}

void KRVCProductionPlanner::ruleRadar() {
  if (!m_world.isRuleOn(KRVCRuleSearch) || m_targetAirports <= 0) return;
  if (C(35) < sidesInPlay() - 1) append(2, classWeapon(35));
}

void KRVCProductionPlanner::ruleSupplyTrucks() {
  const int a = C(36);
  // The trucks are taken out of the ground troops they serve. With 33 ground troops, one of them a
  // truck, b is (32 + 7) / 8 = 4, and 1 < (4 - 1 + 1) / 2 puts the pick on list 1.
  const int b = (O(2) - a + 7) / 8;
  if (a < b) append(a < (b - a + 1) / 2 ? 1 : 2, classWeapon(36));
}

void KRVCProductionPlanner::ruleInfantryVehicles() {
  const int have = C(20) + C(21);
  if (have < C(37) / 4) append(have == 0 ? 1 : 2, classWeapon(m_world.getRandom(0, 2) == 0 ? 21 : 20));
}

void KRVCProductionPlanner::ruleMissileVehicles() {
  const int limit = m_world.getCountry(m_country).m_troopLimit;
  const int b = std::max(1, limit / 20);
  if (C(27) < b) append(listByCount(C(27), b), classWeapon(27));
  if ((T(0) > 0 || T(1) > 0) && C(31) < b) append(listByCount(C(31), b), classWeapon(31));
  // Rounded up, so one enemy port is enough for a first one and no port gives none. Ports without
  // an owner do not count here.
  const int c = std::min(b, (m_enemyPorts + 9) / 10);
  if (T(3) > 0 && C(32) < c) append(listByCount(C(32), c), classWeapon(32));
  const int e = std::min(b, (m_enemyBuildings + 19) / 20);
  if (C(33) < e) append(listByCount(C(33), e), classWeapon(33));
}

void KRVCProductionPlanner::ruleCarriers() {
  const int limit = m_world.getCountry(m_country).m_troopLimit;
  const int cap = std::min((limit + 19) / 20, m_ownPorts);
  int v = 0;
  int h = 0;
  for (int i = 0; i < m_world.getTroopCount(m_country); ++i) {
    const KRVCTroop& t = m_world.getTroop(m_country, i);
    if (t.m_inUse != 1) continue;
    const int carry = m_tables.getCarryClass(t.m_weapon);
    // v takes in carry class 128 as well, h does not. With v = 8 and h = 3, class 48 is wanted up
    // to 2; only when no weapon of that class can be made is class 49 considered, up to 1.
    v += carry == 32 || carry == 64 || carry == 128;
    h += carry == 32 || carry == 64;
  }
  if (C(48) >= std::min((v + 5) / 6, cap)) return;
  const int carrier = classWeapon(48);
  if (carrier >= 0) {
    append(C(48) == 0 ? 1 : 3, carrier);
  } else if (C(49) < (h + 5) / 6) {
    append(C(49) == 0 ? 1 : 3, classWeapon(49));
  }
}

void KRVCProductionPlanner::ruleLandingShips() {
  const int limit = m_world.getCountry(m_country).m_troopLimit;
  const int demand = m_world.getCountry(m_country).transportDemand;
  // The smaller of a share of the troop limit and the demand decides: limit 100 gives 3 * 5 / 2 =
  // 7, demand 14 gives 19 / 6 = 3, so 3 is the goal.
  if (C(50) + C(52) >= std::min(3 * ((limit + 19) / 20) / 2, (demand + 5) / 6)) return;
  const int target = targetCountry();
  if (target >= KRVCGame::kCountries) return;
  const bool ownersOnly = m_world.isRuleOn(KRVCRuleStoring) || !m_world.isRuleOn(KRVCRuleLoadingBuildingOwner);
  std::vector<int> classes;
  const KRVCMapSize size = m_world.getMapSize();
  for (int row = 0; row < size.height; ++row) {
    for (int col = 0; col < size.width; ++col) {
      const int category = m_tables.getLandCategory(m_world.getCell(col, row).m_land);
      if (category != KRVCLandShallows && category != KRVCLandPort) continue;
      if (m_world.getHqDistance(target, 9, col, row) < 0) continue;
      if (category == KRVCLandShallows) {
        // Each suitable hex adds an entry, so the draw follows the coast: 30 shallows and 10 ports
        // pick class 50 three times in four.
        classes.push_back(50);
      } else {
        const KRVCBuilding* b = m_world.findBuildingAt(col, row);
        if (ownersOnly && (b == nullptr || b->m_owner == 0 || !m_world.isFriendlyCountry(m_country, b->m_owner - 1))) continue;
        classes.push_back(52);
      }
    }
  }
  if (classes.empty()) return;
  append(1, classWeapon(m_world.getRandomItem(classes)));
}

void KRVCProductionPlanner::ruleWarships() {
  const int limit = m_world.getCountry(m_country).m_troopLimit;
  // Limits each group of ships by the ports owned and by a twentieth of the troop limit, rounded
  // up. A group adds at most one ship a run.
  const int cap = std::min(m_ownPorts, (limit + 19) / 20);
  auto listFor = [](int have) { return have == 0 ? 1 : 3; };
  int have = C(40) + C(41) + C(42);
  if (have < std::min((T(0) + T(1)) / 4 + 4, cap)) {
    const int r = m_world.getRandom(0, 3);
    int w = r < 2 ? classWeapon(40) : r == 2 ? classWeapon(41) : classWeapon(42);
    if (w < 0 && r == 2) w = classWeapon(42);
    append(listFor(have), w);
  }
  have = C(46) + C(47);
  if (have < std::min(T(3) / 2, cap)) append(listFor(have), classWeapon(m_world.getRandom(0, 1) == 0 ? 47 : 46));
  have = C(43) + C(44) + C(45);
  if (have < std::min(T(4), cap)) {
    const int r = m_world.getRandom(0, 3);
    int w = r < 2 ? classWeapon(45) : r == 2 ? classWeapon(43) : classWeapon(44);
    if (w < 0 && r == 2) w = classWeapon(44);
    append(listFor(have), w);
  }
  if (C(53) < std::min(O(3) / 12, cap)) append(listFor(C(53)), classWeapon(53));
  have = C(54) + C(55);
  if (have < std::min(T(3) / 4, (cap + 1) / 2)) {
    int w = m_world.getRandom(0, 3) == 0 ? classWeapon(55) : -1;
    if (w < 0) w = classWeapon(54);
    append(listFor(have), w);
  }
}

// ---- the weighted filler ------------------------------------------------------------------------

void KRVCProductionPlanner::fillRandomly() {
  struct Group {
    int weight;
    std::vector<int> classes;
  };
  const bool search = m_world.isRuleOn(KRVCRuleSearch);
  Group groups[5] = {
      {20, search ? std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8} : std::vector<int>{0, 1, 2, 3, 4, 5, 6}},
      {20, search ? std::vector<int>{13, 16} : std::vector<int>{13}},
      {40, search ? std::vector<int>{19, 24, 26, 28, 30, 37, 38, 22} : std::vector<int>{19, 24, 26, 28, 30, 37, 38}},
      {10, {40, 41, 42, 43, 44, 45, 46, 52}},
      {4, {54, 55}},
  };
  // A zero weight never fills its accumulator, so groups that need an airport or a port the side
  // lacks get no share.
  if (m_ownAirports == 0) groups[0].weight = groups[1].weight = 0;
  if (m_ownPorts == 0) groups[3].weight = groups[4].weight = 0;
  int sum = 0;
  for (const Group& g : groups) sum += g.weight;
  if (sum == 0) return;
  int share[5] = {};
  int accumulator[5] = {};
  int n = m_capacity;
  // Deals the capacity out by weight, one pick whenever a group's accumulator reaches the sum.
  // Weights 20, 20 and 40 with capacity 4 end as 1, 1 and 2. The group weighted 40 always keeps
  // its weight, so the loop comes to an end.
  while (n > 0) {
    for (int g = 0; g < 5 && n > 0; ++g) {
      accumulator[g] += groups[g].weight;
      if (accumulator[g] >= sum) {
        ++share[g];
        --n;
        accumulator[g] -= sum;
      }
    }
  }
  const int count = std::min(m_tables.getWeaponCount(), KRVC_MAX_WEAPONS);
  for (int g = 0; g < 5; ++g) {
    if (share[g] == 0) continue;
    std::vector<int> candidates;
    for (int w = 0; w < count; ++w) {
      if (!isProducible(w)) continue;
      const int k = m_tables.getUnitClass(w);
      if (std::find(groups[g].classes.begin(), groups[g].classes.end(), k) == groups[g].classes.end()) continue;
      // Only the lowest-numbered such weapon takes this path, since raising both counts makes the
      // next one an ordinary candidate. The raised counts also reach the infantry rule, which then
      // no longer starts from zero.
      if (k == 37 && (m_ownByClass[37] == 0 || m_ownByRole[6] == 0)) {
        // The side's first infantry goes to the urgent list.
        m_lists[0].push_back(w);
        ++m_ownByClass[37];
        ++m_ownByRole[6];
        continue;
      }
      candidates.push_back(w);
    }
    // The share of a group with nothing to build is dropped, not passed to the others.
    if (candidates.empty()) continue;
    // The same weapon may be drawn more than once.
    for (int k = 0; k < share[g]; ++k)
      m_lists[1].push_back(m_world.getRandomItem(candidates));
  }
}
