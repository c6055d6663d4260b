/*
 * Allocates and zeroes the bytes behind a bit set. A count of zero or less, or a failed
 * allocation, leaves the set empty and invalid instead of throwing.
 */
#include "framework/base/bit_array.h"

#include <cstring>
#include <new>

qkCBitArray::qkCBitArray(int count) { create(count); }

qkCBitArray::~qkCBitArray() { delete[] m_pBits; }

void qkCBitArray::reset() {
  m_pBits = nullptr;
  m_nCount = 0;
  m_bValid = false;
}

void qkCBitArray::create(int count) {
  delete[] m_pBits;
  reset();
  if (count <= 0) return;
  // Rounds up: 9 bits take 2 bytes.
  m_pBits = new (std::nothrow) std::uint8_t[(count + 7) / 8];
  if (!m_pBits) return;
  m_nCount = count;
  clearAll();
  m_bValid = true;
}

void qkCBitArray::clearAll() {
  if (m_nCount > 0) std::memset(m_pBits, 0, getByteCount());
}
