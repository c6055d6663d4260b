// The unit picture sheets of the munit folder, read from disk once each for the life of the world.
// The information panel, the notices and the fight panels draw weapon pictures on different
// threads, and a bitmap can be selected into one device context at a time, so each cell is drawn
// under the cache's lock. The windows' shared picture sheets are kept by a cache of this kind too:
// the game thread's windows and the interface thread's ask for them first.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/win_types.h"

class qkCBitmap;

class KRVCUnitSheets {
 public:
  KRVCUnitSheets();
  ~KRVCUnitSheets();
  KRVCUnitSheets(const KRVCUnitSheets&) = delete;
  KRVCUnitSheets& operator=(const KRVCUnitSheets&) = delete;

  // Draws the cell of the sheet file at (x, y) of the target, black being transparent when asked.
  // A sheet that cannot be read, or a cell beyond its edge, draws an empty cell instead: black, or
  // nothing when transparent. A sheet that cannot be read is reported once on standard error and
  // not read again.
  void drawCell(HDC target, int x, int y, const std::string& sheetPath, const RECT& cell, bool transparent);
  // The same for a sheet held elsewhere (the world's unit32.bmp), drawn under the same lock.
  void drawCell(HDC target, int x, int y, HBITMAP sheet, const RECT& cell, bool transparent);
  // The sheet of the file, read under the lock at the first asking (a second asker waits for it);
  // null when it cannot be read. It lives as long as the cache.
  HBITMAP sheet(const std::string& path);

 private:
  const qkCBitmap* sheetOf(const std::string& path);

  std::mutex m_lock;
  // Null where the file could not be read.
  std::map<std::string, std::unique_ptr<qkCBitmap>> m_sheets;
};
