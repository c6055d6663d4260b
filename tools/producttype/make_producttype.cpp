// Builds producttype.dat from its text form (CP932): one line per type, "name,number,number,..." with
// weapon numbers as weapon.dat writes them, or "name,all" for every producible weapon.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/base/error.h"
#include "world/data/game_tables.h"
#include "world/data/text_reader.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s producttype.txt weapon.dat producttype.dat\n", argv[0]);
    return 2;
  }
  try {
    KRVCGameTables tables;
    // warm.dat is looked for beside the weapon file: the ten characters of "weapon.dat" are cut
    // off the argument, so data/weapon.dat leads to data/warm.dat.
    tables.loadArmaments((std::string(argv[2]).substr(0, std::strlen(argv[2]) - 10) + "warm.dat").c_str());
    tables.loadWeapons(argv[2]);
    std::vector<KRVCProductType> types;
    KRVCTextReader reader(argv[1]);
    bool failed = false;
    forEachTextLine(reader, [&](char* line) {
      KRVCCsvRow row(line);
      if (row.isSkipped()) return;
      KRVCProductType type{};
      copyFixedText(type.name, sizeof type.name, row.text(0));
      // Column 0 is the name, so the weapons start at column 1.
      for (int c = 1; c < row.count(); ++c) {
        if (std::strcmp(row.text(c), "all") == 0) {
          // A weapon has to be both included and producible here, while one given by its number is
          // not checked for either.
          for (std::size_t w = 0; w < tables.weapons.size(); ++w)
            if (tables.weapons[w].isIncluded() && tables.weapons[w].isProducible()) type.setWeapon(static_cast<int>(w), true);
          continue;
        }
        int number = row.number(c);
        int index = -1;
        // The text names weapons by number but setWeapon takes the position in the table; as the
        // loop runs on, the last of several equal numbers wins.
        for (std::size_t w = 0; w < tables.weapons.size(); ++w)
          if (tables.weapons[w].number == number) index = static_cast<int>(w);
        if (index < 0) {
          std::fprintf(stderr, "%s: weapon number %d is not in %s\n", argv[1], number, argv[2]);
          failed = true;
        }
        type.setWeapon(index, true);
      }
      types.push_back(type);
    });
    // After an unknown number the output is not written, so a file already there stays as it was.
    if (failed) return 1;
    writeProductLibraryFile(argv[3], types);
  } catch (qkCError* error) {
    std::fprintf(stderr, "%s: %s (code %d)\n", argv[0], error->getMessage().c_str(), error->getCode());
    delete error;
    return 1;
  }
  return 0;
}
