// Where the game's files live: the program folder and its fixed sub-folders.
#pragma once

#include <string>

// The folder kind given to makeDataPath. Any value not listed means the program folder itself.
enum KRVCDataFolder {
  KRVCDataFolderProgram = 0,
  KRVCDataFolderProgramToo = 1,
  KRVCDataFolderBitmap = 2,
  KRVCDataFolderUnit = 3,
  KRVCDataFolderWave = 4,
  KRVCDataFolderMap = 5,
  KRVCDataFolderSave = 6,
  KRVCDataFolderBgm = 7,
  KRVCDataFolderNetSave = 8,
  KRVCDataFolderMunit = 9,
};

// The sub-folder of a kind, ending in "\", or "" for the program folder.
const char* getDataSubFolder(int kind);

// out = program folder + "\" (unless it ends in one) + the kind's sub-folder + fileName.
// The path is not tested for existence.
void makeDataPath(std::string& out, const char* fileName, int kind);
std::string makeDataPath(const char* fileName, int kind = KRVCDataFolderProgram);

// The same path built on a given folder instead of the program folder.
void makeDataPathIn(std::string& out, const std::string& folder, const char* fileName, int kind);
