/*
 * Carries out the file commands from the question about saving, through the file dialog, to
 * loading or writing the world and starting play. A start keeps a fixed order: leave the running
 * game, choose a file, load it, then start the clock, with the condition settings before the start
 * except when a local save is resumed. In a network game the file is sent before it is loaded
 * here. Saves go through writeGame, which lets a running clock choose the moment.
 */
#include "shell/files/game_file_commands.h"

#include "engine/clock/game_thread.h"
#include "framework/base/ini_key.h"
#include "framework/base/error.h"
#include "network/dplay.h"
#include "network/net_player_table.h"
#include "network/net_thread.h"
#include "network/ui/net_send_dialog.h"
#include "platform/core/message_box.h"
#include "platform/core/paths.h"
#include <cstdio>
#include <optional>
#include "platform/win32.h"
#include "shell/files/game_file_dialog.h"
#include "shell/files/save_confirm_dialog.h"
#include "windows/common/file_preview_panel.h"
#include "windows/conditions/condition_setting_dialog.h"
#include "world/data/data_path.h"
#include "world/files/saved_game.h"
#include "world/model/game.h"

namespace {

constexpr const char* kSection = "Environment";

}  // namespace

void handlePendingMessages(std::optional<int>& quit) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // PeekMessageA has removed the quit from the queue, so its exit code is kept here and the
      // rest of the queue is still handled.
      quit = static_cast<int>(message.wParam);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // Gives up the processor briefly, so that a wait calling this again and again does not spin.
  Sleep(1);
}

bool KRVCGameFileCommands::writeGame(const std::string& path, bool network) {
  // The path is remembered by the caller, on its own thread.
  const auto write = [this, path, network] { return m_game.saveGame(path.c_str(), false, network); };
  KRVCGameThread* clock = m_game.getGameThread();
  // Without a game thread there is no minute to wait for, and the file is written directly on this
  // thread.
  if (clock == nullptr) return write();
  std::optional<int> quit;
  const bool written = clock->runBetweenMinutes(write, [&quit] { handlePendingMessages(quit); });
  // Posted again only after the wait is over; posted earlier, the quit would be taken out by the
  // next round of handlePendingMessages.
  if (quit) PostQuitMessage(*quit);
  return written;
}

KRVCGameFileCommands::~KRVCGameFileCommands() {
  // The file dialog module keeps its own copy of the session pointer, which must not outlive this
  // object's use of it.
  if (m_pNetwork) setFileDialogSession(nullptr);
}

void KRVCGameFileCommands::setNetwork(DPlay* session) {
  m_pNetwork = session;
  setFileDialogSession(session);
}

std::string KRVCGameFileCommands::readFolder(const char* key, int kind) {
  std::string folder = makeDataPath("", kind);
  qkCIniKey{kSection, key}.readString(folder);
  return folder;
}

void KRVCGameFileCommands::writeFolder(const char* key, const std::string& folder) {
  qkCIniKey{kSection, key}.writeString(folder.c_str());
}

std::uint8_t KRVCGameFileCommands::savePrompt(bool allowDeferral) {
  if (m_game.isSaved()) return 1;
  // A network client cannot save the game (its save items are grey): it is not asked, and ends as
  // without saving.
  int answer = IDNO;
  if (!m_game.isNetworkGame() || netPlayerTable().isHost.load() != 0) {
    KRVCSaveConfirmDialog dialog(m_host.mainWindow());
    dialog.create();
    answer = dialog.getResult();
  }
  // While the game thread waits for this computer's orders the answer can be carried out at once,
  // so nothing is deferred. Otherwise, with deferral allowed, a yes records PendingEndSave and
  // returns 0: nothing has been saved yet, and the caller must not go on.
  const bool defer = allowDeferral && !m_host.isWaitingForLocalCountry();
  if (answer == IDYES) {
    if (defer) {
      m_host.requestDeferredEnd(PendingEndSave);
      return 0;
    }
    if (m_game.isNetworkGame()) return saveNetworkGame();
    // A game without a path has no file to overwrite, so it has to ask for one. Network games went
    // their own way above and ask for a file on each save.
    return m_game.getCurrentSavePath().empty() ? saveGameAs() : saveToCurrentFile();
  }
  if (answer == IDNO) {
    if (defer) {
      m_host.requestDeferredEnd(PendingEndDiscard);
      return 0;
    }
    return 1;
  }
  return 0;
}

bool KRVCGameFileCommands::leaveRunningGame() {
  if (!m_game.isRunning()) return true;
  // Deferral is off because the caller needs a final answer now. The question comes before
  // resetGame, since a save still needs the world that the reset clears.
  if (savePrompt(false) != 1) return false;
  m_game.resetGame();
  m_host.closeGameWindows(true);
  return true;
}

std::uint8_t KRVCGameFileCommands::startNewGame(bool network) {
  // Checked before the running game is touched, so that a network start without a session does not
  // cost the player that game.
  if (network && m_pNetwork == nullptr) return 0;
  if (!leaveRunningGame()) return 0;
  KRVCGameFileDialog files(nullptr);
  if (!files.openNewGame(readFolder("NewGamePath", KRVCDataFolderMap), network)) return 0;
  bool savedGame = false;
  if (network) {
    if (!sendAndLoadNetworkFile(files.getPath(), savedGame)) return 0;
  } else if (!m_game.loadMapFile(files.getPath().c_str())) {
    return 0;
  }
  writeFolder("NewGamePath", files.getFolder());
  // With the path empty, the first save of the new game goes to saveGameAs instead of overwriting
  // an earlier game's file.
  m_game.setCurrentSavePath("");
  if (!runConditions(savedGame)) return 0;
  KRVCGameStatus& status = m_game.getGameStatus();
  const auto& userPaths = m_game.getUserBgmPaths();
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    const KRVCCountry& country = m_game.getCountry(s);
    if (!m_game.isCountryAlive(s) || country.m_bgm < 1000) continue;
    // Music numbers from 1000 up index the user's own files: 1003 takes userPaths[3]. Lower
    // numbers, countries no longer alive and indexes past the end of the list leave the status
    // entry as it was.
    const std::size_t entry = static_cast<std::size_t>(country.m_bgm - 1000);
    if (entry >= userPaths.size()) continue;
    std::snprintf(status.m_bgmFiles[s], sizeof status.m_bgmFiles[s], "%s", userPaths[entry].c_str());
  }
  // startNetworkGame calls startGame and sets the title itself, so this branch returns before the
  // local start below.
  if (network) {
    startNetworkGame(savedGame);
    return 1;
  }
  m_game.startGame(false);
  m_host.setTitleText();
  return 1;
}

bool KRVCGameFileCommands::runConditions(bool resumed) {
  const KRVCSoundAccess sound = m_host.soundAccess();
  KRVCConditionSettingDialog conditions(m_host.mainWindow(), m_game, resumed, &sound);
  conditions.create();
  return conditions.getResult() == 1;
}

bool KRVCGameFileCommands::sendAndLoadNetworkFile(const std::string& path, bool& savedGame) {
  char magic[17] = {};
  if (std::FILE* file = std::fopen(platform::hostPath(path).c_str(), "rb")) {
    // A file shorter than 16 bytes must not match on a partial read, so its text is emptied.
    if (std::fread(magic, 1, 16, file) != 16) magic[0] = 0;
    std::fclose(file);
  }
  // A true passed in by the caller stands whatever the file holds; a false becomes true when the
  // file starts like a saved game. The caller reads the result back to choose the condition
  // settings and the kind of start.
  savedGame = savedGame || checkSavedGameMagic(magic, true) >= 0;
  // Holding a share keeps the network thread object alive through the whole transfer, even if the
  // session lets go of its own.
  std::shared_ptr<KRVCNetThread> thread = m_pNetwork->shareThread();
  if (thread == nullptr) return false;
  try {
    if (savedGame) sendSavedGameShowingProgress(m_host.mainWindow(), thread, path.c_str());
    else sendMapFileShowingProgress(m_host.mainWindow(), thread, path.c_str());
  } catch (qkCError* error) {
    // The error arrives as a pointer, so it must be deleted after it is reported. The load below
    // is not reached, and the world stays without a file the others may not have.
    error->report(m_host.mainWindow() ? m_host.mainWindow()->getHandle() : nullptr, nullptr);
    delete error;
    return false;
  }
  return savedGame ? m_game.loadGame(path.c_str(), true) : m_game.loadMapFile(path.c_str());
}

void KRVCGameFileCommands::startNetworkGame(bool loaded) {
  // The session mark, the clock's link to the network and the listener are all in place before
  // startGame, so play does not begin with any of them unset.
  m_game.setNetworkSession(true);
  // The network thread hands the lockstep messages to the clock from now on.
  m_pNetwork->setGameThread(m_game.getGameThread());
  if (m_host.mainWindow()) m_pNetwork->setListener(m_host.mainWindow()->getHandle());
  m_game.startGame(loaded);
  m_host.setTitleText();
}

std::uint8_t KRVCGameFileCommands::joinNetworkGame() {
  if (m_pNetwork == nullptr) return 0;
  // The network thread has loaded the host's map or saved game into the world.
  const bool resumed = m_pNetwork->table().savedGame.load() != 0;
  if (!runConditions(resumed)) return 0;
  if (resumed) m_game.setCurrentSavePath(" ");
  startNetworkGame(resumed);
  return 1;
}

std::uint8_t KRVCGameFileCommands::openSavedGame(bool network) {
  if (network && m_pNetwork == nullptr) return 0;
  if (!leaveRunningGame()) return 0;
  KRVCGameFileDialog files(nullptr);
  const char* key = network ? "NetworkSaveGamePath" : "SaveGamePath";
  if (!files.loadGame(readFolder(key, network ? KRVCDataFolderNetSave : KRVCDataFolderSave), network)) return 0;
  if (!filepreview::fileExists(files.getPath())) return 0;
  m_game.collectUserBgmFiles();
  writeFolder(key, files.getFolder());
  if (network) {
    // Starts as true, so the file is sent and loaded as a saved game without depending on its
    // first bytes.
    bool savedGame = true;
    if (!sendAndLoadNetworkFile(files.getPath(), savedGame)) return 0;
    if (!runConditions(true)) return 0;
    m_game.setCurrentSavePath(files.getPath());
    startNetworkGame(true);
    m_game.setSaved(true);
    return 1;
  }
  if (!m_game.loadGame(files.getPath().c_str(), false)) return 0;
  m_game.setCurrentSavePath(files.getPath());
  m_game.startGame(true);
  // A game just loaded matches its file, so savePrompt lets the player leave it without a question
  // while this mark stands.
  m_game.setSaved(true);
  m_host.setTitleText();
  return 1;
}

std::uint8_t KRVCGameFileCommands::saveToCurrentFile() {
  if (m_game.getCurrentSavePath().empty()) return saveGameAs();
  // A failed write leaves the saved mark alone, so an unsaved game is still asked about later.
  if (!writeGame(m_game.getCurrentSavePath(), m_game.isNetworkGame())) return 0;
  m_game.setSaved(true);
  return 1;
}

std::uint8_t KRVCGameFileCommands::saveGameAs() {
  KRVCGameFileDialog files(nullptr);
  if (!files.saveGame(readFolder("SaveGamePath", KRVCDataFolderSave), m_game.isNetworkGame())) return 0;
  writeFolder("SaveGamePath", files.getFolder());
  // The game stays saved where it was until the new file is written.
  if (!writeGame(files.getPath(), m_game.isNetworkGame())) return 0;
  m_game.setCurrentSavePath(files.getPath());
  m_host.setTitleText();
  m_game.setSaved(true);
  return 1;
}

std::uint8_t KRVCGameFileCommands::saveNetworkGame() {
  KRVCGameFileDialog files(nullptr);
  if (!files.saveGame(readFolder("NetworkSaveGamePath", KRVCDataFolderNetSave), true)) return 0;
  writeFolder("NetworkSaveGamePath", files.getFolder());
  // Unlike saveGameAs, this changes neither the current path nor the saved mark; savePrompt goes
  // by the returned value alone.
  return writeGame(files.getPath(), true) ? 1 : 0;
}
