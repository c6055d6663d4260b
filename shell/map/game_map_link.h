// The map window as the game's main window makes it in its game layout.
#pragma once

class KRVCGameMap;
class KRVCMainWindow;

// Makes the map window over the main window's client area beside the panel; null when its window
// could not be made.
KRVCGameMap* makeGameMapWindow(KRVCMainWindow& main);
// Registers the factory with the main window's layout.
void registerGameMapWindow();
