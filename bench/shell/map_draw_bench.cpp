// The map window's drawing at full size: a 1024 x 768 client area over a 128 x 128 map with 2,000
// troops: the minute's redraw (every hex marked) at each zoom when nothing changed, when every hex
// changed and when a few troops moved, the minute's picture with its present, one scroll step (which
// moves the kept picture and draws only the new column), and a minute's burst of refresh requests
// from the fights (drawn once when the queue is worked through). Beside it the information panel's
// mini-map of the same world: its per-minute redraw with one hex changed, and a redraw in which
// every hex changes (a switch of the mini-map's mode).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backend/window_surfaces.h"
#include "platform/controls/controls.h"
#include "platform/core/message_queue.h"
#include "platform/core/paths.h"
#include "platform/core/window.h"
#include "platform/ui/desktop.h"
#include "platform/ui/window_manager.h"
#include "shell/main/main_window.h"
#include "shell/panel/info_panel_window.h"
#include "shell/map/map_window.h"
#include "world/model/game.h"

namespace {

class Frame : public qkCWindow {
 public:
  Frame(int w, int h) : qkCWindow("MapBenchFrame", nullptr, 0) {
    m_dwStyle = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    m_nWidth = w;
    m_nHeight = h;
  }
};

struct Host : KRVCMapWindowHost {
  bool isMainWindowShown() const override { return true; }
};

struct MapBench {
  KRVCSettingsStore settings;
  std::unique_ptr<KRVCGame> world;
  Host host;
  std::unique_ptr<Frame> frame;
  std::unique_ptr<KRVCMapWindow> map;

  MapBench() {
    platform::backend::installWindowSurfaces();
    platform::controls::registerAll();
    world = std::make_unique<KRVCGame>(std::string(KRV_BIN_DIR) + "/", settings);
    world->setMapSize(128, 128);
    const KRVCGameTables& data = *world->getGameTables();
    // Varied terrain without buildings, and 2,000 troops of four sides spread over the map.
    const int lands = static_cast<int>(data.lands.size());
    for (int r = 0; r < 128; ++r)
      for (int c = 0; c < 128; ++c) {
        KRVCMapCell& cell = world->getCell(c, r);
        int land = (c / 5 + r / 3) % lands;
        while (data.lands[land].category >= 10) land = (land + 1) % lands;
        cell.m_land = static_cast<std::uint8_t>(land);
        cell.m_image = data.lands[land].image;
        cell.m_roads = (r % 9 == 0) ? 9 : 0;
      }
    for (int side = 0; side < 4; ++side) {
      world->getCountry(side).m_control = KRVCCountry::Computer;
      world->getCountry(side).m_playState = KRVCCountry::InPlay;
      world->getCountry(side).m_alliance = static_cast<std::uint8_t>(1 << side);
    }
    int weapon = 0;
    while (data.weapons[weapon].domain != 2) ++weapon;
    for (int i = 0; i < 2000; ++i) {
      const int side = i % 4;
      const int index = world->allocateTroop(side);
      KRVCTroop& t = world->getTroop(side, index);
      t.m_weapon = static_cast<std::uint16_t>(weapon);
      t.m_strength = 50;
      t.m_col = static_cast<std::uint8_t>((i * 7) % 128);
      t.m_row = static_cast<std::uint8_t>((i * 13 / 7) % 128);
      KRVCTroopRef ref;
      if (world->getHexTroop(t.m_col, t.m_row, 0, ref)) continue;
      world->setHexTroop(t.m_col, t.m_row, 0, side, index);
    }
    world->setLocalCountry(0);
    world->getGameStatus().m_viewerMask = 1;
    world->resetRedrawMask();
    const int bar = GetSystemMetrics(SM_CXVSCROLL), barHeight = GetSystemMetrics(SM_CYHSCROLL);
    frame.reset(::new Frame(1024 + KRVCGame::getPanelWidth() + bar, 768 + barHeight));
    frame->create();
    map.reset(::new KRVCMapWindow(frame.get(), *world, host, std::string(KRV_BIN_DIR) + "/"));
    map->createWindow();
    SendMessageA(map->getHandle(), WM_MAP_START, 0, 0);
    map->setOrigin(40, 40);
  }
  ~MapBench() {
    map.reset();
    frame.reset();
  }
};

MapBench& bench() {
  static MapBench b;
  return b;
}

// The minute's redraw (every hex marked) of a view in which nothing changed since the last one.
void BM_FullRedraw(benchmark::State& state) {
  MapBench& b = bench();
  b.world->setZoom(state.range(0) == 16 ? 1 : 0);
  b.world->getRedrawMask()->setAll();
  b.map->render();
  for (auto _ : state) {
    b.world->getRedrawMask()->setAll();
    b.map->render();
  }
  state.counters["client_w"] = b.map->clientWidth();
  state.counters["client_h"] = b.map->clientHeight();
}
BENCHMARK(BM_FullRedraw)->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

// Every hex of the view changes its picture (the hex frame switched on and off): all of it drawn.
// Under the search rule every hex and troop drawn asks the detection map, which the window reads
// under the world's critical section.
void drawWholeViewChanging(benchmark::State& state, bool underSearch) {
  MapBench& b = bench();
  b.world->setZoom(state.range(0) == 16 ? 1 : 0);
  if (underSearch) {
    b.world->setRuleValue(KRVCRuleSearch, 1);
    b.world->updateVisibility();
  }
  std::uint8_t frame = 0;
  for (auto _ : state) {
    frame = frame ? 0 : 1;
    b.world->setViewSwitch(KRVCGame::ViewHexFrame, frame);
    b.world->getRedrawMask()->setAll();
    b.map->render();
    b.map->present();
  }
  b.world->setViewSwitch(KRVCGame::ViewHexFrame, 0);
  if (underSearch) {
    b.world->setRuleValue(KRVCRuleSearch, 0);
    b.world->updateVisibility();
  }
}

void BM_WholeViewChanged(benchmark::State& state) { drawWholeViewChanging(state, false); }
BENCHMARK(BM_WholeViewChanged)->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_WholeViewChangedUnderSearch(benchmark::State& state) { drawWholeViewChanging(state, true); }
BENCHMARK(BM_WholeViewChangedUnderSearch)->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

// The minute's redraw and present after a fight: a few troops in view left their hexes or came back.
void BM_FewHexesChanged(benchmark::State& state) {
  MapBench& b = bench();
  b.world->setZoom(0);
  std::vector<KRVCPoint> hexes;
  KRVCPoint origin{}, size{};
  b.map->getViewArea(origin, size);
  for (int row = origin.y; row < origin.y + size.y && hexes.size() < 8; ++row)
    for (int col = origin.x; col < origin.x + size.x && hexes.size() < 8; ++col) {
      KRVCTroopRef ref;
      if (b.world->getHexTroop(col, row, 0, ref)) hexes.push_back({col, row});
    }
  std::vector<KRVCHexOccupancy> held;
  for (const KRVCPoint& h : hexes) held.push_back(b.world->getOccupancy(h.x, h.y));
  bool away = false;
  for (auto _ : state) {
    away = !away;
    for (std::size_t k = 0; k < hexes.size(); ++k) {
      KRVCHexOccupancy& o = b.world->getOccupancy(hexes[k].x, hexes[k].y);
      if (away) b.world->setHexTroop(hexes[k].x, hexes[k].y, 0, 0, 0);
      else o = held[k];
    }
    b.world->getRedrawMask()->setAll();
    b.map->render();
    b.map->present();
  }
  for (std::size_t k = 0; k < hexes.size(); ++k) b.world->getOccupancy(hexes[k].x, hexes[k].y) = held[k];
  state.counters["hexes"] = static_cast<double>(hexes.size());
}
BENCHMARK(BM_FewHexesChanged)->Unit(benchmark::kMillisecond);

void BM_FullRedrawAndPresent(benchmark::State& state) {
  MapBench& b = bench();
  b.world->setZoom(0);
  for (auto _ : state) {
    b.world->getRedrawMask()->setAll();
    b.map->render();
    b.map->present();
  }
}
BENCHMARK(BM_FullRedrawAndPresent)->Unit(benchmark::kMillisecond);

void BM_RefreshBurst(benchmark::State& state) {
  MapBench& b = bench();
  b.world->setZoom(0);
  const int requests = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < requests; ++i) {
      b.world->getRedrawMask()->setAll();
      b.map->postRefresh();
    }
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
}
BENCHMARK(BM_RefreshBurst)->Arg(700)->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State& state) {
  MapBench& b = bench();
  b.world->setZoom(state.range(0) == 16 ? 1 : 0);
  b.world->getRedrawMask()->setAll();
  b.map->setOrigin(40, 40);
  bool right = true;
  for (auto _ : state) {
    // One column right, then back: each step moves the kept picture and draws one new column.
    b.map->scrollBar(true, right ? SB_LINEDOWN : SB_LINEUP, 0);
    right = !right;
  }
}
BENCHMARK(BM_ScrollStep)->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

// The panel of the bench's world, set up as a game start sets it up (no window: only the bitmaps).
struct PanelBench {
  std::unique_ptr<KRVCMainWindow> main;
  std::unique_ptr<KRVCInfoPanelWindow> panel;
  PanelBench() {
    MapBench& b = bench();
    // The panel finds its pictures beside the program.
    platform::setModuleFileNameForTesting(platform::storedPath(std::string(KRV_BIN_DIR) + "/game"));
    main.reset(::new KRVCMainWindow(*b.world));
    panel.reset(::new KRVCInfoPanelWindow(*main, *b.world));
    panel->resetForGame();
  }
};

PanelBench& panelBench() {
  static PanelBench p;
  return p;
}

void setMiniMapMode(KRVCInfoPanelWindow& panel, int mode) {
  qkCMessage msg;
  panel.onCommand(msg, KRVCInfoPanelWindow::kModeButton + mode, 0);
}

// WM_PANEL_REDRAW after a minute in which one hex changed its picture.
void BM_MiniMapMinute(benchmark::State& state) {
  MapBench& b = bench();
  KRVCInfoPanelWindow& panel = *panelBench().panel;
  setMiniMapMode(panel, static_cast<int>(state.range(0)));
  KRVCMapCell& cell = b.world->getCell(64, 64);
  const std::uint16_t image = cell.m_image;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    cell.m_image = static_cast<std::uint16_t>(flip ? image + 1 : image);
    panel.drawMiniMap();
    panel.drawViewFrame();
  }
  cell.m_image = image;
}
BENCHMARK(BM_MiniMapMinute)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// Every hex changes: the mode switches between 0 and 1 (terrain rows 0 and 1).
void BM_MiniMapWhole(benchmark::State& state) {
  KRVCInfoPanelWindow& panel = *panelBench().panel;
  int mode = 0;
  for (auto _ : state) {
    mode = 1 - mode;
    setMiniMapMode(panel, mode);
  }
}
BENCHMARK(BM_MiniMapWhole)->Unit(benchmark::kMillisecond);

}  // namespace
