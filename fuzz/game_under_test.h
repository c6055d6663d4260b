// The game's world on the fuzz process's program folder, holding the sample map: what the game
// holds when the player opens a file.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/program_folder.h"
#include "world/model/game.h"

struct GameUnderTest {
  FuzzProgramFolder folder{"game"};
  KRVCSettingsStore settings;
  std::unique_ptr<KRVCGame> world;

  GameUnderTest() {
    silenceMessageBoxes();
    world = std::make_unique<KRVCGame>(std::string(), settings);
    reset();
  }
  // Back to the sample map after an input replaced it.
  void reset() {
    if (!world->loadMapFile(folder.storedFile("map/sample.krm").c_str())) std::abort();
  }
};
