// The senders of the game's messages. Callers on any thread call them directly.
#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

#include "engine/clock/game_thread.h"
#include "framework/base/file.h"
#include "network/dplay.h"
#include "network/net_thread.h"
#include "world/model/game.h"

// Builds the outgoing messages and passes them to the owning DPlay object, addressed to one
// player, the host or all participants. A game starts in a fixed order: entry closed, the map or
// saved game in chunks, the side settings, then the random pool. The steps advance the phase in
// the shared player table, and the receivers drop a message that comes in the wrong phase. Where
// the table, the chat or the open alliance questions must change on this machine too, the sender
// does it itself beside the send.
bool KRVCNetThread::sendTo(DPID to, const std::vector<std::uint8_t>& message) {
  return m_owner.send(to, DPSEND_GUARANTEED, message.data(), static_cast<DWORD>(message.size()));
}

// The host is looked up at each call, so after a change of host the next message goes to the new
// one. The result is false when no host slot is known or the send fails.
bool KRVCNetThread::sendToHost(const std::vector<std::uint8_t>& message) {
  const KRVCNetPlayerTable::Slot* host = m_owner.table().findHostSlot();
  return host != nullptr && sendTo(host->playerId.load(), message);
}

// In a client's bits the low byte stands for players and the high byte for computer players: side
// 2 has bits 2 and 10, so 0x0404. The host masks a request with the sender's own side, and
// receivers of a broadcast use only the low byte.
void KRVCNetThread::sendBits(std::uint16_t type, std::uint16_t bits, bool toHost) {
  KRVCNetWriter out(type);
  out.u16(bits);
  toHost ? sendToHost(out.data()) : sendToAll(out.data());
}

void KRVCNetThread::sendEntryClosed() {
  sendToAll(KRVCNetWriter(NETMSG_ENTRY_CLOSED).data());
  // Must precede the map or saved game: receivers take the first chunk only once their entry is
  // closed.
  m_owner.table().phase = NETPHASE_ENTRY_CLOSED;
}

void KRVCNetThread::sendMapFile(const char* path) { sendFile(NETMSG_MAP_CHUNK, path, false); }
void KRVCNetThread::sendSavedGame(const char* path) { sendFile(NETMSG_SAVE_CHUNK, path, true); }

// Errors are thrown as pointers, so whoever catches one must delete it. A file of exactly
// kTransferCapacity bytes still passes, and an empty file gives an empty block.
std::vector<std::uint8_t> KRVCNetThread::readTransfer(const char* path) {
  std::vector<std::uint8_t> image;
  qkCFile file(path, qkCFile::ReadExisting);
  // Every receiver refuses a block beyond what it takes: refuse it here, before anyone waits.
  if (file.getSize() > kTransferCapacity)
    throw new qkCFileError(qkCFileError::Other, "ネットワークで送れる大きさ(64MB)を超えています");
  image.resize(file.getSize());
  if (!image.empty()) file.readExact(image.data(), static_cast<DWORD>(image.size()));
  return image;
}

// The file is read while the argument is evaluated, before sendImage starts, so a failed read
// leaves the phase and the chosen sides as they were. Without a network the file is not even
// opened.
void KRVCNetThread::sendFile(std::uint16_t type, const char* path, bool savedGame) {
  if (!m_owner.table().networkOn.load()) return;
  sendImage(type, readTransfer(path), savedGame, {});
}

void KRVCNetThread::sendMapImage(const std::vector<std::uint8_t>& image, const TransferProgress& progress) {
  if (!m_owner.table().networkOn.load()) return;
  sendImage(NETMSG_MAP_CHUNK, image, false, progress);
}

void KRVCNetThread::sendSavedGameImage(const std::vector<std::uint8_t>& image, const TransferProgress& progress) {
  if (!m_owner.table().networkOn.load()) return;
  sendImage(NETMSG_SAVE_CHUNK, image, true, progress);
}

// Runs on the caller's thread and returns only after the last chunk and its pause, so a large
// block holds the caller for a long time.
void KRVCNetThread::sendImage(std::uint16_t type, const std::vector<std::uint8_t>& image, bool savedGame,
                              const TransferProgress& progress) {
  KRVCNetPlayerTable& table = m_owner.table();
  // Choices made for the former map must not be put into the new one; receivers clear theirs when
  // the block has loaded.
  m_chosenSides.clear();
  table.phase = NETPHASE_CONDITIONS;
  // The host takes the first turn itself. Receivers accept the notice from the closing of the
  // entry on, so it may come ahead of the data.
  sendConditionTurn(true);
  sendChunks(type, image.data(), image.size(), kTransferChunkPause, DPID_ALLPLAYERS, progress);
  table.savedGame = savedGame ? 1 : 0;
  table.dataReady = 1;
  table.setHost(localPlayer());
}

void KRVCNetThread::sendChunks(std::uint16_t type, const std::uint8_t* data, std::size_t length, unsigned pauseMs,
                               DPID to, const TransferProgress& progress) {
  // Rounds up: kNetChunkData + 1 bytes make 2 chunks. An empty block counts as 1, so progress is
  // never given a total of zero.
  const std::size_t count = std::max<std::size_t>(1, (length + kNetChunkData - 1) / kNetChunkData);
  std::size_t sent = 0;
  const bool counted = forEachChunkMessage(type, data, length, [&](const std::vector<std::uint8_t>& message) {
    sendTo(to, message);
    if (progress) progress(++sent, count);
    // Maps and saved games are paced so that a slow line is not flooded while the players wait anyway.
    if (pauseMs != 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
  });
  if (!counted) m_owner.writeNetLog("DPlay::send error!", false);
}

// A slot's state is 0 before its turn, 1 during it and 2 once its side is set. With self the
// host's own slot gets the turn, otherwise the first used slot still at 0: states 2, 1, 0, 0 give
// it to slot 2. When none is left at 0, nothing is sent.
void KRVCNetThread::sendConditionTurn(bool self) {
  KRVCNetPlayerTable& table = m_owner.table();
  if (!table.networkOn.load() || !table.isHost.load()) return;
  KRVCNetPlayerTable::Slot* turn = nullptr;
  if (self) {
    turn = table.findLocalSlot();
  } else {
    for (int i = 0; i < KRVCNetPlayerTable::kSlots && turn == nullptr; ++i) {
      KRVCNetPlayerTable::Slot* s = table.slotAt(i);
      if (s->isUsed() && s->state.load() == 0) turn = s;
    }
  }
  if (turn == nullptr || !turn->isUsed()) return;
  // Marked at once, so that the next search passes over this slot.
  turn->state = 1;
  KRVCNetWriter out(NETMSG_CONDITION_TURN);
  out.u16(static_cast<std::uint16_t>(turn->slotNumber.load()));
  sendToAll(out.data());
  // Receivers write this chat line themselves when the notice arrives.
  if (!self) {
    std::string name;
    table.getSlotName(turn->slotNumber.load(), name);
    m_owner.shell().addChatLine(0, "<" + name + ">さんが条件設定を行っています。");
  }
}

// Side 8 means the local player's own choice, sent with his slot number. Sides 0 to 7 set the
// conditions of that side and go out with slot number 8, which receivers accept only from the
// host.
void KRVCNetThread::sendSideSettings(int side) {
  KRVCNetPlayerTable& table = m_owner.table();
  KRVCGame* world = m_owner.getWorld();
  if (!table.networkOn.load() || world == nullptr) return;
  std::uint16_t slotNumber = 8;
  std::uint8_t dayLimit = 255;
  KRVCNetPlayerTable::Slot* local = nullptr;
  if (side == 8) {
    local = table.findLocalSlot();
    if (local == nullptr || !local->isUsed() || local->side.load() >= 8) return;
    slotNumber = static_cast<std::uint16_t>(local->slotNumber.load());
    side = local->side.load();
    // 255 stands for no day limit. Receivers drop a message in which anyone but the host gives
    // another value.
    if (table.isHost.load()) dayLimit = static_cast<std::uint8_t>(world->getMapInfo().m_dayLimit);
  } else if (side < 0 || side >= 8) {
    return;
  }
  KRVCNetWriter out(NETMSG_SIDE_SETTINGS);
  // The receiver reads by fixed offsets: slot at 2, side at 4, day limit at 5, country record at
  // 6, then the product type, eight alliances and eight entry states. A change of order or size
  // must be made in onSideSettings too.
  out.u16(slotNumber).u8(static_cast<std::uint8_t>(side)).u8(dayLimit);
  const auto country = recordToBytes(world->getCountry(side));
  out.bytes(country.data(), country.size());
  const auto product = world->getCountryProductType(side).toBytes();
  out.bytes(product.data(), product.size());
  std::array<std::uint8_t, 8> alliances{};
  for (int i = 0; i < 8; ++i) alliances[static_cast<std::size_t>(i)] = world->getCountry(i).m_alliance;
  out.bytes(alliances.data(), alliances.size());
  std::uint8_t states[8];
  m_owner.shell().getSideEntryStates(states);
  out.bytes(states, sizeof states);
  sendToAll(out.data());
  // The receivers take the alliances from the host alone; so does the sender.
  m_chosenSides.keep(side, world->getCountry(side), world->getCountryProductType(side),
                     table.isHost.load() ? std::optional(alliances) : std::nullopt, dayLimit != 255 ? dayLimit : -1);
  // Only a player's own choice ends his turn. On a client the call below returns at once; the host
  // passes the turn on when this message reaches it.
  if (local != nullptr) {
    local->state = 2;
    sendConditionTurn(false);
  }
}

void KRVCNetThread::sendRandomPool() {
  KRVCGame* world = m_owner.getWorld();
  if (world == nullptr) return;
  // The sides go in before play begins, as the receivers do it in onRandomPool.
  m_chosenSides.putInto(*world);
  std::vector<std::uint8_t> pool(KRVCRandomPool::kPoolBytes);
  world->getRandomPool().copyTo(pool.data());
  // Chunks must go out in rising order from 0: a receiver that meets a gap drops the chunk and
  // waits for index 0 again.
  for (std::size_t i = 0; i < kNetPoolChunks; ++i) {
    KRVCNetWriter out(NETMSG_RANDOM_POOL);
    out.u16(static_cast<std::uint16_t>(i)).bytes(pool.data() + i * kNetChunkData, kNetChunkData);
    sendToAll(out.data());
  }
  m_owner.table().phase = NETPHASE_PLAYING;
  m_owner.shell().showChatSideMarks();
}

// The host may answer by sending its last batch again, when the member still waits for it.
void KRVCNetThread::sendTickAck(std::uint16_t bits, std::int32_t minute) {
  KRVCNetWriter out(NETMSG_TICK_ACK);
  out.u16(bits).i32(minute);
  sendToHost(out.data());
}
void KRVCNetThread::sendHold(std::uint16_t bits) { sendBits(NETMSG_HOLD, bits, true); }
void KRVCNetThread::broadcastHold(std::uint16_t bits) { sendBits(NETMSG_HOLD_ALL, bits, false); }
void KRVCNetThread::sendRelease(std::uint16_t bits) { sendBits(NETMSG_RELEASE, bits, true); }
void KRVCNetThread::broadcastRelease(std::uint16_t bits) { sendBits(NETMSG_RELEASE_ALL, bits, false); }

// No pause between chunks here, unlike maps. The target may be a single player, as when a batch is
// repeated for one member or handed to a new host.
void KRVCNetThread::sendTickBatch(const std::uint8_t* batch, std::size_t length, DPID to) {
  if (m_owner.table().networkOn.load()) sendChunks(NETMSG_TICK_BATCH, batch, length, 0, to);
}

// The host drops the order unless the list belongs to the sender's side and the troop number is
// below kTroopsPerList.
void KRVCNetThread::sendTroopCommand(std::uint16_t list, std::uint16_t troop, const KRVCTroopCommand& order) {
  KRVCNetWriter out(NETMSG_TROOP_COMMAND);
  out.u16(list).u16(troop);
  const auto bytes = recordToBytes(order);
  out.bytes(bytes.data(), bytes.size());
  sendToHost(out.data());
}

void KRVCNetThread::sendRules(const KRVCRuleValues& rules) {
  KRVCNetWriter out(NETMSG_RULES);
  // The structure travels as its raw memory and is copied back the same way, so its layout must be
  // equal on all machines.
  out.bytes(&rules, sizeof rules);
  sendToAll(out.data());
}

// Receivers only note that the sender is ending, so that his leaving afterwards is not taken for a
// cut line.
void KRVCNetThread::sendGameEnd(std::int32_t value1, std::int32_t value2) {
  KRVCNetWriter out(NETMSG_GAME_END);
  out.i32(value1).i32(value2);
  sendToAll(out.data());
}

void KRVCNetThread::sendPlayerReady() {
  KRVCNetPlayerTable& table = m_owner.table();
  const KRVCNetPlayerTable::Slot* local = table.findLocalSlot();
  KRVCNetWriter out(NETMSG_PLAYER_READY);
  out.u32(localPlayer()).text(local ? local->getName() : std::string(), kNetNameBytes);
  sendToAll(out.data());
  // Receivers mark the sender by the id the message came from; this machine marks itself here.
  table.setReady(localPlayer(), true);
}

void KRVCNetThread::sendPlayerList(DPID joined) {
  KRVCNetPlayerTable& table = m_owner.table();
  KRVCNetPlayerList list;
  list.hostId = table.hostId.load();
  list.joinedId = joined;
  for (int i = 0; i < KRVCNetPlayerTable::kSlots; ++i) {
    const KRVCNetPlayerTable::Slot* s = table.slotAt(i);
    KRVCNetListEntry& e = list.entries[static_cast<std::size_t>(i)];
    // Entry i must stay slot i, since receivers place players by index; an unused slot leaves its
    // gap.
    if (!s->isUsed()) continue;
    e.playerId = s->playerId.load();
    e.state = s->state.load();
    e.side = s->side.load();
    e.name = s->getName();
  }
  sendToAll(list.encode());
  // The host does here what the other members do when the list arrives.
  m_owner.postEvent(NETEVENT_PLAYER_JOINED, joined);
  m_owner.shell().updateChatMembers();
  m_owner.shell().postChatText(joined, "さんが参加しました。", kChatNotice);
}

// Outside play the change of host is ignored. Receivers accept the claim only if the id is the
// sender's own and the session service names the same host.
void KRVCNetThread::announceNewHost() {
  KRVCNetPlayerTable& table = m_owner.table();
  if (table.phase.load() != NETPHASE_PLAYING) return;
  const DPID local = localPlayer();
  KRVCNetWriter out(NETMSG_NEW_HOST);
  out.u32(local);
  sendToAll(out.data());
  if (qkCDirectPlay* play = m_owner.getDirectPlay()) play->setHost(true);
  table.setHost(local);
  // Set before the game thread takes over, because the handlers and senders decide by this flag
  // whether they act as host.
  table.isHost = 1;
  if (KRVCGameThread* game = m_owner.getGameThread()) game->becomeHost();
  m_owner.shell().postChatText(local, "さんがホストになりました。", kChatNotice);
  m_owner.postEvent(NETEVENT_BECAME_HOST, 0);
}

// The message carries the player's id, not the side. The host requires that id to be the sender's
// and finds the side itself.
void KRVCNetThread::sendSurrender(int side) {
  const KRVCNetPlayerTable::Slot* s = m_owner.table().findSideSlot(side);
  if (s == nullptr) return;
  KRVCNetWriter out(NETMSG_SURRENDER);
  out.u32(s->playerId.load());
  sendToHost(out.data());
}

void KRVCNetThread::broadcastSideGiveUp(int side, bool withPlayer) {
  KRVCNetPlayerTable& table = m_owner.table();
  if (!table.isHost.load() || side < 0 || side >= 8) return;
  const KRVCNetPlayerTable::Slot* s = withPlayer ? table.findSideSlot(side) : nullptr;
  KRVCNetWriter out(NETMSG_SIDE_GIVE_UP);
  // Id 0 means that no player is named; receivers act on the side alone.
  out.u32(s ? s->playerId.load() : 0).u16(static_cast<std::uint16_t>(side));
  sendToAll(out.data());
}

void KRVCNetThread::sendVersionMismatch(DPID player) { sendTo(player, KRVCNetWriter(NETMSG_VERSION_MISMATCH).data()); }

// Receivers drop a proposer or target of 8 or more, so a -1, which becomes 255 here, is refused.
// The last byte carries the acceptance in answers and results and is 0 otherwise.
void KRVCNetThread::sendAlliance(std::uint16_t type, int kind, int proposer, int target, std::uint8_t last, bool toHost) {
  KRVCNetWriter out(type);
  out.u8(static_cast<std::uint8_t>(kind)).u8(static_cast<std::uint8_t>(proposer)).u8(static_cast<std::uint8_t>(target)).u8(last);
  toHost ? sendToHost(out.data()) : sendToAll(out.data());
}

void KRVCNetThread::sendAllianceRequest(bool conclude, int proposer, int target) {
  sendAlliance(NETMSG_ALLIANCE_REQUEST, conclude, proposer, target, 0, true);
}
void KRVCNetThread::broadcastAllianceBusy(int kind, int proposer, int target) {
  sendAlliance(NETMSG_ALLIANCE_BUSY, kind, proposer, target, 0, false);
}
void KRVCNetThread::broadcastAllianceQuestion(bool conclude, int proposer, int target) {
  if (target >= 0 && target < 8) {
    // Noted before it is sent, so that a quick answer already finds it. If the target's player
    // leaves first, playerLeft takes the question and declines it for him. A later question to the
    // same target replaces the earlier one.
    std::lock_guard<std::mutex> guard(m_questionsLock);
    m_openQuestions[static_cast<std::size_t>(target)] = {conclude ? 1 : 0, proposer};
  }
  sendAlliance(NETMSG_ALLIANCE_QUESTION, conclude, proposer, target, 0, false);
}

KRVCNetThread::OpenQuestion KRVCNetThread::takeOpenQuestion(int target) {
  if (target < 0 || target >= 8) return {};
  std::lock_guard<std::mutex> guard(m_questionsLock);
  // Taking empties the entry under the lock, so one question cannot be taken twice, by an answer
  // and by a departure.
  return std::exchange(m_openQuestions[static_cast<std::size_t>(target)], OpenQuestion{});
}
void KRVCNetThread::sendAllianceAnswer(bool conclude, int proposer, int target, std::uint8_t accepted) {
  sendAlliance(NETMSG_ALLIANCE_ANSWER, conclude, proposer, target, accepted, true);
}
void KRVCNetThread::broadcastAllianceResult(bool conclude, int proposer, int target, std::uint8_t accepted) {
  sendAlliance(NETMSG_ALLIANCE_RESULT, conclude, proposer, target, accepted, false);
}

void KRVCNetThread::sendWorldAllianceMessage(int type, int kind, int proposer, int target, bool accepted) {
  switch (type) {
    case NETMSG_ALLIANCE_REQUEST: return sendAllianceRequest(kind != 0, proposer, target);
    case NETMSG_ALLIANCE_BUSY: return broadcastAllianceBusy(kind, proposer, target);
    case NETMSG_ALLIANCE_QUESTION: return broadcastAllianceQuestion(kind != 0, proposer, target);
    case NETMSG_ALLIANCE_ANSWER: return sendAllianceAnswer(kind != 0, proposer, target, accepted ? 1 : 0);
    case NETMSG_ALLIANCE_RESULT: return broadcastAllianceResult(kind != 0, proposer, target, accepted ? 1 : 0);
    default: return;
  }
}

void KRVCNetThread::refusePlayer(DPID player) {
  if (!m_owner.table().isHost.load()) return;
  // Waits until the listener has handled the event, so it must not run on a thread the listener is
  // itself waiting for.
  m_owner.sendEvent(NETEVENT_REFUSED, player);
  KRVCNetWriter out(NETMSG_PLAYER_REFUSED);
  out.u32(player);
  sendToAll(out.data());
}

void KRVCNetThread::sendJoinRefused(DPID player) { sendTo(player, KRVCNetWriter(NETMSG_JOIN_REFUSED).data()); }

void KRVCNetThread::sendKeepAlive() { sendToHost(KRVCNetWriter(NETMSG_KEEPALIVE).data()); }

void KRVCNetThread::destroyPlayer(DPID player) {
  if (qkCDirectPlay* play = m_owner.getDirectPlay()) play->destroyPlayer(player);
}

// Cuts at most one player per call and returns true for it. With 30 seconds, a silence of 30000 ms
// is kept and 30001 ms is cut. The seat is freed later, when the session service reports the
// departure.
bool KRVCNetThread::cutSilentPlayer(std::uint32_t now, int cutSeconds) {
  KRVCNetPlayerTable& table = m_owner.table();
  if (!table.isHost.load()) return false;
  const std::uint64_t limit = static_cast<std::uint64_t>(cutSeconds < 0 ? 0 : cutSeconds) * 1000;
  for (int i = 0; i < KRVCNetPlayerTable::kSlots; ++i) {
    const KRVCNetPlayerTable::Slot* s = table.slotAt(i);
    const std::uint32_t heard = s->lastKeepAlive.load();
    // The 32-bit difference survives the wrap of the tick counter: heard at 0xFFFFFF00 and now
    // 0x100 give 512 ms. A stamp of 0 means nothing was heard yet, and such a player is not cut.
    if (!s->isUsed() || heard == 0 || std::uint64_t{static_cast<std::uint32_t>(now - heard)} <= limit) continue;
    destroyPlayer(s->playerId.load());
    return true;
  }
  return false;
}

// Bit n of the mask addresses slot n, and 0x8000 marks a line meant for some only: slots 0 and 2
// give 0x8005. The message goes to all, and a receiver whose bit is clear ignores it.
void KRVCNetThread::sendChat(std::uint16_t mask, const std::string& text) {
  KRVCNetChat chat;
  chat.mask = mask;
  chat.text = text;
  sendToAll(chat.encode());
}
