// The panel's mini-map of a map whose hexes name terrain pictures beyond the mini-map strip, opened
// through File → new game as a player opens it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "framework/app/application.h"
#include "framework/base/ini_key.h"
#include "framework/gdi/bitmap.h"
#include "platform/backend/compositor.h"
#include "platform/core/paint.h"
#include "platform/core/paths.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/window_manager.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "shell/panel/info_panel_window.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"
#include "windows/conditions/condition_setting_dialog.h"
#include "world/data/data_path.h"
#include "world/data/land.h"
#include "world/files/map_file.h"
#include "world/model/game.h"

namespace {

struct OddPicture {
  KRVCPoint at;
  int odd, sound;
};

// Pixels per hex of the mini-map of a map, and so which strip it draws from.
int miniPixels(int width, int height) {
  int pixels = 0, x = 0, y = 0;
  KRVCInfoPanelWindow::miniMapLayout(width, height, pixels, x, y);
  return pixels;
}

// How many pictures the terrain strip for that many pixels per hex holds.
int stripPictures(int pixels) {
  qkCBitmap strip;
  strip.loadFile(makeDataPath(pixels == 2 ? "hq2.bmp" : "hq1.bmp", KRVCDataFolderBitmap).c_str());
  return strip.getSize().cx / pixels;
}

// The sample map with open plains (no troop, road or river, drawn with their terrain's own picture)
// naming the first picture past the strip, one far beyond it and the largest a map can hold; side 0
// is played by a person and the clock stops while orders are given (rule 36).
std::vector<OddPicture> writeOddPictureMap(const KRVCWorldTables& tables, const std::string& path) {
  KRVCMapData map;
  KRVCMapFileDescriptor file;
  file.assign(&map);
  if (!file.readFile(platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm").c_str())) return {};
  const int past = stripPictures(miniPixels(map.info.m_width, map.info.m_height));
  const int odd[] = {past, 1000, 65535};
  auto troopOn = [&](int col, int row) {
    for (const auto& list : map.troops)
      for (const KRVCTroop& t : list)
        if (t.m_inUse && t.m_col == col && t.m_row == row) return true;
    return false;
  };
  std::vector<OddPicture> spoiled;
  for (int row = 1; row + 1 < map.info.m_height; ++row)
    for (int col = 1; col + 1 < map.info.m_width && spoiled.size() < std::size(odd); ++col) {
      KRVCMapHex& h = map.hex(col, row);
      if (troopOn(col, row) || h.roads != 0 || h.lines != 0 || tables.getLandCategory(h.land) != KRVCLandPlain) continue;
      if (h.image != tables.getLandImage(h.land)) continue;
      spoiled.push_back({{col, row}, odd[spoiled.size()], h.image});
      h.image = static_cast<std::uint16_t>(spoiled.back().odd);
    }
  map.rules.options[36] = 1;
  for (int side = 0; side < kMapCountries; ++side)
    if (map.countries[side].control != KRVCCountry::NotTakingPart)
      map.countries[side].control = side == 0 ? KRVCCountry::Human : KRVCCountry::Computer;
  file.writeFile(platform::storedPath(path).c_str());
  return spoiled;
}

void setPictures(KRVCGame& game, const std::vector<OddPicture>& hexes, bool sound) {
  for (const OddPicture& o : hexes) game.getCell(o.at.x, o.at.y).m_image = static_cast<std::uint16_t>(sound ? o.sound : o.odd);
}

// A bound for a wait on a window, in turns of the loop rather than wall-clock time.
std::function<bool()> afterPolls(int polls) {
  auto left = std::make_shared<int>(polls);
  return [left] { return --*left < 0; };
}

// Every pixel of a bitmap.
std::vector<COLORREF> bitmapPixels(HBITMAP bitmap) {
  std::vector<COLORREF> pixels;
  BITMAP info{};
  if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return pixels;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < info.bmHeight; ++y)
    for (int x = 0; x < info.bmWidth; ++x) pixels.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteDC(dc);
  return pixels;
}

}  // namespace

// In each mini-map mode, picked with its button, the spoiled hexes show their terrain's own picture:
// the mini-map is exactly what the same map with sound pictures, drawn afresh, shows. Neither black
// nor the previous mode's cell stays where the picture lies beyond the strip.
TEST(InfoPanelMiniMap, HexesNamingPicturesBeyondTheStripShowTheirTerrainsOwnPicture) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  TempDir folder;
  std::filesystem::create_directories(folder.file("map"));
  std::vector<OddPicture> odd;
  bool started = false, loadedAsSaved = false;
  std::size_t openingBoxes = 0;
  struct Mode {
    std::vector<COLORREF> odd, sound;
  } modes[3];
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil(skipOpening(window));
    runInLoop([&, window, game] {
      openingBoxes = boxes.boxes().size();
      odd = writeOddPictureMap(game->getTables(), folder.file("map/odd.krm"));
      std::string stored = platform::storedPath(folder.file("map/"));
      std::replace(stored.begin(), stored.end(), '/', '\\');
      qkCIniKey{"Environment", "NewGamePath"}.writeString(stored.c_str());
      if (odd.size() == 3) PostMessageA(window->getHandle(), WM_COMMAND, ID_NEW_GAME, 0);
    });
    // Steps are queued: each looks whether the one before got what it needs.
    auto dialogItem = [](int id) { return GetDlgItem(GetActiveWindow(), id); };
    auto press = [dialogItem](int id) {
      SendMessageA(GetActiveWindow(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dialogItem(id)));
    };
    runUntil([&, dialogItem, press, late = afterPolls(1500)] {
      if (odd.size() != 3 || late()) return true;
      if (!dialogItem(kFileDialogNameEdit)) return false;
      SetWindowTextA(dialogItem(kFileDialogNameEdit), "odd.krm");
      press(IDOK);
      return true;
    });
    runUntil([&, dialogItem, press, late = afterPolls(1500)] {
      if (odd.size() != 3 || late()) return true;
      if (!dialogItem(KRVC_COND_OK)) return false;
      press(KRVC_COND_OK);
      return true;
    });
    runUntil([&, game, window, late = afterPolls(1500)] {
      started = game->isRunning() && game->isCommandPaused() && window->isWaitingForLocalCountry();
      return started || odd.size() != 3 || late();
    });
    runUntil([window] { return computerPlayersRest(window); });
    runInLoop([&, window, game] {
      auto* panel = dynamic_cast<KRVCInfoPanelWindow*>(window->getPanel());
      if (!started || !panel) return;
      loadedAsSaved = true;
      for (const OddPicture& o : odd) loadedAsSaved = loadedAsSaved && game->getCell(o.at.x, o.at.y).m_image == o.odd;
      // The tool window, which opens over the mini-map, is put away (Window → Tool) for the pictures.
      if (window->isChildOpen(KRVCChildTool)) SendMessageA(window->getHandle(), WM_COMMAND, ID_TOOL, 0);
      for (int m = 0; m < 3; ++m) {
        // The spoiled map as it came in, drawn by the button's own redraw from the mode before.
        setPictures(*game, odd, false);
        SendMessageA(panel->getHandle(), WM_COMMAND, KRVCInfoPanelWindow::kModeButton + m, 0);
        modes[m].odd = bitmapPixels(panel->miniMapBase());
        UpdateWindow(panel->getHandle());
        platform::backend::writeWindowPng(panel->getHandle(), testPicturePath("panel_odd_pictures_" + std::to_string(m) + ".png"));
        setPictures(*game, odd, true);
        SendMessageA(panel->getHandle(), WM_PANEL_RESET, 0, 0);
        modes[m].sound = bitmapPixels(panel->miniMapBase());
      }
      setPictures(*game, odd, false);
      SendMessageA(panel->getHandle(), WM_COMMAND, KRVCInfoPanelWindow::kModeButton, 0);
    });
    closeGameProgram(main);
  });
  ASSERT_EQ(odd.size(), 3u) << "the sample map has no three open plains to spoil";
  ASSERT_TRUE(started);
  EXPECT_TRUE(loadedAsSaved) << "the map reaches the game with its pictures as they are";
  for (int m = 0; m < 3; ++m) {
    ASSERT_FALSE(modes[m].sound.empty()) << "mode " << m;
    ASSERT_EQ(modes[m].odd.size(), modes[m].sound.size()) << "mode " << m;
    const auto differing = std::inner_product(modes[m].odd.begin(), modes[m].odd.end(), modes[m].sound.begin(), std::size_t{0},
                                              std::plus<>(), std::not_equal_to<>());
    EXPECT_EQ(differing, 0u) << "pixels unlike the sound map's in mode " << m;
  }
  const std::vector<RecordedBox> shown = boxes.boxes();
  for (std::size_t i = openingBoxes; i < shown.size(); ++i) ADD_FAILURE() << "message box: " << shown[i].caption << ": " << shown[i].text;
}
