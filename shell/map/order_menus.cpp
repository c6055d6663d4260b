/*
 * Builds the owner-drawn popup menus for unit, board and target choices and paints their rows. An
 * item is packed into one 32-bit value that is both recorded in the order entry's popup list and
 * attached to its menu row, so the command id leads back to the list position and the painter can
 * unpack list and index. The unit and board constructors recurse for carriers, which gives a tree
 * of menus. Painting enters at one object and descends to the level that holds the row.
 */
#include "shell/map/order_menus.h"

#include <cstdio>
#include <cstring>

#include "engine/orders/order_entry.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/menu.h"
#include "world/model/locked_buildings.h"
#include "windows/common/owner_drawn_menu.h"
#include "world/model/game.h"

namespace {

constexpr UINT kFirstCommand = 40200;
constexpr int kMaxItems = 99;

}  // namespace

KRVCOrderMenu::KRVCOrderMenu(const KRVCOrderMenuContext& context, Kind kind, bool ownsHandle)
    : m_context(context), m_kind(kind), m_hMenu(CreatePopupMenu()), m_bOwnsHandle(ownsHandle) {}

// Destroying a menu destroys its popups, so the levels below drop only their objects.
KRVCOrderMenu::~KRVCOrderMenu() {
  m_submenus.clear();
  if (m_bOwnsHandle && m_hMenu) DestroyMenu(m_hMenu);
}

// The item is recorded first because the position the order entry returns fixes the command id:
// position 3 gives 40203. From position 99 on, the entry has been given the item but no row is
// added. With MF_OWNERDRAW the last argument is not a string: Windows keeps the value and hands it
// back as itemData, which drawItem unpacks.
void KRVCOrderMenu::appendItem(std::uint32_t item, UINT flags) {
  const int position = m_context.entry->addMenuTroop(menuItemList(item), menuItemIndex(item));
  if (position >= kMaxItems) return;
  AppendMenuA(m_hMenu, MF_OWNERDRAW | flags, kFirstCommand + static_cast<UINT>(position),
              reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(item)));
}

void KRVCOrderMenu::appendHeader(const char* text) { AppendMenuA(m_hMenu, MF_STRING | MF_DISABLED | MF_GRAYED, kFirstCommand, text); }

void KRVCOrderMenu::appendSeparator() { AppendMenuA(m_hMenu, MF_SEPARATOR, 0, nullptr); }

// Only a carrier of the local country qualifies, so a foreign one stays a plain row and its load
// is not listed. The list code is validated before a country is derived from it.
bool KRVCOrderMenu::isCarrierWithCargo(std::uint32_t item) const {
  const int list = menuItemList(item);
  if (!KRVCGame::isValidListCode(list) || KRVCGame::countryOfList(list) != m_context.world->getLocalCountry()) return false;
  const KRVCTroop* t = m_context.world->findTroop(list, menuItemIndex(item));
  return t && t->hasFlag(KRVCTroop::Carrying);
}

// Passengers are packed with the carrier's own list code. A troop that is not found gives an empty
// list.
std::vector<std::uint32_t> KRVCOrderMenu::cargoOf(std::uint32_t item) const {
  std::vector<std::uint32_t> out;
  const int list = menuItemList(item);
  const KRVCTroop* t = m_context.world->findTroop(list, menuItemIndex(item));
  if (!t) return out;
  // A passenger lost aboard keeps its link until its record is taken again: it is no cargo.
  for (const int index : m_context.world->getCargoIndexes(list, *t)) out.push_back(menuItem(list, index));
  return out;
}

KRVCUnitMenu::KRVCUnitMenu(const KRVCOrderMenuContext& context, const std::vector<std::uint32_t>& U,
                           const std::vector<std::uint32_t>& S, bool ownsHandle)
    : KRVCOrderMenu(context, Unit, ownsHandle) {
  // The counter is shared by the nested constructor calls on a thread. At 8 a carrier becomes a
  // plain row, which ends the recursion.
  static thread_local int depth = 0;  // cargo links come from files: no endless nesting
  // Submenus copy the context with its refusal text, so the depth test keeps the line on the top
  // level.
  if (depth == 0 && m_context.productionRefusal != nullptr) {
    appendHeader(m_context.productionRefusal);
    if (!U.empty() || !S.empty()) appendSeparator();
  }
  auto submenuOrItem = [&](std::uint32_t item, bool blockedBy) {
    if (depth < 8 && isCarrierWithCargo(item) && !blockedBy) {
      ++depth;
      auto sub = std::make_unique<KRVCUnitMenu>(m_context, std::vector<std::uint32_t>{item}, cargoOf(item), false);
      --depth;
      appendSubmenuRow<KRVCOrderMenu>(m_hMenu, item, std::move(sub), m_submenus);
    } else {
      appendItem(item, menuItemList(item) == kMenuProduction && m_context.productionGreyed ? MF_GRAYED : 0);
    }
  };
  for (const std::uint32_t item : U) {
    // The carrier of a submenu is itself the first line of that submenu: it is then plain.
    bool inSubmenu = false;
    // A submenu for carrier A with cargo B and C is built with U = {A} and S = {B, C}. S.front()
    // is B, which is found in A's cargo, so A becomes a plain row. Without this test A would open
    // itself again, level after level, up to the depth limit.
    if (!S.empty() && menuItemList(S.front()) == menuItemList(item))
      for (const std::uint32_t c : cargoOf(item)) inSubmenu |= c == S.front();
    submenuOrItem(item, inSubmenu);
  }
  if (!U.empty() && !S.empty()) appendSeparator();
  for (const std::uint32_t item : S) submenuOrItem(item, false);
}

KRVCBoardMenu::KRVCBoardMenu(const KRVCOrderMenuContext& context, const std::vector<std::uint32_t>& Q,
                             const std::vector<std::uint32_t>& R, bool needAmmunition, bool header, bool ownsHandle)
    : KRVCOrderMenu(context, Board, ownsHandle), m_bNeedAmmunition(needAmmunition) {
  static thread_local int depth = 0;
  if (header) appendHeader("搭載先の部隊を選択してください");
  auto submenuOrItem = [&](std::uint32_t item, bool blocked) {
    if (depth < 8 && isCarrierWithCargo(item) && !blocked) {
      ++depth;
      auto sub = std::make_unique<KRVCBoardMenu>(m_context, std::vector<std::uint32_t>{item}, cargoOf(item), m_bNeedAmmunition,
                                                 false, false);
      --depth;
      appendSubmenuRow<KRVCOrderMenu>(m_hMenu, item, std::move(sub), m_submenus);
    } else {
      // A carrier that opens a submenu is not tested here. It is tested as the first row inside
      // that submenu, where it can be chosen or appears greyed.
      appendItem(item, mayChoose(item) ? 0 : MF_DISABLED | MF_GRAYED);
    }
  };
  for (const std::uint32_t item : Q) {
    bool inSubmenu = false;
    if (!R.empty() && menuItemList(R.front()) == menuItemList(item))
      for (const std::uint32_t c : cargoOf(item)) inSubmenu |= c == R.front();
    submenuOrItem(item, inSubmenu);
  }
  if (!R.empty()) {
    appendSeparator();
    for (const std::uint32_t item : R) submenuOrItem(item, false);
  }
}

// The candidate must exist, have alive state 1 and accept the troop the order entry holds at this
// moment. The ammunition test counts only if the menu was built with it, and submenus inherit that
// setting.
bool KRVCBoardMenu::mayChoose(std::uint32_t item) const {
  const KRVCTroop* t = m_context.world->findTroop(menuItemList(item), menuItemIndex(item));
  if (!t || t->getAliveState() != 1) return false;
  if (!t->canTakeAboard(m_context.entry->getList(), m_context.entry->getIndex(), false)) return false;
  return !m_bNeedAmmunition || t->hasSupplyAmmo();
}

void KRVCTargetMenu::createAttackMenu(const std::vector<std::uint32_t>& items) {
  // The first item alone picks the heading, so a list is expected to hold one sort of target. An
  // empty list counts as code 0 and gets the troop heading.
  const int first = items.empty() ? 0 : menuItemList(items.front());
  appendHeader(first == 8 || first == 9 ? "攻撃目標を選択してください" : "攻撃する部隊を選択してください");
  for (const std::uint32_t item : items) appendItem(item, 0);
}

void KRVCTargetMenu::createSupplyMenu(const std::vector<std::uint32_t>& items) {
  appendHeader("補給をうける目標を選択してください");
  for (const std::uint32_t item : items) appendItem(item, 0);
}

bool KRVCOrderMenu::drawItem(const DRAWITEMSTRUCT& item) const {
  // For menu rows Windows passes the menu's handle in hwndItem, so a mismatch means the row
  // belongs to another level.
  if (reinterpret_cast<HMENU>(item.hwndItem) != m_hMenu) return drawInLevels(m_submenus, item);
  const KRVCGame& world = *m_context.world;
  const KRVCMenuRowPainter row(item, m_context.font, DT_NOPREFIX | DT_SINGLELINE);
  HDC dc = row.dc();
  auto nameText = [&](const char* s) { row.text(s, 18, 242); };
  auto countText = [&](const char* s) { row.text(s, 244, 258); };
  const std::uint32_t value = static_cast<std::uint32_t>(item.itemData);
  const int list = menuItemList(value), index = menuItemIndex(value);
  char text[64];
  const KRVCGameTables* data = world.getGameTables();
  if (list == kMenuProduction) {
    if (m_context.productionGreyed) SetTextColor(dc, PALETTERGB(128, 128, 128));
    nameText("生産");
  } else if (const std::optional<KRVCBuilding> b = list == 8 ? copyBuilding(world, index) : std::nullopt) {
    if (data && b->m_land < data->lands.size()) nameText(data->lands[b->m_land].name);
    std::snprintf(text, sizeof text, "%2d", b->m_durability);
    countText(text);
  } else if (const std::optional<KRVCPillbox> box = list == 9 ? copyPillbox(world, index) : std::nullopt) {
    const int pillbox = world.getTables().getSpecialLand(KRVCWorldTables::PillboxLand);
    if (data && pillbox >= 0 && pillbox < static_cast<int>(data->lands.size())) nameText(data->lands[pillbox].name);
    std::snprintf(text, sizeof text, "%2d", box->m_durability);
    countText(text);
  } else if (const KRVCTroop* t = KRVCGame::isValidListCode(list) ? world.findTroop(list, index) : nullptr) {
    if (data && m_context.category && t->m_weapon < data->weapons.size())
      row.icon(m_context.category, data->weapons[t->m_weapon].getIconCode(data->weapons), KRVCGame::countryOfList(list));
    // The precision caps the read at the field's size, so a name that fills the array without a
    // terminator is not overrun.
    std::snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof t->m_name), t->m_name);
    nameText(text);
    const int units = t->getFineUnits();
    std::snprintf(text, sizeof text, "%2d", units);
    countText(text);
    const int countdown = t->m_countdown;
    // The buffer still holds the unit count. Clearing it lets the last test tell whether a state
    // wrote a countdown.
    text[0] = 0;
    if (t->m_actionState == 24 || t->m_actionState == 25) {
      // Name and count are already drawn, so only the countdown column turns grey.
      SetTextColor(dc, PALETTERGB(128, 128, 128));
      std::snprintf(text, sizeof text, "生産 %4dc", countdown);
    } else if (t->hasFlag(KRVCTroop::Stored) && t->m_actionState == 9) {
      const int maxStrength = world.getTables().getUnitsPerTroop(t->m_weapon) * world.getTables().getStrengthPerUnit(t->m_weapon);
      // Adds the steps still to come to the current countdown: a tenth of full strength, rounded
      // up, for each unit missing below 9. With full strength 45, 6 units and a countdown of 4,
      // (45 + 9) / 10 = 5, 5 * (9 - 6) = 15, and the row shows 19. From 9 units up nothing is
      // added.
      const int more = 10 - units > 1 ? ((maxStrength + 9) / 10) * (9 - units) : 0;
      // A weapon of one machine per troop is repaired in the building; the others get machines back.
      const bool repaired = world.getTables().getUnitsPerTroop(t->m_weapon) == 1;
      std::snprintf(text, sizeof text, repaired ? "修理 %4dc" : "補充 %4dc", countdown + more);
    } else if (t->hasFlag(KRVCTroop::Stored) && t->m_actionState == 8) {
      std::snprintf(text, sizeof text, "補給 %4dc", countdown);
    } else if (t->hasFlag(KRVCTroop::Stored) && t->m_actionState == 11) {
      std::snprintf(text, sizeof text, "武装 %4dc", countdown);
    } else if (t->hasFlag(KRVCTroop::Carried) && t->m_actionState == 28) {
      std::snprintf(text, sizeof text, "補給 %4dc", countdown);
    }
    if (text[0]) row.text(text, 265, 337);
  }
  return true;
}
