#include "shell/files/game_file_commands.h"

#include "framework/base/ini_key.h"
#include "platform/core/message_box.h"
#include "platform/win32.h"
#include "shell/files/game_file_dialog.h"
#include "shell/files/save_confirm_dialog.h"
#include "windows/conditions/condition_setting_dialog.h"
#include "world/data/data_path.h"
#include "world/model/game.h"

namespace {

constexpr const char* kSection = "Environment";

bool fileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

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
  KRVCSaveConfirmDialog dialog(m_host.mainWindow());
  dialog.create();
  const int answer = dialog.getResult();
  const bool defer = allowDeferral && !m_host.isWaitingForLocalCountry();
  if (answer == IDYES) {
    if (defer) {
      m_host.requestDeferredEnd(PendingEndSave);
      return 0;
    }
    if (m_game.isNetworkGame()) return saveNetworkGame();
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
  if (savePrompt(false) != 1) return false;
  m_game.resetGame();
  m_host.closeGameWindows(true);
  return true;
}

std::uint8_t KRVCGameFileCommands::startNewGame(bool network) {
  // Network play needs its session service; the command that starts it stays greyed until then.
  if (network) return 0;
  if (!leaveRunningGame()) return 0;
  KRVCGameFileDialog files(nullptr);
  if (!files.openNewGame(readFolder("NewGamePath", KRVCDataFolderMap), false)) return 0;
  if (!m_game.loadMapFile(files.getPath().c_str())) return 0;
  writeFolder("NewGamePath", files.getFolder());
  m_game.setCurrentSavePath("");
  const KRVCSoundAccess sound = m_host.soundAccess();
  KRVCConditionSettingDialog conditions(m_host.mainWindow(), m_game, false, &sound);
  conditions.create();
  if (conditions.getResult() != 1) return 0;
  KRVCGameStatus& status = m_game.getGameStatus();
  const auto& userPaths = m_game.getUserBgmPaths();
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    const KRVCCountry& country = m_game.getCountry(s);
    if (!m_game.isCountryAlive(s) || country.m_bgm < 1000) continue;
    const std::size_t entry = static_cast<std::size_t>(country.m_bgm - 1000);
    if (entry >= userPaths.size()) continue;
    std::snprintf(status.m_bgmFiles[s], sizeof status.m_bgmFiles[s], "%s", userPaths[entry].c_str());
  }
  m_game.startGame(false);
  m_host.setTitleText();
  return 1;
}

std::uint8_t KRVCGameFileCommands::openSavedGame(bool network) {
  if (network) return 0;
  if (!leaveRunningGame()) return 0;
  KRVCGameFileDialog files(nullptr);
  if (!files.loadGame(readFolder("SaveGamePath", KRVCDataFolderSave), false)) return 0;
  if (!fileExists(files.getPath())) return 0;
  m_game.collectUserBgmFiles();
  writeFolder("SaveGamePath", files.getFolder());
  if (!m_game.loadGame(files.getPath().c_str(), false)) return 0;
  m_game.setCurrentSavePath(files.getPath());
  m_game.startGame(true);
  m_game.setSaved(true);
  m_host.setTitleText();
  return 1;
}

std::uint8_t KRVCGameFileCommands::saveToCurrentFile() {
  if (m_game.getCurrentSavePath().empty()) return saveGameAs();
  if (!m_game.saveGame(m_game.getCurrentSavePath().c_str(), false, m_game.isNetworkGame())) return 0;
  m_game.setSaved(true);
  return 1;
}

std::uint8_t KRVCGameFileCommands::saveGameAs() {
  KRVCGameFileDialog files(nullptr);
  if (!files.saveGame(readFolder("SaveGamePath", KRVCDataFolderSave), m_game.isNetworkGame())) return 0;
  writeFolder("SaveGamePath", files.getFolder());
  m_game.setCurrentSavePath(files.getPath());
  if (!m_game.saveGame(files.getPath().c_str(), true, m_game.isNetworkGame())) return 0;
  m_host.setTitleText();
  m_game.setSaved(true);
  return 1;
}

std::uint8_t KRVCGameFileCommands::saveNetworkGame() {
  KRVCGameFileDialog files(nullptr);
  if (!files.saveGame(readFolder("NetworkSaveGamePath", KRVCDataFolderNetSave), true)) return 0;
  writeFolder("NetworkSaveGamePath", files.getFolder());
  return m_game.saveGame(files.getPath().c_str(), false, true) ? 1 : 0;
}
