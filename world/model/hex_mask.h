// One bit per hex of a map marking the hexes that must be redrawn, and the slot of the event that
// the game clock thread waits on while the map view prepares a game run.
#pragma once

#include <cstdint>
#include <memory>

class qkCEvent;

class KRVCHexMask {
 public:
  // The buffer is left as allocated: whoever makes a mask sets the whole of it right away.
  KRVCHexMask(int width, int height);
  ~KRVCHexMask();
  KRVCHexMask(const KRVCHexMask&) = delete;
  KRVCHexMask& operator=(const KRVCHexMask&) = delete;

  void setBit(int col, int row);
  void clearBit(int col, int row);
  // True for any position off the map, so callers never skip drawing a hex they cannot address.
  bool testBit(int col, int row) const;
  void setAll();
  int getWidth() const { return m_nWidth; }
  int getHeight() const { return m_nHeight; }
  int getByteCount() const { return m_nBytes; }

 private:
  bool contains(int col, int row) const;

  std::unique_ptr<std::uint8_t[]> m_pBits;
  int m_nWidth;
  int m_nHeight;
  int m_nBytes;
};

// Stores the event the map view sets when it has prepared a game run (null: nobody waits).
void setMapSetupEvent(qkCEvent* event);
// Takes the stored event and empties the slot; the map view sets what it gets when not null.
qkCEvent* takeMapSetupEvent();
