// The strategic half of the computer player: for one side it chooses which weapons to buy and where
// to place them, and submits production orders. Ratio rules compare the side's forces with its
// target side's; a weighted random filler spends what capacity the rules leave.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class KRVCGame;
class KRVCWorldTables;

#pragma pack(push, 1)
struct KRVCProductionSite {
  std::int32_t col = 0;
  std::int32_t row = 0;
  std::int32_t ownHqDistance = 0;
  std::int32_t targetHqDistance = 0;
  std::int32_t capacity = 0;
  std::uint16_t layers = 0;
};
#pragma pack(pop)
static_assert(sizeof(KRVCProductionSite) == 22);

class KRVCProductionPlanner {
 public:
  static constexpr int kUnitClasses = 57;
  static constexpr int kRoles = 18;
  static constexpr int kDomains = 5;

  explicit KRVCProductionPlanner(int country);
  ~KRVCProductionPlanner();
  KRVCProductionPlanner(const KRVCProductionPlanner&) = delete;
  KRVCProductionPlanner& operator=(const KRVCProductionPlanner&) = delete;

  int run();

  // The choosing steps.
  void collectSites();
  void countTargetTroops();
  void countOwnTroops();
  void countBuildings();
  void applyRatioRules();
  void fillRandomly();
  std::pair<int, int> estimateUpkeep();
  int supplyCostOf(int weapon) const;
  void orderPass(int list, int percent);
  bool orderProduction(int weapon, bool nearEnemyFirst);
  // A producible weapon of the side's production type matching role, domain and class (-1 any);
  // -1 when there is none.
  int randomWeapon(int role, int domain, int unitClass);

  // State, readable by tests.
  const std::vector<int>& getList(int n) const { return m_lists[n]; }
  const std::vector<KRVCProductionSite>& getSites() const { return m_sites; }
  int getCapacity() const { return m_capacity; }
  void setCapacity(int capacity) { m_capacity = capacity; }
  int getSpent() const { return m_spent; }
  bool isThreatened() const { return m_threatened != 0; }
  void setThreatened(bool threatened) { m_threatened = threatened ? 1 : 0; }
  void setBudget(int budget, int cap) {
    m_budget = budget;
    m_cap = cap;
  }
  void setPriceCeiling(int ceiling) { m_priceCeiling = ceiling; }
  void setLiveTroops(int n) { m_liveTroops = n; }
  void addToList(int list, int weapon) { m_lists[list].push_back(weapon); }

 private:
  // The rules; the names say which forces they balance.
  void ruleAirForce();
  void ruleHelicopters();
  void ruleEngineers();
  void ruleTanks();
  void ruleInfantry();
  void ruleArtillery();
  void ruleAntiAircraft();
  void ruleScoutCars();
  void ruleRadar();
  void ruleSupplyTrucks();
  void ruleInfantryVehicles();
  void ruleMissileVehicles();
  void ruleCarriers();
  void ruleLandingShips();
  void ruleWarships();

  int classWeapon(int unitClass) { return randomWeapon(-1, -1, unitClass); }
  // Appends a weapon when there is one.
  void append(int list, int weapon);
  static int listByCount(int have, int want);
  // The list of a batch's k-th weapon: the first goes to list 1, the rest to list 2, or to list 1
  // one time in three while the side is threatened.
  int batchList(int k);
  int C(int k) const { return m_ownByClass[k]; }
  int T(int d) const { return m_targetByDomain[d]; }
  int O(int d) const { return m_ownByDomain[d]; }
  int R(int r) const { return m_ownByRole[r]; }
  int sidesInPlay() const;
  int enemySidesInPlay() const;
  bool isProducible(int weapon) const;
  int targetCountry() const;
  // The side's money less the troops ordered in this run.
  int moneyLeft() const;
  bool isLayerClaimed(int col, int row, int domain) const;

  KRVCGame& m_world;
  const KRVCWorldTables& m_tables;
  int m_country;
  std::uint8_t m_threatened = 0;
  std::vector<KRVCProductionSite> m_sites;
  int m_targetByDomain[kDomains] = {};
  int m_ownByDomain[kDomains] = {};
  int m_ownByRole[kRoles] = {};
  int m_ownByClass[kUnitClasses] = {};
  int m_liveTroops = 0;
  int m_budget = 0;
  int m_cap = 0;
  int m_spent = 0;
  // The price of the troops ordered in this run: their money is taken when the orders are applied.
  int m_ordered = 0;
  struct ClaimedLayer {
    int col, row, domain;
  };
  // The hex layers of the troops ordered in this run: each takes its layer when it is made.
  std::vector<ClaimedLayer> m_claimedLayers;
  std::uint8_t m_shortOfMoney = 0;
  int m_priceCeiling = 0;
  std::vector<int> m_lists[4];
  int m_capacity = 0;
  int m_ownAirports = 0, m_targetAirports = 0, m_enemyAirports = 0;
  int m_ownPorts = 0, m_targetPorts = 0, m_enemyPorts = 0;
  int m_friendlyBuildings = 0, m_targetBuildings = 0, m_enemyBuildings = 0;
};
