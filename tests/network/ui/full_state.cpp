/*
 * Boils a running game down to one hash, and writes it to three files that can be read back and
 * compared between two machines. On the way back a Reader walks each file's bytes, and the section
 * functions cut them into named Parts, always in the same order, so that two states can be
 * compared index by index. The sharedPart overloads clear what may rightly differ between
 * machines, both before hashing and after loading, so a field cleared there is ignored by both
 * checks. The layout is held in two places: what writeFullState writes must match, field by field
 * and in order, what the section functions read. Damaged or short files surface as
 * std::runtime_error, which the public readers turn into a report line or -1.
 */
#include "tests/network/ui/full_state.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <sstream>

#include "framework/base/error.h"
#include "framework/base/file.h"
#include "platform/core/paths.h"
#include "world/model/command_queue.h"
#include "world/model/game.h"
#include "world/model/history_event.h"
#include "world/model/record_io.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The hash so far goes in as h, so calls can be chained: hashing A and then B from A's result
// equals hashing A and B in one run. With n at 0 the data pointer is not touched and h comes back
// unchanged.
std::uint64_t fnv1a(const std::uint8_t* data, std::size_t n, std::uint64_t h = 1469598103934665603ull) {
  for (std::size_t i = 0; i < n; ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

// The troop as every machine holds it: without the computer player's notes.
KRVCTroop sharedPart(KRVCTroop troop) {
  // The parameter is a copy, so clearing these members leaves the caller's troop as it was. The
  // same holds for the overloads below.
  troop.deployMemo = {};
  troop.aiEvent = {};
  troop.aiTask = {};
  return troop;
}

// The status as every machine holds it: without the local side, its viewpoint and its own alliance
// procedures' minutes.
KRVCGameStatus sharedPart(KRVCGameStatus status) {
  status.m_localCountry = 0;
  status.m_viewerMask = 0;
  status.m_viewerBit = 0;
  std::memset(status.m_allianceTimes, 0, sizeof status.m_allianceTimes);
  return status;
}

// The side as every machine holds it: without the computer player's notes (the transports its troops
// asked for, the side it works against), written where it thinks for the side (the computer sides on
// the host, a player's automatic troops on the player's machine).
KRVCCountry sharedPart(KRVCCountry country) {
  country.transportDemand = 0;
  country.targetCountry = 0;
  return country;
}

// A history event as every machine logs it: without the mark of a party hidden from the local
// viewer, which keeps the history windows to what the machine's own player saw.
KRVCHistoryEvent sharedPart(KRVCHistoryEvent event) {
  // The top bit of the side number carries the mark: 0x83 and 0x03 both become 0x03, so a machine
  // that hid side 3 and one that did not compare equal.
  event.side0 &= 0x7F;
  event.side1 &= 0x7F;
  return event;
}

// A hex's occupancy without the supply-line mark, drawn for the local side only.
Bytes occupancyBytes(const KRVCHexOccupancy& o) {
  Bytes out;
  // Low byte first, whatever the machine's own byte order: 0x1234 is stored as 34 12, and a -1 as
  // FF FF.
  const auto put = [&out](std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  put(o.m_building);
  // Each layer adds four 16-bit values, so a hex always takes 5 + 8 * kLayers bytes.
  // occupancyParts relies on this fixed length, as the file does not state it.
  for (int layer = 0; layer < KRVCHexOccupancy::kLayers; ++layer) {
    put(o.m_troopList[layer]);
    put(o.m_troopIndex[layer]);
    put(o.m_producingList[layer]);
    put(o.m_producingIndex[layer]);
  }
  put(o.m_label);
  out.push_back(o.m_shoreMask);
  return out;
}

// The reverse of le32: 2C 01 00 00 gives 300, and FF FF FF FF gives -1. The top byte is widened to
// unsigned before the shift, so it can reach the sign bit without overflow. The caller must pass
// at least four bytes.
std::int32_t int32Of(const Bytes& b) {
  return static_cast<std::int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}

// One named record of a machine's state, as compared.
struct Part {
  // More than a label: fullStateDifferences pairs records and derives their kind from it, describe
  // picks the fields to print by its beginning, and troopsInUse searches for it. Changing the
  // wording of a name means changing those too.
  std::string name;
  Bytes bytes;
};

// Reads a file written by writeFullState, section by section; throws std::runtime_error when it ends
// early.
class Reader {
 public:
  explicit Reader(Bytes bytes) : m_bytes(std::move(bytes)) {}
  // Copies out the next n bytes and steps past them. The length is checked first, so a failed call
  // leaves the position where it was.
  Bytes take(std::size_t n) {
    if (m_at + n > m_bytes.size()) throw std::runtime_error("the file ends early");
    Bytes out(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at + n));
    m_at += n;
    return out;
  }
  std::int32_t i32() { return int32Of(take(4)); }
  std::uint16_t u16() {
    const Bytes b = take(2);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
  }
  // A count or a record size, bounded so that a damaged file cannot make the reader allocate much.
  std::size_t count() {
    const std::int32_t n = i32();
    // The sign is tested before the cast, since -1 as a size_t would be an enormous length. Zero
    // is accepted, for an empty list.
    if (n < 0 || n > 1000000) throw std::runtime_error("implausible count " + std::to_string(n));
    return static_cast<std::size_t>(n);
  }
  bool atEnd() const { return m_at == m_bytes.size(); }

 private:
  Bytes m_bytes;
  // Index of the next unread byte; it never passes m_bytes.size(), which is what atEnd compares it
  // with.
  std::size_t m_at = 0;
};

// Binary mode keeps the bytes as they were written, with no line-end translation. An empty file
// gives empty Bytes; the first take then reports the early end.
Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The record starts value-initialised, so no member is left with an indeterminate value that could
// make two equal records look different.
template <class R>
R parse(const Bytes& bytes) {
  R record{};
  readRecord(record, std::span<const std::uint8_t>(bytes));
  return record;
}

// The way back from parse. Shared records go through parse, sharedPart and store, so that Parts
// hold plain bytes whatever the record type.
template <class R>
Bytes store(const R& record) {
  const auto bytes = recordToBytes(record);
  return Bytes(bytes.begin(), bytes.end());
}

// Low byte first, so 300 becomes 2C 01 00 00. Counts turned into Parts with this are four bytes
// long, which is how describe knows to print them as numbers.
Bytes le32(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
          static_cast<std::uint8_t>(u >> 24)};
}

// Gives "(4,2)" for column 4, row 2. The opening bracket is where fullStateDifferences cuts the
// name to get its kind.
std::string at(int col, int row) { return "(" + std::to_string(col) + "," + std::to_string(row) + ")"; }

// The parts of a network saved game, with what is each machine's own left out.
void savedGameParts(Reader& in, std::vector<Part>& parts) {
  // These 16 bytes are stepped over and take no part in the comparison.
  in.take(16);
  // Here and below a record's size precedes its bytes: the inner count() reads the size, and
  // take() then reads that many. The map info is also parsed, because its width and height say how
  // many hexes follow.
  const Bytes infoBytes = in.take(in.count());
  const auto info = parse<KRVCMapInfo>(infoBytes);
  parts.push_back({"map info", infoBytes});
  parts.push_back({"game status", store(sharedPart(parse<KRVCGameStatus>(in.take(in.count()))))});
  const std::size_t sideSize = in.count();
  for (int side = 0; side < KRVCGame::kCountries; ++side)
    parts.push_back({"side " + std::to_string(side), store(sharedPart(parse<KRVCCountry>(in.take(sideSize))))});
  parts.push_back({"rules", in.take(in.count())});
  const std::size_t cellSize = in.count();
  for (int row = 0; row < info.m_height; ++row)
    for (int col = 0; col < info.m_width; ++col) parts.push_back({"hex " + at(col, row), in.take(cellSize)});
  const Bytes present = in.take(1);
  parts.push_back({"random pool present", present});
  // The pool and its cursor follow only when the flag is 1; otherwise the next section starts at
  // once. The flag is a Part itself, so two states that disagree on it show that before their
  // names fall out of step.
  if (present[0] == 1) {
    parts.push_back({"random pool bytes", in.take(KRVCRandomPool::kPoolBytes)});
    parts.push_back({"random pool cursor", in.take(16)});
  }
  // Four sections with one layout: record size, number of records, then the records. The count
  // goes in as a Part ahead of them, so 2 buildings against 3 is reported as a differing count
  // before the names stop matching.
  for (const char* what : {"building", "label", "pillbox", "hour record"}) {
    const std::size_t size = in.count();
    const std::size_t n = in.count();
    parts.push_back({std::string(what) + " count", le32(static_cast<std::int32_t>(n))});
    for (std::size_t i = 0; i < n; ++i) parts.push_back({std::string(what) + " " + std::to_string(i), in.take(size)});
  }
  // The record size is read once for each base, but the number of troops once for each side. The
  // list number in the name is base + side, which keeps a side's two lists apart.
  for (int base : {0, KRVCGame::kSecondListBase}) {
    const std::size_t size = in.count();
    for (int side = 0; side < KRVCGame::kCountries; ++side) {
      const std::string list = "troop list " + std::to_string(base + side);
      const std::size_t n = in.count();
      parts.push_back({list + " count", le32(static_cast<std::int32_t>(n))});
      for (std::size_t i = 0; i < n; ++i) parts.push_back({list + " #" + std::to_string(i), store(sharedPart(parse<KRVCTroop>(in.take(size))))});
    }
  }
  in.take(in.count());  // the view origin
  const std::size_t typeSize = in.count();
  for (int side = 0; side < KRVCGame::kCountries; ++side) parts.push_back({"product type " + std::to_string(side), in.take(typeSize)});
  const std::size_t orderSize = in.count();
  // All lists are read before any becomes a Part, because the selector that tells which one is
  // being filled comes after them in the file.
  std::vector<std::vector<Bytes>> lists(KRVCCommandQueue::kLists);
  for (auto& list : lists) {
    const std::size_t n = in.count();
    for (std::size_t i = 0; i < n; ++i) list.push_back(in.take(orderSize));
  }
  const std::uint16_t selector = in.u16();
  parts.push_back({"order queue selector", le32(selector)});
  // Selector 0 means MinuteListA is being filled, any other value MinuteListB. The selector itself
  // is compared above, so both machines must agree on it.
  const int filling = selector == 0 ? KRVCCommandQueue::MinuteListA : KRVCCommandQueue::MinuteListB;
  for (int l = 0; l < KRVCCommandQueue::kLists; ++l) {
    if (l == filling || l == KRVCCommandQueue::PlayerList) continue;
    const std::string list = "order list " + std::to_string(l);
    parts.push_back({list + " count", le32(static_cast<std::int32_t>(lists[static_cast<std::size_t>(l)].size()))});
    for (std::size_t i = 0; i < lists[static_cast<std::size_t>(l)].size(); ++i)
      parts.push_back({list + " #" + std::to_string(i), lists[static_cast<std::size_t>(l)][i]});
  }
  // Bytes left over mean that some size or count was misread on the way, so the Parts gathered so
  // far cannot be relied on.
  if (!in.atEnd()) throw std::runtime_error("bytes after the order queue");
}

void historyParts(Reader& in, std::vector<Part>& parts) {
  const std::size_t size = in.count();
  const std::size_t n = in.count();
  parts.push_back({"history count", le32(static_cast<std::int32_t>(n))});
  for (std::size_t i = 0; i < n; ++i)
    parts.push_back({"history event " + std::to_string(i), store(sharedPart(parse<KRVCHistoryEvent>(in.take(size))))});
}

// Reads what writeFullState lays down: width, height, then the hexes row by row. The size of one
// hex is measured from a default occupancy, so a change to occupancyBytes carries over to this
// reader, but older files no longer fit.
void occupancyParts(Reader& in, std::vector<Part>& parts) {
  const std::size_t width = in.count();
  const std::size_t height = in.count();
  const std::size_t size = occupancyBytes(KRVCHexOccupancy{}).size();
  for (std::size_t row = 0; row < height; ++row)
    for (std::size_t col = 0; col < width; ++col)
      parts.push_back({"occupancy " + at(static_cast<int>(col), static_cast<int>(row)), in.take(size)});
}

// The order of this table fixes the order of the Parts, and both states must be built in the same
// order to be compared by index.
std::vector<Part> stateParts(const std::string& stem) {
  std::vector<Part> parts;
  const std::pair<const char*, void (*)(Reader&, std::vector<Part>&)> files[] = {
      {".rkn", savedGameParts}, {".hst", historyParts}, {".occ", occupancyParts}};
  for (const auto& [suffix, read] : files) {
    // Opened outside the try, since the message of readBytes already names the path; errors found
    // while parsing get it added below.
    Reader in(readBytes(stem + suffix));
    try {
      read(in, parts);
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(stem + suffix + ": " + e.what());
    }
  }
  return parts;
}

// The fields of two records that differ, named, for the report.
template <class R>
std::string fieldsThatDiffer(const Bytes& a, const Bytes& b, const std::vector<std::pair<const char*, std::function<long long(const R&)>>>& fields) {
  // Yields text such as " fuel 40/35", the first state's value before the second's. When the
  // difference lies in a field that is not listed the text is empty, and only the byte position
  // given by describe points to it.
  const R x = parse<R>(a), y = parse<R>(b);
  std::string out;
  for (const auto& [name, get] : fields)
    if (get(x) != get(y)) out += std::string(" ") + name + " " + std::to_string(get(x)) + "/" + std::to_string(get(y));
  return out;
}

std::string describe(const Part& a, const Part& b) {
  // Ends at the first unequal byte, or at the shorter length when one record is the beginning of
  // the other.
  std::size_t first = 0;
  while (first < a.bytes.size() && first < b.bytes.size() && a.bytes[first] == b.bytes[first]) ++first;
  std::string text = a.name + " differs from byte " + std::to_string(first) + ":";
  using T = KRVCTroop;
  using S = KRVCCountry;
  using H = KRVCHistoryEvent;
  // rfind with position 0 tests the beginning of the name. The '#' keeps out "troop list 3 count",
  // whose four bytes are no troop; it falls through to the number branch at the end.
  if (a.name.rfind("troop list ", 0) == 0 && a.name.find('#') != std::string::npos) {
    text += fieldsThatDiffer<T>(a.bytes, b.bytes,
                                {{"in use", [](const T& t) { return t.m_inUse; }},
                                 {"weapon", [](const T& t) { return t.m_weapon; }},
                                 {"strength", [](const T& t) { return t.m_strength; }},
                                 {"col", [](const T& t) { return t.m_col; }},
                                 {"row", [](const T& t) { return t.m_row; }},
                                 {"pack", [](const T& t) { return t.m_pack; }},
                                 {"fuel", [](const T& t) { return t.m_fuel; }},
                                 {"flags", [](const T& t) { return t.m_flags; }},
                                 {"experience", [](const T& t) { return t.m_experience; }},
                                 {"fatigue", [](const T& t) { return t.m_fatigue; }},
                                 {"order", [](const T& t) { return t.m_command.code; }},
                                 {"order flags", [](const T& t) { return t.m_command.flags; }},
                                 {"countdown", [](const T& t) { return t.m_countdown; }},
                                 {"action", [](const T& t) { return t.m_actionState; }},
                                 {"stance", [](const T& t) { return t.m_strategy; }},
                                 {"lock", [](const T& t) { return t.m_activityLock; }},
                                 {"phase", [](const T& t) { return t.m_actionPhase; }}});
  } else if (a.name.rfind("side ", 0) == 0) {
    text += fieldsThatDiffer<S>(a.bytes, b.bytes,
                                {{"control", [](const S& s) { return s.m_control; }},
                                 {"money", [](const S& s) { return s.m_money; }},
                                 {"play state", [](const S& s) { return s.m_playState; }},
                                 {"alliance", [](const S& s) { return s.m_alliance; }},
                                 {"market index", [](const S& s) { return s.m_marketIndex; }},
                                 {"production spending", [](const S& s) { return s.m_productionSpending; }},
                                 {"units produced", [](const S& s) { return s.m_unitsProduced; }},
                                 {"money spent", [](const S& s) { return static_cast<long long>(s.m_moneySpent); }},
                                 {"money received", [](const S& s) { return static_cast<long long>(s.m_moneyReceived); }}});
  } else if (a.name.rfind("history event ", 0) == 0) {
    text += fieldsThatDiffer<H>(a.bytes, b.bytes,
                                {{"kind", [](const H& h) { return h.kind; }},
                                 {"minute", [](const H& h) { return h.minute; }},
                                 {"side", [](const H& h) { return h.side0; }},
                                 {"weapon", [](const H& h) { return h.weapon0; }}});
  } else if (a.bytes.size() == 4) {
    // Reads as "building count differs from byte 0: 12/13".
    text += " " + std::to_string(int32Of(a.bytes)) + "/" + std::to_string(int32Of(b.bytes));
  }
  return text;
}

}  // namespace

std::string worldDigest(KRVCGame& w) {
  std::uint64_t h = fnv1a(nullptr, 0);
  const auto add = [&h](const auto& bytes) { h = fnv1a(bytes.data(), bytes.size(), h); };
  // Hashes the eight bytes as they lie in memory, so digests can be compared only between machines
  // of the same byte order.
  const auto addInt = [&h](std::int64_t v) { h = fnv1a(reinterpret_cast<const std::uint8_t*>(&v), sizeof v, h); };
  add(recordToBytes(sharedPart(w.getGameStatus())));
  // copyTo fills a buffer of the caller's, so it is sized to the whole pool beforehand.
  std::vector<std::uint8_t> pool(KRVCRandomPool::kPoolBytes);
  w.getRandomPool().copyTo(pool.data());
  add(pool);
  addInt(w.getRandomPool().getPosition(0));
  addInt(w.getRandomPool().getPermutation(0));
  for (int side = 0; side < KRVCGame::kCountries; ++side) add(recordToBytes(sharedPart(w.getCountry(side))));
  for (int base : {0, KRVCGame::kSecondListBase})
    for (int side = 0; side < KRVCGame::kCountries; ++side) {
      // The count is hashed ahead of the troops, so a troop that moves from the end of one list to
      // the start of the next changes the digest even though the troop bytes run on in the same
      // order.
      addInt(w.getTroopCount(base + side));
      for (int i = 0; i < w.getTroopCount(base + side); ++i) add(recordToBytes(sharedPart(w.getTroop(base + side, i))));
    }
  addInt(static_cast<std::int64_t>(w.getBuildings().size()));
  for (const KRVCBuilding& b : w.getBuildings()) add(recordToBytes(b));
  addInt(static_cast<std::int64_t>(w.getPillboxes().size()));
  for (const KRVCPillbox& p : w.getPillboxes()) add(recordToBytes(p));
  const KRVCMapSize size = w.getMapSize();
  for (int row = 0; row < size.height; ++row)
    for (int col = 0; col < size.width; ++col) {
      add(recordToBytes(w.getCell(col, row)));
      add(occupancyBytes(w.getOccupancy(col, row)));
    }
  const KRVCCommandQueue& queue = w.getCommandQueue();
  {
    // Held over the selector, the counts and the entries, so that no thread taking the same lock
    // can change the queue between them. The mutex is recursive, so a queue method that locks it
    // again on this thread does not block.
    std::lock_guard<std::recursive_mutex> guard(queue.getLock());
    addInt(queue.getSelector());
    for (int list = 0; list < KRVCCommandQueue::kLists; ++list) {
      // The same two lists that savedGameParts leaves out; the digest and the file comparison must
      // agree here, or one would report a difference the other ignores.
      if (list == queue.fillingList() || list == KRVCCommandQueue::PlayerList) continue;
      addInt(queue.getCount(list));
      for (int i = 0; i < queue.getCount(list); ++i) add(recordToBytes(queue.getEntry(list, i)));
    }
  }
  addInt(w.getHistoryCount());
  for (int i = 0; i < w.getHistoryCount(); ++i) add(recordToBytes(sharedPart(w.getHistoryEntry(i))));
  return std::to_string(h);
}

// Stops at the first failure, so files written before it stay behind. A caller should use the stem
// only after a true result.
bool writeFullState(KRVCGame& world, const std::string& stem, std::string& error) {
  if (!world.saveGame(platform::storedPath(stem + ".rkn").c_str(), false, true)) {
    error = "the game could not be saved";
    return false;
  }
  try {
    // When save throws, commit is not reached.
    qkCReplacingFile history(platform::storedPath(stem + ".hst").c_str());
    world.getHistory().save(history);
    history.commit();
  } catch (qkCError* e) {
    // The error is thrown as a pointer and belongs to this handler: its message is copied into
    // error first, and then it is deleted.
    error = "the history could not be saved: " + e->getMessage();
    delete e;
    return false;
  }
  // Width first, then height, and rows in the outer loop below: the order in which occupancyParts
  // reads them.
  Bytes occupancy = le32(world.getMapSize().width);
  const Bytes height = le32(world.getMapSize().height);
  occupancy.insert(occupancy.end(), height.begin(), height.end());
  for (int row = 0; row < world.getMapSize().height; ++row)
    for (int col = 0; col < world.getMapSize().width; ++col) {
      const Bytes hex = occupancyBytes(world.getOccupancy(col, row));
      occupancy.insert(occupancy.end(), hex.begin(), hex.end());
    }
  std::ofstream out(stem + ".occ", std::ios::binary);
  out.write(reinterpret_cast<const char*>(occupancy.data()), static_cast<std::streamsize>(occupancy.size()));
  // Also catches a file that could not be opened, since the stream is then already failed and the
  // write does not clear that.
  if (!out) error = "the occupancy could not be written";
  return static_cast<bool>(out);
}

std::vector<std::string> fullStateDifferences(const std::string& stemA, const std::string& stemB, std::size_t perKind) {
  std::vector<std::string> out;
  std::vector<Part> a, b;
  try {
    a = stateParts(stemA);
    b = stateParts(stemB);
  } catch (const std::runtime_error& e) {
    // A state that cannot be read gives one line, never an empty list, which would mean that the
    // states are equal.
    return {e.what()};
  }
  // The first few differing records of each kind (troop list 3, history event, ...), then how many
  // of that kind differ.
  std::vector<std::pair<std::string, std::size_t>> kinds;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    // From here on the pairs would set unrelated records against each other, so the comparison
    // ends. The differences found before this point are still returned, but without the totals by
    // kind.
    if (a[i].name != b[i].name) {
      out.push_back("the records part at " + a[i].name + " / " + b[i].name);
      return out;
    }
    if (a[i].bytes == b[i].bytes) continue;
    // Cuts the name at '#' or '(', and failing that at its first digit: "troop list 3 #12" gives
    // "troop list 3 ", "hex (4,2)" gives "hex ", and "building 7" gives "building ". A name with
    // none of these, such as "rules", is kept whole, as substr takes npos to mean the rest.
    const std::size_t mark = a[i].name.find_first_of("#(");
    const std::string kind = a[i].name.substr(0, mark != std::string::npos ? mark : a[i].name.find_first_of("0123456789"));
    auto found = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == kind; });
    // New kinds go to the end, so the totals come out in the order in which the kinds first
    // differed. insert returns a valid iterator even if the vector had to grow.
    if (found == kinds.end()) found = kinds.insert(kinds.end(), {kind, 0});
    // With perKind at 3, the third difference is still described and the fourth is only counted.
    if (++found->second <= perKind) out.push_back(describe(a[i], b[i]));
  }
  // Only kinds with more differences than were described get a total, and it includes the
  // described ones.
  for (const auto& [kind, count] : kinds)
    if (count > perKind) out.push_back(kind + "...: " + std::to_string(count) + " records differ");
  if (a.size() != b.size()) out.push_back("one holds more records than the other");
  return out;
}

// Needs only the .rkn file. A number from kSecondListBase upwards would count a second list, since
// the names carry base + side.
int troopsInUse(const std::string& stem, int side) {
  try {
    std::vector<Part> parts;
    Reader in(readBytes(stem + ".rkn"));
    savedGameParts(in, parts);
    int n = 0;
    // The " #" ends the number, so list 1 does not match "troop list 10 #0", and it keeps out the
    // count record, which is not a troop.
    const std::string list = "troop list " + std::to_string(side) + " #";
    for (const Part& part : parts)
      if (part.name.rfind(list, 0) == 0 && parse<KRVCTroop>(part.bytes).m_inUse != 0) ++n;
    return n;
  } catch (const std::runtime_error&) {
    // Distinct from 0, which is a readable state with no troop of that list in use.
    return -1;
  }
}
