/*
 * Builds and draws a tree of owner-drawn popup menus for one map cell. Each level is a
 * KRVMECTroopMenu, and its constructor recurses: a target with something below it becomes a nested
 * menu, headed by that same target as a plain row. Every level gets a copy of the context, so all
 * of them register their rows in the same document's target list, and the position there fixes the
 * command id. Drawing and measuring start from the packed target alone and read the document
 * again, so the document must outlive the tree.
 */
#include "editor/windows/map/troop_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "editor/document/document.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/menu.h"
#include "windows/common/owner_drawn_menu.h"

namespace {

bool isTroopCode(int code) { return code >= 0 && code < kEditorSides; }

}  // namespace

KRVMECTroopMenu::KRVMECTroopMenu(const KRVMECTroopMenuContext& context, const std::vector<std::uint32_t>& leading,
                                 const std::vector<std::uint32_t>& items, bool ownsHandle)
    : m_context(context), m_hMenu(CreatePopupMenu()), m_bOwnsHandle(ownsHandle) {
  // Leading rows never open a submenu, even for a carrier. This lets addSubmenu repeat a target as
  // the heading of its own submenu without recursing on it forever.
  for (std::uint32_t target : leading) appendItem(target);
  if (!leading.empty() && !items.empty()) AppendMenuA(m_hMenu, MF_SEPARATOR, 0, nullptr);
  for (std::uint32_t target : items) {
    if (hasSubmenu(target)) addSubmenu(target);
    else appendItem(target);
  }
}

// Destroying the top level's menu destroys every popup below it, so the levels below only drop
// their objects.
KRVMECTroopMenu::~KRVMECTroopMenu() {
  m_submenus.clear();
  if (m_bOwnsHandle && m_hMenu) DestroyMenu(m_hMenu);
}

void KRVMECTroopMenu::appendItem(std::uint32_t target) {
  KRVMECDocument& doc = *m_context.doc;
  // With firstCommand 40200, position 98 gets id 40298. Position 99 and above get no row, which
  // keeps the ids clear of the commands from 40300 on.
  const int position = doc.addMenuTarget(menuTargetCode(target), menuTargetIndex(target));
  if (position >= kTroopMenuMaxTargets) return;
  // For an owner-drawn item the last argument is no string but a value that Windows hands back as
  // itemData, which drawItem unpacks.
  AppendMenuA(m_hMenu, MF_OWNERDRAW, m_context.firstCommand + static_cast<UINT>(position),
              reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(target)));
}

bool KRVMECTroopMenu::hasSubmenu(std::uint32_t target) const {
  const int code = menuTargetCode(target);
  if (code == kMenuItemCell) return true;
  if (!isTroopCode(code)) return false;
  const KRVMECDocument& doc = *m_context.doc;
  const KRVCTroop& t = doc.troop(code, menuTargetIndex(target));
  // The flag alone opens a submenu; if no cargo link proves usable, it may hold just the heading
  // row.
  if (t.hasFlag(KRVCTroop::Carrying)) return true;
  return m_context.kind == KRVMECTroopMenuPlace && code == doc.troopPaletteSide &&
         doc.canCarryWeapon(t, code, doc.troopPaletteWeapon);
}

std::vector<std::uint32_t> KRVMECTroopMenu::submenuItems(std::uint32_t target) const {
  const KRVMECDocument& doc = *m_context.doc;
  const int code = menuTargetCode(target), index = menuTargetIndex(target);
  std::vector<std::uint32_t> items;
  if (code == kMenuItemCell) {
    const KRVCPoint c = m_context.cell;
    for (const KRVMECTroopRef& r : doc.collectStoredTroops(c.x, c.y)) items.push_back(menuTarget(r.side, r.slot));
    // The store item carries on the cell target's index, while the embark item below carries the
    // carrier's slot. Its side needs no place in the target, as it must equal the palette side.
    if (m_context.kind == KRVMECTroopMenuPlace && doc.getRuleValue(KRVCRuleStoring) &&
        doc.canStoreInBuilding(c.x, c.y, doc.troopPaletteSide, doc.troopPaletteWeapon, true))
      items.push_back(menuTarget(kMenuItemStore, index));
    return items;
  }
  const KRVCTroop& t = doc.troop(code, index);
  // Links are slot + 1 with 0 for none, so 5 means slot 4 of the carrier's own side. Links beyond
  // the slot count are skipped.
  for (std::uint16_t cargo : t.m_cargo)
    if (cargo != 0 && cargo <= KRVMECDocument::kTroopSlots) items.push_back(menuTarget(code, cargo - 1));
  if (m_context.kind == KRVMECTroopMenuPlace && code == doc.troopPaletteSide &&
      doc.canCarryWeapon(t, code, doc.troopPaletteWeapon))
    items.push_back(menuTarget(kMenuItemEmbark, index));
  return items;
}

void KRVMECTroopMenu::addSubmenu(std::uint32_t target) {
  // Cargo links come from the map file: a cycle must not recurse without end.
  static thread_local int depth = 0;
  // The depth counts the levels now under construction; past the limit a carrier is listed as a
  // plain row.
  if (depth > KRVMECDocument::kTroopSlots / 10) {
    appendItem(target);
    return;
  }
  ++depth;
  auto sub = std::make_unique<KRVMECTroopMenu>(m_context, std::vector<std::uint32_t>{target}, submenuItems(target), false);
  --depth;
  appendSubmenuRow(m_hMenu, target, std::move(sub), m_submenus);
}

bool KRVMECTroopMenu::drawItem(const DRAWITEMSTRUCT& item) const {
  // For menu items hwndItem holds the menu's handle, not a window.
  if (reinterpret_cast<HMENU>(item.hwndItem) != m_hMenu) return drawInLevels(m_submenus, item);
  const KRVMECDocument& doc = *m_context.doc;
  const KRVCMenuRowPainter row(item, m_context.font, DT_NOPREFIX);
  const std::uint32_t target = static_cast<std::uint32_t>(item.itemData);
  const int code = menuTargetCode(target), index = menuTargetIndex(target);
  auto draw = [&](const char* s) { row.text(s, kTroopMenuTextLeft, 242); };
  if (!isTroopCode(code)) {
    draw(itemText(target).c_str());
  } else if (index < KRVMECDocument::kTroopSlots) {
    const KRVCTroop& t = doc.troop(code, index);
    if (const KRVCWeapon* w = doc.weapon(t.m_weapon); w && m_context.category)
      row.icon(m_context.category, w->getIconCode(doc.tables().weapons), code);
    // The precision and the extra byte cope with a name that fills its field without a terminator.
    char name[sizeof t.m_name + 1] = {};
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof t.m_name), t.m_name);
    draw(name);
    char units[16];
    std::snprintf(units, sizeof units, "%2d", troopUnits(doc, t));
    row.text(units, 244, 258);
  }
  return true;
}

std::string KRVMECTroopMenu::itemText(std::uint32_t target) const {
  const KRVMECDocument& doc = *m_context.doc;
  switch (menuTargetCode(target)) {
    case kMenuItemPlaceHere: return "ここに配置";
    case kMenuItemEmbark: return "ここに搭載";
    case kMenuItemStore: return "ここに収納";
    case kMenuItemCell: {
      const KRVCPoint c = m_context.cell;
      if (!doc.isOnMap(c.x, c.y)) return {};
      const KRVCLand& land = doc.land(doc.hex(c.x, c.y).land);
      return std::string(land.name, strnlen(land.name, sizeof land.name));
    }
    default: return {};
  }
}

int KRVMECTroopMenu::itemWidth(std::uint32_t target) const {
  if (isTroopCode(menuTargetCode(target))) return kTroopMenuItemWidth;
  const std::string text = itemText(target);
  // Stays zero for empty text or without a DC, giving 18 + 0 + 4 = 22; a 50 pixel text gives 72.
  RECT r{0, 0, 0, 0};
  if (HDC dc = CreateCompatibleDC(nullptr)) {
    HGDIOBJ previous = m_context.font ? SelectObject(dc, m_context.font) : nullptr;
    if (!text.empty()) DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_NOPREFIX | DT_SINGLELINE | DT_CALCRECT);
    if (previous) SelectObject(dc, previous);
    DeleteDC(dc);
  }
  // The text's own margin on the right as on the left of the icon column.
  constexpr int kRightMargin = 4;
  return std::min(kTroopMenuItemWidth, kTroopMenuTextLeft + static_cast<int>(r.right - r.left) + kRightMargin);
}

int troopUnits(const KRVMECDocument& doc, const KRVCTroop& troop) {
  const KRVCWeapon* w = doc.weapon(troop.m_weapon);
  if (!w || w->strengthPerUnit == 0) return 0;
  // Strength 25 at 10 per unit gives 34 / 10 = 3 units, and 30 also gives 3.
  return (troop.m_strength + w->strengthPerUnit - 1) / w->strengthPerUnit;
}
