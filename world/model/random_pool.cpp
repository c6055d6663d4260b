/*
 * Serves random numbers from a block of bytes, read in groups of four. A cursor holds the next
 * group and the byte order that assembles it; each draw moves one group on, and the end of the
 * pool starts the next order. Either fill or load sets up pool and cursor together. While no pool
 * is present, draw uses the C library generator and the cursor stands still.
 */
#include "world/model/random_pool.h"

#include <cstring>

#include "framework/base/file.h"
#include "platform/core/crt_random.h"
#include "platform/core/files.h"
#include "world/model/record_io.h"

namespace {

// Row p: for the most to the least significant byte of a draw, the byte's offset in its group.
constexpr std::uint8_t kByteOrders[KRVCRandomPool::kPermutations][4] = {
    {0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 1, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}, {0, 3, 2, 1},
    {1, 0, 2, 3}, {1, 0, 3, 2}, {1, 2, 0, 3}, {1, 2, 3, 0}, {1, 3, 0, 2}, {1, 3, 2, 0},
    {2, 1, 0, 3}, {2, 1, 3, 0}, {2, 0, 1, 3}, {2, 0, 3, 1}, {2, 3, 1, 0}, {2, 3, 0, 1},
    {3, 1, 2, 0}, {3, 1, 0, 2}, {3, 2, 1, 0}, {3, 2, 0, 1}, {3, 0, 1, 2}, {3, 0, 2, 1},
};

// Low 1 and high 6 give 6. The full 32-bit range wraps to 0, which would make draw divide by zero,
// hence the substitute.
std::uint32_t rangeOf(std::int32_t low, std::int32_t high) {
  const std::uint32_t r = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low) + 1u;
  return r == 0 ? 65535u : r;
}

// The remainder takes the sign of value, so -1 with modulus 4096 is lifted to 4095 and stays a
// valid index.
std::int32_t reduce(std::int32_t value, std::int32_t modulus) {
  const std::int32_t r = value % modulus;
  return r < 0 ? r + modulus : r;
}

struct CursorBlock {
  std::int32_t position = 0, permutation = 0, startPosition = 0, startPermutation = 0;
  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(position);
    io.field(permutation);
    io.field(startPosition);
    io.field(startPermutation);
  }
};
static_assert(recordFileSize<CursorBlock>() == 16);

}  // namespace

void KRVCRandomPool::fill() {
  m_present = 1;
  for (auto& byte : m_pool) byte = static_cast<std::uint8_t>(platform::crtRand() & 0xFF);
  m_position = m_permutation = m_startPosition = m_startPermutation = 0;
}

std::int32_t KRVCRandomPool::draw(int /*channel*/, std::int32_t low, std::int32_t high) {
  const std::uint32_t r = rangeOf(low, high);
  if (m_present != 1) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(low) + static_cast<std::uint32_t>(platform::crtRand()) % r);
  }
  const std::uint8_t* group = &m_pool[static_cast<std::size_t>(m_position) * 4];
  const std::uint8_t* order = kByteOrders[m_permutation];
  // Built by shifts, so the result does not depend on the machine's byte order: bytes 1, 2, 3, 4
  // under row 1 give 0x01020403.
  const std::uint32_t v = (std::uint32_t{group[order[0]]} << 24) | (std::uint32_t{group[order[1]]} << 16) |
                          (std::uint32_t{group[order[2]]} << 8) | std::uint32_t{group[order[3]]};
  // The sequence repeats after 4096 groups times 24 orders, 98,304 draws.
  if (++m_position == kGroups) {
    m_position = 0;
    if (++m_permutation == kPermutations) m_permutation = 0;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(low) + v % r);
}

// Moves the cursor only; the start pair keeps its values.
void KRVCRandomPool::setCursor(int /*channel*/, std::int32_t position, std::int32_t permutation) {
  m_position = reduce(position, kGroups);
  m_permutation = reduce(permutation, kPermutations);
}

void KRVCRandomPool::save(qkCFile& file) const {
  file.write(&m_present, 1);
  if (m_present != 1) return;
  file.write(m_pool.data(), kPoolBytes);
  const auto cursor = recordToBytes(CursorBlock{m_position, m_permutation, m_startPosition, m_startPermutation});
  file.write(cursor.data(), static_cast<DWORD>(cursor.size()));
}

void KRVCRandomPool::load(qkCFile& file) {
  std::uint8_t present = 0;
  file.readExact(&present, 1);
  // Without a stored pool these zeros replace the old bytes and cursor.
  std::array<std::uint8_t, kPoolBytes> pool{};
  CursorBlock cursor;
  if (present == 1) {
    file.readExact(pool.data(), kPoolBytes);
    KRVCRecordBytes<CursorBlock> bytes{};
    file.readExact(bytes.data(), static_cast<DWORD>(bytes.size()));
    readRecord(cursor, bytes);
  }
  // Everything is read before anything changes, so a short file leaves the pool as it was.
  m_present = present;
  m_pool = pool;
  m_startPosition = cursor.startPosition;
  m_startPermutation = cursor.startPermutation;
  setCursor(0, cursor.position, cursor.permutation);
}

void KRVCRandomPool::skip(qkCFile& file) {
  std::uint8_t present = 0;
  file.readExact(&present, 1);
  // The 16 is the stored size of CursorBlock; the two must change together.
  if (present == 1) file.seek(kPoolBytes + 16, FILE_CURRENT);
}

void KRVCRandomPool::copyTo(std::uint8_t* buffer) const { std::memcpy(buffer, m_pool.data(), kPoolBytes); }

// Replaces the bytes alone: the present byte and cursor stay, so matching another machine's draws
// also takes setCursor.
void KRVCRandomPool::copyFrom(const std::uint8_t* buffer) { std::memcpy(m_pool.data(), buffer, kPoolBytes); }
