/*
 * Compares the troop records with the troops registered on the map's hexes and writes one line of
 * text for each mismatch. The first pass goes from records to map and finds troops that their own
 * hex does not name. The second goes from map to records and finds troops registered twice or no
 * longer existing. Both only read the game; checkGhostTroops shows the text if there is any.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/message_box.h"
#include "world/model/game.h"

namespace {

// Appends one formatted line; the names are bounded by their records, so 256 bytes always hold it.
template <class... Args>
void appendLine(std::string& report, const char* format, Args... args) {
  char line[256];
  std::snprintf(line, sizeof line, format, args...);
  report += line;
}

// A name field of a record, cut at its end even when it holds no terminator.
template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
  // The bound is tested before the byte, so a field filled to its last character gives all N
  // characters and nothing behind it is read.
  std::size_t n = 0;
  while (n < N && field[n] != 0) ++n;
  return std::string(field, n);
}

}  // namespace

std::string KRVCGame::collectGhostTroopReport() const {
  std::string report;
  for (int c = 0; c < kCountries; ++c) {
    if (!takesPart(c) || m_countries[c].m_playState != KRVCCountry::InPlay) continue;
    const std::string country = fieldText(m_countries[c].m_name);
    // A country's troops lie in two lists, one at its own number and one kSecondListBase further
    // on.
    for (const int list : {c, c + kSecondListBase}) {
      for (int i = 0; i < getTroopCount(list); ++i) {
        const KRVCTroop& t = getTroop(list, i);
        if (t.getAliveState() != 1 || t.hasFlag(KRVCTroop::Carried) || t.hasFlag(KRVCTroop::Stored)) continue;
        if (!isOnMap(t.m_col, t.m_row)) continue;
        const std::string name = fieldText(t.m_name);
        KRVCTroopRef ref;
        // The hex is asked for the troop in this troop's own domain, so one in another domain does
        // not count as holding the place.
        const bool held = getHexTroop(t.m_col, t.m_row, m_tables.getDomain(t.m_weapon), ref);
        if (held && ref.list == list && ref.index == i) continue;
        if (held) {
          appendLine(report, "%s国 No.%d %s (%d,%d) 幽霊部隊(他の部隊がいる,%d,%d)!!\n", country.c_str(), i + 1, name.c_str(),
                     t.m_col, t.m_row, ref.list, ref.index + 1);
        } else {
          appendLine(report, "%s国 No.%d %s (%d,%d) 幽霊部隊!!\n", country.c_str(), i + 1, name.c_str(), t.m_col, t.m_row);
        }
      }
    }
  }
  // One byte per record, list after list: index 5 of list 2 sits at 2 * kTroopsPerList + 5.
  std::vector<std::uint8_t> seen(kCountries * kTroopsPerList, 0);
  std::vector<KRVCTroopRef> troops;
  const KRVCMapSize size = getMapSize();
  for (int row = 0; row < size.height; ++row) {
    for (int col = 0; col < size.width; ++col) {
      troops.clear();
      listHexTroops(col, row, troops);
      for (const KRVCTroopRef& ref : troops) {
        // The seen table covers lists 0 to kCountries - 1 only, so other references must be
        // dropped before they are used as an index into it.
        if (ref.list < 0 || ref.list >= kCountries || ref.index < 0 || ref.index >= kTroopsPerList) continue;
        const std::string country = fieldText(m_countries[ref.country].m_name);
        // A reference past the list's records names no troop at all.
        const KRVCTroop* t = findTroop(ref.list, ref.index);
        const std::string name = t != nullptr ? fieldText(t->m_name) : std::string();
        std::uint8_t& flag = seen[ref.list * kTroopsPerList + ref.index];
        if (flag != 0) {
          // A flag is set only once its record has been found, so t is not null here. The line
          // gives the place held in the record first, then the hex of the repeated registration.
          appendLine(report, "%s国 No.%d %s (%d,%d) 二重マップ登録(%d,%d)!!\n", country.c_str(), ref.index + 1, name.c_str(),
                     t->m_col, t->m_row, col, row);
        } else if (t != nullptr && t->m_inUse != 0 && t->m_strength > 0) {
          // Only living troops are marked, so a dead one registered on two hexes is reported as
          // not existing both times.
          flag = 1;
        } else {
          appendLine(report, "%s国 No.%d %s (%d,%d) 存在していない部隊!!\n", country.c_str(), ref.index + 1, name.c_str(), col, row);
        }
      }
    }
  }
  return report;
}

void KRVCGame::checkGhostTroops() const {
  if (!m_pHooks->isDeveloperMode()) return;
  const std::string report = collectGhostTroopReport();
  if (report.empty()) return;
  showCountedMessageBox(static_cast<HWND>(m_pHooks->getMainWindow()), report.c_str(), "幽霊部隊発生！", MB_OK);
}
