// The owner-drawn menu tree of the map window that lists what a cell holds: the troops on its
// layers, the building with its stored troops, carriers with their cargo, and the placement
// choices. Each item stands for a target (list code | index << 16) kept in the document's menu
// target list; its command id is the first target command + the target's position there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/win_types.h"
#include "platform/ui/control_structs.h"
#include "world/model/point.h"

class KRVMECDocument;

enum KRVMECTroopMenuKind { KRVMECTroopMenuPlace = 0, KRVMECTroopMenuSelect = 1, KRVMECTroopMenuDelete = 2 };

// List codes beyond the troop lists 0-7.
enum KRVMECMenuItemCode { kMenuItemCell = 1000, kMenuItemPlaceHere = 1001, kMenuItemEmbark = 1002, kMenuItemStore = 1003 };

constexpr std::uint32_t menuTarget(int code, int index) {
  return static_cast<std::uint32_t>(code & 0xFFFF) | (static_cast<std::uint32_t>(index & 0xFFFF) << 16);
}
constexpr int menuTargetCode(std::uint32_t target) { return static_cast<int>(target & 0xFFFF); }
constexpr int menuTargetIndex(std::uint32_t target) { return static_cast<int>(target >> 16); }
// The cell item's index: column in the low byte, row in the high byte.
constexpr int cellItemIndex(int col, int row) { return (col & 0xFF) | ((row & 0xFF) << 8); }

// The width of a troop's item (icon, name and units) and the height of every item of the tree.
constexpr int kTroopMenuItemWidth = 274;
constexpr int kTroopMenuItemHeight = 18;
// Where an item's text starts, right of the icon column.
constexpr int kTroopMenuTextLeft = 18;
// Targets per tree: the ids above them belong to the other menu commands, so a cell with more
// listable items shows the first ones only.
constexpr int kTroopMenuMaxTargets = 99;

struct KRVMECTroopMenuContext {
  KRVMECDocument* doc = nullptr;
  KRVCPoint cell{-1, -1};
  int kind = KRVMECTroopMenuPlace;
  UINT firstCommand = 40200;
  HFONT font = nullptr;       // item texts
  HBITMAP category = nullptr; // 16 x 16 troop icons by icon code and side + 1
};

class KRVMECTroopMenu {
 public:
  KRVMECTroopMenu(const KRVMECTroopMenuContext& context, const std::vector<std::uint32_t>& leading,
                  const std::vector<std::uint32_t>& items, bool ownsHandle = true);
  ~KRVMECTroopMenu();
  KRVMECTroopMenu(const KRVMECTroopMenu&) = delete;
  KRVMECTroopMenu& operator=(const KRVMECTroopMenu&) = delete;

  HMENU getHandle() const { return m_hMenu; }
  int getKind() const { return m_context.kind; }
  // Draws the item when it belongs to this level or one below; false when none has it.
  bool drawItem(const DRAWITEMSTRUCT& item) const;
  // The width of an item: a troop's the full row; the building's and the placement choices' only
  // what their text needs, so that a level without troops is no wider than its words.
  int itemWidth(std::uint32_t target) const;

 private:
  void appendItem(std::uint32_t target);
  void addSubmenu(std::uint32_t target);
  bool hasSubmenu(std::uint32_t target) const;
  std::vector<std::uint32_t> submenuItems(std::uint32_t target) const;
  // The text of an item that is not a troop ("" for a cell off the map).
  std::string itemText(std::uint32_t target) const;

  KRVMECTroopMenuContext m_context;
  HMENU m_hMenu = nullptr;
  bool m_bOwnsHandle;
  std::vector<std::unique_ptr<KRVMECTroopMenu>> m_submenus;
};

struct KRVCTroop;
// The troop's units: its strength per unit of the weapon, rounded up (0 for an unknown weapon).
int troopUnits(const KRVMECDocument& doc, const KRVCTroop& troop);
