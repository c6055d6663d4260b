// The map an editor document holds, as the bytes of the map file it would save, to tell whether a
// refused file left it as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/document/document.h"
#include "world/files/map_file.h"

inline std::vector<std::uint8_t> documentImage(const KRVMECDocument& document) {
  KRVCMapData map = document.toMapData();
  KRVCMapFileDescriptor writer;
  writer.assign(&map);
  return writer.writeImage();
}
