// New map, opening a map or intermediate file, and writing both kinds. A file is read and checked
// whole before the document is touched, so a refused file leaves the map being edited as it was.
#include <algorithm>
#include <cstring>

#include "editor/document/document.h"
#include "framework/base/error.h"
#include "platform/core/message_box.h"
#include "world/data/names.h"
#include "world/files/content_check.h"

// Works on its own copy, so the caller's string stays as it was: "a/b" comes back as "a\b", and
// backslashes already there are kept.
std::string toStoredSeparators(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

namespace {

constexpr std::size_t kMapMessageBytes = 512;
constexpr char kNewMapName[] = "新規マップ";
constexpr char kCaptionNotice[] = "注意";
constexpr char kUnknownWeaponText[] = "本製品に含まれていない兵器データが使用されています。";
constexpr char kUnreadableText[] = "マップファイルを読み込めませんでした。";

// Clears the whole field first, so no old bytes remain behind a short text, and copies at most
// size - 1 bytes, so the last one is always a terminator. A longer text is cut. The size must be
// at least 1, as size - 1 would wrap at 0.
void copyText(char* out, std::size_t size, const char* text) {
  std::memset(out, 0, size);
  std::strncpy(out, text, size - 1);
}

// True when a carried troop's chain of carriers runs in a circle.
bool hasCarrierCycle(const std::vector<KRVCTroop>& list) {
  const int n = static_cast<int>(list.size());
  for (int i = 0; i < n; ++i) {
    int at = i;
    // Walks up from troop i until it reaches one that is not carried or not in use.
    for (int steps = 0; list[at].m_inUse != 0 && list[at].hasFlag(KRVCTroop::Carried); ++steps) {
      const int c = list[at].m_carrier;
      // Links count from 1, so 0 or a number past the list names no carrier and ends the chain
      // without a circle.
      if (c == 0 || c > n) break;
      // A chain without repeats has at most n troops, so more steps than that mean one was met
      // twice. Two troops carrying each other (n = 2) are reported at steps = 3.
      if (steps > n) return true;
      at = c - 1;
    }
  }
  return false;
}

}  // namespace

// Empties the arrays over their full capacity, not just the part the current map uses. The map
// information, countries, rules and production types are left to the caller.
void KRVMECDocument::clearMapArrays() {
  std::fill(m_map.hexes.begin(), m_map.hexes.end(), KRVCMapHex{});
  std::fill(m_map.cells.begin(), m_map.cells.end(), KRVMECCellRecord{});
  std::fill(m_map.marks.begin(), m_map.marks.end(), 0);
  clearLabels();
  for (int side = 0; side < kEditorSides; ++side) {
    m_map.troopCounts[side] = 0;
    std::fill(m_map.troops[side].begin(), m_map.troops[side].end(), KRVCTroop{});
  }
}

// Also the first step of openMap, which then lays the file's content over these defaults.
void KRVMECDocument::newMap() {
  m_map.info = KRVCMapInfo{};
  std::memcpy(m_map.info.m_magic, kMapFileMagic, kMapMagicLength);
  m_map.info.m_width = kNewMapSize;
  m_map.info.m_height = kNewMapSize;
  m_map.info.m_dayLimit = 99;
  copyText(m_map.info.m_name, sizeof(m_map.info.m_name), kNewMapName);
  m_map.rules = tables().ruleSets[0].values;
  for (int side = 0; side < kEditorSides; ++side) {
    KRVCMapCountry& c = m_map.countries[side];
    c = KRVCMapCountry{};
    copyText(c.name, sizeof(c.name), getCountryColorName(side));
    c.troopLimit = 99;
    m_map.productTypes[side] = getProductType(0);
  }
  // Must come before the sea is laid, because it resets the hexes to blank records.
  clearMapArrays();
  const int sea = getSeaLand();
  for (int i = 0; i < kNewMapSize * kNewMapSize; ++i) {
    m_map.hexes[i].land = static_cast<std::uint8_t>(sea);
    // The picture is stored beside the terrain in each hex, so both have to be set together.
    m_map.hexes[i].image = land(sea).image;
  }
  resetRedrawMask();
  // Undo records hold troops and hexes of the map just replaced.
  clearHistory();
  // A new map belongs to no file until writeMapData succeeds and sets the name.
  m_fileName.clear();
  m_map.present = 1;
}

// Looks at the map passed in, not at the document, so openMap can call it before changing
// anything. Slots not in use are skipped, as their weapon number has no meaning; a map without
// troops passes.
bool KRVMECDocument::areAllWeaponsKnown(const KRVCMapData& map) const {
  for (const auto& list : map.troops)
    for (const KRVCTroop& t : list) {
      if (t.m_inUse == 0) continue;
      const KRVCWeapon* w = weapon(t.m_weapon);
      if (w == nullptr || !w->isIncluded()) return false;
    }
  return true;
}

bool KRVMECDocument::openMap(const char* path) {
  // Receives everything the reader loads; up to the call of newMap, the checks work on this copy
  // alone.
  KRVCMapData data;
  KRVCMapFileDescriptor reader;
  reader.assign(&data);
  HWND owner = m_pHost->getOwnerWindow();
  auto refuse = [owner](const std::string& text) {
    MessageBoxA(owner, text.c_str(), kCaptionNotice, MB_OK | MB_ICONEXCLAMATION);
    return false;
  };
  if (!reader.readFile(path)) return refuse(reader.getError().empty() ? kUnreadableText : reader.getError());

  if (!areAllWeaponsKnown(data)) return refuse(kUnknownWeaponText);
  // Every index the rebuilds follow must name something that exists.
  const int w = data.info.m_width;
  const int h = data.info.m_height;
  for (const KRVCMapHex& x : data.hexes) {
    if (std::string reason = checkLandIndex(getTables(), x.land); !reason.empty()) return refuse(reason);
    // Owner 0 is nobody and 1 to 8 are the sides, so 9 is the first value refused.
    if (x.owner > kEditorSides) return refuse("建物の所属が正しくありません");
  }
  if (std::string reason = checkLabels(data.labels.data(), static_cast<int>(data.labels.size()), w, h); !reason.empty())
    return refuse(reason);
  for (const auto& list : data.troops) {
    std::string reason = checkTroopList(getTables(), list.data(), static_cast<int>(list.size()), w, h);
    // Tested only when the list check found nothing, so its more specific reason is kept. A circle
    // has to be refused because a walk up its carriers would have no end.
    if (reason.empty() && hasCarrierCycle(list)) reason = "部隊の搭載関係が正しくありません";
    if (!reason.empty()) return refuse(reason);
  }

  // The first change to the document; nothing below refuses the file any more. It also empties the
  // label and troop slots beyond the lists copied from the file.
  newMap();
  m_map.info = data.info;
  terminateText(m_map.info.m_name);
  endTextField(m_map.info.m_message, sizeof m_map.info.m_message, kMapMessageBytes);
  m_map.countries = data.countries;
  for (KRVCMapCountry& c : m_map.countries) {
    // A larger limit in the file is lowered without a message; smaller ones are taken as they are.
    c.troopLimit = std::min<std::uint16_t>(c.troopLimit, kMaxTroopLimit);
    terminateText(c.name);
  }
  m_map.rules = data.rules;
  // newMap laid sea over its default size. Without this, a smaller map would keep sea records
  // behind its last hex.
  std::fill(m_map.hexes.begin(), m_map.hexes.end(), KRVCMapHex{});
  std::copy(data.hexes.begin(), data.hexes.end(), m_map.hexes.begin());
  std::copy(data.labels.begin(), data.labels.end(), m_map.labels.begin());
  // The text may fill its field to the last byte in the file, so a terminator is forced there.
  for (auto& l : m_map.labels) l.m_text[sizeof(l.m_text) - 1] = 0;
  for (int side = 0; side < kEditorSides; ++side) {
    std::copy(data.troops[side].begin(), data.troops[side].end(), m_map.troops[side].begin());
    for (KRVCTroop& t : m_map.troops[side]) terminateText(t.m_name);
  }
  m_map.productTypes = data.productTypes;
  // An intermediate file stores no production types: a record without a name is none, and the side
  // takes the current definition of its type, as a map file saved from it will.
  for (int side = 0; side < kEditorSides; ++side)
    if (m_map.productTypes[side].name[0] == 0)
      m_map.productTypes[side] = getProductType(m_map.countries[side].productTypeId);

  rebuildLabelIndex();
  rebuildCargoLinks();
  rebuildTroopCellIndex();
  refreshTroopValues();
  resetRedrawMask();
  clearHistory();
  return true;
}

// Overwrites values taken from the file: each troop in use gets the full strength of its weapon,
// whatever strength was stored. The weapon numbers must be known by then, which openMap has
// checked.
void KRVMECDocument::refreshTroopValues() {
  for (int side = 0; side < kEditorSides; ++side)
    for (int i = 0; i < m_map.troopCounts[side]; ++i) {
      KRVCTroop& t = m_map.troops[side][i];
      if (t.m_inUse == 0) continue;
      t.m_strength = static_cast<std::uint8_t>(getFullStrength(t.m_weapon));
      // Sets the pack the troop already has, so that whatever setTroopPack derives from it is
      // renewed too.
      setTroopPack(t, t.m_pack);
    }
}

// Picks the definition for one side without changing the map; the map check uses it as well. A
// built-in type yields the current definition. A user type stored as "A" yields the current one
// while its slot is still named "A", and the stored one once the slot is named "B".
KRVCProductType KRVMECDocument::productTypeToSave(int side) const {
  const int id = m_map.countries[side].productTypeId;
  const KRVCProductType& current = getProductType(id);
  const KRVCProductType& stored = m_map.productTypes[side];
  // A user type renamed since the map was made is no longer the map's type: the stored one stays.
  // A stored record without a name is no definition at all, whatever the slot holds now.
  if (id >= KRVC_USER_PRODUCT_ID_BASE && stored.name[0] != 0 &&
      std::strncmp(current.name, stored.name, sizeof(current.name)) != 0)
    return stored;
  return current;
}

// Sides that take no part keep the record they have.
void KRVMECDocument::refreshMapProductTypes() {
  for (int side = 0; side < kEditorSides; ++side)
    if (takesPart(side)) m_map.productTypes[side] = productTypeToSave(side);
}

// Cuts the fixed arrays down to the part in use: a 40 x 30 map gives 1200 hexes. Troop slots below
// the count are copied even when not in use, because carrier links name troops by position and
// closing gaps would shift them.
KRVCMapData KRVMECDocument::toMapData() const {
  KRVCMapData data;
  data.info = m_map.info;
  data.countries = m_map.countries;
  data.rules = m_map.rules;
  data.hexes.assign(m_map.hexes.begin(), m_map.hexes.begin() + getWidth() * getHeight());
  data.labels.assign(m_map.labels.begin(), m_map.labels.begin() + getLabelCount());
  for (int side = 0; side < kEditorSides; ++side)
    data.troops[side].assign(m_map.troops[side].begin(), m_map.troops[side].begin() + m_map.troopCounts[side]);
  data.productTypes = m_map.productTypes;
  return data;
}

// Takes the data by value because the descriptor works on a pointer to it, and the caller's map
// must not be affected.
bool KRVMECDocument::writeMapData(const char* path, KRVCMapData data) {
  KRVCMapFileDescriptor writer;
  writer.assign(&data);
  try {
    writer.writeFile(path);
  } catch (qkCError* error) {
    error->report(m_pHost->getOwnerWindow(), nullptr);
    // The error arrives as a pointer, and whoever catches it has to delete it.
    delete error;
    return false;
  }
  // Set only after a successful write, so a failed save leaves the document under its earlier
  // name.
  m_fileName = path;
  return true;
}

bool KRVMECDocument::saveMap(const char* path) {
  // Has to run before toMapData, which copies the production types as they stand in the map.
  refreshMapProductTypes();
  return writeMapData(path, toMapData());
}

bool KRVMECDocument::saveIntermediate(const char* path) {
  KRVCMapData data = toMapData();
  // Changed in the copy only; the document keeps its own file mark.
  std::memcpy(data.info.m_magic, kIntermediateFileMagic, kMapMagicLength);
  // An intermediate file does not fix the production types; the map file takes them when saved.
  data.productTypes.fill(KRVCProductType{});
  return writeMapData(path, std::move(data));
}

// Compares bytes, so case matters. The name must be longer than the ending: "x.abc" has the ending
// ".abc", but ".abc" alone does not.
bool KRVMECDocument::hasFileNameEnding(const char* ending) const {
  const std::size_t n = std::strlen(ending);
  return m_fileName.size() > n && m_fileName.compare(m_fileName.size() - n, n, ending) == 0;
}
