/*
 * Finds controls by id, picks a terrain through the document's own pen choice, and writes a map
 * file plus the setting that points to its folder.
 */
#include "tests/editor/app/editor_steps.h"

#include "editor/document/document.h"
#include "framework/base/ini_key.h"
#include "platform/core/paths.h"
#include "platform/core/window.h"
#include "tests/support/temp_dir.h"

HWND descendant(HWND window, int id) {
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  // Nested children are enumerated too, and FALSE stops at the first match.
  EnumChildWindows(
      window,
      [](HWND child, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if (GetDlgCtrlID(child) != s->id) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

int plainTerrainOtherThan(KRVMECDocument& doc, int land) {
  for (int t = 1; t < static_cast<int>(doc.tables().lands.size()); ++t) {
    if (t == land) continue;
    // The check takes no argument and judges the document's choice, so each candidate is written
    // there first; the match stays selected, and after -1 the last one tried does.
    doc.terrainChoice.set = 1;
    doc.terrainChoice.land = static_cast<std::uint16_t>(t);
    doc.terrainChoice.owner = 0;
    doc.terrainChoice.image = doc.land(t).image;
    if (!doc.isLinearTerrainSelected()) return t;
  }
  return -1;
}

void writeSouthIslandTextMap(const TempDir& folder) {
  std::string text = "KRVERMINAMAP0004\r\n一行目\r\n名前\r\n南の島\r\n3,2,9,150\r\n";
  for (int s = 0; s < 8; ++s) text += s == 0 ? "青,1,1,3,0,5000,1200,2\r\n" : "x\r\n";
  text += "0\r\n1,1,0,1\r\n";
  // One line per hex: 3 x 2 gives six.
  for (int i = 0; i < 6; ++i) text += "0,0,100,0,0,0\r\n";
  TempDir::writeFile(folder.file("south.txt"), text);
  qkCIniKey{"Environment", "OtherPath"}.writeString(platform::storedPath(folder.path()).c_str());
}
