// A bit set of fixed size.
#pragma once

#include <cstdint>

// Packs bits eight to a byte, lowest bit first: bit 10 lies in byte 1 under mask 4. setBit and
// testBit go straight through m_pBits, so create must have succeeded before either is called.
class qkCBitArray {
 public:
  explicit qkCBitArray(int count = 0);
  ~qkCBitArray();
  qkCBitArray(const qkCBitArray&) = delete;
  qkCBitArray& operator=(const qkCBitArray&) = delete;

  void create(int count);
  void clearAll();
  // i must lie in [0, count).
  void setBit(int i) { m_pBits[i >> 3] |= static_cast<std::uint8_t>(1u << (i & 7)); }
  bool testBit(int i) const { return (m_pBits[i >> 3] >> (i & 7)) & 1; }
  int getCount() const { return m_nCount; }
  int getByteCount() const { return (m_nCount + 7) / 8; }
  bool isValid() const { return m_bValid; }

 private:
  void reset();
  std::uint8_t* m_pBits = nullptr;
  int m_nCount = 0;
  bool m_bValid = false;
};
