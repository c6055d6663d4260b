// The owner-drawn popup menus of the map: the unit menu (what stands on a hex, carriers with their
// cargo as submenus, and production), the board menu (carriers to board, or arms-change
// partners) and the target menu (attack, fire or supply targets). An item is a u32
// index << 16 | list code (8 a building, 9 a pillbox, 1000 production with index col | row << 8);
// its command id is 40200 + its position in the order entry's popup troop list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/control_structs.h"
#include "platform/core/win_types.h"

class KRVCGame;
class KRVCOrderEntry;

constexpr int kMenuProduction = 1000;
constexpr int kMenuItemWidth = 328;
constexpr int kMenuItemHeight = 18;

inline std::uint32_t menuItem(int list, int index) {
  return static_cast<std::uint32_t>(index) << 16 | static_cast<std::uint32_t>(list & 0xFFFF);
}
inline int menuItemList(std::uint32_t item) { return static_cast<int>(item & 0xFFFF); }
inline int menuItemIndex(std::uint32_t item) { return static_cast<int>(item >> 16); }

// What the menus draw with and where they record their items.
struct KRVCOrderMenuContext {
  KRVCGame* world = nullptr;
  KRVCOrderEntry* entry = nullptr;
  HFONT font = nullptr;
  HBITMAP category = nullptr;  // the class icons, 16 x 16
  bool productionGreyed = false;
  // Why the clicked building of the local side offers no production (null: it does, or it is none).
  const char* productionRefusal = nullptr;
};

class KRVCOrderMenu {
 public:
  enum Kind { Unit, Board, Target };
  virtual ~KRVCOrderMenu();
  HMENU getHandle() const { return m_hMenu; }
  // Draws the item when it belongs to this menu or one of its submenus.
  bool drawItem(const DRAWITEMSTRUCT& item) const;

 protected:
  KRVCOrderMenu(const KRVCOrderMenuContext& context, Kind kind, bool ownsHandle);
  void appendItem(std::uint32_t item, UINT flags);
  void appendHeader(const char* text);
  void appendSeparator();
  bool isCarrierWithCargo(std::uint32_t item) const;
  std::vector<std::uint32_t> cargoOf(std::uint32_t item) const;

  KRVCOrderMenuContext m_context;
  Kind m_kind;
  HMENU m_hMenu;
  bool m_bOwnsHandle;
  std::vector<std::unique_ptr<KRVCOrderMenu>> m_submenus;
};

class KRVCUnitMenu : public KRVCOrderMenu {
 public:
  // U: the hex's items, S: the items stationed in its building.
  KRVCUnitMenu(const KRVCOrderMenuContext& context, const std::vector<std::uint32_t>& U, const std::vector<std::uint32_t>& S,
               bool ownsHandle = true);
};

class KRVCBoardMenu : public KRVCOrderMenu {
 public:
  KRVCBoardMenu(const KRVCOrderMenuContext& context, const std::vector<std::uint32_t>& Q, const std::vector<std::uint32_t>& R,
                bool needAmmunition, bool header, bool ownsHandle = true);

 private:
  bool mayChoose(std::uint32_t item) const;
  bool m_bNeedAmmunition;
};

class KRVCTargetMenu : public KRVCOrderMenu {
 public:
  explicit KRVCTargetMenu(const KRVCOrderMenuContext& context) : KRVCOrderMenu(context, Target, true) {}
  void createAttackMenu(const std::vector<std::uint32_t>& items);
  void createSupplyMenu(const std::vector<std::uint32_t>& items);
};
