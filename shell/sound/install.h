// What the program installs into its main window at start-up: the sound engines and the
// environment settings dialog.
#pragma once

#include <memory>

#include "shell/main/game_sound.h"

std::unique_ptr<KRVCGameSound> makeGameSound(HWND mainWindow, KRVCGame& world);
// Runs the environment dialog over the main window; answers IDOK after OK.
int runEnvironmentDialog(KRVCMainWindow& main, const KRVCSoundAccess* sound);
// Registers both with the main window.
void installGameSoundAndSettings();
