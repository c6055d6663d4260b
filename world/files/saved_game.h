// Saved games (*.rkd, network games *.rkn): a 16-byte magic, then fifteen sections each led by the
// size of its records. Their names and the file names around them live here; the reading and
// writing are operations of the world.
#pragma once

#include <string>
#include <vector>

#include "world/files/map_file.h"
#include "world/model/country.h"

inline constexpr char kSavedGameMagic[] = "KRVREALGME000004";
inline constexpr char kNetworkSavedGameMagic[] = "KRVREALNTG000004";

// The version of a magic (1-4 for a game, 3-4 for a network game), or -1 when the magic is not
// accepted for that kind of file. magic holds at least 16 bytes.
int checkSavedGameMagic(const char* magic, bool network);

// The history companion: the path with its last three characters replaced by "hst".
std::string makeHistoryFileName(const std::string& savedGamePath);

// Autosave files, in the program folder: when command mode ends, at the end of a game, and every
// interval (named after the day, hour and minute of the clock).
std::string makeUserEndAutosavePath();
std::string makeGameEndAutosavePath();
std::string makeTimedAutosavePath(int clock);

// What the load dialogs show of a saved game.
struct KRVCSavedGamePreview {
  KRVCMapInfo info;
  KRVCGameStatus status;
  int countriesTakingPart = 0;
  int countriesInPlay = 0;
  std::vector<KRVCMapHex> hexes;  // width x height, with the owners of the buildings
};
