// The unit picture sheets of the munit folder, read from disk once each for the life of the world.
// The information panel, the notices and the fight panels draw weapon pictures on different
// threads, and a bitmap can be selected into one device context at a time, so each cell is drawn
// under the cache's lock. The windows' shared picture sheets are kept by a cache of this kind too,
// and drawn the same way: the game thread's windows and the interface thread's draw from them, so
// no sheet's bitmap leaves the cache.
#pragma once

#include <atomic>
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
  // A piece of a window sheet, drawn as a plain copy of a picture's piece: nothing where the sheet
  // cannot be read, nor of an empty piece.
  void drawPiece(HDC target, int x, int y, const std::string& sheetPath, const RECT& piece, bool transparent);
  // Whether the sheet of the file can be read. A sheet is read at its first asking, by whichever
  // thread asks first, under the lock: a second asker waits for it.
  bool canRead(const std::string& sheetPath);
  // How many sheet files have been read from disk.
  int getLoadCount() const { return m_loads.load(); }

 private:
  const qkCBitmap* sheetOf(const std::string& path);

  std::mutex m_lock;
  std::atomic<int> m_loads{0};
  // Null where the file could not be read.
  std::map<std::string, std::unique_ptr<qkCBitmap>> m_sheets;
};
