/*
 * Keeps the registered factories and runners through which the main window's children, sound,
 * opening and environment dialog are reached. Each slot holds one function pointer, null until
 * something registers, and a later registration replaces the earlier one. Callers must therefore
 * check for null before calling what they get. There is no locking around the slots.
 */
#include "shell/main/game_children.h"
#include "shell/main/game_sound.h"

#include <array>

namespace {

// Indexed by window kind. The null values are set before any start-up code runs, so a registration
// made from another file's static initialiser is not wiped afterwards.
std::array<KRVCGameChildFactory, KRVCChildCount> g_factories{};
KRVCOptionWindowFactory g_troopListOption = nullptr;
KRVCOptionWindowFactory g_historyOption = nullptr;
KRVCPanelFactory g_panelFactory = nullptr;
KRVCMapFactory g_mapFactory = nullptr;

}  // namespace

// These four stand outside the unnamed namespace because the header declares them extern and
// callers read them directly.
KRVCWeaponInfoFactory g_weaponInfoFactory = nullptr;
KRVCProductionFactory g_productionFactory = nullptr;
KRVCChatFactory g_chatFactory = nullptr;
KRVCChangePlayerRunner g_changePlayerRunner = nullptr;

void registerChangePlayerRunner(KRVCChangePlayerRunner runner) { g_changePlayerRunner = runner; }

// The kind is used as an index without a check, so it must lie below KRVCChildCount; the same
// holds for the two lookups below.
void registerGameChildFactory(KRVCGameChild kind, KRVCGameChildFactory factory) { g_factories[kind] = factory; }
bool hasGameChildFactory(KRVCGameChild kind) { return g_factories[kind] != nullptr; }
KRVCGameChildFactory getGameChildFactory(KRVCGameChild kind) { return g_factories[kind]; }
void registerOptionWindowFactory(KRVCGameChild parentKind, KRVCOptionWindowFactory factory) {
  // Only the troop list and the history have an option window; a factory given for another kind is
  // dropped, and getOptionWindowFactory answers null for it.
  if (parentKind == KRVCChildTroopList) g_troopListOption = factory;
  if (parentKind == KRVCChildHistory) g_historyOption = factory;
}
KRVCOptionWindowFactory getOptionWindowFactory(KRVCGameChild parentKind) {
  if (parentKind == KRVCChildTroopList) return g_troopListOption;
  if (parentKind == KRVCChildHistory) return g_historyOption;
  return nullptr;
}
void registerWeaponInfoFactory(KRVCWeaponInfoFactory factory) { g_weaponInfoFactory = factory; }
void registerProductionFactory(KRVCProductionFactory factory) { g_productionFactory = factory; }
void registerChatFactory(KRVCChatFactory factory) { g_chatFactory = factory; }
void registerPanelFactory(KRVCPanelFactory factory) { g_panelFactory = factory; }
void registerMapFactory(KRVCMapFactory factory) { g_mapFactory = factory; }
KRVCPanelFactory getPanelFactory() { return g_panelFactory; }
KRVCMapFactory getMapFactory() { return g_mapFactory; }

const char* gameChildIniKey(KRVCGameChild kind, bool& defaultValue) {
  // Set before the switch so that the caller's variable is defined on every path, also when the
  // key is null. Only the tool window changes it to true, so it alone counts as open when no
  // setting is stored.
  defaultValue = false;
  switch (kind) {
    case KRVCChildTroopList: return "ShowTroopList";
    case KRVCChildCountryInfo: return "ShowCountryInfo";
    case KRVCChildConditionInfo: return "ShowConditionInfo";
    case KRVCChildRuleInfo: return "ShowRuleInfo";
    case KRVCChildHistory: return "ShowActionHistory";
    case KRVCChildTool: defaultValue = true; return "ShowTool";
    default: return nullptr;
  }
}

namespace {
KRVCGameSoundFactory g_soundFactory = nullptr;
KRVCOpeningFactory g_openingFactory = nullptr;
KRVCEnvironmentRunner g_environmentRunner = nullptr;
}  // namespace

void registerGameSoundFactory(KRVCGameSoundFactory factory) { g_soundFactory = factory; }
void registerOpeningFactory(KRVCOpeningFactory factory) { g_openingFactory = factory; }
void registerEnvironmentRunner(KRVCEnvironmentRunner runner) { g_environmentRunner = runner; }
KRVCGameSoundFactory getGameSoundFactory() { return g_soundFactory; }
KRVCOpeningFactory getOpeningFactory() { return g_openingFactory; }
KRVCEnvironmentRunner getEnvironmentRunner() { return g_environmentRunner; }
