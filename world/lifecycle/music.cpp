// The music of a game: the user's own files in the bgm folder and the file of each track.
#include "platform/core/files.h"
#include "world/data/anthem_list.h"
#include "world/data/data_path.h"
#include "world/model/game.h"

// Lists the user's own music and turns a track number into a file path. The search fills two
// parallel vectors, and a country's music number of 1000 or more is an index into the path vector,
// so the lookup depends on an earlier search and a new search can change what a number means.
// Lower numbers go to the anthem table, and tracks outside the country range have fixed wave
// files.
void KRVCGame::collectUserBgmFiles() {
  m_userBgmNames.clear();
  m_userBgmPaths.clear();
  for (const char* pattern : {"*.wav", "*.mid"}) {
    const std::string search = makeDataPath(pattern, KRVCDataFolderBgm);
    WIN32_FIND_DATAA found;
    HANDLE handle = FindFirstFileA(search.c_str(), &found);
    if (handle == INVALID_HANDLE_VALUE) continue;
    do {
      // In a do-while loop continue jumps to the condition, so a skipped entry still advances the
      // search.
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      std::string name = found.cFileName;
      lowerCaseAsciiInPlace(name);
      std::string path = std::string("bgm\\") + name;
      if (isAnthemFile(path)) continue;
      m_userBgmNames.push_back(std::move(name));
      m_userBgmPaths.push_back(std::move(path));
    } while (FindNextFileA(handle, &found));
    FindClose(handle);
  }
}

bool KRVCGame::isAnthemFile(const std::string& path) const {
  return m_pGameTables != nullptr && m_pGameTables->anthems.isAnthemFile(path);
}

void KRVCGame::getMusicFilePath(std::string& out, int track) const {
  if (track >= 1 && track <= kCountries) {
    const int number = m_countries[track - 1].m_bgm;
    std::string file;
    if (number < 1000) {
      if (m_pGameTables) m_pGameTables->getAnthemFile(number, file);
    } else if (static_cast<std::size_t>(number - 1000) < m_userBgmPaths.size()) {
      // Number 1002 reads index 2, the third path collected.
      file = m_userBgmPaths[static_cast<std::size_t>(number - 1000)];
    }
    // A music number that names no file (a user file gone from the list) plays nothing.
    out = file.empty() ? std::string() : makeDataPath(file.c_str(), KRVCDataFolderProgram);
    return;
  }
  const char* name = "START.wav";
  switch (track) {
    case 9: name = "VICTORY.wav"; break;
    case 10: name = "DEFEAT.wav"; break;
    case 11: name = "OPENING.wav"; break;
    case 12: name = "ENDING.wav"; break;
    default: break;
  }
  makeDataPath(out, name, KRVCDataFolderWave);
}
