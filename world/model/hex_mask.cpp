/*
 * Packs one bit per hex into bytes, row after row, and passes a setup event between threads
 * through a single atomic slot. Changes to positions outside the mask are ignored, while testing
 * one gives true.
 */
#include "world/model/hex_mask.h"

#include <atomic>
#include <cstring>

namespace {
// Written by the game clock thread before it posts, read by the UI thread after it receives.
std::atomic<qkCEvent*> g_mapSetupEvent{nullptr};
}  // namespace

KRVCHexMask::KRVCHexMask(int width, int height)
    : m_nWidth(width < 0 ? 0 : width), m_nHeight(height < 0 ? 0 : height) {
  // Adding 7 rounds up to whole bytes: 5 x 3 = 15 hexes give 22 / 8 = 2 bytes.
  m_nBytes = (m_nWidth * m_nHeight + 7) / 8;
  m_pBits.reset(new std::uint8_t[m_nBytes > 0 ? m_nBytes : 1]);
}

KRVCHexMask::~KRVCHexMask() = default;

bool KRVCHexMask::contains(int col, int row) const {
  return col >= 0 && row >= 0 && col < m_nWidth && row < m_nHeight;
}

void KRVCHexMask::setBit(int col, int row) {
  if (!contains(col, row)) return;
  const int i = col + row * m_nWidth;
  // With a width of 10, the hex at column 3, row 1 is number 13, which is bit 5 of byte 1.
  m_pBits[i / 8] = static_cast<std::uint8_t>(m_pBits[i / 8] | (1u << (i % 8)));
}

void KRVCHexMask::clearBit(int col, int row) {
  if (!contains(col, row)) return;
  const int i = col + row * m_nWidth;
  m_pBits[i / 8] = static_cast<std::uint8_t>(m_pBits[i / 8] & ~(1u << (i % 8)));
}

bool KRVCHexMask::testBit(int col, int row) const {
  if (!contains(col, row)) return true;
  const int i = col + row * m_nWidth;
  return (m_pBits[i / 8] >> (i % 8)) & 1u;
}

void KRVCHexMask::setAll() { std::memset(m_pBits.get(), 0xFF, static_cast<std::size_t>(m_nBytes)); }

void setMapSetupEvent(qkCEvent* event) { g_mapSetupEvent.store(event); }

// Reading and emptying are one atomic step, so a stored event goes to one caller only.
qkCEvent* takeMapSetupEvent() { return g_mapSetupEvent.exchange(nullptr); }
