// Saved games: written through a temporary file renamed over the old one, read whole into a
// staging copy and checked before the world takes it, so a refused file changes nothing.
#include "world/files/saved_game.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "framework/app/application.h"
#include "platform/core/message_box.h"
#include "world/data/data_path.h"
#include "world/files/content_check.h"
#include "world/files/memory_file.h"
#include "world/model/game.h"
#include "world/model/record_stream.h"

namespace {

// Comes to 2401, the limit handed to readStoredCount for the statistics section.
constexpr int kMaxHourStats = 100 * 24 + 1;  // the longest game is 99 days

// Two 16-bit fields make up the 4 bytes that saveGame announces as this section's record size. The
// order in transfer is the order in the file, so swapping the calls would exchange column and row
// in existing saves.
struct ViewOrigin {
  std::int16_t col = 0;
  std::int16_t row = 0;
  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(col);
    io.field(row);
  }
};

// The rule block has no record description of its own: its 40 bytes are its fields.
struct RuleBlock {
  // readSavedGame copies these bytes straight over a KRVCRuleValues, and saveGame writes 40 bytes
  // straight from one, so that type has to stay plain data of at least 40 bytes.
  std::uint8_t bytes[40] = {};
  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(bytes);
  }
};

// Carries one product type as raw bytes from readStoredRecord to KRVCProductType::fromBytes.
// saveGame needs no such record, because it writes the result of toBytes directly.
struct ProductTypeRecord {
  std::uint8_t bytes[KRVC_PRODUCT_TYPE_SIZE] = {};
  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(bytes);
  }
};

// A saved game as read, before the world takes it.
struct SavedGameImage {
  KRVCMapInfo info;
  KRVCGameStatus status;
  std::array<KRVCCountry, 8> countries{};
  KRVCRuleValues rules{};
  // Row by row: the hex at col, row is entry col + row * width.
  std::vector<KRVCMapCell> cells;
  KRVCRandomPool pool;
  std::vector<KRVCBuilding> buildings;
  std::vector<KRVCMapLabel> labels;
  std::vector<KRVCPillbox> pillboxes;
  std::vector<KRVCHourStats> stats;
  // One list a country. These hold just the records the file stored, so an index is good only
  // below the list's size, unlike in the world, where a list has kTroopsPerList records.
  std::array<std::vector<KRVCTroop>, 8> first;
  std::array<std::vector<KRVCTroop>, 8> second;
  ViewOrigin view;
  std::array<KRVCProductType, 8> productTypes{};
  KRVCCommandQueue queue;
};

// Reads a section of one record. The record size comes from the file, not from R, and is passed on
// to readStoredRecord together with the target.
template <class R>
void readSection(qkCFile& file, R& out, const char* what) {
  const std::int32_t size = readStoredRecordSize(file, what);
  readStoredRecord(file, size, out);
}

// Reads one size, one count and then that many records, appending them one at a time. Three
// buildings are thus stored as 54, 3 and three records; a count of 0 leaves the vector empty.
template <class R>
void readCountedSection(qkCFile& file, std::vector<R>& out, std::int32_t max, const char* what) {
  const std::int32_t size = readStoredRecordSize(file, what);
  const std::int32_t count = readStoredCount(file, max, what);
  out.clear();
  for (std::int32_t i = 0; i < count; ++i) readStoredRecord(file, size, out.emplace_back());
}

// Moves past n bytes by reading them into a throwaway buffer. n must not be negative, as the
// conversion to size_t would turn it into an enormous length.
void skipBytes(qkCFile& file, std::int32_t n) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
  file.readExact(bytes.data(), static_cast<DWORD>(n));
}

KRVCProductType toProductType(const ProductTypeRecord& record) { return KRVCProductType::fromBytes(record.bytes); }

// Reads the magic and sections 1 to 3; the version, or -1 for a magic not accepted.
int readHead(qkCFile& file, bool network, KRVCMapInfo& info, KRVCGameStatus& status, std::array<KRVCCountry, 8>& countries) {
  char magic[16];
  file.readExact(magic, sizeof(magic));
  const int version = checkSavedGameMagic(magic, network);
  // Nothing past the 16 bytes has been read at this point. The callers tell this result apart from
  // a thrown error, and each refuses the file in its own way.
  if (version < 0) return -1;
  readSection(file, info, "マップ情報");
  // Has to come before the callers multiply the two to size their cells: it bounds the product by
  // kMaxSize squared and rules out zero and negative sizes.
  if (info.m_width < 1 || info.m_width > KRVCMapInfo::kMaxSize || info.m_height < 1 || info.m_height > KRVCMapInfo::kMaxSize)
    refuseStoredData("マップの大きさが正しくありません（1～128）");
  readSection(file, status, "ゲーム状態");
  // A single size leads all eight country records, so it is read once, outside the loop.
  const std::int32_t size = readStoredRecordSize(file, "陣営");
  for (auto& country : countries) {
    readStoredRecord(file, size, country);
    // Versions 1 and 2 kept the music number in a byte.
    if (version <= 2) country.m_bgm = country.m_oldBgm;
  }
  return version;
}

// Returns the first reason to refuse the game, or an empty string when every check passes. It must
// run before dropStrayStationing and before the world is filled, since both use the building
// positions, list codes and slot indexes checked here as array indexes without testing them again.
std::string checkImage(const KRVCWorldTables& tables, const SavedGameImage& g) {
  const int w = g.info.m_width;
  const int h = g.info.m_height;
  // -1 is accepted beside the country numbers 0 to 7.
  if (g.status.m_localCountry < -1 || g.status.m_localCountry > 7) return "ゲーム状態が正しくありません";
  for (const auto& country : g.countries) {
    if (country.m_control > KRVCCountry::Computer) return "陣営の参戦設定が正しくありません";
  }
  for (const auto& cell : g.cells) {
    if (std::string reason = checkLandIndex(tables, cell.m_land); !reason.empty()) return reason;
  }
  // One building a hex: the hex names one record, and a second one there could be neither reached
  // nor taken, yet would count for its owner.
  std::vector<std::uint8_t> built(static_cast<std::size_t>(w * h), 0);
  for (const auto& b : g.buildings) {
    if (b.m_col < 0 || b.m_row < 0 || b.m_col >= w || b.m_row >= h) return "マップの外にある建物があります";
    // The position must have passed the map test before it is used as an index. On a map 20 wide,
    // column 3 of row 2 is entry 43; the first building there finds 0 and leaves 1, so a second
    // one finds 1 and is refused.
    if (built[static_cast<std::size_t>(b.m_col + b.m_row * w)]++ != 0) return "同じヘクスに建物が二つあります";
    if (std::string reason = checkLandIndex(tables, b.m_land); !reason.empty()) return reason;
    // Owners are stored as country plus one: 0 is a building without an owner, 1 to 8 are
    // countries 0 to 7.
    if (b.m_owner > 8) return "建物の所属が正しくありません";
    for (int s = 0; s < KRVCBuilding::kSlots; ++s) {
      // A slot stores its list code plus one, so 0 can mark an empty slot and 1 names list 0.
      if (b.m_slotList[s] == 0) continue;
      const int list = b.m_slotList[s] - 1;
      if (!KRVCGame::isValidListCode(list)) return "建物の収納部隊が正しくありません";
      const auto& troops = list >= KRVCGame::kSecondListBase ? g.second[list - KRVCGame::kSecondListBase] : g.first[list];
      // Compared with the number of records read, not with kTroopsPerList, because
      // dropStrayStationing looks the troop up in these shorter lists.
      if (b.m_slotIndex[s] >= troops.size()) return "建物の収納部隊が正しくありません";
    }
  }
  for (const auto& p : g.pillboxes) {
    if (p.m_col < 0 || p.m_row < 0 || p.m_col >= w || p.m_row >= h) return "マップの外にあるトーチカがあります";
  }
  if (std::string reason = checkLabels(g.labels.data(), static_cast<int>(g.labels.size()), w, h); !reason.empty()) return reason;
  for (int n = 0; n < 8; ++n) {
    for (const auto* list : {&g.first[n], &g.second[n]}) {
      std::string reason = checkTroopList(tables, list->data(), static_cast<int>(list->size()), w, h);
      // The carrying check runs only on a list whose records have passed checkTroopList.
      if (reason.empty()) reason = checkCarriedTroops(list->data(), static_cast<int>(list->size()));
      if (!reason.empty()) return reason;
    }
  }
  for (int l = 0; l < KRVCCommandQueue::kLists; ++l) {
    for (int i = 0; i < g.queue.getCount(l); ++i) {
      const KRVCQueuedCommand& entry = g.queue.getEntry(l, i);
      // Here the full list capacity is the limit: once loaded, each list in the world has
      // kTroopsPerList records, the ones not stored being blank.
      if (!KRVCGame::isValidListCode(entry.side) || entry.troop >= KRVCGame::kTroopsPerList) return "命令の部隊が正しくありません";
    }
  }
  return {};
}

// A stationing slot holds a troop stored in that building. One that names a free record, a troop
// standing elsewhere or a troop another slot holds already is emptied: the building's fall or an
// alliance's end would otherwise remove a troop that is not there (leaving its hex naming a freed
// record), or remove one troop twice.
void dropStrayStationing(SavedGameImage& g) {
  // One mark for each possible troop record: sixteen lists, the eight first ones and then the
  // eight second ones.
  std::vector<std::uint8_t> held(static_cast<std::size_t>(2 * 8 * KRVCGame::kTroopsPerList), 0);
  for (KRVCBuilding& b : g.buildings) {
    for (int s = 0; s < KRVCBuilding::kSlots; ++s) {
      if (b.m_slotList[s] == 0) continue;
      const int list = b.m_slotList[s] - 1;
      const bool second = list >= KRVCGame::kSecondListBase;
      const int country = KRVCGame::countryOfList(list);
      const auto& troops = second ? g.second[country] : g.first[country];
      const KRVCTroop& t = troops[b.m_slotIndex[s]];
      // Record 5 in the second list of country 2 has its mark at (8 + 2) * kTroopsPerList + 5.
      std::uint8_t& seen = held[static_cast<std::size_t>(((second ? 8 : 0) + country) * KRVCGame::kTroopsPerList + b.m_slotIndex[s])];
      const bool here = t.m_inUse != 0 && t.hasFlag(KRVCTroop::Stored) && t.m_col == b.m_col && t.m_row == b.m_row;
      // Buildings and slots are visited in stored order, so the first slot that rightly names a
      // troop keeps it and a later one naming the same troop is emptied.
      if (here && seen == 0) {
        seen = 1;
        continue;
      }
      b.m_slotList[s] = 0;
      b.m_slotIndex[s] = 0;
    }
  }
}

// Takes over the error: the caller must not touch it afterwards. A format error brings its own
// reason, while the others get a text made from their code; either is copied to reasonOut before
// the error is deleted.
void reportAndDelete(qkCError* error, std::string& reasonOut) {
  if (auto* format = dynamic_cast<KRVCFormatError*>(error))
    reasonOut = format->getReason();
  else
    reasonOut = qkCFileError::textOf(error->getCode());
  error->report(nullptr, nullptr);
  delete error;
}

}  // namespace

int checkSavedGameMagic(const char* magic, bool network) {
  // Each entry is exactly 16 characters and the comparison covers 16 bytes, so magic needs no
  // terminator.
  static const char* const kGame[] = {"KRVREALGME000001", "KRVREALGME000002", "KRVREALGME000003", "KRVREALGME000004"};
  static const char* const kNetwork[] = {"KRVREALNTG000003", "KRVREALNTG000004"};
  if (network) {
    // Network magics start at version 3, so entry 0 gives 3 and entry 1 gives 4.
    for (int i = 0; i < 2; ++i)
      if (std::memcmp(magic, kNetwork[i], 16) == 0) return 3 + i;
    return -1;
  }
  for (int i = 0; i < 4; ++i)
    if (std::memcmp(magic, kGame[i], 16) == 0) return 1 + i;
  return -1;
}

std::string makeHistoryFileName(const std::string& savedGamePath) {
  // The subtraction below would wrap for a path of fewer than three characters, so such a path
  // just gets the suffix appended.
  if (savedGamePath.size() < 3) return savedGamePath + "hst";
  return savedGamePath.substr(0, savedGamePath.size() - 3) + "hst";
}

std::string makeUserEndAutosavePath() { return makeDataPath("save\\autosave\\userend.rkd"); }
std::string makeGameEndAutosavePath() { return makeDataPath("save\\autosave\\gameend.rkd"); }

std::string makeTimedAutosavePath(int clock) {
  char name[32];
  // The clock counts minutes from 0 while days are numbered from 1. Clock 1570 is one full day of
  // 1440 minutes plus 130, which gives day 2, 02:10 and the name st020210.rkd.
  std::snprintf(name, sizeof(name), "\\st%02d%02d%02d.rkd", clock / 1440 + 1, clock % 1440 / 60, clock % 60);
  return makeDataPath((std::string("save\\autosave\\Timesave") + name).c_str());
}

// Writes the sections in exactly the order readSavedGame takes them, so the two have to change
// together. On failure it returns false with the reason in m_lastFileError, and the remembered
// path stays as it was.
bool KRVCGame::saveGame(const char* path, bool remember, bool network) {
  int col = 0, row = 0, width = 0, height = 0;
  // The origin is brought up to date first because the view section further down is written from
  // m_viewOrigin. Without a view area it becomes 0, 0.
  if (m_pHooks->getViewArea(col, row, width, height)) setViewOrigin(col, row);
  else setViewOrigin(0, 0);
  try {
    qkCReplacingFile file(path);
    file.write(network ? kNetworkSavedGameMagic : kSavedGameMagic, 16);
    // The literal sizes in this method are what readStoredRecordSize reads back, so a record whose
    // stored layout changes needs its number changed too.
    writeI32(file, 580);
    writeStoredRecord(file, m_mapInfo);
    writeI32(file, 2132);
    writeStoredRecord(file, m_gameStatus);
    writeI32(file, 128);
    for (const auto& country : m_countries) writeStoredRecord(file, country);
    writeI32(file, 40);
    file.write(&m_rules, 40);
    writeI32(file, 6);
    const int hexes = getMapSize().width * getMapSize().height;
    // No count precedes the cells: the reader works it out from the width and height in the map
    // information.
    for (int i = 0; i < hexes; ++i) writeStoredRecord(file, m_pCells[i]);
    m_randomPool.save(file);
    writeI32(file, 54);
    writeI32(file, static_cast<std::int32_t>(m_buildings.size()));
    for (const auto& b : m_buildings) writeStoredRecord(file, b);
    writeI32(file, 37);
    const int labels = getLabelCount();
    writeI32(file, labels);
    for (int i = 0; i < labels; ++i) writeStoredRecord(file, m_pLabels[i]);
    writeI32(file, 10);
    writeI32(file, static_cast<std::int32_t>(m_pillboxes.size()));
    for (const auto& p : m_pillboxes) writeStoredRecord(file, p);
    writeI32(file, 224);
    writeI32(file, static_cast<std::int32_t>(m_hourStats.size()));
    for (const auto& s : m_hourStats) writeStoredRecord(file, s);
    // The record size is written once for each group of eight lists, but a count is written for
    // every list, even an empty one.
    for (int base : {0, kSecondListBase}) {
      writeI32(file, 206);
      for (int n = 0; n < kCountries; ++n) {
        writeI32(file, getTroopCount(base + n));
        for (int i = 0; i < getTroopCount(base + n); ++i) writeStoredRecord(file, getTroop(base + n, i));
      }
    }
    writeI32(file, 4);
    writeStoredRecord(file, ViewOrigin{m_viewOrigin[0], m_viewOrigin[1]});
    writeI32(file, KRVC_PRODUCT_TYPE_SIZE);
    for (const auto& type : m_countryProductTypes) {
      const auto bytes = type.toBytes();
      file.write(bytes.data(), static_cast<DWORD>(bytes.size()));
    }
    m_queue.save(file);
    // Comes after the last section, so an exception from any write above skips it.
    file.commit();
  } catch (qkCError* error) {
    reportAndDelete(error, m_lastFileError);
    return false;
  }
  if (remember) m_currentSavePath = path;
  // Cleared before the history is written, because saveHistoryCompanion may put its own message
  // here while this method still returns true.
  m_lastFileError.clear();
  if (environment().WriteHistory == 1) saveHistoryCompanion(path);
  return true;
}

void KRVCGame::saveHistoryCompanion(const char* savedGamePath) {
  // The game itself is saved by now: a failure here is the history file's alone, and says so.
  const std::string historyPath = makeHistoryFileName(savedGamePath);
  try {
    qkCReplacingFile history(historyPath.c_str());
    m_history.save(history);
    history.commit();
  } catch (qkCError* error) {
    const auto* fileError = dynamic_cast<qkCFileError*>(error);
    // The text is taken before the error is deleted. Only a file error has one; for another kind
    // the message ends after its first sentence.
    const std::string reason = fileError ? qkCFileError::textOf(fileError->getCode()) : "";
    delete error;
    m_lastFileError = "履歴ファイル " + historyPath + " を保存できませんでした。" + reason;
    showCountedMessageBox(qkCApplication::mainWindowHandle(), m_lastFileError.c_str(), "Error", MB_OK);
  }
}

// Works in two stages: the try block fills, checks and tidies the staging copy, and only then are
// the members replaced. Steps of the second stage build on each other: occupancy is cleared before
// buildings are entered in it, and the troop lists are complete before placeTroops runs.
bool KRVCGame::readSavedGame(qkCFile& stream, bool network) {
  auto g = std::make_unique<SavedGameImage>();
  try {
    if (readHead(stream, network, g->info, g->status, g->countries) < 0) {
      // A wrong magic is a plain result, not an exception, so the reason is set by hand.
      m_lastFileError = "セーブデータの種類が違います";
      return false;
    }
    RuleBlock rules;
    readSection(stream, rules, "ルール");
    std::memcpy(&g->rules, rules.bytes, sizeof(rules.bytes));
    const std::int32_t cellSize = readStoredRecordSize(stream, "ヘクス");
    g->cells.resize(static_cast<std::size_t>(g->info.m_width * g->info.m_height));
    for (auto& cell : g->cells) readStoredRecord(stream, cellSize, cell);
    g->pool.load(stream);
    readCountedSection(stream, g->buildings, kMaxHexes, "建物");
    readCountedSection(stream, g->labels, kLabelSlots, "ラベル");
    readCountedSection(stream, g->pillboxes, kMaxHexes, "トーチカ");
    readCountedSection(stream, g->stats, kMaxHourStats, "統計");
    for (auto* lists : {&g->first, &g->second}) {
      const std::int32_t size = readStoredRecordSize(stream, "部隊");
      for (auto& list : *lists) {
        const std::int32_t count = readStoredCount(stream, kTroopsPerList, "部隊");
        list.clear();
        for (std::int32_t i = 0; i < count; ++i) readStoredRecord(stream, size, list.emplace_back());
      }
    }
    readSection(stream, g->view, "表示位置");
    const std::int32_t typeSize = readStoredRecordSize(stream, "生産タイプ");
    for (auto& type : g->productTypes) {
      ProductTypeRecord record;
      readStoredRecord(stream, typeSize, record);
      type = toProductType(record);
    }
    g->queue.load(stream);
    // Names are terminated in the staging copy, before checkImage runs and the world receives
    // them.
    for (auto& country : g->countries) terminateText(country.m_name);
    for (auto* lists : {&g->first, &g->second})
      for (auto& list : *lists)
        for (auto& troop : list) terminateText(troop.m_name);
    if (std::string reason = checkImage(m_tables, *g); !reason.empty()) refuseStoredData(reason);
    dropStrayStationing(*g);
  } catch (qkCError* error) {
    reportAndDelete(error, m_lastFileError);
    return false;
  }

  m_mapInfo = g->info;
  m_gameStatus = g->status;
  m_countries = g->countries;
  m_rules = g->rules;
  // The whole capacity is reset, not just the new map's part, so a smaller map keeps nothing of a
  // larger one before it.
  std::fill_n(m_pOccupancy.get(), kMaxHexes, KRVCHexOccupancy{});
  std::fill_n(m_pHexMarks.get(), kMaxHexes, std::uint16_t{0});
  std::fill_n(m_pCells.get(), kMaxHexes, KRVCMapCell{});
  std::copy(g->cells.begin(), g->cells.end(), m_pCells.get());
  computeShoreMasks();
  m_randomPool = g->pool;
  {
    // Windows and the think thread read these lists under the lock; replacing one frees its storage.
    const std::lock_guard<std::mutex> lock(m_criticalSection);
    m_buildings = std::move(g->buildings);
    m_pillboxes = std::move(g->pillboxes);
    m_hourStats = std::move(g->stats);
  }
  noteTerrainChanged();
  // The hex stores the building's index plus one, so building 0 is entered as 1. This must follow
  // the reset of the occupancy, and the positions were tested by checkImage.
  for (std::size_t i = 0; i < m_buildings.size(); ++i)
    getOccupancy(m_buildings[i].m_col, m_buildings[i].m_row).m_building = static_cast<std::uint16_t>(i + 1);
  // The loaded labels cover only the first slots, so the old ones go before the copy; the index is
  // rebuilt after it.
  clearLabels();
  std::copy(g->labels.begin(), g->labels.end(), m_pLabels.get());
  indexLabels();
  for (int n = 0; n < kCountries; ++n) {
    // Blanking each full list first keeps troops of the previous game from surviving behind a
    // shorter loaded list.
    std::fill_n(m_firstLists[n].get(), kTroopsPerList, KRVCTroop{});
    std::fill_n(m_secondLists[n].get(), kTroopsPerList, KRVCTroop{});
    std::copy(g->first[n].begin(), g->first[n].end(), m_firstLists[n].get());
    std::copy(g->second[n].begin(), g->second[n].end(), m_secondLists[n].get());
  }
  noteTroopListsReplaced();
  placeTroops(true);
  resetRedrawMask();
  setViewOrigin(g->view.col, g->view.row);
  m_countryProductTypes = g->productTypes;
  m_queue.replaceWith(g->queue);
  m_lastFileError.clear();
  return true;
}

bool KRVCGame::loadGame(const char* path, bool network) {
  // A missing file returns false without a message and leaves m_lastFileError as it was.
  if (!fileExists(path)) return false;
  try {
    qkCFile file(path, qkCFile::ReadExisting);
    if (!readSavedGame(file, network)) return false;
  } catch (qkCError* error) {
    reportAndDelete(error, m_lastFileError);
    return false;
  }
  // The run that follows resumes this game where it was saved.
  m_currentSavePath = path;
  const std::string historyPath = makeHistoryFileName(path);
  // Cleared even when no companion file exists, so the previous game's log does not carry over.
  m_history.clear();
  if (fileExists(historyPath.c_str())) {
    try {
      qkCFile history(historyPath.c_str(), qkCFile::ReadExisting);
      m_history.load(history);
    } catch (qkCError* error) {
      // The game itself is loaded; a damaged log is reported and left empty.
      std::string reason;
      // The reason goes to a local string, so m_lastFileError stays empty and the load still
      // counts as a success.
      reportAndDelete(error, reason);
    }
  }
  for (int n = 0; n < kCountries; ++n) {
    KRVCCountry& c = m_countries[n];
    // Music numbers from 1000 up are positions in the user's own list, which may differ from the
    // list at the time of saving, so they are looked up again by path. Lower numbers stay as
    // loaded.
    if (!isCountryAlive(n) || c.m_bgm < 1000) continue;
    const char* file = m_gameStatus.m_bgmFiles[n];
    // The length is bounded because a path may fill the field without leaving a terminator.
    const std::string stored(file, strnlen(file, KRVCGameStatus::kPathLength));
    // Stays 0 when the stored path is no longer in the list; found at position 3, it becomes 1003.
    c.m_bgm = 0;
    for (std::size_t j = 0; j < m_userBgmPaths.size(); ++j) {
      if (m_userBgmPaths[j] == stored) {
        c.m_bgm = static_cast<std::uint16_t>(1000 + j);
        break;
      }
    }
  }
  return true;
}

// Replaces the world only: unlike loadGame, it leaves the save path and the history alone and does
// not look up music numbers. The image needs to last just for this call.
bool KRVCGame::loadGameFromMemory(const std::uint8_t* image, std::size_t length, bool network) {
  KRVCMemoryFile file(image, length);
  return readSavedGame(file, network);
}

// Reads no further than the buildings and leaves the world untouched. The result is built in a
// local preview and moved to out at the end, so out keeps its contents whenever this returns
// false.
bool KRVCGame::peekSavedGame(const char* path, KRVCSavedGamePreview& out, bool network) const {
  if (!fileExists(path)) return false;
  try {
    qkCFile file(path, qkCFile::ReadExisting);
    KRVCSavedGamePreview preview;
    std::array<KRVCCountry, 8> countries{};
    if (readHead(file, network, preview.info, preview.status, countries) < 0) return false;
    for (const auto& c : countries) {
      // A control value of 0 means the country takes no part.
      if (c.m_control == 0) continue;
      ++preview.countriesTakingPart;
      if (c.m_playState == KRVCCountry::InPlay) ++preview.countriesInPlay;
    }
    skipBytes(file, readStoredRecordSize(file, "ルール"));
    const std::int32_t cellSize = readStoredRecordSize(file, "ヘクス");
    preview.hexes.resize(static_cast<std::size_t>(preview.info.m_width * preview.info.m_height));
    for (auto& hex : preview.hexes) {
      KRVCMapCell cell;
      readStoredRecord(file, cellSize, cell);
      hex.land = cell.m_land;
      hex.image = cell.m_image;
      hex.roads = cell.m_roads;
      hex.lines = cell.m_mapByte;
    }
    KRVCRandomPool pool;
    // The pool lies between the cells and the buildings, so it has to be passed over to reach the
    // owners.
    pool.skip(file);
    std::vector<KRVCBuilding> buildings;
    readCountedSection(file, buildings, kMaxHexes, "建物");
    for (const auto& b : buildings) {
      // checkImage does not run for a preview, so the position is tested here before it indexes
      // the hexes.
      if (b.m_col < 0 || b.m_row < 0 || b.m_col >= preview.info.m_width || b.m_row >= preview.info.m_height)
        refuseStoredData("マップの外にある建物があります");
      preview.hexes[static_cast<std::size_t>(b.m_col + b.m_row * preview.info.m_width)].owner = b.m_owner;
    }
    out = std::move(preview);
    return true;
  } catch (qkCError* error) {
    // The preview follows the selection in the load dialog: a damaged file only clears it, and the
    // load itself tells the player why the file cannot be read.
    delete error;
    return false;
  }
}
