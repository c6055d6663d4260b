// The map window inside the game's main window: its host answers for the main window, the panel
// relays and the game clock.
#pragma once

// Registers the map window's factory with the main window.
void registerGameMapWindow();
