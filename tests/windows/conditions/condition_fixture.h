// A world on the copied program folder with a map loaded, for the condition settings.
#pragma once

#include <memory>

#include "tests/windows/window_fixture.h"
#include "world/model/game.h"

class ConditionTest : public WindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Loads the sample map of the program folder.
  void loadSampleMap();
  // Writes and loads a small map with the given controls per side (0 out, 1 person, 2 computer).
  void loadMapWithSides(std::initializer_list<int> controls);

  KRVCSettingsStore settings;
  std::unique_ptr<KRVCGame> game;
};

void selectListEntry(HWND dialog, int id, int entry);
void clickButton(HWND dialog, int id);
bool isButtonChecked(HWND dialog, int id);
bool isItemEnabled(HWND dialog, int id);
int listCount(HWND dialog, int id);
std::string listText(HWND dialog, int id, int entry);
std::string selectedText(HWND dialog, int id);
