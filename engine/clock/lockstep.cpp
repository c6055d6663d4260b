// The game thread's side of the lockstep exchange: holds, releases, acknowledgements and the tick
// batch. In a single-player game the same operations touch only the local tick thread.
#include <cstring>

#include "engine/clock/game_thread.h"
#include "engine/clock/tick_thread.h"
#include "world/data/binary_io.h"
#include "world/model/game.h"

namespace {
constexpr std::size_t kBatchHeader = 12;
constexpr std::size_t kEntrySize = recordFileSize<KRVCQueuedCommand>();

void putI32(std::vector<std::uint8_t>& out, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int32_t getI32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
}
}  // namespace

void KRVCGameThread::holdForOrders(bool notify) {
  if (isNetworkGame()) {
    m_world.holdNetSides(m_ownBits);
    ui().setGameCursor(false);
    if (m_bClient) {
      if (notify) m_ports.network->sendHold(m_ownBits);
      return;
    }
    if (notify) m_ports.network->broadcastHold(m_ownBits);
    tickThread().hold(m_ownBits);
    return;
  }
  ui().setGameCursor(false);
  tickThread().hold(m_ownBits);
}

void KRVCGameThread::releaseOrderHold() {
  if (isNetworkGame()) {
    ui().setGameCursor(true);
    m_world.releaseNetSides(m_ownBits);
    if (m_bClient) {
      m_ports.network->sendRelease(m_ownBits);
      return;
    }
    m_ports.network->broadcastRelease(m_ownBits);
  }
  tickThread().release(m_ownBits);
}

bool KRVCGameThread::isWaitingForLocalCountry() const {
  return m_bWaiting && (m_pTickThread->getHoldBits() & m_ownBits) != 0;
}

void KRVCGameThread::sendBatchAndRelease() {
  if (isNetworkGame() && m_bHost) {
    const KRVCGame& world = m_world;
    const std::vector<KRVCQueuedCommand> entries = m_world.getCommandQueue().appliedEntries([&world](KRVCQueuedCommand& e) {
      if (!KRVCGame::isValidListCode(e.side)) return;
      const KRVCTroop* t = world.findTroop(e.side, e.troop);
      if (t == nullptr) return;
      e.strength = t->m_strength;
      e.col = t->m_col;
      e.row = t->m_row;
      e.fuel = t->m_fuel;
      e.status = t->m_flags;
    });
    std::vector<std::uint8_t> batch(kBatchHeader + entries.size() * kEntrySize);
    putI32(batch, 0, m_world.getRandomPool().getPosition(0));
    putI32(batch, 4, m_world.getRandomPool().getPermutation(0));
    putI32(batch, 8, static_cast<std::int32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto bytes = recordToBytes(entries[i]);
      std::memcpy(batch.data() + kBatchHeader + i * kEntrySize, bytes.data(), bytes.size());
    }
    m_ports.network->sendTickBatch(batch);
  }
  m_commandEvent.post(KRVCCommandMailbox::Run);
}

bool KRVCGameThread::onCommandBatch(const std::uint8_t* batch, std::size_t length) {
  // The count must match the length exactly: a short or padded batch is refused whole.
  if (batch == nullptr || length < kBatchHeader) return false;
  const std::uint32_t count = static_cast<std::uint32_t>(getI32(batch + 8));
  if ((length - kBatchHeader) % kEntrySize != 0 || (length - kBatchHeader) / kEntrySize != count) return false;
  m_world.getRandomPool().setCursor(0, getI32(batch), getI32(batch + 4));
  for (std::uint32_t i = 0; i < count; ++i) {
    KRVCQueuedCommand entry;
    readRecord(entry, std::span<const std::uint8_t>(batch + kBatchHeader + i * kEntrySize, kEntrySize));
    tickThread().forwardOrder(entry.side, entry.troop, entry.order);
  }
  tickThread().release(0xFFFF);
  return true;
}

void KRVCGameThread::onTickAck(int bits) { tickThread().acknowledge(bits); }

void KRVCGameThread::onHoldRequest(int bits) {
  if ((bits & 0xFF) != 0) ui().setGameCursor(false);
  m_world.holdNetSides(bits);
  if (m_ports.network) m_ports.network->broadcastHold(bits & 0xFF);
  tickThread().hold(bits);
}

void KRVCGameThread::onHoldNotice(int bits) { m_world.holdNetSides(bits); }

void KRVCGameThread::onReleaseRequest(int bits) {
  m_world.releaseNetSides(bits);
  if (m_ports.network) m_ports.network->broadcastRelease(bits & 0xFF);
  tickThread().release(bits);
}

void KRVCGameThread::onReleaseNotice(int bits) { m_world.releaseNetSides(bits); }

void KRVCGameThread::resendTickAck() {
  if (m_bWaiting && m_ports.network) m_ports.network->sendTickAck(m_ownBits);
}

void KRVCGameThread::becomeHost() {
  tickThread().becomeHost();
  m_bHost = true;
  m_bClient = false;
}

void KRVCGameThread::changeCountryControl(int side, int control) {
  tickThread().changeCountryControl(side, control);
  m_bClient = false;
}
