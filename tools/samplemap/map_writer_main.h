// The frame of a tool that writes a map file: `<tool> <program folder> <output.krm>`. The tool's
// build makes the map from the program folder's tables; its troops are then equipped as the editor
// equips the troops it places, and the file is written.
#pragma once

#include <cstdio>
#include <exception>
#include <functional>

#include "framework/base/error.h"
#include "platform/core/paths.h"
#include "tools/samplemap/named_tables.h"
#include "world/files/map_builder.h"

// Returns the tool's exit status: 2 for a wrong call, 1 when the map could not be made or written
// (told on stderr, naming the map as what), 0 when it was written.
inline int writeMapFromTables(int argc, char** argv, const char* what,
                              const std::function<KRVCMapBuilder(const KRVCNamedTables&)>& build) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <program folder> <output.krm>\n", argv[0]);
    return 2;
  }
  try {
    const KRVCNamedTables tables(platform::storedPath(argv[1]));
    KRVCMapBuilder map = build(tables);
    map.equipAsPlaced(tables.data.weapons);
    map.write(platform::storedPath(argv[2]).c_str());
  } catch (qkCError* error) {
    std::fprintf(stderr, "%s could not be written: %s (%d)\n", what, error->getMessage().c_str(), error->getCode());
    delete error;
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s could not be written: %s\n", what, e.what());
    return 1;
  }
  return 0;
}
