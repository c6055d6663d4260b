// Converter of the KRVERMINAMAP text map: comma-separated lines for the map, the eight sides, the
// rules, every hex and the labels. Missing fields read as 0; a number keeps the low bits of the
// field it goes into.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "editor/document/document.h"
#include "editor/document/series_import.h"
#include "world/data/text_reader.h"

namespace {

// Constructing one consumes one line of the reader, so the order in which these objects are
// created is the order of the file. m_fields holds pointers into the object's own m_line, so a
// copied object would still point into the other one.
class LineFields {
 public:
  explicit LineFields(KRVCTextReader& reader) {
    reader.readLine(m_line, sizeof(m_line));
    // Kept before the split, which works on m_line itself, so that whole() still has the commas.
    std::memcpy(m_whole, m_line, sizeof(m_line));
    splitCsvFields(m_line, m_fields);
  }
  int number(std::size_t k) const { return k < m_fields.size() ? parseDecimal(m_fields[k]) : 0; }
  const char* text(std::size_t k) const { return k < m_fields.size() ? m_fields[k] : ""; }
  std::size_t count() const { return m_fields.size(); }
  const char* whole() const { return m_whole; }

 private:
  char m_line[KRVC_LINE_BUFFER_SIZE] = {};
  char m_whole[KRVC_LINE_BUFFER_SIZE] = {};
  std::vector<char*> m_fields;
};

// The span leaves out the terminator and is valid only as long as the text it points to.
std::span<const std::uint8_t> bytesOf(const char* text) {
  return {reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)};
}

}  // namespace

bool KRVMECDocument::importKRVERMINAText(const char* path, int version) {
  KRVCTextReader reader(path);
  { LineFields magicLine(reader); }  // the version came from the detection
  KRVCMapInfo& info = m_map.info;
  {
    LineFields message(reader);
    // The whole line is used, so commas in the message survive.
    convertEscapedNewlines(info.m_message, 512, message.whole(), std::strlen(message.whole()));
  }
  {
    LineFields name(reader);
    copyFieldText(info.m_name, sizeof(info.m_name), bytesOf(name.whole()), sizeof(info.m_name) - 1);
  }
  auto size = std::make_unique<LineFields>(reader);
  // A line that does not start with a digit is a further name line: it replaces the name, and the
  // size is read from the line after it.
  if (!std::isdigit(static_cast<unsigned char>(size->whole()[0]))) {
    copyFieldText(info.m_name, sizeof(info.m_name), bytesOf(size->whole()), sizeof(info.m_name) - 1);
    size = std::make_unique<LineFields>(reader);
  }
  const int width = size->number(0);
  const int height = size->number(1);
  // Tested before the values are narrowed to bytes; importSeriesMapFile puts the previous map back
  // after a refusal.
  if (width < 1 || width > kMaxSize || height < 1 || height > kMaxSize) return false;
  info.m_width = static_cast<std::uint8_t>(width);
  info.m_height = static_cast<std::uint8_t>(height);
  // A 0..9 scale made 0..5.
  info.m_difficulty = static_cast<std::uint8_t>(std::clamp(size->number(2), 0, 9) * 5 / 9);
  info.m_dayLimit = std::min(size->number(3), 99);

  for (int s = 0; s < kEditorSides; ++s) {
    LineFields side(reader);
    KRVCMapCountry& c = m_map.countries[s];
    copyFieldText(c.name, sizeof(c.name), bytesOf(side.text(0)), sizeof(c.name) - 1);
    c.aiLevel = static_cast<std::uint8_t>(side.number(1));
    c.control = static_cast<std::uint8_t>(side.number(2));
    c.alliance = static_cast<std::uint8_t>(side.number(3));
    c.productTypeId = static_cast<std::uint8_t>(side.number(4));
    c.troopLimit = static_cast<std::uint16_t>(side.number(5));
    c.money = side.number(6);
    c.bgm = static_cast<std::uint8_t>(side.number(7));
  }
  // The count stands here, but the labels themselves come after the hexes.
  const int labelCount = LineFields(reader).number(0);
  m_map.rules = KRVCRuleValues{};
  // Version 0 has no rules line, and reading one would swallow the first hex.
  if (version > 0) {
    LineFields rules(reader);
    m_map.rules.setNumber = static_cast<std::uint8_t>(rules.number(0));
    for (std::size_t k = 1; k < rules.count() && k <= KRVC_RULE_OPTION_COUNT; ++k)
      m_map.rules.options[k - 1] = static_cast<std::uint8_t>(rules.number(k));
  }

  const KRVCSpecialLands& special = tables().specialLands;
  for (int i = 0; i < width * height; ++i) {
    LineFields line(reader);
    KRVCMapHex& h = m_map.hexes[i];
    const int t = line.number(0);
    // The range is tested on the full number, so 256 becomes 0 by the test and not by losing its
    // high bits.
    h.land = static_cast<std::uint8_t>(t >= 0 && t < static_cast<int>(tables().lands.size()) ? t : 0);
    h.owner = static_cast<std::uint8_t>(line.number(1));
    h.image = static_cast<std::uint16_t>(line.number(2));
    h.roads = static_cast<std::uint8_t>(line.number(3));
    // The lines are in field 4 from version 4 on and in field 5 in version 3; older versions have
    // none.
    h.lines = version >= 4 ? static_cast<std::uint8_t>(line.number(4)) : version == 3 ? static_cast<std::uint8_t>(line.number(5)) : 0;
    // From version 3 on, a river land without lines is turned into ordinary ground: snowfield for
    // a frozen river, land 1 for the others.
    if (version >= 3 && h.lines == 0 && (h.land == special.river || h.land == special.deepRiver || h.land == special.frozenRiver))
      setHexLand(h, h.land == special.frozenRiver ? special.snowfield : 1);
    // Uses the land after the replacement above. A building keeps no road bits.
    if (h.roads != 0 && isBuildingLand(h.land)) h.roads = 0;
  }
  // The stated count is only an upper limit: reading also stops at the last label slot or the end
  // of the file.
  for (int k = 0; k < labelCount && k < kLabelSlots && reader.hasMore(); ++k) {
    LineFields line(reader);
    addImportedLabel(line.text(0), std::strlen(line.text(0)), line.number(1), line.number(2), line.number(3) != 0 ? 1 : 0);
  }
  return true;
}
