// The game's start-up: the world, the DirectX and screen checks, one game at a time, the
// accelerators, the main window and the message loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class KRVCMainWindow;

struct KRVCGameStartOptions {
  // Where the data files are; the program folder when empty.
  std::string dataFolder;
  // Runs once the main window exists, before the message loop (tests and tools).
  std::function<void(KRVCMainWindow&)> afterStart;
};

// The whole start-up and the message loop; returns when the loop ends or start-up refused.
void runGame(const KRVCGameStartOptions& options);

// Before any window: when another copy of the game holds its one-copy lock, that copy is asked to
// bring its window forward (or the player is told why it cannot be) and true is answered; this
// copy then ends.
bool handOverToRunningGame();

// The installed DirectX version packed as major << 16 | minor << 8 | letter ("a" = 1, none 0),
// and as text ("%d.%d", or "%d.%d%c" with the letter); 0 on success, E_FAIL when none was found.
// Either output may be null; the text always ends inside its buffer.
long getDirectXVersion(std::uint32_t* version, char* text, int textSize);
// Packs a version as above; the letter is lower-cased first.
std::uint32_t packDirectXVersion(int major, int minor, char letter);
constexpr std::uint32_t kRequiredDirectXVersion = 0x80000;
