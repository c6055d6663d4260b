// The main window's game file commands: a new game from a map, resuming a saved game, saving, and
// the question whether to save before a running game is left. The main window carries them out
// through this object and answers what they need of it through KRVCFileCommandHost.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "windows/conditions/sound_access.h"

// Handles what waits for this thread, as its message loop would, while the clock writes a save or
// changes the world between minutes: the minute being played waits on the main window (its redraw,
// its notices). A quit is kept for the loop that ends the program, which sees it once that is done.
void handlePendingMessages(std::optional<int>& quit);

class DPlay;
class KRVCGame;
class qkCWindow;

class KRVCFileCommandHost {
 public:
  virtual ~KRVCFileCommandHost() = default;
  // The owner of the dialogs.
  virtual qkCWindow* mainWindow() = 0;
  // Whether the game thread waits between minutes for this computer's orders.
  virtual bool isWaitingForLocalCountry() = 0;
  // Records the pending end action (1 save then end, 2 end without saving) and raises the game
  // thread's end request; the game thread answers at its next minute boundary.
  virtual void requestDeferredEnd(int action) = 0;
  // Closes the running game's windows after a reset, restarting the music when asked.
  virtual void closeGameWindows(bool restartMusic) = 0;
  // Shows the current game in the main window's title.
  virtual void setTitleText() = 0;
  // The main window's sound engines, for the anthem preview of the condition settings.
  virtual KRVCSoundAccess soundAccess() = 0;
};

// The pending end actions the save prompt records.
enum KRVCPendingEnd : std::int32_t { PendingEndNone = 0, PendingEndSave = 1, PendingEndDiscard = 2 };

class KRVCGameFileCommands {
 public:
  KRVCGameFileCommands(KRVCFileCommandHost& host, KRVCGame& game) : m_host(host), m_game(game) {}
  ~KRVCGameFileCommands();
  KRVCGameFileCommands(const KRVCGameFileCommands&) = delete;
  KRVCGameFileCommands& operator=(const KRVCGameFileCommands&) = delete;

  // Each answers 1 when done or the caller may go on, 0 when cancelled, failed or deferred.
  std::uint8_t savePrompt(bool allowDeferral);
  std::uint8_t startNewGame(bool network);
  std::uint8_t openSavedGame(bool network);
  std::uint8_t saveToCurrentFile();
  std::uint8_t saveGameAs();
  std::uint8_t saveNetworkGame();
  // A client's part of a network game: the host's map or saved game has arrived; the condition
  // settings, then the start.
  std::uint8_t joinNetworkGame();
  // The session that network games go through (null: network play is not there).
  void setNetwork(DPlay* session);

 private:
  // Ends a running game before another replaces it; false when the player kept it.
  bool leaveRunningGame();
  // The folder of an INI key of section Environment, by default the data folder of kind.
  static std::string readFolder(const char* key, int kind);
  static void writeFolder(const char* key, const std::string& folder);

  // The network branch of the two starts: the file goes to every player before it is loaded here.
  bool sendAndLoadNetworkFile(const std::string& path, bool& savedGame);
  // Marks the session on the world, makes the main window the listener and starts the game.
  void startNetworkGame(bool loaded);
  bool runConditions(bool resumed);
  // Saves the world as it stands between two minutes: a running game's clock writes the file at its
  // next standstill while this thread keeps its messages flowing.
  bool writeGame(const std::string& path, bool network);

  KRVCFileCommandHost& m_host;
  KRVCGame& m_game;
  DPlay* m_pNetwork = nullptr;
};
