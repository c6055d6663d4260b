// Rule sets: 39 on/off options with a name and the date and time of the last save, one text file
// "class%d.rul" per set.
#pragma once

#include <cstdint>
#include <string>

constexpr int KRVC_RULE_OPTION_COUNT = 39;
constexpr int KRVC_RULE_SET_COUNT = 23;
constexpr int KRVC_BUILTIN_RULE_SETS = 3;

// The option indices; the key of each is its name in the rule file (getRuleOptionKey).
enum KRVCRuleOption {
  KRVCRuleMinimumFuel = 0, KRVCRuleZoc = 1, KRVCRuleZocNeedsWeapon = 2, KRVCRuleSearch = 3,
  KRVCRuleSearchByLayer = 4, KRVCRuleOccupationStrength = 5, KRVCRuleStoring = 6, KRVCRuleSupplyPhase = 7,
  KRVCRuleSupplyCostsMoney = 8, KRVCRuleMarket = 9, KRVCRuleConcealment = 10, KRVCRuleFatigue = 11,
  KRVCRuleExperience = 12, KRVCRuleProductionDistance = 13, KRVCRuleProductionNextToCapital = 14,
  KRVCRuleBombing = 15, KRVCRuleMissilePhase = 16, KRVCRuleStacking = 17, KRVCRuleMerging = 18,
  KRVCRuleFastMove = 19, KRVCRuleFriendlyFire = 20, KRVCRuleEncirclement = 21, KRVCRuleCriticalHit = 22,
  KRVCRuleAttackAllies = 23, KRVCRuleDestroyedBuildingOwner = 24, KRVCRuleCapitalTakenOwner = 25,
  KRVCRuleLoadingBuildingOwner = 26, KRVCRuleCarryLimit = 27, KRVCRuleSplitting = 28,
  KRVCRuleReplenishment = 29, KRVCRuleFriendlyFireDamage = 30, KRVCRuleInterception = 31,
  KRVCRulePublicInformation = 32, KRVCRuleProduction = 33, KRVCRuleCapitalDestruction = 34,
  KRVCRuleDayAndNight = 35, KRVCRuleClockWhileCommanding = 36, KRVCRuleInitialProduction = 37,
  KRVCRuleSupplyLines = 38,
};

const char* getRuleOptionKey(int option);

// The 40-byte rule block of a game: byte 0 the set it came from, byte 1 + k option k.
struct KRVCRuleValues {
  std::uint8_t setNumber;
  std::uint8_t options[KRVC_RULE_OPTION_COUNT];

  std::uint8_t get(int option) const { return options[option]; }
};
static_assert(sizeof(KRVCRuleValues) == 40);

struct KRVCRuleSet {
  std::string name;
  std::string date;
  std::string time;
  KRVCRuleValues values{};

  // An empty set numbered index.
  void reset(int index);
  // Parses rule-file text over a reset set.
  void parse(const std::string& bytes);
  // The file text: Name, Date, Time, then every option, lines ending in CR LF.
  std::string format() const;
};

// "class%d.rul"
std::string getRuleFileName(int setNumber);

class KRVCRuleSets {
 public:
  KRVCRuleSets();
  // Reads class0.rul .. class22.rul from folder; a missing file leaves its set empty. Throws
  // qkCFileError* for a file that exists but cannot be read.
  void loadRuleSets(const std::string& folder);
  // Writes set index (below 23) to the file numbered by its own byte 0, through a temporary file.
  // Throws qkCFileError* when the file cannot be written.
  void saveRuleSet(const std::string& folder, int index) const;

  KRVCRuleSet& operator[](int index) { return m_sets[index]; }
  const KRVCRuleSet& operator[](int index) const { return m_sets[index]; }

 private:
  KRVCRuleSet m_sets[KRVC_RULE_SET_COUNT];
};
