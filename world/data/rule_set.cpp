/*
 * Keeps rule sets in memory and converts them to and from text files of "key=value" lines. Loading
 * resets a set, gathers its file's lines and lets parse fill in what they name; format writes the
 * same keys back. An option's position in the key list is its index in values.options, so the list
 * and the option enum must keep the same order.
 */
#include "world/data/rule_set.h"

#include <cstdio>
#include <cstring>

#include "framework/base/file.h"
#include "world/data/data_path.h"
#include "world/data/text_reader.h"

namespace {

// The array's size is fixed by the constant, so a forgotten key would still compile and leave a
// null pointer that matchKeyValue passes to strlen.
const char* const kOptionKeys[KRVC_RULE_OPTION_COUNT] = {
    "最低燃料消費", "ZOC", "ZOC攻撃武器必要", "索敵", "索敵階層化", "占領耐久度", "収納", "補給フェイズ",
    "補給軍事費消費", "相場", "隠蔽", "疲労度", "経験値", "生産可能建物の首都から距離", "首都隣接ヘックスでの生産",
    "爆撃", "ミサイルフェイズ", "スタック", "合流", "高速移動", "誤射", "包囲効果", "クリティカルヒット",
    "同盟国への攻撃占領", "壊滅建物の所属", "首都占領時の建物所属", "搭載可能となる建物所属", "搭載機数制限", "分散",
    "補充", "誤射による味方ダメージ", "迎撃", "陣営情報公開", "生産", "首都破壊", "昼夜区別", "部隊行動設定時",
    "初期生産", "補給線"};

}  // namespace

const char* getRuleOptionKey(int option) { return kOptionKeys[option]; }

std::string getRuleFileName(int setNumber) {
  char name[32];
  std::snprintf(name, sizeof name, "class%d.rul", setNumber);
  return name;
}

void KRVCRuleSet::reset(int index) {
  name.clear();
  date.clear();
  time.clear();
  values = KRVCRuleValues{};
  values.setNumber = static_cast<std::uint8_t>(index);
}

// Unknown lines are skipped, an option not named keeps its value, and the last of several equal
// keys counts.
void KRVCRuleSet::parse(const std::string& bytes) {
  KRVCTextReader reader = KRVCTextReader::fromBytes(bytes);
  forEachTextLine(reader, [this](const char* line) {
    // The first key that matches wins; "ZOC" does not match "ZOC攻撃武器必要=" since "=" must follow.
    if (const char* value = matchKeyValue(line, "Name")) return void(name = value);
    if (const char* value = matchKeyValue(line, "Date")) return void(date = value);
    if (const char* value = matchKeyValue(line, "Time")) return void(time = value);
    for (int k = 0; k < KRVC_RULE_OPTION_COUNT; ++k)
      if (const char* value = matchKeyValue(line, kOptionKeys[k])) {
        // The cast keeps the low eight bits: 1 stays 1, 256 becomes 0. Text without digits gives
        // 0.
        values.options[k] = static_cast<std::uint8_t>(parseDecimal(value));
        return;
      }
  });
}

std::string KRVCRuleSet::format() const {
  std::string text = "Name=" + name + "\r\nDate=" + date + "\r\nTime=" + time + "\r\n";
  for (int k = 0; k < KRVC_RULE_OPTION_COUNT; ++k)
    text += std::string(kOptionKeys[k]) + "=" + std::to_string(values.options[k]) + "\r\n";
  return text;
}

KRVCRuleSets::KRVCRuleSets() {
  for (int i = 0; i < KRVC_RULE_SET_COUNT; ++i) m_sets[i].reset(i);
}

void KRVCRuleSets::loadRuleSets(const std::string& folder) {
  for (int i = 0; i < KRVC_RULE_SET_COUNT; ++i) {
    // Filled apart from m_sets, so a read error leaves this slot as it was; the slots before it
    // have already been replaced.
    KRVCRuleSet set;
    set.reset(i);
    std::string path;
    makeDataPathIn(path, folder, getRuleFileName(i).c_str(), KRVCDataFolderProgram);
    if (fileExists(path.c_str())) {
      KRVCTextReader reader(path.c_str());
      std::string bytes;
      forEachTextLine(reader, [&bytes](const char* line) { (bytes += line) += '\n'; });
      set.parse(bytes);
    }
    m_sets[i] = std::move(set);
  }
}

void KRVCRuleSets::saveRuleSet(const std::string& folder, int index) const {
  if (index < 0 || index >= KRVC_RULE_SET_COUNT) return;
  const KRVCRuleSet& set = m_sets[index];
  std::string path;
  // The set's own number picks the file, not index: a set copied from slot 2 to slot 5 with its
  // number unchanged is written to class2.rul.
  makeDataPathIn(path, folder, getRuleFileName(set.values.setNumber).c_str(), KRVCDataFolderProgram);
  std::string text = set.format();
  qkCReplacingFile file(path.c_str());
  file.write(text.data(), static_cast<DWORD>(text.size()));
  file.commit();
}
