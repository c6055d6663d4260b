// The map editor's one document: the game data and the one map being edited, with the tool state
// the editor's windows share. Windows change the map only through the operations declared here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/document/document_host.h"
#include "editor/document/records.h"
#include "world/data/game_tables.h"
#include "world/files/map_file.h"
#include "world/model/game.h"
#include "world/model/hex_geometry.h"
#include "world/model/hex_mask.h"

// The path with every "/" made "\", the one separator of the paths the editor shows and stores
// ("/" is never the second byte of a double-byte character, so the bytes can be swapped one by one).
std::string toStoredSeparators(std::string path);

// Everything of the map being edited; a copy of it is a complete snapshot.
struct KRVMECMapState {
  KRVMECMapState();

  std::uint8_t present = 0;  // 1 once a map was created, opened or imported
  KRVCMapInfo info;
  std::array<KRVCMapCountry, kEditorSides> countries{};
  KRVCRuleValues rules{};
  std::vector<KRVCMapHex> hexes;         // room for 128 x 128; index col + row x width
  std::vector<KRVMECCellRecord> cells;   // same indexing
  std::vector<std::uint16_t> marks;      // highlight bits of the map window, never saved
  std::vector<KRVCMapLabel> labels;      // 500 slots
  std::array<int, kEditorSides> troopCounts{};
  std::array<std::vector<KRVCTroop>, kEditorSides> troops;  // 1000 slots each
  std::array<KRVCProductType, kEditorSides> productTypes{};
};

enum class KRVMECDataLoad { Files, None };

class KRVMECDocument : public KRVCGameData {
 public:
  static constexpr int kMaxSize = KRVCMapInfo::kMaxSize;
  static constexpr int kLabelSlots = kMapLabelSlots;
  static constexpr int kTroopSlots = kMapTroopSlots;
  static constexpr int kMaxTroopLimit = 999;
  // The day limits the game plays: 1 to 99 days.
  static constexpr int kMaxDayLimit = 99;
  static constexpr int kNewMapSize = 64;

  // Loads the game data from dataFolder (the program folder when empty) and reads TroopListOption.
  // A data file that cannot be read ends the construction with the loader's qkCError*.
  // With KRVMECDataLoad::None the tables stay empty for the caller to fill (tests).
  explicit KRVMECDocument(const std::string& dataFolder = std::string(), KRVMECDataLoad load = KRVMECDataLoad::Files);
  ~KRVMECDocument() override;
  // A start-up that ends before the editor runs leaves the settings as it found them.
  void leaveSettingsUnwritten() { m_bOwnsSettings = false; }

  void setHost(KRVMECDocumentHost* host) { m_pHost = host ? host : &m_noHost; }
  KRVCGameTables& tables() { return *m_pGameTables; }
  // Where the data files were read; empty for the program folder.
  const std::string& getDataFolder() const { return m_dataFolder; }
  const KRVCGameTables& tables() const { return *m_pGameTables; }

  // --- The map's records.
  KRVMECMapState& map() { return m_map; }
  const KRVMECMapState& map() const { return m_map; }
  int getWidth() const { return m_map.info.m_width; }
  int getHeight() const { return m_map.info.m_height; }
  KRVCMapSize getMapSize() const { return {getWidth(), getHeight()}; }
  bool isOnMap(int col, int row) const { return ::isOnMap(col, row, getMapSize()); }
  KRVCMapHex& hex(int col, int row) { return m_map.hexes[index(col, row)]; }
  const KRVCMapHex& hex(int col, int row) const { return m_map.hexes[index(col, row)]; }
  KRVMECCellRecord& cell(int col, int row) { return m_map.cells[index(col, row)]; }
  const KRVMECCellRecord& cell(int col, int row) const { return m_map.cells[index(col, row)]; }
  KRVCTroop& troop(int side, int slot) { return m_map.troops[side][slot]; }
  const KRVCTroop& troop(int side, int slot) const { return m_map.troops[side][slot]; }
  int getTroopCount(int side) const { return m_map.troopCounts[side]; }
  KRVCMapLabel& label(int slot) { return m_map.labels[slot]; }
  const KRVCMapLabel& label(int slot) const { return m_map.labels[slot]; }
  KRVCHexMask* getRedrawMask() { return m_pRedrawMask.get(); }
  const std::string& getFileName() const { return m_fileName; }
  // The name is kept with "\" separators, as the system stores paths.
  void setFileName(const std::string& name) { m_fileName = toStoredSeparators(name); }

  // --- Tables, looked up safely: an index outside a table reads an all-zero record.
  const KRVCLand& land(int t) const;
  int landCategory(int t) const { return land(t).category; }
  bool isBuildingLand(int t) const { return landCategory(t) > KRVCLandStructure; }
  // Null for an index outside the weapon table.
  const KRVCWeapon* weapon(int w) const;
  int getSeaLand() const { return tables().specialLands.sea; }

  // --- Queries and small updates.
  std::uint8_t getRuleValue(int option) const { return m_map.rules.options[option]; }
  bool isStacking() const { return getRuleValue(KRVCRuleStacking) != 0; }
  int getTroopLimit(int side) const { return m_map.countries[side].troopLimit; }
  int countPlacedTroops(int side) const;
  bool isAllied(int a, int b) const;
  bool takesPart(int side) const { return m_map.countries[side].control != 0; }
  // Ids 200-219 are user slots; any other id not naming a built-in type reads the all-zero record.
  const KRVCProductType& getProductType(int id) const;
  const KRVCProductType& getMapProductType(int side) const { return m_map.productTypes[side]; }
  void setMapProductType(int side, const KRVCProductType& type) { m_map.productTypes[side] = type; }
  void setRuleSet(int slot, const KRVCRuleSet& set);

  // The layer a troop of the weapon takes: its domain under the stacking rule, else layer 0.
  int layerOf(int weaponIndex) const;
  int effectiveLayer(int layer) const { return isStacking() ? layer : 0; }
  bool getCellTroop(int col, int row, int layer, KRVMECTroopRef& out) const;
  void setCellTroop(int col, int row, int layer, int listPlusOne, int slot);
  bool hasStoredTroopMark(int col, int row) const { return cell(col, row).storedMark != 0; }

  // Labels.
  int getCellLabel(int col, int row) const { return isOnMap(col, row) ? cell(col, row).label : 0; }
  bool isLabelInUse(int slot) const { return m_map.labels[slot].m_text[0] != 0; }
  int getLabelCount() const;
  int findLabel(int col, int row) const;
  int addLabel(const KRVCMapLabel& label);
  // Text longer than a label holds is cut at a character boundary. Empties the undo and redo lists:
  // their cell records carry label numbers.
  void setLabel(int col, int row, const char* text, int kind);
  void deleteLabel(int col, int row);
  void clearLabels();
  void rebuildLabelIndex();

  void rebuildTroopCellIndex();
  // The stacking rule is about to be switched off: the lowest troop of each hex moves to layer 0
  // and the troops above it are deleted. Switched on: the troop in layer 0 moves to its domain.
  void collapseStacks();
  void spreadStacks();
  void rebuildCargoLinks();

  // Menu targets of the map window's troop menu: list code | index << 16.
  void clearMenuTargets() { m_menuTargets.clear(); }
  int addMenuTarget(int listCode, int index);
  void getMenuTarget(int position, int& listCode, int& index) const;

  // Tool state.
  void setEditMode(KRVMECEditMode mode);
  KRVMECEditMode getEditMode() const { return m_editMode; }
  bool isTerrainPaintMode() const { return m_editMode == KRVMECEditTerrain && terrainTool != KRVMECToolCopy; }
  bool isLinearTerrainSelected() const;
  bool hasNoTroopOnMap() const;
  bool hasNoStoredTroop() const;

  // --- New, open and save.
  void newMap();
  // Reads a map or intermediate file. A file that is missing, not a map, damaged or that uses
  // weapons the weapon table lacks is refused with a box; the document then stays as it was.
  bool openMap(const char* path);
  // Write through a temporary file renamed over the old one. A failure is reported in a box and
  // gives false; the file name then stays as it was.
  bool saveMap(const char* path);
  bool saveIntermediate(const char* path);
  bool isIntermediateFileName() const { return hasFileNameEnding("krt"); }
  bool isMapFileName() const { return hasFileNameEnding("krm"); }
  // The map as a map file holds it (production types as stored, info magic as held).
  KRVCMapData toMapData() const;
  // The production type a side takes part with in a map file saved now (see saveMap).
  KRVCProductType productTypeToSave(int side) const;
  void refreshMapProductTypes();
  void refreshTroopValues();
  // False when a troop in use of the map has a weapon the weapon table does not hold.
  bool areAllWeaponsKnown(const KRVCMapData& map) const;

  // --- Terrain editing. The palette selection gives terrain, owner and image.
  bool paintTerrain(int col, int row);
  bool paintLinearTerrain(int col, int row, int directionBits);
  void addRoadBits(int col, int row, int directionBits);
  bool deleteRoad(int col, int row);
  void copyCells(KRVCPoint corner1, KRVCPoint corner2, KRVCPoint destination);
  bool deleteStoredTroops(int col, int row);
  void normalizeCells();
  void relinkRoadBits();
  void relinkRiverBits();
  int getDefaultMissileKind(int owner) const;
  bool isPlainLandCell(int col, int row) const;
  bool isOrdinaryTerrain(int land) const;
  bool isOrdinaryTerrainCell(int col, int row) const { return isOrdinaryTerrain(hex(col, row).land); }
  // The neighbour in direction d bounded by the map, or (-1, -1).
  KRVCPoint neighbour(int col, int row, int direction) const;

  // --- Undo and redo.
  void pushCellUndo(int col, int row);
  void pushTroopUndo(int col, int row, int side, int slot);
  void pushCargoUndo(int side, int slot);
  void clearUndo() { m_undo.clear(); }
  void clearRedo() { m_redo.clear(); }
  void clearHistory() { clearUndo(); clearRedo(); }
  void undo();
  void redo();
  bool canUndo() const { return !m_undo.empty(); }
  bool canRedo() const { return !m_redo.empty(); }

  // --- Troops.
  int getMoveCost(int col, int row, int moveType) const;
  bool canPlaceWeapon(int col, int row, int weaponIndex) const;
  int placePaletteTroop(int col, int row, int mode) { return placeTroop(col, row, troopPaletteSide, troopPaletteWeapon, mode); }
  int placeTroop(int col, int row, int side, int weaponIndex, int mode);
  // -1 when all 1000 slots of the side are taken.
  int addTroop(int side, int weaponIndex);
  int getNextTroopIndex(int side) const;
  void deleteTroop(int side, int slot, bool record, bool group);
  // The troop becomes its weapon's transform and moves to the new weapon's layer, in one undo
  // step. False, with nothing changed, when it has no transform or that layer of its hex is taken.
  bool transformTroop(int side, int slot);
  void clearTroopTree(int side, int slot);
  void deleteAllTroops(int side);
  void renumberTroops();
  bool canStoreInBuilding(int col, int row, int side, int weaponIndex, bool countCapacity) const;
  std::vector<KRVMECTroopRef> collectStoredTroops(int col, int row) const;
  // The editor's forms of the troop's carrying rules, on the document's lists.
  bool canCarry(const KRVCTroop& carrier, int carryClass, int side) const;
  bool canCarryWeapon(const KRVCTroop& carrier, int side, int weaponIndex) const;
  bool addCarried(KRVCTroop& carrier, int side, int slot);
  // record: each cargo troop's old place goes into the undo list first.
  void moveCarriedWith(const KRVCTroop& carrier, int side, bool record = false);
  // Ammunition and fuel of the pack; the transform weapon's larger stock counts too.
  void setTroopPack(KRVCTroop& troop, int pack) const;
  int getFullStrength(int weaponIndex) const;

  // --- Map check and resize.
  void checkMap(std::vector<KRVMECMapCheckItem>& out) const;
  // The map check's production type part alone: the sides taking part that would produce nothing.
  void checkProductTypes(std::vector<KRVMECMapCheckItem>& out) const;
  // anchor 0..8: anchor % 3 horizontal (left, centre, right), anchor / 3 vertical.
  void resizeMap(int width, int height, int anchor);

  // --- Import of sibling map formats.
  // Detects the format, converts the file and finishes the import. An unrecognised, missing or
  // unreadable file is refused with a box and the document stays as it was.
  bool importSeriesMapFile(const char* path);
  void clearForImport();
  // Runs the converter of the detected format on the cleared document; false when the file could
  // not be converted.
  bool importSeriesMap(const char* path);
  void finishImport();
  // The converters, one per format, on the cleared document; false when the file was refused.
  bool importQXMAPOld(const char* path, int version);
  bool importKWMAPOld(const char* path, int version);
  bool importKWMAP(const char* path, int version);
  bool importKR7Map(const char* path, int version);
  bool importKRVERMINAText(const char* path, int version);
  bool importQXMAP(const char* path, int version);
  bool importVK3Scenario(const char* path, int version);
  bool importJ6Map(const char* path, int version);
  bool importJMap(const char* path, int version);

  // Tool state the windows share (the windows post their own notices when they change it).
  KRVMECTerrainChoice terrainChoice;
  int troopPaletteWeapon = 0;
  int troopPaletteSide = 0;
  KRVMECTerrainTool terrainTool = KRVMECToolPen;
  KRVMECTroopTool troopTool = KRVMECTroopPlace;
  KRVMECPenSize penSize = KRVMECPenSingle;
  KRVMECDrawMode drawMode = KRVMECDrawMap;
  std::uint8_t pickFlag = 0;
  std::uint8_t pasteFlag = 0;
  std::uint8_t busyFlags = 0;
  std::uint8_t saved = 0;
  std::uint8_t viewFlags[5] = {0, 0, 1, 1, 1};
  int troopListOption = -1;

 private:
  int index(int col, int row) const { return col + row * getWidth(); }
  bool hasFileNameEnding(const char* ending) const;
  void resetRedrawMask();
  void markRedraw(int col, int row);
  void clearMapArrays();
  bool writeMapData(const char* path, KRVCMapData data);
  void removeBuildingAt(int col, int row);
  void applyUndoList(std::vector<KRVMECUndoRecord>& from, std::vector<KRVMECUndoRecord>& to);
  KRVMECUndoRecord captureRecord(const KRVMECUndoRecord& like) const;
  void applyRecord(const KRVMECUndoRecord& record);
  void deleteTroopGuarded(int side, int slot, bool record, bool group, int depth);
  void clearTroopTreeGuarded(int side, int slot, int depth);
  void moveCarriedGuarded(const KRVCTroop& carrier, int side, bool record, int depth);
  const KRVCTroop* cargoOf(const KRVCTroop& carrier, int side, int cargoSlot) const;
  void loadEditorTables();
  // clearForImport in two halves: what the converters write (the map information, sides, hexes and
  // labels), and what an imported file replaces beside it (troops, cell records, marks, undo steps).
  void clearConvertedParts();
  void clearUnconvertedParts();
  // Brings whatever a converter wrote inside the limits of the document's records.
  void sanitizeImport();
  // Helpers of the converters.
  void setHexLand(KRVCMapHex& h, int land) const;
  void addImportedLabel(const char* text, std::size_t maxText, int col, int row, int kind);
  bool importQXMAPCommon(const char* path, bool newer);
  bool importKWMAPCommon(const char* path, bool newer);

  KRVMECMapState m_map;
  std::string m_fileName;
  std::unique_ptr<KRVCHexMask> m_pRedrawMask;
  std::vector<KRVMECUndoRecord> m_undo;
  std::vector<KRVMECUndoRecord> m_redo;
  std::vector<std::uint32_t> m_menuTargets;
  KRVMECEditMode m_editMode = KRVMECEditTerrain;
  KRVMECDocumentHost m_noHost;
  KRVMECDocumentHost* m_pHost = &m_noHost;
  bool m_bOwnsSettings = false;  // the settings were read, so they are written back
};
