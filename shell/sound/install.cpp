/*
 * Gives the main window two function pointers, one that builds the sound engines and one that runs
 * the environment dialog.
 */
#include "shell/sound/install.h"

#include "platform/win32.h"
#include "shell/main/main_window.h"
#include "shell/sound/sound_engines.h"
#include "windows/environment/environment_dialog.h"

std::unique_ptr<KRVCGameSound> makeGameSound(HWND mainWindow, KRVCGame& world) {
  return std::make_unique<KRVCSoundEngines>(mainWindow, world);
}

// Blocks until the dialog closes; a result other than 1 is answered as IDCANCEL.
int runEnvironmentDialog(KRVCMainWindow& main, const KRVCSoundAccess* sound) {
  KRVCEnvironmentDialog dialog(&main, main.world(), sound);
  dialog.create();
  return dialog.getResult() == 1 ? IDOK : IDCANCEL;
}

void installGameSoundAndSettings() {
  registerGameSoundFactory(&makeGameSound);
  registerEnvironmentRunner(&runEnvironmentDialog);
}
