// The document's construction, its table look-ups and the small queries and updates on the map.
#include "editor/document/document.h"

#include <algorithm>
#include <cstring>

#include "framework/base/error.h"
#include "framework/base/ini_key.h"
#include "platform/core/cp932.h"
#include "world/data/data_path.h"

namespace {

// Builds the document and keeps three linked views of the map in step: the troop and label lists,
// the cell records that point into them, and the cargo links between troops. Cells and cargo links
// hold slot + 1, so 0 means none. The lists are the source and the rebuild methods derive the rest
// from them. rebuildCargoLinks belongs before rebuildTroopCellIndex, which leaves out troops
// flagged as carried. Label edits clear the undo history and the saved flag, while table look-ups
// fall back to constant empty records.
constexpr qkCIniKey kTroopListOptionKey{"Environment", "TroopListOption"};

// The look-ups return references, so their fallbacks have static lifetime and stay valid after the
// call.
const KRVCLand kNoLand{};
const KRVCProductType kNoProductType{};

}  // namespace

// Each list gets its full size here, so slots can be indexed without growing a vector; a free slot
// is told by its contents, not by the list's length.
KRVMECMapState::KRVMECMapState()
    : hexes(static_cast<std::size_t>(kMapMaxHexes)),
      cells(static_cast<std::size_t>(kMapMaxHexes)),
      marks(static_cast<std::size_t>(kMapMaxHexes)),
      labels(kMapLabelSlots) {
  for (auto& list : troops) list.resize(kMapTroopSlots);
}

KRVMECDocument::KRVMECDocument(const std::string& dataFolder, KRVMECDataLoad load)
    : KRVCGameData(dataFolder, nullptr) {
  if (load == KRVMECDataLoad::Files) {
    // The tables must be loaded before the terrain choice below can look up its picture.
    loadEditorTables();
    // The first choice is terrain 0 with its own picture, whatever terrain the table puts first.
    terrainChoice.image = land(terrainChoice.land).image;
    troopListOption = kTroopListOptionKey.readInt(-1);
    // Set only after loading succeeded. With KRVMECDataLoad::None it stays false and the
    // destructor leaves the stored option alone.
    m_bOwnsSettings = true;
  }
}

KRVMECDocument::~KRVMECDocument() {
  if (m_bOwnsSettings) kTroopListOptionKey.writeInt(troopListOption);
}

void KRVMECDocument::loadEditorTables() {
  std::string base = m_dataFolder;
  // Only the local copy is filled in; m_dataFolder stays empty, which getDataFolder reports as the
  // program folder.
  if (base.empty()) makeDataPath(base, "", KRVCDataFolderProgram);
  auto path = [&base](const char* name) {
    std::string out;
    makeDataPathIn(out, base, name, KRVCDataFolderProgram);
    return out;
  };
  KRVCGameTables& t = tables();
  try {
    t.loadLands(path("land.dat").c_str());
    t.products.loadProductTypes(path("producttype.dat").c_str());
    t.products.loadUserProductTypes(path("productutype.dat").c_str());
    t.ruleSets.loadRuleSets(base);
    t.anthems.loadAnthems(path("anthem.lst").c_str());
    t.loadArmaments(path("warm.dat").c_str());
    t.loadWeapons(path("weapon.dat").c_str());
  } catch (qkCFileError* error) {
    // A file that exists but cannot be read is named in its own box, so the start never ends silently.
    error->report(nullptr, nullptr);
    // The error was thrown as a pointer, so this handler owns it. The one thrown in its place
    // carries no text, as the box has already been shown, and it ends the constructor, so the
    // destructor never runs and no setting is written.
    delete error;
    throw new qkCError(0, static_cast<const char*>(nullptr));
  }
}

const KRVCLand& KRVMECDocument::land(int t) const {
  const auto& lands = tables().lands;
  return t >= 0 && t < static_cast<int>(lands.size()) ? lands[t] : kNoLand;
}

const KRVCWeapon* KRVMECDocument::weapon(int w) const {
  const auto& weapons = tables().weapons;
  return w >= 0 && w < static_cast<int>(weapons.size()) ? &weapons[w] : nullptr;
}

// Counts only slots whose m_inUse is exactly 1, while the other queries here accept any nonzero
// value. It stops at troopCounts, which must therefore be current.
int KRVMECDocument::countPlacedTroops(int side) const {
  int n = 0;
  for (int i = 0; i < m_map.troopCounts[side]; ++i) n += m_map.troops[side][i].m_inUse == 1 ? 1 : 0;
  return n;
}

// Bit b of a's mask decides: a mask of 5 allies a with sides 0 and 2. Only a's mask is read, so
// the answer for (b, a) can differ if the two masks disagree.
bool KRVMECDocument::isAllied(int a, int b) const {
  return a == b || (m_map.countries[a].alliance & (1 << b)) != 0;
}

// User ids are offset by the base: with a base of 200, id 203 reads user slot 3.
const KRVCProductType& KRVMECDocument::getProductType(int id) const {
  const KRVCProductLibrary& products = tables().products;
  if (id >= KRVC_USER_PRODUCT_ID_BASE) {
    const int slot = id - KRVC_USER_PRODUCT_ID_BASE;
    return slot < static_cast<int>(products.user().size()) ? products.user()[slot] : kNoProductType;
  }
  return id >= 0 && id < static_cast<int>(products.builtIn().size()) ? products.builtIn()[id] : kNoProductType;
}

void KRVMECDocument::setRuleSet(int slot, const KRVCRuleSet& set) {
  if (slot < 0 || slot >= KRVC_RULE_SET_COUNT) return;
  KRVCRuleSet& to = tables().ruleSets[slot];
  to.name = set.name;
  to.date = set.date;
  to.time = set.time;
  to.values = set.values;
}

// The domain is capped at the last layer so that it can index a cell's layer arrays. An unknown
// weapon gives layer 0.
int KRVMECDocument::layerOf(int weaponIndex) const {
  const KRVCWeapon* w = weapon(weaponIndex);
  return isStacking() && w ? std::min<int>(w->domain, kEditorLayers - 1) : 0;
}

// Leaves out untouched when it returns false. A list value of 2 means side 1, since 0 is kept for
// an empty layer.
bool KRVMECDocument::getCellTroop(int col, int row, int layer, KRVMECTroopRef& out) const {
  if (!isOnMap(col, row)) return false;
  const KRVMECCellRecord& c = cell(col, row);
  const int l = effectiveLayer(layer);
  const int v = c.layerList[l];
  if (v == 0) return false;
  // Values from 100 up name second lists, which the editor never writes.
  out.side = v >= 100 ? v - 100 : v - 1;
  out.slot = c.layerSlot[l];
  return true;
}

// Passing 0 as listPlusOne empties the layer, as getCellTroop reads it. Without stacking every
// layer number leads to layer 0.
void KRVMECDocument::setCellTroop(int col, int row, int layer, int listPlusOne, int slot) {
  if (!isOnMap(col, row)) return;
  KRVMECCellRecord& c = cell(col, row);
  const int l = effectiveLayer(layer);
  c.layerList[l] = static_cast<std::uint16_t>(listPlusOne);
  c.layerSlot[l] = static_cast<std::uint16_t>(slot);
}

// Gives the highest slot in use plus one, not the number of labels: with only slots 0 and 4 in use
// it returns 5.
int KRVMECDocument::getLabelCount() const {
  for (int i = kLabelSlots - 1; i >= 0; --i)
    if (isLabelInUse(i)) return i + 1;
  return 0;
}

int KRVMECDocument::findLabel(int col, int row) const {
  for (int i = 0; i < kLabelSlots; ++i)
    if (isLabelInUse(i) && m_map.labels[i].m_col == col && m_map.labels[i].m_row == row) return i;
  return -1;
}

// Fills the first free slot and returns it, or -1 when none is left. The cell's label number is
// left to the caller.
int KRVMECDocument::addLabel(const KRVCMapLabel& label) {
  for (int i = 0; i < kLabelSlots; ++i) {
    if (isLabelInUse(i)) continue;
    m_map.labels[i] = label;
    m_map.labels[i].m_text[sizeof(label.m_text) - 1] = 0;
    return i;
  }
  return -1;
}

void KRVMECDocument::setLabel(int col, int row, const char* text, int kind) {
  if (!isOnMap(col, row) || text == nullptr || text[0] == 0) return;
  KRVCMapLabel label;
  const std::string cut = cp932::truncate(text, sizeof(label.m_text) - 1);
  std::memcpy(label.m_text, cut.data(), cut.size());
  label.m_col = static_cast<std::uint8_t>(col);
  label.m_row = static_cast<std::uint8_t>(row);
  label.m_kind = static_cast<std::uint8_t>(kind);
  const int existing = findLabel(col, row);
  if (existing >= 0) {
    const KRVCMapLabel& old = m_map.labels[existing];
    // An unchanged label returns before the history is cleared, so confirming the same text costs
    // no undo steps and does not mark the map as changed.
    if (std::memcmp(old.m_text, label.m_text, sizeof label.m_text) == 0 && old.m_kind == label.m_kind) return;
    m_map.labels[existing] = label;
  } else {
    const int slot = addLabel(label);
    cell(col, row).label = static_cast<std::uint16_t>(slot + 1);
  }
  clearHistory();
  markRedraw(col, row);
  saved = 0;
}

// Removes the first label on the hex and closes the gap in the list. One pass also renumbers the
// cells: n does not advance at the removed slot, so after removing slot 2 the label in slot 3 gets
// number 3, which is right once it has moved down to slot 2.
void KRVMECDocument::deleteLabel(int col, int row) {
  int removed = -1;
  int n = 1;
  for (int i = 0; i < kLabelSlots; ++i) {
    const KRVCMapLabel& l = m_map.labels[i];
    if (isLabelInUse(i) && l.m_col == col && l.m_row == row && removed < 0) {
      if (isOnMap(col, row)) cell(col, row).label = 0;
      m_map.labels[i] = KRVCMapLabel{};
      removed = i;
    } else {
      if (isLabelInUse(i) && isOnMap(l.m_col, l.m_row)) cell(l.m_col, l.m_row).label = static_cast<std::uint16_t>(n);
      ++n;
    }
  }
  if (removed < 0) return;
  std::move(m_map.labels.begin() + removed + 1, m_map.labels.end(), m_map.labels.begin() + removed);
  // The shift leaves the last slot holding a second copy of its label, so it is emptied.
  m_map.labels.back() = KRVCMapLabel{};
  // Recorded cell records hold the old label numbers.
  clearHistory();
  markRedraw(col, row);
  saved = 0;
}

// Empties the list only; the label numbers in the cells stay as they are.
void KRVMECDocument::clearLabels() { std::fill(m_map.labels.begin(), m_map.labels.end(), KRVCMapLabel{}); }

// Writes numbers but never clears one, so stale numbers must be removed from the cells first. If
// two labels share a hex, the later slot wins.
void KRVMECDocument::rebuildLabelIndex() {
  for (int i = 0; i < kLabelSlots; ++i) {
    const KRVCMapLabel& l = m_map.labels[i];
    if (isLabelInUse(i) && isOnMap(l.m_col, l.m_row)) cell(l.m_col, l.m_row).label = static_cast<std::uint16_t>(i + 1);
  }
}

// Recounts each side's troops, then enters them in the cells. Old cell entries are not cleared
// here. The stacking rule and the weapon table must already be in place, because layerOf picks the
// layer from them. Troops falling on the same layer of a hex overwrite each other, and the last
// one entered stays.
void KRVMECDocument::rebuildTroopCellIndex() {
  for (int side = 0; side < kEditorSides; ++side) {
    int count = 0;
    for (int i = kTroopSlots - 1; i >= 0; --i) {
      if (m_map.troops[side][i].m_inUse != 0) {
        count = i + 1;
        break;
      }
    }
    m_map.troopCounts[side] = count;
    for (int i = 0; i < count; ++i) {
      const KRVCTroop& t = m_map.troops[side][i];
      if (t.m_inUse == 0 || !isOnMap(t.m_col, t.m_row)) continue;
      if (t.hasFlag(KRVCTroop::Stored)) {
        cell(t.m_col, t.m_row).storedMark = 1;
      } else if (!t.hasFlag(KRVCTroop::Carried)) {
        setCellTroop(t.m_col, t.m_row, layerOf(t.m_weapon), side + 1, i);
      }
    }
  }
}

// Uses its own count of slots rather than troopCounts, so it can run before rebuildTroopCellIndex.
void KRVMECDocument::rebuildCargoLinks() {
  for (int side = 0; side < kEditorSides; ++side) {
    auto& list = m_map.troops[side];
    int high = 0;
    for (int i = kTroopSlots - 1; i >= 0; --i) {
      if (list[i].m_inUse != 0) {
        high = i + 1;
        break;
      }
    }
    // The cargo lists are made again from the carried troops' carrier links alone. Whatever else a
    // file holds there (links of free slots, cargo of a troop not marked as carrying) is dropped:
    // kept, it could name a slot beyond the troops saved or close a cycle, and the saved map would
    // be refused by the editor and the game alike.
    for (KRVCTroop& t : list) {
      std::fill(std::begin(t.m_cargo), std::end(t.m_cargo), 0);
      t.m_flags &= static_cast<std::uint16_t>(~KRVCTroop::Carrying);
      if (t.m_inUse == 0) t.m_carrier = 0;
    }
    for (int i = 0; i < high; ++i) {
      KRVCTroop& t = list[i];
      if (t.m_inUse == 0 || !t.hasFlag(KRVCTroop::Carried)) continue;
      // A carrier link that names no troop in use is not followed: the troop is not carried.
      const int c = t.m_carrier;
      // The link is slot + 1: 5 names slot 4. Refused are no link, one past the last used slot,
      // the troop itself and a free slot.
      if (c == 0 || c > high || c - 1 == i || list[c - 1].m_inUse == 0) {
        t.m_flags &= static_cast<std::uint16_t>(~KRVCTroop::Carried);
        t.m_carrier = 0;
        continue;
      }
      KRVCTroop& carrier = list[c - 1];
      // Takes the first free cargo place, so a carrier's cargo ends up in slot order whatever
      // order the file had.
      for (auto& slot : carrier.m_cargo) {
        if (slot == 0) {
          slot = static_cast<std::uint16_t>(i + 1);
          carrier.m_flags |= KRVCTroop::Carrying;
          break;
        }
      }
    }
  }
}

// Packs the list code into the low 16 bits and the index into the high 16: code 3 with index 7
// becomes 0x00070003. The returned position is what getMenuTarget takes.
int KRVMECDocument::addMenuTarget(int listCode, int index) {
  m_menuTargets.push_back(static_cast<std::uint32_t>(listCode & 0xFFFF) | static_cast<std::uint32_t>(index) << 16);
  return static_cast<int>(m_menuTargets.size()) - 1;
}

// A position outside the list gives code 0 and index 0.
void KRVMECDocument::getMenuTarget(int position, int& listCode, int& index) const {
  const std::uint32_t v = position >= 0 && position < static_cast<int>(m_menuTargets.size()) ? m_menuTargets[position] : 0;
  listCode = static_cast<int>(v & 0xFFFF);
  index = static_cast<int>(v >> 16);
}

// The mode is stored before the host is told, so a host that asks for it sees the new one. m_pHost
// is never null, as setHost replaces null with m_noHost.
void KRVMECDocument::setEditMode(KRVMECEditMode mode) {
  m_editMode = mode;
  m_pHost->onEditModeChanged();
}

bool KRVMECDocument::isLinearTerrainSelected() const {
  const int c = landCategory(terrainChoice.land);
  return c == KRVCLandRiver || c == KRVCLandDeepRiver || c == KRVCLandFrozenRiver || c == KRVCLandRoad;
}

// Carried and stored troops do not count as being on the map. Like hasNoStoredTroop, it relies on
// troopCounts being current.
bool KRVMECDocument::hasNoTroopOnMap() const {
  for (int side = 0; side < kEditorSides; ++side)
    for (int i = 0; i < m_map.troopCounts[side]; ++i) {
      const KRVCTroop& t = m_map.troops[side][i];
      if (t.m_inUse != 0 && !t.hasFlag(KRVCTroop::Carried) && !t.hasFlag(KRVCTroop::Stored)) return false;
    }
  return true;
}

bool KRVMECDocument::hasNoStoredTroop() const {
  for (int side = 0; side < kEditorSides; ++side)
    for (int i = 0; i < m_map.troopCounts[side]; ++i) {
      const KRVCTroop& t = m_map.troops[side][i];
      if (t.m_inUse != 0 && t.hasFlag(KRVCTroop::Stored)) return false;
    }
  return true;
}

KRVCPoint KRVMECDocument::neighbour(int col, int row, int direction) const {
  KRVCPoint p;
  getNeighbourHex(p, col, row, direction, getMapSize());
  return p;
}

// The mask takes the map's size, so it must be made again when that changes. The minimum of 1
// keeps its dimensions positive while the map has no size.
void KRVMECDocument::resetRedrawMask() {
  m_pRedrawMask = std::make_unique<KRVCHexMask>(std::max(1, getWidth()), std::max(1, getHeight()));
  m_pRedrawMask->setAll();
}

// Does nothing until resetRedrawMask has made the first mask.
void KRVMECDocument::markRedraw(int col, int row) {
  if (m_pRedrawMask) m_pRedrawMask->setBit(col, row);
}
