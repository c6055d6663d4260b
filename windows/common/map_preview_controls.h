// Two owner-drawn controls that show a map before a game starts: a 144 x 144 thumbnail of the whole
// map, and a table of how many buildings of each group every side owns. Each keeps its own picture,
// redrawn on request and copied to the screen when the system asks. Both read either the running
// world or a map file's records that a caller has read into buffers.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/control/control.h"
#include "framework/gdi/bitmap.h"
#include "world/files/map_file.h"

class KRVCWorldTables;

class KRVCMapPreviewControl : public qkCControl {
 public:
  static constexpr int kSize = 144;

  KRVCMapPreviewControl(qkCWindow* parent, UINT id, int x, int y, DWORD style);

  void clear();
  void drawPreview();
  void drawItem(DRAWITEMSTRUCT* item) override;
  // Cell size in pixels per hex for a map size: 2 up to 72 x 72, else 1.
  static int cellSize(int width, int height) { return width > 72 || height > 72 ? 1 : 2; }

  qkCBitmap* picture() const { return m_pPicture.get(); }

  std::unique_ptr<qkCBitmap> m_pPicture;
  std::uint8_t m_bHasContent = 0;
  int m_terrainRow = 0;
  std::uint8_t m_bFromWorld = 0;
  const KRVCMapInfo* m_pFileInfo = nullptr;
  const KRVCMapHex* m_pFileHexes = nullptr;
  // The terrain table the file records are read with; the running world's when null.
  const KRVCWorldTables* m_pLands = nullptr;
};

class KRVCBuildingCountControl : public qkCControl {
 public:
  static constexpr int kWidth = 209;
  static constexpr int kHeight = 121;
  static constexpr int kTableHeight = 106;
  static constexpr int kGroups = 6;  // capital, cities, airports, factories, ports, facilities

  // Raises the framework's file error when the side marks cannot be read.
  KRVCBuildingCountControl(qkCWindow* parent, UINT id, int x, int y, DWORD style);

  void drawCounts();
  void clearCounts();
  void drawItem(DRAWITEMSTRUCT* item) override;
  // The number cell of a group and an owner code (0 none, side + 1).
  static RECT cell(int group, int owner);
  // The group a terrain category counts in, -1 for none.
  static int groupOf(int category);

  qkCBitmap* picture() const { return m_pPicture.get(); }

  std::unique_ptr<qkCBitmap> m_pPicture;
  std::uint8_t m_bFromWorld = 0;
  const KRVCMapInfo* m_pFileInfo = nullptr;
  const KRVCMapHex* m_pFileHexes = nullptr;
  const KRVCWorldTables* m_pLands = nullptr;
};
