// Order entry on the map: clicks select troops and build the route, the troop command window's
// buttons come back as order codes, targets and confirmations are asked for here, and the finished
// order goes to the world's single submission point.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "framework/base/error.h"
#include "platform/core/message_queue.h"
#include "platform/core/timer.h"
#include "world/rules/detection_map.h"
#include "platform/ui/menu.h"
#include "shell/map/map_window.h"
#include "world/model/locked_buildings.h"
#include "engine/combat/combat_record.h"
#include "shell/main/main_window.h"
#include "windows/battle/attack_forecast_dialog.h"
#include "windows/command/troop_command_window.h"
#include "windows/merge/merge_split_dialog.h"
#include "windows/weapons/arm_change_dialog.h"
#include "world/model/game.h"
#include "world/rules/production_check.h"
#include "world/rules/target_scans.h"

namespace {

// Turns clicks on the map into orders for the world. A click outside order entry goes to selectAt,
// which starts an entry, opens production or shows a menu; during entry it goes to orderClick.
// Route steps lead to the troop command window, whose codes onTroopCommand issues, confirms or
// turns into a target mode, and issueOrder or issueAutoMove submits the result. m_bEntering,
// m_entry, m_routeEnd and the world's route entry flag describe one entry and must change
// together.
constexpr int kRuleClockWhileCommanding = 36;
constexpr int kRuleInitialProduction = 37;
constexpr int kRuleStorage = 6;
// On reaching this number of steps orderClick ends the route itself and opens the command window.
constexpr int kMaxRouteSteps = 9;
constexpr int kRuleProduction = 33;

}  // namespace

// With the rule on, orders are taken only while the clock waits for the local country. With it off
// they are taken at all times except when the clock both waits for that country and is paused.
bool KRVCMapWindow::mayEnterOrders() const {
  if (m_world.isRuleOn(kRuleClockWhileCommanding)) return m_host.isWaitingForLocalCountry();
  return !(m_host.isWaitingForLocalCountry() && m_host.isClockPaused());
}

void KRVCMapWindow::onLeftClick(int x, int y) {
  hideQuickTroop();
  if (m_host.isProductionWindowOpen()) return;
  const KRVCPoint hex = pixelToHex(x, y);
  const int col = hex.x, row = hex.y;
  if (!m_world.isOnMap(col, row)) return;
  const int mode = m_entry.getCommandMode();
  // While a route is built or the command window is up, the panel keeps the troop it shows instead
  // of switching to one under the click.
  if (!(m_bEntering && (mode == KRVCOrderEntry::ModeRoute || mode == KRVCOrderEntry::ModeCommandWindow))) {
    std::vector<KRVCTroopRef> troops;
    m_world.listHexTroops(col, row, troops);
    if (!troops.empty()) {
      // Repeated clicks on a stack show its troops one after the other.
      int shownList = -1, shownIndex = 0;
      m_host.getPanelTroop(shownList, shownIndex);
      std::size_t start = 0;
      // Starts one past the troop on the panel, and the modulo below wraps round. With three
      // troops and the second shown, start is 2 and the order is 2, 0, 1; with the last shown,
      // start is 3 and the search begins at 0 again.
      for (std::size_t i = 0; i < troops.size(); ++i)
        if (troops[i].list == shownList && troops[i].index == shownIndex) start = i + 1;
      const int viewer = m_world.getGameStatus().m_viewerMask;
      const int layers = m_world.getViewSwitch(KRVCGame::ViewTroopLayers);
      int pickList = -1, pickIndex = 0, firstList = -1, firstIndex = 0;
      for (std::size_t k = 0; k < troops.size(); ++k) {
        const KRVCTroopRef& ref = troops[(start + k) % troops.size()];
        // Troops the viewer can't see are passed over, so clicking through a stack doesn't reveal
        // them.
        if (!m_world.isTroopVisibleLocked(viewer, ref.list, ref.index)) continue;
        if (firstList < 0) firstList = ref.list, firstIndex = ref.index;
        const int domain = m_world.getTables().getDomain(m_world.getTroop(ref.list, ref.index).m_weapon);
        // Each domain has one bit in the layer switch, so domain 2 is tested with 4. The first
        // visible troop in a shown layer wins.
        if (layers & (1 << domain)) {
          pickList = ref.list;
          pickIndex = ref.index;
          break;
        }
      }
      // Falls back to the first visible troop when no layer fits. If none is visible the list
      // stays -1, the same value that is passed for an empty hex.
      if (pickList < 0) pickList = firstList, pickIndex = firstIndex;
      m_host.showPanelTroop(pickList, pickIndex);
      m_host.showPanelTerrainDefence(0);
    } else if (!m_bEntering) {
      m_host.showPanelTroop(-1, 0);
    }
  }
  m_host.showPanelHex(col, row);
  m_host.showPanelTerrainDefence(1);
  if (m_bEntering) orderClick(col, row);
  else selectAt(col, row);
}

// Greyed only when all parts hold: the clock is not the one run while commanding, it waits for the
// local country and is paused, and the start of the game gives no exception. With the initial
// production rule on, clock 0 is that exception.
bool KRVCMapWindow::isProductionGreyed() const {
  return !m_world.isRuleOn(kRuleClockWhileCommanding) &&
         (!m_world.isRuleOn(kRuleInitialProduction) || m_world.getGameStatus().m_clock > 0) &&
         m_host.isWaitingForLocalCountry() && m_host.isClockPaused();
}

KRVCOrderMenuContext KRVCMapWindow::menuContext() {
  // Loaded at the first menu and then kept. A failed load leaves m_bCategory false, so the next
  // menu tries again.
  if (!m_bCategory) {
    try {
      m_category.loadFile((m_programFolder + "bmp\\category.bmp").c_str());
      m_bCategory = true;
    } catch (qkCError* error) {
      // The error is thrown as a pointer, so the handler has to free it.
      delete error;
      // Items are drawn without their icons.
    }
  }
  KRVCOrderMenuContext c;
  // The context points at members of this window and must not outlive it.
  c.world = &m_world;
  c.entry = &m_entry;
  c.font = static_cast<HFONT>(m_font14.getHandle());
  c.category = m_bCategory ? m_category.getHandle() : nullptr;
  c.productionGreyed = isProductionGreyed();
  return c;
}

// Collects what stands on the hex, U for production and troops on the hex, S for troops stationed
// in the building, and counts the candidates. None leads to production or a refusal menu, a single
// troop without production is taken at once, and the rest goes to a menu.
void KRVCMapWindow::selectAt(int col, int row) {
  const int local = m_world.getLocalCountry();
  const int viewer = m_world.getGameStatus().m_viewerMask;
  std::vector<std::uint32_t> U, S;
  int count = 0;
  bool productionPossible = false;
  int lastList = -1, lastIndex = 0;
  // A copy, so the later tests keep working on one state even if the game thread changes the
  // building.
  const std::optional<KRVCBuilding> building = copyBuildingAt(m_world, col, row);
  // Only live passengers count: one lost aboard keeps its link until its record is taken again.
  auto cargoCount = [&](int list, const KRVCTroop& t) { return static_cast<int>(m_world.getCargoIndexes(list, t).size()); };
  // The layers read the building under the world's lock: the game thread may grow the list meanwhile.
  const auto layers = [&] { return m_world.readLocked([&] { return m_world.getProductionLayers(col, row, local); }); };
  if (m_world.isRuleOn(kRuleProduction) && local >= 0 && layers() != 0) {
    if (building && building->m_owner == local + 1 && m_world.canProduceAnyAt(col, row, building->m_owner, 31)) {
      // Packs the hex as column in the low byte and row in the next: column 12, row 5 gives 1292.
      // onPopupChoice takes it apart with 0xFF, so both must stay below 256.
      U.push_back(menuItem(kMenuProduction, col | row << 8));
      productionPossible = true;
    } else {
      // A building of another owner gets no production item here, yet the flag still keeps a lone
      // troop from being picked without a menu.
      productionPossible = m_world.canProduceAnyAt(col, row, local + 1, 31);
    }
  }
  const auto detects = [&] {
    // The lock covers just this one look at the detection map and is released on return.
    const std::lock_guard<std::mutex> lock(m_world.getCriticalSection());
    return m_world.getDetectionMap().testMask(viewer, col, row, 2);
  };
  // Stationed troops show when there is no local country or the owner is friendly to it. The
  // detection test stands last, so its lock is taken only when the rest holds.
  if (building && (local < 0 || (building->m_owner != 0 && m_world.isFriendlyCountry(building->m_owner - 1, local))) &&
      detects()) {
    for (int s = 0; s < KRVCBuilding::kSlots; ++s) {
      // Slots hold the list number plus one, 0 meaning empty: a stored 3 is list 2.
      if (building->m_slotList[s] == 0) continue;
      const int list = building->m_slotList[s] - 1, index = building->m_slotIndex[s];
      const KRVCTroop* t = m_world.findTroop(list, index);
      if (!t) continue;
      S.push_back(menuItem(list, index));
      ++count;
      lastList = list, lastIndex = index;
      // Passengers of an own troop count too, so a carrier with two aboard makes 3 and gets the
      // menu instead of being picked directly.
      if (KRVCGame::countryOfList(list) == local) count += cargoCount(list, *t);
    }
  }
  // Without the stacking rule only layer 0 is read. Where a layer has no troop, one still in
  // production there is taken instead.
  for (int layer = 0; layer < (m_world.isRuleOn(KRVCGame::kRuleStacking) ? 5 : 1); ++layer) {
    KRVCTroopRef ref;
    if (!m_world.getHexTroop(col, row, layer, ref) && !m_world.getHexProducingTroop(col, row, layer, ref)) continue;
    // Unseen troops are neither listed nor counted, so the menu gives no hint of them.
    if (ref.list >= KRVCGame::kCountries || !m_world.isTroopVisibleLocked(viewer, ref.list, ref.index)) continue;
    U.push_back(menuItem(ref.list, ref.index));
    ++count;
    lastList = ref.list, lastIndex = ref.index;
    if (ref.country == local) count += cargoCount(ref.list, m_world.getTroop(ref.list, ref.index));
  }
  // An own building that offers no production says why, in the menu of what stands there; at the
  // side's troop limit its 生産 is greyed.
  const KRVCProductionRefusal refusal =
      m_world.isRuleOn(kRuleProduction) ? checkProductionSite(m_world, col, row, local) : KRVCProductionRefusal::None;
  KRVCOrderMenuContext context = menuContext();
  if (refusal != KRVCProductionRefusal::None) {
    // A refusal greys production even when isProductionGreyed would allow it, and carries the
    // sentence that says why.
    context.productionRefusal = productionRefusalSentence(refusal);
    context.productionGreyed = true;
  }
  if (count == 0) {
    // On a hex without troops production opens without a menu, provided nothing refuses it and the
    // clock rules leave it open.
    if (productionPossible && refusal == KRVCProductionRefusal::None &&
        (m_world.isRuleOn(kRuleClockWhileCommanding) ||
         (m_world.isRuleOn(kRuleInitialProduction) && m_world.getGameStatus().m_clock == 0) ||
         !m_host.isWaitingForLocalCountry() || m_host.isClockPaused())) {
      onBuildingCommand(col, row);
    } else if (refusal != KRVCProductionRefusal::None) {
      // Emptied before the menu is built, as onPopupChoice finds the chosen entry by its place in
      // this list.
      m_entry.clearMenuTroops();
      runPopup(std::make_unique<KRVCUnitMenu>(context, U, S), 0, KRVCPoint{col, row}, true);
    }
    return;
  }
  if (count == 1 && !productionPossible) {
    if (KRVCGame::countryOfList(lastList) == local) {
      // Paused before the entry starts, because under this rule mayEnterOrders asks whether the
      // clock waits for the local country.
      if (m_world.isRuleOn(kRuleClockWhileCommanding)) m_host.pauseClock();
      startOrderEntry(lastList, lastIndex);
    } else {
      m_host.showPanelTroop(lastList, lastIndex);
    }
    return;
  }
  if (m_world.isRuleOn(kRuleClockWhileCommanding)) m_host.pauseClock();
  m_entry.clearMenuTroops();
  runPopup(std::make_unique<KRVCUnitMenu>(context, U, S), 0, KRVCPoint{col, row}, true);
}

// Shows the menu, waits for the choice and passes it on. The mode tells onPopupChoice what a
// choice means: 0 selection, 1 boarding, 2 attack or fire target, 3 supply, 4 change of arms.
void KRVCMapWindow::runPopup(std::unique_ptr<KRVCOrderMenu> menu, int mode, KRVCPoint at, bool atCentre) {
  const int s = hexSize();
  const KRVCPoint p = hexToPixel(at.x, at.y);
  POINT screen{p.x + (atCentre ? s / 2 : s), p.y + s / 2};
  ClientToScreen(m_hWnd, &screen);
  m_nPopupMode = mode;
  m_pMenu = std::move(menu);
  m_bPopupOpen = 1;
  // Counted up and down around the popup; a way out between the two calls would leave the world
  // counting a dialog that is closed.
  m_world.addOpenDialog(1);
  const UINT id = trackPopupMenu(m_pMenu->getHandle(), screen);
  m_world.addOpenDialog(-1);
  m_bPopupOpen = 0;
  // The menu is freed and the count restored before the choice is handled, since the choice may
  // open a dialog of its own.
  m_pMenu.reset();
  present();
  if (id >= kMapPopupFirst && id <= kMapPopupLast) {
    onPopupChoice(id);
  } else if (mode == 1) {
    // A board menu closed without a choice: the command window comes back shortly.
    SetTimer(m_hWnd, 1, 200, nullptr);
  }
}

void KRVCMapWindow::onPopupChoice(UINT id) {
  int list = 0, index = 0;
  // The id is an offset into the menu's troop list, so 40203 means entry 3. An id without an entry
  // does nothing.
  if (!m_entry.getMenuTroop(static_cast<int>(id - kMapPopupFirst), list, index)) return;
  switch (m_nPopupMode) {
    case 0:
      if (list == kMenuProduction) {
        onBuildingCommand(index & 0xFF, (index >> 8) & 0xFF);
      } else if (KRVCGame::isValidListCode(list) && KRVCGame::countryOfList(list) == m_world.getLocalCountry() &&
                 m_world.canCommandTroop(list, index) && m_world.getTroop(list, index).getAliveState() == 1) {
        startOrderEntry(list, index);
      } else {
        m_host.showPanelTroop(list, index);
        m_host.showPanelTerrainDefence(0);
      }
      break;
    case 1: issueOrder(16, list, index); break;
    case 2:
      if (m_entry.getCommandMode() == KRVCOrderEntry::ModeFire) confirmFire(list, index);
      else confirmAttack(list, index);
      break;
    case 3:
      if (list == 8) {
        // List 8 stands for a building, looked up again by index; if it can't be found no order
        // goes out.
        if (const std::optional<KRVCBuilding> b = copyBuilding(m_world, index)) issueOrder(28, b->m_col, b->m_row);
      } else {
        issueOrder(11, static_cast<int>(menuItem(list, index)), 0);
      }
      break;
    // The + 1 is the coding runArmsChange expects, where 0 is kept for the building.
    case 4: runArmsChange(static_cast<int>(menuItem(list, index) + 1)); break;
    default: break;
  }
}

// Starts an entry in route mode with both move options off. It is refused when orders can't be
// entered, for list 8 and for an unknown troop; one whose alive state isn't 1 is only shown on the
// panel.
void KRVCMapWindow::startOrderEntry(int list, int index) {
  if (!mayEnterOrders() || list == 8) return;
  const KRVCTroop* t = m_world.findTroop(list, index);
  if (!t) return;
  if (t->getAliveState() != 1) {
    m_host.showPanelTroop(list, index);
    return;
  }
  m_bEntering = 1;
  m_world.setRouteEntryActive(true);
  m_entry.setCommandMode(KRVCOrderEntry::ModeRoute);
  // Off the map until the route ends, so showTroopCommandWindow can't open too early.
  m_routeEnd = {-1, -1};
  m_bFastMove = 0;
  m_bIntercept = 0;
  m_entry.beginTroopCommand(list, index);
}

void KRVCMapWindow::showTroopCommandWindow() {
  if (!m_bEntering || !m_world.isOnMap(m_routeEnd.x, m_routeEnd.y)) return;
  const KRVCPoint p = hexToPixel(m_routeEnd.x, m_routeEnd.y);
  const KRVCTroop* t = m_world.findTroop(m_entry.getList(), m_entry.getIndex());
  if (!t) return;
  // Emptied first because the argument of the next reset is built before the old object is freed;
  // otherwise two command windows would exist for a moment.
  m_pCommandWindow.reset();
  m_pCommandWindow.reset(::new KRVCTroopCommandWindow(this, m_world, *this, p.x + 32, p.y - 32, m_entry.getList(),
                                                              m_entry.getIndex(), m_routeEnd.x, m_routeEnd.y,
                                                              t->hasFlag(KRVCTroop::ManualControl) ? 0 : 1, m_programFolder,
                                                              m_entry.getRouteCostTo(m_routeEnd.x, m_routeEnd.y)));
  m_pCommandWindow->createWindow();
}

void KRVCMapWindow::closeTroopCommandWindow() {
  // The system window is destroyed while its object still exists, and the object freed afterwards.
  if (m_pCommandWindow && m_pCommandWindow->getHandle()) DestroyWindow(m_pCommandWindow->getHandle());
  m_pCommandWindow.reset();
}

void KRVCMapWindow::orderClick(int col, int row) {
  const int mode = m_entry.getCommandMode();
  const int list = m_entry.getList(), index = m_entry.getIndex();
  const bool targetMode = mode >= 1 && mode <= 9;
  // In a target mode only marked hexes answer, so a stray click changes nothing.
  if (targetMode && !m_entry.isTargetMarked(col, row)) return;
  switch (mode) {
    case KRVCOrderEntry::ModeRoute: {
      // The route end is accepted even outside the move range, since clicking it again is how the
      // player finishes the route.
      if (!m_entry.isInMoveRange(col, row) && !(m_entry.getRouteEnd() == KRVCPoint{col, row})) return;
      const bool onEnd = m_entry.getRouteEnd() == KRVCPoint{col, row};
      if (!onEnd) {
        m_entry.previewRouteTo(col, row);
        m_entry.addRouteStep(col, row, false);
      }
      // A click on the end adds no step. Otherwise the step just added counts, so the ninth one
      // opens the command window without another click.
      if (onEnd || static_cast<int>(m_entry.getRouteSteps().size()) >= kMaxRouteSteps) {
        m_routeEnd = m_entry.getRouteEnd();
        m_entry.setCommandMode(KRVCOrderEntry::ModeCommandWindow);
        showTroopCommandWindow();
      }
      return;
    }
    case KRVCOrderEntry::ModeCommandWindow: {
      // With the command window open, clicking the route end again is a short cut for moving. A
      // troop under manual control gets move code 1, any other an automatic move with stance 0.
      if (!(m_routeEnd == KRVCPoint{col, row}) || !m_world.canMoveTo(list, index, col, row)) return;
      const KRVCTroop& t = m_world.getTroop(list, index);
      if (t.hasFlag(KRVCTroop::ManualControl)) {
        // The window's own switch comes first, as the player may have changed it; without a window
        // the troop's stored setting is used.
        const bool intercept = m_pCommandWindow ? m_pCommandWindow->isInterceptOn() : m_world.isInterceptOn(list, index);
        onTroopCommand(1, false, intercept);
      } else {
        issueAutoMove(0);
      }
      return;
    }
    case KRVCOrderEntry::ModeFire: {
      // The scan runs again at the click and only results on this hex are kept. One target goes
      // straight to the confirmation, several to a menu, none does nothing.
      KRVCMissileTargetScan scan(list, index, true);
      scan.runForShooter();
      std::vector<std::uint32_t> refs;
      for (const KRVCHexScanResult& r : scan.getResults())
        if (r.col == col && r.row == row) refs.push_back(static_cast<std::uint32_t>(r.extra));
      if (refs.size() == 1) confirmFire(unpackTroopRef(refs[0]).list, unpackTroopRef(refs[0]).index);
      else if (refs.size() > 1) targetMenu(refs, 2);
      return;
    }
    case KRVCOrderEntry::ModeDestroy: confirmDestroy(col, row); return;
    case KRVCOrderEntry::ModeBridge: issueOrder(20, col | row << 16, 0); return;
    case KRVCOrderEntry::ModeAttack: {
      std::vector<std::uint32_t> refs;
      m_world.listAttackTargetsAt(KRVCGame::countryOfList(list), index, col, row, refs);
      if (refs.size() == 1) confirmAttack(unpackTroopRef(refs[0]).list, unpackTroopRef(refs[0]).index);
      else if (refs.size() > 1) targetMenu(refs, 2);
      return;
    }
    case KRVCOrderEntry::ModeRepair: issueOrder(8, col, row); return;
    case KRVCOrderEntry::ModeSupply: supplyAt(col, row); return;
    case KRVCOrderEntry::ModeSplit: {
      KRVCSplitDialog dialog(this, m_world, list, index, m_entry.getRouteCostTo(m_routeEnd.x, m_routeEnd.y));
      dialog.create();
      // Column and row share the first argument, row in the high word; the second is the strength
      // on the dialog's right side.
      if (dialog.getResult() == 1) issueOrder(15, col | row << 16, dialog.right().m_strength);
      return;
    }
    case KRVCOrderEntry::ModeMerge: {
      KRVCTroopRef partner;
      const int layer = m_world.getTables().getDomain(m_world.getTroop(list, index).m_weapon);
      // The partner must stand in the layer of the troop's own domain and belong to the same list.
      if (!m_world.getHexTroop(col, row, layer, partner) || partner.list != list) return;
      KRVCMergeDialog dialog(this, m_world, list, index, partner.index, m_entry.getRouteCostTo(m_routeEnd.x, m_routeEnd.y));
      dialog.create();
      const int n = dialog.right().m_strength, k = m_world.getTroop(list, partner.index).m_strength;
      // n is the partner's strength after the merge and k before it, and nothing is ordered unless
      // it grows. With n = 8 and k = 5 the second argument is 3 << 16 | 8, or 196616.
      if (dialog.getResult() == 1 && n > k) issueOrder(14, partner.index << 16 | list, (n - k) << 16 | n);
      return;
    }
    default: return;
  }
}

// Lists the building and the troops that can be supplied on the hex. A single one is ordered at
// once, several are offered in a menu, none leaves the target mode as it is.
void KRVCMapWindow::supplyAt(int col, int row) {
  const int list = m_entry.getList(), index = m_entry.getIndex();
  std::vector<std::uint32_t> items;
  if (!m_world.isRuleOn(kRuleStorage) && m_routeEnd == KRVCPoint{col, row} &&
      m_world.canSupplyAtBuilding(list, index, col, row, true)) {
    // The map keeps the building number plus one, hence the - 1; list 8 marks the item as a
    // building.
    items.push_back(menuItem(8, m_world.getOccupancy(col, row).m_building - 1));
  }
  std::vector<std::uint32_t> troops;
  m_world.listSupplyTargets(list, index, col, row, troops, false);
  items.insert(items.end(), troops.begin(), troops.end());
  if (items.size() == 1) {
    if (menuItemList(items[0]) == 8) issueOrder(28, col, row);
    else issueOrder(11, static_cast<int>(items[0]), 0);
  } else if (items.size() > 1) {
    targetMenu(items, 3);
  }
}

// Attack and fire share mode 2; onPopupChoice tells them apart by the entry's command mode, which
// must therefore stay unchanged while the menu is open.
void KRVCMapWindow::targetMenu(const std::vector<std::uint32_t>& refs, int mode) {
  m_entry.clearMenuTroops();
  auto menu = std::make_unique<KRVCTargetMenu>(menuContext());
  std::vector<std::uint32_t> items;
  for (const std::uint32_t ref : refs) items.push_back(menuItem(unpackTroopRef(ref).list, unpackTroopRef(ref).index));
  if (mode == 3) menu->createSupplyMenu(items);
  else menu->createAttackMenu(items);
  runPopup(std::move(menu), mode, m_routeEnd, false);
}

void KRVCMapWindow::onTroopCommand(int code, bool fast, bool intercept) {
  // Both options are stored before the switch, because issueOrder reads them from the members even
  // when the order comes only after a later target click.
  m_bFastMove = fast ? 1 : 0;
  m_bIntercept = intercept ? 1 : 0;
  // Only hidden here: issuing or cancelling closes it, and showTroopCommandWindow replaces it.
  if (m_pCommandWindow && m_pCommandWindow->getHandle()) ShowWindow(m_pCommandWindow->getHandle(), SW_HIDE);
  if (!m_bEntering) return;
  const int list = m_entry.getList(), index = m_entry.getIndex();
  auto marksAtEnd = [&](int mode) {
    m_entry.setCommandMode(mode);
    // The marks set here are the hexes orderClick accepts in the new mode.
    m_entry.markCommandTargets(m_routeEnd.x, m_routeEnd.y);
    render();
    present();
  };
  switch (code) {
    // These codes need neither target nor question and go out at once.
    case 1: case 4: case 9: case 17: case 19: issueOrder(code, 0, 0); break;
    case 5: marksAtEnd(KRVCOrderEntry::ModeAttack); break;
    case 6: marksAtEnd(KRVCOrderEntry::ModeFire); break;
    case 7: {
      std::vector<KRVCPoint> hexes;
      m_world.listDestroyTargets(hexes, list, index, m_routeEnd.x, m_routeEnd.y);
      const KRVCTroop& t = m_world.getTroop(list, index);
      // If the weapon has one of these flags and the only target is the route end itself, the
      // target click is skipped.
      if ((m_world.getTables().getWeaponFlags(t.m_weapon) & 0x11) && hexes.size() == 1 && hexes[0] == m_routeEnd)
        confirmDestroy(m_routeEnd.x, m_routeEnd.y);
      else marksAtEnd(KRVCOrderEntry::ModeDestroy);
      break;
    }
    case 8: {
      std::vector<KRVCPoint> hexes;
      m_world.listRepairTargets(hexes, list, index, m_routeEnd.x, m_routeEnd.y);
      // A lone target at the route end is ordered directly, any other choice is marked for a
      // click. With no target nothing is ordered or marked.
      if (hexes.size() == 1 && hexes[0] == m_routeEnd) issueOrder(8, m_routeEnd.x, m_routeEnd.y);
      else if (!hexes.empty()) marksAtEnd(KRVCOrderEntry::ModeRepair);
      break;
    }
    case 10: confirmOccupy(); break;
    case 11: marksAtEnd(KRVCOrderEntry::ModeSupply); break;
    case 13: chooseArmsChange(); break;
    case 14: marksAtEnd(KRVCOrderEntry::ModeMerge); break;
    case 15: marksAtEnd(KRVCOrderEntry::ModeSplit); break;
    case 16: chooseCarrier(); break;
    case 18: confirmDisband(); break;
    case 20: marksAtEnd(KRVCOrderEntry::ModeBridge); break;
    case 21: confirmJam(); break;
    case 23: cancelOrderStep(); break;
    default: break;
  }
}

void KRVCMapWindow::confirmAttack(int list, int index) {
  const int side = KRVCGame::countryOfList(m_entry.getList());
  const int targetSide = KRVCGame::countryOfList(list);
  // Alliances are one bit per country, so country 3 is tested with 8.
  if (m_world.getCountry(side).m_alliance & (1 << targetSide)) {
    if (ask("同盟国の部隊へ攻撃を行います。\n締結している全ての同盟が破棄されます。よろしいですか？", "攻撃確認") != IDYES) {
      // A refusal also takes back the last route step and returns to route mode.
      cancelOrderStep();
      return;
    }
  }
  if (m_world.environment().ShowAttackForecast && !forecastAccepted(list, index)) return;
  // Index in the high word, list in the low one: list 2, index 5 gives 327682.
  issueOrder(5, index << 16 | list, 0);
}

// The forecast of the fight as it would start from the route end; the attack target mode stays
// when the player calls it off.
bool KRVCMapWindow::forecastAccepted(int list, int index) {
  // Puts the target on the panel before the forecast opens; the dialog works on a local record,
  // and only result 1 counts as consent.
  m_host.showPanelTroop(list, index);
  KRVCCombatRecord record;  // both entries start with cleared hexes
  record.setAttackerAt(m_world, m_entry.getList(), m_entry.getIndex(), m_routeEnd.x, m_routeEnd.y);
  record.setDefender(m_world, list, index);
  record.chooseWeapons(m_world, false);
  record.forecast(m_world);
  int result = 0;
  {
    KRVCSelAttackArmsDialog dialog(this, m_world, &record, KRVCSelAttackArmsDialog::kForecast);
    dialog.create();
    result = dialog.getResult();
    ::bringMainWindowToFront();
  }
  return result == 1;
}

// List 8 is a building and is judged by its owner, list 9 has no side at all, and other lists
// belong to a country. Only an allied target brings up the question.
void KRVCMapWindow::confirmFire(int list, int index) {
  const int side = KRVCGame::countryOfList(m_entry.getList());
  int targetSide = -1;
  bool building = false;
  if (list == 8) {
    building = true;
    // Owner 0 becomes -1, so an unowned building counts as nobody's ally.
    if (const std::optional<KRVCBuilding> b = copyBuilding(m_world, index)) targetSide = b->m_owner - 1;
  } else if (list != 9) {
    targetSide = KRVCGame::countryOfList(list);
  }
  // The sign is tested first, since shifting by -1 would be undefined.
  const bool allied = targetSide >= 0 && (m_world.getCountry(side).m_alliance & (1 << targetSide));
  if (allied) {
    const char* text = building ? "同盟国の建物へ攻撃を行います。\n締結している全ての同盟が破棄されます。よろしいですか？"
                                : "同盟国の部隊へ攻撃を行います。\n締結している全ての同盟が破棄されます。よろしいですか？";
    if (ask(text, "攻撃確認") != IDYES) {
      cancelOrderStep();
      return;
    }
  }
  // The last argument names the ally, as country plus one, only when one of its buildings is hit;
  // otherwise it is 0.
  issueOrder(6, index << 16 | list, building && allied ? targetSide + 1 : 0);
}

void KRVCMapWindow::confirmDestroy(int col, int row) {
  const int side = KRVCGame::countryOfList(m_entry.getList());
  const std::optional<KRVCBuilding> b = copyBuildingAt(m_world, col, row);
  if (b && b->m_owner != 0 && (m_world.getCountry(side).m_alliance & (1 << (b->m_owner - 1)))) {
    if (ask("同盟国の建物を爆撃/破壊します。\n締結している全ての同盟が破棄されます。よろしいですか？", "占領確認") != IDYES) {
      cancelOrderStep();
      return;
    }
  }
  issueOrder(7, col, row);
}

void KRVCMapWindow::confirmOccupy() {
  const int side = KRVCGame::countryOfList(m_entry.getList());
  const std::optional<KRVCBuilding> b = copyBuildingAt(m_world, m_routeEnd.x, m_routeEnd.y);
  // An unowned or own building needs no question. The test for owner 0 must come before the shift
  // by owner - 1.
  if (b && b->m_owner != 0 && b->m_owner != side + 1 && (m_world.getCountry(side).m_alliance & (1 << (b->m_owner - 1)))) {
    if (ask("同盟国の建物を占領します。\n締結している全ての同盟が破棄されます。よろしいですか？", "占領確認") != IDYES) {
      cancelOrderStep();
      return;
    }
  }
  issueOrder(10, 0, 0);
}

void KRVCMapWindow::confirmDisband() {
  // Decides only which text is asked; disbanding the last troop is still allowed.
  const bool last = m_world.countLiveTroops(KRVCGame::countryOfList(m_entry.getList())) == 1;
  const char* text = last ? "部隊を解散します。\n最後の部隊ですがよろしいですか？" : "部隊を解散します。\nよろしいですか？";
  if (ask(text, "解散確認") == IDYES) issueOrder(18, 0, 0);
  else showTroopCommandWindow();
}

// Marks each hex within the jamming slot's range of the route end, asks, and removes the marks
// whatever the answer. A troop without such a slot gets no question.
void KRVCMapWindow::confirmJam() {
  const KRVCTroop& t = m_world.getTroop(m_entry.getList(), m_entry.getIndex());
  const int slot = t.findEcmSlot();
  if (slot < 0) return;
  const int range = m_world.getTables().getSlotRange(t.m_weapon, slot);
  const KRVCMapSize size = m_world.getMapSize();
  for (int r = 0; r < size.height; ++r)
    for (int c = 0; c < size.width; ++c)
      if (getHexDistance(KRVCPoint{c, r}, m_routeEnd) <= range) m_world.setHexMark(c, r, KRVCOrderEntry::MarkTarget);
  // The marks must be on the screen before ask, which waits for the player with them in view.
  render();
  present();
  const int answer = ask("妨害を行いますか？", "確認");
  m_world.clearHexMarkAll(KRVCOrderEntry::MarkTarget);
  render();
  present();
  if (answer == IDYES) issueOrder(21, 0, 0);
  else showTroopCommandWindow();
}

void KRVCMapWindow::chooseCarrier() {
  const int list = m_entry.getList(), index = m_entry.getIndex();
  std::vector<KRVCTroopRef> refs;
  m_world.listHexTroops(m_routeEnd.x, m_routeEnd.y, refs);
  // Added to the same list, so troops on the hex and those in the building are searched alike.
  m_world.listStationedTroops(m_routeEnd.x, m_routeEnd.y, refs);
  std::vector<std::uint32_t> carriers;
  for (const KRVCTroopRef& r : refs) {
    if (r.list != list || r.index == index) continue;
    if (m_world.getTroop(r.list, r.index).canTakeAboardNested(list, index, false, true))
      carriers.push_back(static_cast<std::uint32_t>(r.list) | static_cast<std::uint32_t>(r.index) << 16);
  }
  // Exactly one fitting carrier is boarded without asking. With none or several the menu opens,
  // listing the other troops of the same list, including those that can't take this one aboard.
  if (carriers.size() == 1) {
    issueOrder(KRVCActionBoard, unpackTroopRef(carriers[0]).list, unpackTroopRef(carriers[0]).index);
    return;
  }
  m_entry.clearMenuTroops();
  std::vector<std::uint32_t> onHex, inBuilding;
  std::vector<KRVCTroopRef> hexTroops, stationed;
  m_world.listHexTroops(m_routeEnd.x, m_routeEnd.y, hexTroops);
  m_world.listStationedTroops(m_routeEnd.x, m_routeEnd.y, stationed);
  for (const KRVCTroopRef& r : hexTroops)
    if (r.list == list && r.index != index) onHex.push_back(menuItem(r.list, r.index));
  for (const KRVCTroopRef& r : stationed)
    if (r.list == list && r.index != index) inBuilding.push_back(menuItem(r.list, r.index));
  runPopup(std::make_unique<KRVCBoardMenu>(menuContext(), onHex, inBuilding, false, true), 1, m_routeEnd, false);
}

// Arms are changed in a building that rearms the troop, or aboard a partner carrier that holds
// supply ammunition; several partners are offered in the board menu.
void KRVCMapWindow::chooseArmsChange() {
  std::vector<std::uint32_t> onHex, inBuilding;
  m_world.listCarriersAt(m_entry.getList(), m_entry.getIndex(), m_routeEnd.x, m_routeEnd.y, onHex, inBuilding);
  const std::size_t partners = onHex.size() + inBuilding.size();
  if (partners <= 1) {
    // No partner gives 0, for the building; a single one is passed as its menu item plus one.
    const std::uint32_t partner = partners == 0 ? 0 : (onHex.empty() ? inBuilding.front() : onHex.front()) + 1;
    runArmsChange(static_cast<int>(partner));
    return;
  }
  m_entry.clearMenuTroops();
  runPopup(std::make_unique<KRVCBoardMenu>(menuContext(), onHex, inBuilding, true, false), 4, m_routeEnd, false);
}

// partner: 0 for the building at the route end, else the partner's menu item + 1.
void KRVCMapWindow::runArmsChange(int partner) {
  const int list = m_entry.getList(), index = m_entry.getIndex();
  int pack = -1;
  {
    KRVCArmChangeDialog dialog(this, m_world, list, index, -1);
    dialog.create();
    if (dialog.getResult() == 1) pack = dialog.m_chosenPack;
    ::bringMainWindowToFront();
  }
  // Looked up again after the dialog, as the troop may have gone while it was open. An unchanged
  // pack sends no order and brings the command window back.
  const KRVCTroop* t = m_world.findTroop(list, index);
  if (pack >= 0 && t && pack != t->m_pack) issueOrder(KRVCActionChangeArms, pack, partner);
  else showTroopCommandWindow();
}

// Ends the entry and submits the order. The troop, its route and the route end are read from the
// entry, so endTroopCommand has to come after both commands are issued.
void KRVCMapWindow::issueOrder(int code, int argument1, int argument2) {
  const int list = m_entry.getList(), index = m_entry.getIndex();
  m_bEntering = 0;
  closeTroopCommandWindow();
  // A troop given an order by hand is steered by hand from the minute the order reaches it.
  if (m_world.findLiveTroop(list, index) != nullptr) m_world.issueTroopCommand(list, index, makeTroopControlOrder(KRVCControlManual, -1));
  const std::vector<KRVCPoint> route = m_entry.getRoutePoints();
  // Fast move is bit 0 and intercept bit 1 of the flags, so both together give 3.
  m_world.issueTroopCommand(list, index, m_routeEnd.x, m_routeEnd.y, code, m_bFastMove | m_bIntercept << 1, argument1,
                            argument2, false, &route);
  m_entry.endTroopCommand();
  m_world.setRouteEntryActive(false);
}

// Sends a move with code 2 and then puts the troop under automatic control, the reverse of
// issueOrder, where the control order goes first. Intercept comes from the troop's stored setting,
// and the stance is held within the known range.
void KRVCMapWindow::issueAutoMove(int stance) {
  if (!m_bEntering) return;
  const int list = m_entry.getList(), index = m_entry.getIndex();
  m_bEntering = 0;
  closeTroopCommandWindow();
  const std::vector<KRVCPoint> route = m_entry.getRoutePoints();
  m_world.issueTroopCommand(list, index, m_routeEnd.x, m_routeEnd.y, 2, m_world.isInterceptOn(list, index) ? 2 : 0, 0, 0,
                            false, &route);
  // The control order goes only to a troop that is still alive.
  if (m_world.findLiveTroop(list, index) != nullptr)
    m_world.issueTroopCommand(list, index, makeTroopControlOrder(KRVCControlAutomatic, std::clamp(stance, 0, kTroopStanceCount - 1)));
  m_entry.endTroopCommand();
  m_world.setRouteEntryActive(false);
}

// Goes back one step. From these target modes it clears the marks, takes off the last route step
// and returns to route mode; from the route or the command window it takes off a step, or ends the
// entry when there is none left.
void KRVCMapWindow::cancelOrderStep() {
  const int mode = m_entry.getCommandMode();
  if ((mode >= 1 && mode <= 5) || (mode >= 7 && mode <= 9)) {
    m_world.clearHexMarkAll(0x0028);
    closeTroopCommandWindow();
    m_routeEnd = m_entry.removeRouteStep();
    m_entry.setCommandMode(KRVCOrderEntry::ModeRoute);
    return;
  }
  if (mode == KRVCOrderEntry::ModeRoute || mode == KRVCOrderEntry::ModeCommandWindow) {
    closeTroopCommandWindow();
    if (!m_entry.getRouteSteps().empty()) {
      m_routeEnd = m_entry.removeRouteStep();
      m_entry.setCommandMode(KRVCOrderEntry::ModeRoute);
    } else {
      m_entry.endTroopCommand();
      m_bEntering = 0;
      m_world.setRouteEntryActive(false);
    }
  }
}

// Gives up the entire entry from whichever mode it is in, without sending an order. m_entry is
// ended only if it is active, so calling this with nothing entered does no harm.
void KRVCMapWindow::dropOrderEntry() {
  closeTroopCommandWindow();
  if (m_entry.isActive()) m_entry.endTroopCommand();
  m_entry.setCommandMode(KRVCOrderEntry::ModeNone);
  m_bEntering = 0;
  m_routeEnd = {-1, -1};
  m_world.setRouteEntryActive(false);
}

void KRVCMapWindow::selectTroop(int list, int index) {
  const KRVCTroop* t = m_world.findTroop(list, index);
  if (!t) return;
  const bool own = KRVCGame::countryOfList(list) == m_world.getLocalCountry();
  if (own && m_bEntering) {
    // With the route emptied, cancelOrderStep finds no step left in route or command window mode
    // and ends the old entry, which lets the new one start below.
    m_entry.clearRoute();
    cancelOrderStep();
    refreshMap();
  }
  blinkHex(t->m_col, t->m_row);
  if (own && !m_bEntering) startOrderEntry(list, index);
}

// Opens production in one of three ways: the modeless window when the clock doesn't run by the
// commanding rule, the modal dialog while the clock waits for the local country, or a request to
// the game thread. Without a local country nothing happens.
void KRVCMapWindow::onBuildingCommand(int col, int row) {
  const int local = m_world.getLocalCountry();
  if (local < 0) return;
  // At clock 0 with the initial production rule on, the modal dialog is used even though the
  // commanding rule is off.
  const bool initial = m_world.isRuleOn(kRuleInitialProduction) && m_world.getGameStatus().m_clock == 0 &&
                       m_host.isWaitingForLocalCountry();
  if (!m_world.isRuleOn(kRuleClockWhileCommanding) && !initial) {
    m_host.openProductionWindow(col, row, local);
    return;
  }
  if (m_host.isWaitingForLocalCountry()) {
    if (runProductionDialog(col, row) == 1) {
      if (KRVCHexMask* mask = m_world.getRedrawMask()) {
        // With the storage rule on only this hex is marked for redrawing, without it the entire
        // map.
        if (m_world.isRuleOn(kRuleStorage)) mask->setBit(col, row);
        else mask->setAll();
      }
      m_host.refreshAllViews();
      render();
      present();
    }
    return;
  }
  // The clock isn't waiting for this player, so the request is left with the game thread through
  // the host.
  m_host.requestBuildingCommand(col, row);
}

int KRVCMapWindow::runProductionDialog(int col, int row) {
  KRVCProductionModalDialog dialog(this, m_world, *this, m_world.getLocalCountry(), col, row);
  dialog.create();
  return dialog.getResult();
}

// Gives -1 when the dialog ended without a choice.
int KRVCMapWindow::choosePack(int weapon, int currentPack) {
  KRVCArmChangeDialog dialog(this, weapon, currentPack);
  dialog.create();
  return dialog.getResult() == 1 ? dialog.m_chosenPack : -1;
}

// Posted, so the sender can return before the map hides or destroys the command window. Fast sits
// in the low word and intercept in the high one; both set give 65537.
void KRVCMapWindow::postTroopCommand(int code, bool fast, bool intercept) {
  PostMessageA(m_hWnd, WM_MAP_TROOP_COMMAND, static_cast<WPARAM>(code), (fast ? 1 : 0) | (intercept ? 1 : 0) << 16);
}

void KRVCMapWindow::postAutoMove(int stance) { PostMessageA(m_hWnd, WM_MAP_AUTO_MOVE, static_cast<WPARAM>(stance), 0); }
