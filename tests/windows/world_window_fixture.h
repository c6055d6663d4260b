// A window test with a world on the loaded tables, for the windows that read a game's troops.
#pragma once

#include <memory>

#include "tests/windows/window_fixture.h"
#include "world/model/game.h"
#include "world/model/game_tables_view.h"

class WorldWindowTest : public WindowTest {
 protected:
  // The world with an empty map of 20 x 20 hexes.
  void SetUp() override {
    WindowTest::SetUp();
    if (HasFatalFailure()) return;
    view = std::make_unique<KRVCGameTablesView>(*tables);
    game = std::make_unique<KRVCGame>(*view, settings);
    ASSERT_TRUE(game->setMapSize(20, 20));
  }
  // The world goes before the tables it reads.
  void TearDown() override {
    game.reset();
    view.reset();
    WindowTest::TearDown();
  }

  std::unique_ptr<KRVCGameTablesView> view;
  KRVCSettingsStore settings;
  std::unique_ptr<KRVCGame> game;
};
