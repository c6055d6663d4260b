// How the setting dialogs reach the main window's sound engines: the one engine that exists (the
// other pointer is null, or both when there is no sound) and the main window's music control.
#pragma once

#include <functional>

class qkCDirectMusic;
class qkCSoundManager;

struct KRVCSoundAccess {
  qkCDirectMusic* music = nullptr;
  qkCSoundManager* sounds = nullptr;
  std::function<void()> stopMusic;
  std::function<void()> restartMusic;
};
