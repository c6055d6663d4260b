// The game thread's side of the lockstep exchange: holds, releases, acknowledgements and the tick
// batch. In a single-player game the same operations touch only the local tick thread.
#include <cstring>
#include <mutex>

#include "engine/clock/game_thread.h"
#include "engine/clock/tick_thread.h"
#include "world/data/binary_io.h"
#include "world/model/game.h"

namespace {
// The minute the batch ends, the dice cursor and the number of entries.
constexpr std::size_t kBatchHeader = 16;
constexpr std::size_t kEntrySize = recordFileSize<KRVCQueuedCommand>();
// Batch entries with these list codes are no orders. A side's change of control: the troop field
// names the side and the status field the new control. An alliance result: the troop field holds
// the kind, strength the proposer, col the target and row whether it was accepted. A surrender: the
// troop field names the side. The game speed: the troop field holds the speed index.
constexpr std::uint16_t kControlChangeList = 0xFFFF;
constexpr std::uint16_t kAllianceResultList = 0xFFFE;
constexpr std::uint16_t kSurrenderList = 0xFFFD;
constexpr std::uint16_t kGameSpeedList = 0xFFFC;

bool isMinuteEventList(std::uint16_t list) {
  return list == kControlChangeList || list == kAllianceResultList || list == kSurrenderList || list == kGameSpeedList;
}

bool isSide(int n) { return n >= 0 && n < KRVCGame::kCountries; }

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

void KRVCGameThread::sendBatchAndRelease(int minute) {
  if (minute >= 0 && isNetworkGame()) {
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
    std::vector<KRVCQueuedCommand> sent = entries;
    std::vector<MinuteEvent> events = takeMinuteEvents();
    for (const MinuteEvent& e : events) {
      KRVCQueuedCommand entry;
      entry.troop = static_cast<std::uint16_t>(e.a);
      if (e.kind == MinuteEvent::ControlChange) {
        entry.side = kControlChangeList;
        entry.status = static_cast<std::uint16_t>(e.b);
      } else if (e.kind == MinuteEvent::AllianceResult) {
        entry.side = kAllianceResultList;
        entry.strength = static_cast<std::uint8_t>(e.b);
        entry.col = static_cast<std::uint8_t>(e.c);
        entry.row = static_cast<std::uint8_t>(e.d);
      } else if (e.kind == MinuteEvent::GameSpeed) {
        entry.side = kGameSpeedList;
      } else {
        entry.side = kSurrenderList;
      }
      sent.push_back(entry);
    }
    std::vector<std::uint8_t> batch(kBatchHeader + sent.size() * kEntrySize);
    putI32(batch, 0, minute);
    putI32(batch, 4, m_world.getRandomPool().getPosition(0));
    putI32(batch, 8, m_world.getRandomPool().getPermutation(0));
    putI32(batch, 12, static_cast<std::int32_t>(sent.size()));
    for (std::size_t i = 0; i < sent.size(); ++i) {
      const auto bytes = recordToBytes(sent[i]);
      std::memcpy(batch.data() + kBatchHeader + i * kEntrySize, bytes.data(), bytes.size());
    }
    m_ports.network->sendTickBatch(batch);
    tickThread().keepLastBatch(std::move(batch));
    // The host's speed went out as it stands here; taking it back could undo a newer choice.
    std::erase_if(events, [](const MinuteEvent& e) { return e.kind == MinuteEvent::GameSpeed; });
    std::lock_guard<std::mutex> guard(m_controlLock);
    m_minuteEvents = std::move(events);
  }
  m_commandEvent.post(KRVCCommandMailbox::Run);
}

std::vector<KRVCGameThread::MinuteEvent> KRVCGameThread::takeMinuteEvents() {
  std::lock_guard<std::mutex> guard(m_controlLock);
  std::vector<MinuteEvent> events;
  for (int side = 0; side < KRVCGame::kCountries; ++side) {
    int& control = m_controlRequests[static_cast<std::size_t>(side)];
    // A change that a former host's batch already made is not made again.
    if (control >= 0 && m_world.getCountry(side).m_control != control)
      events.push_back({MinuteEvent::ControlChange, side, control});
    control = -1;
  }
  events.insert(events.end(), m_allianceResults.begin(), m_allianceResults.end());
  m_allianceResults.clear();
  for (int side = 0; side < KRVCGame::kCountries; ++side)
    if ((m_surrenderRequests & 1u << side) != 0) events.push_back({MinuteEvent::Surrender, side});
  m_surrenderRequests = 0;
  // The speed is the game's, not each machine's: every machine shows it, and a new host keeps it.
  const int speed = m_world.environment().GameSpeed;
  if (speed >= 0 && speed <= 9 && speed != m_sentSpeed) {
    events.push_back({MinuteEvent::GameSpeed, speed});
    m_sentSpeed = speed;
  }
  return events;
}

void KRVCGameThread::applyMinuteEvents() {
  std::vector<MinuteEvent> events;
  {
    std::lock_guard<std::mutex> guard(m_controlLock);
    events.swap(m_minuteEvents);
  }
  // Between two minutes on every machine. A control change needs nothing of the barrier any more:
  // it left the side out when the player went.
  bool playersChanged = false;
  for (const MinuteEvent& e : events) {
    if (e.kind == MinuteEvent::ControlChange) m_world.getCountry(e.a).m_control = static_cast<std::uint8_t>(e.b);
    else if (e.kind == MinuteEvent::AllianceResult) m_world.applyAllianceResult(e.a, e.b, e.c, e.d != 0);
    else if (e.kind == MinuteEvent::GameSpeed) takeGameSpeed(e.a);
    else applySurrender(e.a);
    playersChanged = playersChanged || e.kind == MinuteEvent::ControlChange || e.kind == MinuteEvent::Surrender;
  }
  // A side that went to the computer or out of play holds the game no more.
  if (playersChanged) ui().refreshPanelPauseButton();
}

void KRVCGameThread::takeGameSpeed(int speed) {
  {
    std::lock_guard<std::mutex> guard(m_controlLock);
    m_sentSpeed = speed;  // as host this machine would go on at it, without telling it again
  }
  // Stored as the player's choice would be: the menu shows it, and the tick takes it as host.
  if (m_world.environment().GameSpeed != speed) m_world.setGameSpeed(speed);
}

void KRVCGameThread::carryAllianceResult(int kind, int proposer, int target, bool accepted) {
  std::lock_guard<std::mutex> guard(m_controlLock);
  m_allianceResults.push_back({MinuteEvent::AllianceResult, kind, proposer, target, accepted ? 1 : 0});
}

bool KRVCGameThread::readBatch(const std::uint8_t* batch, std::size_t length, ReadBatch& out) {
  // The count must match the length exactly: a short or padded batch is refused whole.
  if (batch == nullptr || length < kBatchHeader) return false;
  const std::uint32_t count = static_cast<std::uint32_t>(getI32(batch + 12));
  if ((length - kBatchHeader) % kEntrySize != 0 || (length - kBatchHeader) / kEntrySize != count) return false;
  out.minute = getI32(batch);
  if (out.minute < 0) return false;
  out.entries.assign(count, KRVCQueuedCommand{});
  out.events.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    KRVCQueuedCommand& entry = out.entries[i];
    readRecord(entry, std::span<const std::uint8_t>(batch + kBatchHeader + i * kEntrySize, kEntrySize));
    if (entry.side == kControlChangeList) {
      if (!isSide(entry.troop) || entry.status > KRVCCountry::Computer) return false;
      out.events.push_back({MinuteEvent::ControlChange, entry.troop, entry.status});
    } else if (entry.side == kAllianceResultList) {
      if (entry.troop > 1 || !isSide(entry.strength) || !isSide(entry.col) || entry.strength == entry.col || entry.row > 1)
        return false;
      out.events.push_back({MinuteEvent::AllianceResult, entry.troop, entry.strength, entry.col, entry.row});
    } else if (entry.side == kSurrenderList) {
      if (!isSide(entry.troop)) return false;
      out.events.push_back({MinuteEvent::Surrender, entry.troop});
    } else if (entry.side == kGameSpeedList) {
      if (entry.troop > 9) return false;
      out.events.push_back({MinuteEvent::GameSpeed, entry.troop});
    }
  }
  return true;
}

void KRVCGameThread::takeBatch(const std::uint8_t* batch, const ReadBatch& read) {
  m_world.getRandomPool().setCursor(0, getI32(batch + 4), getI32(batch + 8));
  if (!read.entries.empty()) m_world.setSaved(false);
  std::vector<KRVCQueuedCommand> orders;
  orders.reserve(read.entries.size());
  for (const KRVCQueuedCommand& entry : read.entries)
    if (!isMinuteEventList(entry.side)) orders.push_back(entry);
  m_world.getCommandQueue().appendMinuteOrders(orders);
  std::lock_guard<std::mutex> guard(m_controlLock);
  for (const MinuteEvent& e : read.events) {
    if (e.kind == MinuteEvent::ControlChange) m_controlRequests[static_cast<std::size_t>(e.a)] = -1;
    if (e.kind == MinuteEvent::Surrender) m_surrenderRequests = static_cast<std::uint16_t>(m_surrenderRequests & ~(1u << e.a));
  }
  m_minuteEvents.insert(m_minuteEvents.end(), read.events.begin(), read.events.end());
}

bool KRVCGameThread::onCommandBatch(const std::uint8_t* batch, std::size_t length) {
  ReadBatch read;
  if (!readBatch(batch, length, read)) return false;
  switch (tickThread().claimBatch(read.minute)) {
    case KRVCTickThread::BatchFit::Duplicate: return true;  // sent again after a migration: applied already
    case KRVCTickThread::BatchFit::OutOfTurn: return false;
    case KRVCTickThread::BatchFit::Apply: break;
  }
  takeBatch(batch, read);
  tickThread().keepLastBatch(std::vector<std::uint8_t>(batch, batch + length));
  tickThread().batchApplied();
  forgetOthersHoldsPassedByTheHost();
  return true;
}

void KRVCGameThread::forgetOthersHoldsPassedByTheHost() {
  // The host gives no minute while any player holds the game, and its notices come in order with its
  // batches: every other player's hold shown here before this batch was let go, even where the
  // release was never heard here (it came before this machine's world started, or went to a host
  // that left). This machine's own hold is its own to keep.
  const auto others = static_cast<std::uint16_t>(0xFF & ~m_ownBits);
  if ((m_world.getNetHoldMask() & others) == 0) return;
  m_world.releaseNetSides(others);
  ui().refreshPanelPauseButton();
}

bool KRVCGameThread::onMemberBatch(const std::uint8_t* batch, std::size_t length) {
  ReadBatch read;
  if (!readBatch(batch, length, read)) return false;
  switch (tickThread().claimAdoptedBatch(read.minute)) {
    case KRVCTickThread::BatchFit::Duplicate: return true;
    case KRVCTickThread::BatchFit::OutOfTurn: return false;
    case KRVCTickThread::BatchFit::Apply: break;
  }
  // The former host's last batch reached a member but not this machine: it becomes this machine's
  // minute as it was everyone else's, and goes to every member that lacks it (the others ignore it).
  KRVCGame& world = m_world;
  tickThread().fillAppliedList([&] {
    takeBatch(batch, read);
    world.getCommandQueue().flipSelector();
  });
  std::vector<std::uint8_t> bytes(batch, batch + length);
  if (m_ports.network) m_ports.network->sendTickBatch(bytes);
  tickThread().keepLastBatch(std::move(bytes));
  ui().setGameCursor(true);
  endCommandPauseUnlessUserPaused();
  m_commandEvent.post(KRVCCommandMailbox::Run);
  return true;
}

bool KRVCGameThread::onTickAck(int bits, int minute) {
  return tickThread().acknowledgeMinute(bits, minute) == KRVCTickThread::AckOutcome::OneBehind;
}

void KRVCGameThread::onHoldRequest(int bits) {
  if ((bits & 0xFF) != 0) ui().setGameCursor(false);
  m_world.holdNetSides(bits);
  if (m_ports.network) m_ports.network->broadcastHold(bits & 0xFF);
  tickThread().hold(bits);
  showPlayersHolds(bits);
}

void KRVCGameThread::onHoldNotice(int bits) {
  m_world.holdNetSides(bits);
  showPlayersHolds(bits);
}

void KRVCGameThread::onReleaseRequest(int bits) {
  m_world.releaseNetSides(bits);
  if (m_ports.network) m_ports.network->broadcastRelease(bits & 0xFF);
  tickThread().release(bits);
  showPlayersHolds(bits);
}

void KRVCGameThread::onReleaseNotice(int bits) {
  m_world.releaseNetSides(bits);
  showPlayersHolds(bits);
}

void KRVCGameThread::showPlayersHolds(int bits) {
  // A player's pause stands every machine's clock, and every machine shows it; the computer
  // players' holds (the high byte) come and go each minute and are no pause.
  if ((bits & 0xFF) != 0) ui().refreshPanelPauseButton();
}

void KRVCGameThread::resendTickAck() {
  // Only a minute acknowledged and still waiting for its batch: one being played is acknowledged
  // when it ends.
  if (m_ports.network == nullptr) return;
  // The new host knows only its own pause: a player who holds the game says so again. Whether he
  // holds it is his own pause, not the shown holds: a former host's notice may still show him
  // holding after he has let go, and he would then hold the new host for ever. Told under the
  // pause's own lock: a resume meanwhile would send its release ahead of this hold, which the new
  // host would then keep for ever.
  {
    std::lock_guard<std::mutex> change(m_pauseChangeLock);
    // The shown holds of the others came from the former host, whose notice of a release may never
    // have gone out: they start again from this player's own, and the new host tells every pause
    // it is told again.
    m_world.setNetHoldMask(static_cast<std::uint16_t>(m_world.isUserPaused() ? m_ownBits : 0));
    ui().refreshPanelPauseButton();
    if (m_world.isUserPaused()) m_ports.network->sendHold(m_ownBits);
    // So do the computer players while their pass still reads the minute.
    if (m_bAiHolding) m_ports.network->sendHold(m_aiBits);
  }
  const int acked = m_ackedMinute.load();
  if (m_bWaiting && acked == tickThread().getBatchMinute()) m_ports.network->sendTickAck(m_ownBits, acked);
  // The former host may have gone before it told anyone of this player's surrender.
  const int own = m_ports.network->getLocalSide();
  bool surrendering = false;
  {
    std::lock_guard<std::mutex> guard(m_controlLock);
    surrendering = own >= 0 && own < KRVCGame::kCountries && (m_surrenderRequests & 1u << own) != 0;
  }
  if (surrendering) m_ports.network->sendSurrender(own);
}

void KRVCGameThread::becomeHost() {
  {
    // The role and the own hold change together, under the pause's lock: a pause or resume that
    // came in between would act on the new host's holds by its new role, and the hold taken from
    // the pause as it stood before would then overwrite it (a resume kept holding, a pause lost).
    std::lock_guard<std::mutex> change(m_pauseChangeLock);
    m_bHost = true;
    m_bClient = false;
    // A client's picture of the others' holds may be behind (a release that came before its clock
    // started is lost): the new host starts from its own and the members tell theirs again.
    const auto ownHold = static_cast<std::uint16_t>(m_world.isUserPaused() ? m_ownBits : 0);
    m_world.setNetHoldMask(ownHold);
    ui().refreshPanelPauseButton();
    // The members start their shown holds again from their own: they hear this player's pause anew.
    if (ownHold != 0) m_ports.network->broadcastHold(ownHold & 0xFF);
    // The computer players' pass still under way holds it too, or the next minute would begin
    // while they read this one.
    tickThread().becomeHost(static_cast<std::uint16_t>(ownHold | (m_bAiHolding ? m_aiBits : 0)));
  }
  // The acknowledgement this machine gave as a client went to the former host.
  if (m_ackedMinute.load() == tickThread().getBatchMinute()) tickThread().acknowledge(m_ownBits);
}

void KRVCGameThread::changeCountryControl(int side, int control) {
  if (side < 0 || side >= KRVCGame::kCountries || control < 0 || control > KRVCCountry::Computer) return;
  if (!isNetworkGame()) {
    tickThread().changeCountryControl(side, control);
    return;
  }
  // Made by each machine at its own moment the change would split the machines' worlds: the host's
  // next batch carries it. A client keeps the request in case it becomes the host first.
  {
    std::lock_guard<std::mutex> guard(m_controlLock);
    m_controlRequests[static_cast<std::size_t>(side)] = control;
  }
  if (control != KRVCCountry::Human) tickThread().dropDepartedSide(side);
}
