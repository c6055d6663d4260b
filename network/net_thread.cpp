#include "network/net_thread.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "engine/clock/game_thread.h"
#include "engine/clock/tick_thread.h"
#include "framework/base/error.h"
#include "framework/base/file.h"
#include "network/dplay.h"
#include "platform/core/cp932.h"
#include "platform/core/kernel.h"
#include "world/model/game.h"

namespace {

constexpr std::size_t kCountrySize = recordFileSize<KRVCCountry>();
constexpr std::size_t kCommandSize = recordFileSize<KRVCTroopCommand>();
static_assert(kCountrySize == 128 && kCommandSize == 88);
static_assert(6 + kCountrySize + KRVC_PRODUCT_TYPE_SIZE + 16 == kNetSideSettingsSize);
static_assert(10 + 8 * kNetPlayerListEntry == kNetPlayerListSize);

// Whether a present participant other than the sender holds the side.
bool isSideHeldByAnother(const KRVCNetPlayerTable& table, int side, DPID from) {
  for (int i = 0; i < KRVCNetPlayerTable::kSlots; ++i) {
    const KRVCNetPlayerTable::Slot* holder = table.slotAt(i);
    if (holder->isUsed() && holder->state.load() == 2 && holder->side.load() == side && holder->playerId.load() != from)
      return true;
  }
  return false;
}

// A side's own bits: its player and its machine's computer players.
std::uint16_t sideBits(int side) {
  return side >= 0 && side < 8 ? static_cast<std::uint16_t>(1u << side | 1u << (8 + side)) : 0;
}

}  // namespace

const char* dpErrorName(HRESULT result) {
  // Each name ends with its own line feed (the log shows an empty line after it); an empty queue
  // has no name, so that the polling loop writes nothing while all is quiet.
  switch (result) {
    case DP_OK: return "DP_OK";
    case DPERR_GENERIC: return "DPERR_GENERIC\n";
    case DPERR_INVALIDPARAMS: return "DPERR_INVALIDPARAMS\n";
    case DPERR_ALREADYINITIALIZED: return "DPERR_ALREADYINITIALIZED\n";
    case DPERR_ACCESSDENIED: return "DPERR_ACCESSDENIED\n";
    case DPERR_BUFFERTOOSMALL: return "DPERR_BUFFERTOOSMALL\n";
    case DPERR_CANTADDPLAYER: return "DPERR_CANTADDPLAYER\n";
    case DPERR_CANTCREATEPLAYER: return "DPERR_CANTCREATEPLAYER\n";
    case DPERR_CANTCREATESESSION: return "DPERR_CANTCREATESESSION\n";
    case DPERR_INVALIDPLAYER: return "DPERR_INVALIDPLAYER\n";
    case DPERR_NOCONNECTION: return "DPERR_NOCONNECTION\n";
    case DPERR_NOSESSIONS: return "DPERR_NOSESSIONS\n";
    case DPERR_SENDTOOBIG: return "DPERR_SENDTOOBIG\n";
    case DPERR_USERCANCEL: return "DPERR_USERCANCEL\n";
    case DPERR_SESSIONLOST: return "DPERR_SESSIONLOST\n";
    case DPERR_UNINITIALIZED: return "DPERR_UNINITIALIZED\n";
    case DPERR_NONEWPLAYERS: return "DPERR_NONEWPLAYERS\n";
    case DPERR_CONNECTING: return "DPERR_CONNECTING\n";
    case DPERR_UNKNOWNAPPLICATION: return "DPERR_UNKNOWNAPPLICATION\n";
    case DPERR_NOTLOBBIED: return "DPERR_NOTLOBBIED\n";
    default: return nullptr;
  }
}

std::array<std::uint8_t, kNetPlayerDataSize> encodeNetPlayerData(const KRVCNetPlayerData& data) {
  KRVCNetWriter out(data.titleVersion);
  out.u16(data.programVersion);
  for (const KRVCChecksumTriple& t : data.checksums) out.i32(t.bytes).i32(t.words).i32(t.dwords);
  std::array<std::uint8_t, kNetPlayerDataSize> bytes{};
  std::copy(out.data().begin(), out.data().end(), bytes.begin());
  return bytes;
}

KRVCNetThread::KRVCNetThread(DPlay& owner) : m_owner(owner), m_pool(KRVCRandomPool::kPoolBytes) {}

KRVCNetThread::~KRVCNetThread() { wait(INFINITE); }

// ---- receive loop ---------------------------------------------------------------------------

void KRVCNetThread::run() {
  qkCDirectPlay* play = m_owner.getDirectPlay();
  if (play == nullptr) return;
  m_buffer.resize(kInitialBuffer);
  while (!isStopRequested()) {
    if (!play->isJoined() && !play->isHosting()) {
      // No session yet: nothing can arrive, so give the processor away instead of spinning.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    if (!m_early.empty() && m_owner.getGameThread() != nullptr) replayEarly();
    if (!m_heldWhileLoading.empty() && !isHolding()) replayHeld();
    if (!receiveOne()) play->waitForMessage(20);
  }
}

bool KRVCNetThread::receiveOne() {
  qkCDirectPlay* play = m_owner.getDirectPlay();
  DPID from = 0, to = 0;
  auto size = static_cast<DWORD>(m_buffer.size());
  HRESULT result = play->receive(&from, &to, DPRECEIVE_ALL, m_buffer.data(), &size);
  while (result == DPERR_BUFFERTOOSMALL) {
    m_buffer.resize(size);
    size = static_cast<DWORD>(m_buffer.size());
    result = play->receive(&from, &to, DPRECEIVE_ALL, m_buffer.data(), &size);
  }
  if (result != DP_OK) {
    if (const char* name = dpErrorName(result)) m_owner.writeNetLog(name, false);
    return false;
  }
  const DPID serviceHost = play->getHostPlayer();
  const DPID previousHost = m_owner.table().serviceHostId.exchange(serviceHost);
  if (previousHost != 0 && serviceHost != previousHost) followServiceHost(serviceHost);
  if (from == DPID_SYSMSG)
    dispatchSystemMessage(from, m_buffer.data(), size);
  else
    dispatchMessage(from, m_buffer.data(), size);
  return true;
}

DPID KRVCNetThread::localPlayer() const {
  const qkCDirectPlay* play = m_owner.getDirectPlay();
  return play ? play->getLocalPlayer() : 0;
}

int KRVCNetThread::senderSide(DPID from) const {
  const KRVCNetPlayerTable::Slot* s = m_owner.table().findSlot(from);
  if (s == nullptr || !s->isUsed() || s->side.load() >= 8) return -1;
  return s->side.load();
}

bool KRVCNetThread::isOwnPlayer(DPID from) const {
  return from != 0 && (from == m_owner.table().localId.load() || from == localPlayer());
}

bool KRVCNetThread::isFromHost(DPID from) const {
  const KRVCNetPlayerTable& t = m_owner.table();
  // Before the first participant list a joining machine knows the host only from the session
  // service; only its refusals and its list can come then.
  if (t.hostId.load() == 0) return t.phase.load() == NETPHASE_GATHERING && from != 0 && from == t.serviceHostId.load();
  return from == t.hostId.load() && t.isHost.load() == 0;
}

// ---- session system messages ----------------------------------------------------------------

void KRVCNetThread::dispatchSystemMessage(DPID, const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(DWORD)) return;
  DWORD type;
  std::memcpy(&type, data, sizeof type);
  switch (type) {
    case DPSYS_CREATEPLAYERORGROUP: onSysCreatePlayer(data, size); break;
    case DPSYS_SETPLAYERORGROUPDATA: onSysSetPlayerData(data, size); break;
    case DPSYS_DESTROYPLAYERORGROUP:
      if (size >= sizeof(DPMSG_DESTROYPLAYERORGROUP)) {
        DPMSG_DESTROYPLAYERORGROUP m;
        std::memcpy(&m, data, sizeof m);
        if (m.dwPlayerType == DPPLAYERTYPE_PLAYER) playerLeft(m.dpId);
      }
      break;
    case DPSYS_HOST: announceNewHost(); break;
    case DPSYS_SESSIONLOST: onSessionLost(); break;
    default: break;
  }
}

void KRVCNetThread::onSysCreatePlayer(const std::uint8_t* data, std::size_t size) {
  KRVCNetPlayerTable& table = m_owner.table();
  if (size < sizeof(DPMSG_CREATEPLAYERORGROUP) || table.isHost.load() == 0) return;
  DPMSG_CREATEPLAYERORGROUP m;
  std::memcpy(&m, data, sizeof m);
  if (m.dwPlayerType != DPPLAYERTYPE_PLAYER || m.dpId == 0 || m.dpId == localPlayer()) return;
  if (table.phase.load() >= NETPHASE_CONDITIONS) {
    sendJoinRefused(m.dpId);
    return;
  }
  // The name lies in the buffer behind the record; take it only when it ends there.
  std::string name;
  const auto* text = reinterpret_cast<const std::uint8_t*>(m.dpnName.lpszShortNameA);
  if (text >= data && text < data + size) {
    const auto* end = std::find(text, data + size, std::uint8_t{0});
    if (end != data + size) name = cp932::truncate(std::string(text, end), kNetNameBytes);
  }
  KRVCNetPlayerSlot record;
  record.playerId = m.dpId;
  record.name = name;
  table.addPlayer(record, localPlayer());
}

void KRVCNetThread::onSysSetPlayerData(const std::uint8_t* data, std::size_t size) {
  KRVCNetPlayerTable& table = m_owner.table();
  if (size < sizeof(DPMSG_SETPLAYERORGROUPDATA)) return;
  DPMSG_SETPLAYERORGROUPDATA m;
  std::memcpy(&m, data, sizeof m);
  if (m.dwPlayerType != DPPLAYERTYPE_PLAYER || m.dpId == localPlayer()) return;
  if (table.full.load()) {
    if (table.isHost.load()) sendJoinRefused(m.dpId);
    return;
  }
  const KRVCGame* world = m_owner.getWorld();
  const auto* peer = static_cast<const std::uint8_t*>(m.lpData);
  const bool inBuffer = peer >= data && m.dwDataSize <= size && peer - data <= static_cast<std::ptrdiff_t>(size - m.dwDataSize);
  bool same = false;
  if (world != nullptr && inBuffer && m.dwDataSize == kNetPlayerDataSize) {
    const auto own = encodeNetPlayerData(world->getNetPlayerData());
    same = std::equal(own.begin(), own.end(), peer);
  }
  if (!same) {
    m_owner.postEvent(NETEVENT_VERSION_MISMATCH, m.dpId);
    return;
  }
  // Only a player given a seat is listed: one turned away as the game was under way has none.
  const KRVCNetPlayerTable::Slot* seat = table.findSlot(m.dpId);
  if (table.isHost.load() && seat != nullptr && seat->isUsed()) sendPlayerList(m.dpId);
}

void KRVCNetThread::playerLeft(DPID id) {
  KRVCNetPlayerTable& table = m_owner.table();
  KRVCNetPlayerTable::Slot* s = table.findSlot(id);
  if (s == nullptr || !s->isUsed()) return;
  table.setReady(id, false);
  // Only a game being set or played handles a cut line; once its end report is up it is over.
  const bool inGame = table.phase.load() == NETPHASE_CONDITIONS || table.phase.load() == NETPHASE_PLAYING;
  // The chat shows the members by side from play on, its end report included, and by slot before.
  m_owner.shell().removeChatMember(table.phase.load() >= NETPHASE_PLAYING ? s->side.load() : s->slotNumber.load());
  table.rememberLeaver(id);
  m_owner.shell().postChatText(id, m_owner.departureText(id), kChatNotice);
  m_owner.postEvent(NETEVENT_PLAYER_LEFT, id);
  const int side = s->side.load();
  s->slotNumber = -1;
  if (inGame) s->cutMark = KRVCNetPlayerSlot::kCutInGame;
  // An alliance question put to him that he can no longer answer: declined, for the host's clock
  // stands while a negotiation is open and would wait for ever.
  if (const OpenQuestion q = takeOpenQuestion(side); q.kind >= 0 && table.isHost.load() != 0) {
    queueWorldUpdate(false, [q, side](KRVCGame& game) {
      const auto open = game.getPendingNegotiations();
      if ((open >> side & 1) != 0 && (open >> q.proposer & 1) != 0)
        game.answerAllianceRequest(q.kind, q.proposer, side, false, side);
    });
  }
}

// ---- game messages --------------------------------------------------------------------------

void KRVCNetThread::dispatchMessage(DPID from, const std::uint8_t* data, std::size_t size) {
  const KRVCNetReader in(data, size);
  m_current = size < 2 ? -1 : in.u16(0);
  if (size < 2) return drop();
  const std::uint16_t type = in.u16(0);
  const auto expected = netMessageSize(type);
  if (!expected) return;  // types without meaning are ignored
  if (*expected != 0 && size != *expected) return drop();
  if ((isHolding() || !m_heldWhileLoading.empty()) && type != NETMSG_CHAT && type != NETMSG_KEEPALIVE) {
    // What follows the block may need it loaded (the side settings, the rules, the pool), and what
    // follows a change of the world that waits may need it made; nothing overtakes what is held.
    constexpr std::size_t kMaxHeld = 256;
    if (m_heldWhileLoading.size() >= kMaxHeld) return drop();
    m_heldWhileLoading.push_back({from, std::vector<std::uint8_t>(data, data + size)});
    return;
  }
  KRVCNetPlayerTable& table = m_owner.table();
  const KRVCNetPlayerTable::Slot* senderSlot = table.findSlot(from);
  const bool toHost = table.isHost.load() != 0 && senderSlot != nullptr && senderSlot->isUsed();
  const bool fromHost = isFromHost(from);
  KRVCGame* world = m_owner.getWorld();
  switch (type) {
    case NETMSG_CHAT: return onChat(from, in);
    case NETMSG_ENTRY_CLOSED: {
      // The entry closes before a game, the first or a further one; once data arrives it is closed,
      // and going back to the map choice then would let a new map replace the world under the clock.
      const int phase = table.phase.load();
      if (!fromHost || (phase != NETPHASE_GATHERING && phase != NETPHASE_GAME_OVER && phase != NETPHASE_ENTRY_CLOSED))
        return drop();
      table.phase = NETPHASE_ENTRY_CLOSED;
      return;
    }
    case NETMSG_MAP_CHUNK:
    case NETMSG_SAVE_CHUNK:
      // A block arriving during conditions or play would replace the world under the clock.
      if (!fromHost || (table.phase.load() != NETPHASE_ENTRY_CLOSED && table.phase.load() != NETPHASE_RECEIVING))
        return drop();
      return onFileChunk(type, in);
    case NETMSG_CONDITION_TURN:
      // The host announces its own turn before the map, so the turn may come while data arrives.
      if (!fromHost || table.phase.load() < NETPHASE_ENTRY_CLOSED || table.phase.load() > NETPHASE_CONDITIONS)
        return drop();
      return onConditionTurn(in);
    case NETMSG_SIDE_SETTINGS:
      // Sides are chosen only while the conditions are set: before, there is no map; after, the
      // clock reads the records.
      if (table.phase.load() != NETPHASE_CONDITIONS) return drop();
      return onSideSettings(from, in);
    case NETMSG_RANDOM_POOL:
      if (!fromHost || table.phase.load() != NETPHASE_CONDITIONS || world == nullptr) return drop();
      return onRandomPool(in);
    case NETMSG_TICK_ACK:
    case NETMSG_HOLD:
    case NETMSG_HOLD_ALL:
    case NETMSG_RELEASE:
    case NETMSG_RELEASE_ALL:
    case NETMSG_TICK_BATCH:
    case NETMSG_TROOP_COMMAND: return onLockstep(type, from, in);
    case NETMSG_RULES: {
      if (!fromHost || world == nullptr || table.phase.load() != NETPHASE_CONDITIONS) return drop();
      KRVCRuleValues rules;
      std::memcpy(&rules, in.bytes(2, sizeof(KRVCRuleValues)).data(), sizeof(KRVCRuleValues));
      return queueWorldUpdate(true, [rules](KRVCGame& game) { game.getRuleValues() = rules; });
    }
    // The game thread takes no notice of a peer's loop end; his going after it is no cut line.
    case NETMSG_GAME_END: return table.noteEnding(from);
    case NETMSG_PLAYER_READY:
      if (table.findSlot(from) == nullptr) return drop();
      table.setReady(from, true);
      return;
    case NETMSG_PLAYER_LIST: return onPlayerList(from, in);
    case NETMSG_NEW_HOST: {
      const DPID id = in.u32(2);
      // The host is whoever the session service says it is; a claim from anyone else is refused.
      if (id != from || id != table.serviceHostId.load() || table.findSlot(id) == nullptr ||
          table.phase.load() != NETPHASE_PLAYING)
        return drop();
      // A proposal the former host had not decided went with it: no answer is awaited any more.
      queueWorldUpdate(false, [](KRVCGame& game) { game.localRequests() = 0; });
      // Told again even when this machine already follows it: what it told the new host when the
      // session service first named it may have reached the new hub before the new host's own
      // player was back there, and the hub delivers nothing to a player not yet back. The
      // announcement comes once that player is back.
      catchUpWithHost(id);
      return;
    }
    case NETMSG_SURRENDER: {
      KRVCGameThread* game = m_owner.getGameThread();
      const DPID id = in.u32(2);
      if (!toHost || id != from || senderSide(id) < 0 || game == nullptr) return drop();
      game->onSurrenderRequest(senderSide(id), senderSide(from));
      return;
    }
    case NETMSG_SIDE_GIVE_UP: {
      KRVCGameThread* game = m_owner.getGameThread();
      const std::uint16_t side = in.u16(6);
      if (!fromHost || side >= 8 || game == nullptr) return drop();
      game->onSurrenderNotice(side);
      return;
    }
    case NETMSG_VERSION_MISMATCH:
      if (!fromHost) return drop();
      m_owner.postEvent(NETEVENT_VERSION_MISMATCH, 0);
      return;
    case NETMSG_ALLIANCE_REQUEST:
    case NETMSG_ALLIANCE_BUSY:
    case NETMSG_ALLIANCE_QUESTION:
    case NETMSG_ALLIANCE_ANSWER:
    case NETMSG_ALLIANCE_RESULT: return onAlliance(type, from, in);
    case NETMSG_PLAYER_REFUSED: {
      const DPID id = in.u32(2);
      if (!fromHost || table.findSlot(id) == nullptr) return drop();
      // Posted, not sent: the listener may be waiting in DPlay::stop for this very thread.
      m_owner.postEvent(NETEVENT_REFUSED, id == localPlayer() ? 0 : id);
      return;
    }
    case NETMSG_JOIN_REFUSED:
      if (!fromHost) return drop();
      m_owner.postEvent(NETEVENT_CANNOT_JOIN, 0);
      return;
    case NETMSG_KEEPALIVE:
      if (!toHost) return drop();
      const_cast<KRVCNetPlayerTable::Slot*>(senderSlot)->lastKeepAlive = GetTickCount();
      return;
    default: return;
  }
}

void KRVCNetThread::onChat(DPID from, const KRVCNetReader& in) {
  KRVCNetPlayerTable& table = m_owner.table();
  const auto chat = KRVCNetChat::decode(in);
  const KRVCNetPlayerTable::Slot* sender = table.findSlot(from);
  const KRVCNetPlayerTable::Slot* local = table.findLocalSlot();
  if (!chat || sender == nullptr || !sender->isUsed() || local == nullptr || !local->isUsed()) return drop();
  if ((chat->mask >> local->slotNumber.load() & 1) == 0) return;
  m_owner.shell().postChatText(from, chat->text, (chat->mask & 0x8000) != 0 ? kChatToSome : 0);
}

void KRVCNetThread::onFileChunk(std::uint16_t type, const KRVCNetReader& in) {
  KRVCNetPlayerTable& table = m_owner.table();
  KRVCGame* world = m_owner.getWorld();
  const auto header = KRVCNetChunkHeader::read(in);
  if (world == nullptr || !header || header->type != type) return drop();
  const auto result = m_transfer.add(in);
  if (result == KRVCNetChunkAssembler::Result::Refused) return drop();
  table.phase = NETPHASE_RECEIVING;
  if (result != KRVCNetChunkAssembler::Result::Complete) return;
  {
    std::vector<std::uint8_t> block = m_transfer.takeBlock();
    std::lock_guard<std::mutex> guard(m_arrivedLock);
    m_arrived = std::move(block);
    m_arrivedType = type;
  }
  m_loading = true;
  m_owner.shell().loadArrivedData(*this);
}

bool KRVCNetThread::loadArrivedData() {
  std::vector<std::uint8_t> block;
  std::uint16_t type = 0;
  {
    std::lock_guard<std::mutex> guard(m_arrivedLock);
    block.swap(m_arrived);
    type = m_arrivedType;
  }
  KRVCGame* world = m_owner.getWorld();
  KRVCNetPlayerTable& table = m_owner.table();
  bool loaded = false;
  if (world != nullptr && !block.empty()) {
    try {
      loaded = type == NETMSG_MAP_CHUNK ? world->loadMapData(block.data(), block.size())
                                        : world->loadGameFromMemory(block.data(), block.size(), true);
    } catch (qkCError* error) {
      // A saved game the world refuses while reading it: told here, like a bad map.
      error->report(nullptr, nullptr);
      delete error;
    }
  }
  if (loaded) {
    m_chosenSides.clear();
    table.savedGame = type == NETMSG_SAVE_CHUNK ? 1 : 0;
    table.dataReady = 1;
    table.phase = NETPHASE_CONDITIONS;
  } else {
    ++m_dropped;
    m_lastDropped = type;
  }
  m_loading = false;
  return loaded;
}

void KRVCNetThread::replayHeld() {
  if (isHolding()) return;
  std::vector<EarlyMessage> held = std::move(m_heldWhileLoading);
  m_heldWhileLoading.clear();
  for (const EarlyMessage& m : held) dispatchMessage(m.from, m.bytes.data(), m.bytes.size());
}

void KRVCNetShell::loadArrivedData(KRVCNetThread& thread) { thread.loadArrivedData(); }

// ---- changes of the world, made on its owner's thread -----------------------------------------

void KRVCNetShell::applyWorldUpdates(KRVCNetThread& thread) { thread.applyWorldUpdates(); }

void KRVCNetThread::queueWorldUpdate(bool holdsOthers, WorldUpdate update) {
  {
    std::lock_guard<std::mutex> guard(m_updatesLock);
    // Counted before the shell can make it, so that nothing after it slips past meanwhile.
    if (holdsOthers) ++m_holdingUpdates;
    m_worldUpdates.push_back({holdsOthers, std::move(update)});
  }
  m_owner.shell().applyWorldUpdates(*this);
}

void KRVCNetThread::applyWorldUpdates() {
  for (;;) {
    PendingUpdate next;
    {
      std::lock_guard<std::mutex> guard(m_updatesLock);
      if (m_worldUpdates.empty()) return;
      next = std::move(m_worldUpdates.front());
      m_worldUpdates.pop_front();
    }
    // The world may have left the session meanwhile: the change is then no one's any more.
    if (KRVCGame* world = m_owner.getWorld()) next.apply(*world);
    if (next.holdsOthers) --m_holdingUpdates;
  }
}

bool KRVCNetThread::hasWorldUpdates() const {
  std::lock_guard<std::mutex> guard(m_updatesLock);
  return !m_worldUpdates.empty();
}

void KRVCNetThread::onConditionTurn(const KRVCNetReader& in) {
  KRVCNetPlayerTable& table = m_owner.table();
  KRVCNetPlayerTable::Slot* s = table.slotAt(in.u16(2));
  if (s == nullptr || !s->isUsed()) return drop();
  s->state = 1;
  m_owner.shell().notifyConditionsReceived();
  if (s->playerId.load() == table.localId.load()) {
    m_owner.shell().addChatLine(table.localId.load(), "条件設定を行ってください。");
  } else {
    std::string name;
    table.getSlotName(s->slotNumber.load(), name);
    m_owner.shell().addChatLine(0, "<" + name + ">さんが条件設定を行っています。");
  }
}

void KRVCNetThread::onSideSettings(DPID from, const KRVCNetReader& in) {
  KRVCNetPlayerTable& table = m_owner.table();
  KRVCGame* world = m_owner.getWorld();
  const std::uint16_t slotNumber = in.u16(2);
  const std::uint8_t side = in.u8(4);
  const std::uint8_t dayLimit = in.u8(5);
  if (world == nullptr || side >= 8) return drop();
  KRVCNetPlayerTable::Slot* s = nullptr;
  if (slotNumber == 8) {
    if (!isFromHost(from)) return drop();
  } else {
    // A participant sets only its own side; the day limit comes only from the host.
    s = table.slotAt(slotNumber);
    if (s == nullptr || !s->isUsed() || s->playerId.load() != from) return drop();
    if (dayLimit != 255 && from != table.hostId.load()) return drop();
  }
  KRVCCountry country;
  readRecord(country, in.bytes(6, kCountrySize));
  if (country.m_bgm >= 1000) country.m_bgm = 0;  // an entry of the sender's own music list
  // The name is drawn as a C string: a peer's record without a terminator is cut at a character.
  const std::size_t nameLength = strnlen(country.m_name, sizeof country.m_name);
  const std::size_t keptName = cp932::safeCutLength(std::string_view(country.m_name, nameLength), sizeof country.m_name - 1);
  std::memset(country.m_name + keptName, 0, sizeof country.m_name - keptName);
  if (country.m_control > KRVCCountry::Computer || country.m_playState > KRVCCountry::Destroyed) return drop();
  KRVCProductType product = KRVCProductType::fromBytes(in.bytes(6 + kCountrySize, KRVC_PRODUCT_TYPE_SIZE));
  const std::size_t masks = 6 + kCountrySize + KRVC_PRODUCT_TYPE_SIZE;
  std::array<std::uint8_t, 8> alliances{};
  for (int i = 0; i < 8; ++i) alliances[static_cast<std::size_t>(i)] = in.u8(masks + static_cast<std::size_t>(i));
  std::array<std::uint8_t, 8> states{};
  for (int i = 0; i < 8; ++i) {
    states[static_cast<std::size_t>(i)] = in.u8(masks + 8 + static_cast<std::size_t>(i));
    if (states[static_cast<std::size_t>(i)] > kSideEntryWithdrawn) return drop();
  }
  // Only the host sets the conditions of every side; a participant's message speaks for its own side
  // alone: the alliances and the other sides' entry states it carries are only what it was shown.
  const bool fromHost = from == table.hostId.load();
  const int newDayLimit = s != nullptr && dayLimit != 255 ? dayLimit : -1;
  const bool resumed = table.savedGame.load() != 0;
  // The slot moves with the world: the condition dialog reads both together.
  queueWorldUpdate(true, [this, s, from, side, country, product, alliances, states, newDayLimit, fromHost, resumed](KRVCGame& game) mutable {
    // One side, one player: a side that another present participant chose stays his, whoever claims
    // it. Judged here, where the sides are set: a claim checked on arrival could meet, once made, a
    // side taken meanwhile by the local player or by a claim made before it.
    if (isSideHeldByAnother(m_owner.table(), side, from)) {
      ++m_dropped;
      m_lastDropped = NETMSG_SIDE_SETTINGS;
      return;
    }
    if (resumed) {
      // A resumed game's sides are the save's on every machine: a player chooses only who plays
      // his side and its anthem, whatever else the message claims.
      const std::uint8_t control = country.m_control;
      const std::uint16_t anthem = country.m_bgm;
      country = game.getCountry(side);
      country.m_control = control;
      country.m_bgm = anthem;
      product = game.getCountryProductType(side);
      for (int i = 0; i < 8; ++i) alliances[static_cast<std::size_t>(i)] = game.getCountry(i).m_alliance;
    }
    std::array<std::uint8_t, 8> taken = alliances;
    std::array<std::uint8_t, 8> entries = states;
    if (!fromHost) {
      for (int i = 0; i < 8; ++i) taken[static_cast<std::size_t>(i)] = game.getCountry(i).m_alliance;
    }
    std::uint8_t held[8];
    m_owner.shell().getSideEntryStates(held);
    // A participant holds one side at a time and sets only its entry state. A side he leaves for
    // another goes back to how it stood before he took it: nothing he set there while he held it
    // stays behind (a side left withdrawn would give up at a resumed game's first minute).
    const bool participant = !fromHost && s != nullptr && s->playerId.load() == from;
    const bool joined = participant && s->state.load() == 2 && s->side.load() < 8;
    const int left = joined && s->side.load() != side ? s->side.load() : -1;
    if (participant && !(joined && s->side.load() == side)) m_chosenSides.noteTaken(side, game, held[side]);
    game.getCountry(side) = country;
    game.getCountryProductType(side) = product;
    if (s != nullptr && s->playerId.load() == from) {
      s->side = side;
      s->state = 2;
    }
    if (newDayLimit >= 0) game.getMapInfo().m_dayLimit = newDayLimit;
    if (!fromHost) {
      for (int i = 0; i < 8; ++i)
        if (i != side) entries[static_cast<std::size_t>(i)] = held[i];
    }
    if (left >= 0) entries[static_cast<std::size_t>(left)] = m_chosenSides.putBackUntaken(left, game).value_or(kSideEntryNone);
    for (int i = 0; i < 8; ++i) game.getCountry(i).m_alliance = taken[static_cast<std::size_t>(i)];
    m_chosenSides.keep(side, country, product, fromHost ? std::optional(alliances) : std::nullopt, newDayLimit);
    m_owner.shell().setSideEntryStates(entries.data());
    sendConditionTurn(false);
    m_owner.shell().notifyConditionsReceived();
  });
}

void KRVCNetThread::onRandomPool(const KRVCNetReader& in) {
  const std::uint16_t index = in.u16(2);
  if (index == 0) m_nextPoolChunk = 0;
  if (index != m_nextPoolChunk) {
    m_nextPoolChunk = 0;
    return drop();
  }
  std::memcpy(m_pool.data() + std::size_t{index} * kNetChunkData, in.bytes(4, kNetChunkData).data(), kNetChunkData);
  if (++m_nextPoolChunk < static_cast<int>(kNetPoolChunks)) return;
  m_nextPoolChunk = 0;
  // Play starts once the world has the sides and the pool: until then what follows waits.
  queueWorldUpdate(true, [this, pool = m_pool](KRVCGame& game) {
    m_chosenSides.putInto(game);
    game.getRandomPool().copyFrom(pool.data());
    m_owner.table().phase = NETPHASE_PLAYING;
    m_owner.shell().showChatSideMarks();
    m_owner.shell().notifyConditionsReceived();
  });
}

void KRVCNetThread::onLockstep(std::uint16_t type, DPID from, const KRVCNetReader& in) {
  KRVCNetPlayerTable& table = m_owner.table();
  KRVCGameThread* game = m_owner.getGameThread();
  KRVCGame* world = m_owner.getWorld();
  const bool host = table.isHost.load() != 0;
  const int side = senderSide(from);
  // A client may only speak for its own side's player and computer players.
  const auto clientBits = static_cast<std::uint16_t>(in.u16(2) & sideBits(side));
  const auto noticeBits = static_cast<std::uint16_t>(in.u16(2) & 0xFF);
  switch (type) {
    case NETMSG_HOLD_ALL:
    case NETMSG_RELEASE_ALL:
      // Only the display's hold mask changes; it may come before this machine's clock runs.
      if (!isFromHost(from) || world == nullptr) return drop();
      if (game == nullptr) return type == NETMSG_HOLD_ALL ? world->holdNetSides(noticeBits) : world->releaseNetSides(noticeBits);
      return type == NETMSG_HOLD_ALL ? game->onHoldNotice(noticeBits) : game->onReleaseNotice(noticeBits);
    default: break;
  }
  if (type == NETMSG_TICK_BATCH) return onBatchChunk(from, in);
  if (game == nullptr) {
    // The first minute's acknowledgements can come before this machine's clock is registered.
    if (table.phase.load() == NETPHASE_PLAYING && world != nullptr) return keepEarly(from, in);
    return drop();
  }
  switch (type) {
    case NETMSG_TICK_ACK:
      if (!host || clientBits == 0) return drop();
      // A member still waiting for the batch this machine sent or took last gets it again.
      if (game->onTickAck(clientBits, in.i32(4))) {
        const std::vector<std::uint8_t> last = game->tickThread().getLastBatch();
        if (!last.empty()) sendTickBatch(last.data(), last.size(), from);
      }
      return;
    case NETMSG_HOLD:
      if (!host || clientBits == 0 || isOwnPlayer(from)) return drop();
      return game->onHoldRequest(clientBits);
    case NETMSG_RELEASE:
      if (!host || clientBits == 0 || isOwnPlayer(from)) return drop();
      return game->onReleaseRequest(clientBits);
    case NETMSG_TROOP_COMMAND: {
      const int list = in.u16(2);
      const int troop = in.u16(4);
      if (!host || side < 0 || !KRVCGame::isValidListCode(list) || KRVCGame::countryOfList(list) != side ||
          troop >= KRVCGame::kTroopsPerList)
        return drop();
      KRVCTroopCommand order;
      readRecord(order, in.bytes(6, kCommandSize));
      return game->queueRemoteCommand(list, troop, order);
    }
    default: return;
  }
}

void KRVCNetThread::followServiceHost(DPID host) {
  KRVCNetPlayerTable& table = m_owner.table();
  // This machine may have come back to the new hub after the new host announced itself: the
  // session service names it, and that is enough to go on with it.
  if (table.phase.load() != NETPHASE_PLAYING || table.isHost.load() != 0 || host == localPlayer() ||
      table.findSlot(host) == nullptr || table.hostId.load() == host)
    return;
  catchUpWithHost(host);
}

void KRVCNetThread::catchUpWithHost(DPID host) {
  // The host changes before the acknowledgement goes out again, so that it reaches the new one.
  // The last batch goes first: the new host may never have had it, and then takes it from here.
  const bool changed = m_owner.table().hostId.load() != host;
  m_owner.table().setHost(host);
  if (KRVCGameThread* game = m_owner.getGameThread()) {
    const std::vector<std::uint8_t> last = game->tickThread().getLastBatch();
    if (!last.empty()) sendTickBatch(last.data(), last.size(), host);
    game->resendTickAck();
  }
  // Told once, whichever came first: the new host's announcement, or the session service naming it
  // when the announcement went out before this machine was back with the new host.
  if (changed) m_owner.shell().postChatText(host, "さんがホストになりました。", kChatNotice);
}

void KRVCNetThread::onBatchChunk(DPID from, const KRVCNetReader& in) {
  KRVCNetPlayerTable& table = m_owner.table();
  // A member sends its batch to a new host after a migration; every member puts its own together,
  // as they send at the same time.
  const bool fromMember = table.isHost.load() != 0 && senderSide(from) >= 0;
  if (!fromMember && !isFromHost(from)) return drop();
  // Before this machine's clock is there, only the first minute's batch of a game in play can come.
  const bool clockThere = m_owner.getGameThread() != nullptr;
  if (!clockThere && (table.phase.load() != NETPHASE_PLAYING || m_owner.getWorld() == nullptr)) return drop();
  KRVCNetChunkAssembler& assembler =
      fromMember ? m_memberBatches.try_emplace(from, kBatchCapacity).first->second : m_batch;
  const auto result = assembler.add(in);
  if (result == KRVCNetChunkAssembler::Result::Refused) {
    if (fromMember) m_memberBatches.erase(from);
    return drop();
  }
  if (result != KRVCNetChunkAssembler::Result::Complete) return;
  if (clockThere) {
    handOnBatch(fromMember, assembler.block());
  } else {
    // Kept whole, as one entry, until the clock is registered.
    const EarlyKind kind = fromMember ? EarlyKind::MemberBatch : EarlyKind::HostBatch;
    if (!keepEarlyEntry({from, assembler.takeBlock(), kind})) drop();
  }
  if (fromMember) m_memberBatches.erase(from);
}

void KRVCNetThread::handOnBatch(bool fromMember, std::span<const std::uint8_t> batch) {
  KRVCGameThread* game = m_owner.getGameThread();
  if (game == nullptr) return drop();
  const bool wellFormed = fromMember ? game->onMemberBatch(batch.data(), batch.size())
                                     : game->onCommandBatch(batch.data(), batch.size());
  if (!wellFormed) drop();
}

void KRVCNetThread::onPlayerList(DPID from, const KRVCNetReader& in) {
  KRVCNetPlayerTable& table = m_owner.table();
  const auto list = KRVCNetPlayerList::decode(in);
  if (!list || table.isHost.load() != 0) return drop();
  const DPID knownHost = table.hostId.load();
  // A joiner takes its first list only from the host that the session service names.
  if (knownHost != 0 ? from != knownHost : (list->hostId != from || from != table.serviceHostId.load()))
    return drop();
  for (int i = 0; i < KRVCNetPlayerTable::kSlots; ++i) table.slotAt(i)->slotNumber = -1;
  table.setHost(list->hostId);
  for (int i = 0; i < KRVCNetPlayerTable::kSlots; ++i) {
    const KRVCNetListEntry& e = list->entries[static_cast<std::size_t>(i)];
    if (e.playerId == 0) continue;
    KRVCNetPlayerSlot record;
    record.playerId = e.playerId;
    record.state = e.state;
    record.side = e.side;
    record.name = e.name;
    // Entry i is the host's slot i: packing would give a client other slot numbers than the host's.
    table.placePlayer(i, record, localPlayer());
  }
  m_owner.shell().updateChatMembers();
  if (list->joinedId != localPlayer()) {
    m_owner.postEvent(NETEVENT_PLAYER_JOINED, list->joinedId);
    m_owner.shell().postChatText(list->joinedId, "さんが参加しました。", kChatNotice);
  }
}

void KRVCNetThread::onAlliance(std::uint16_t type, DPID from, const KRVCNetReader& in) {
  KRVCGame* world = m_owner.getWorld();
  const KRVCNetPlayerTable& table = m_owner.table();
  const int kind = in.u8(2) != 0 ? 1 : 0;
  const int proposer = in.u8(3);
  const int target = in.u8(4);
  const bool accepted = in.u8(5) != 0;
  if (world == nullptr || proposer >= 8 || target >= 8) return drop();
  const int sender = senderSide(from);
  const bool toHost = table.isHost.load() != 0 && sender >= 0;
  const bool fromHost = isFromHost(from);
  // The negotiation is the windows' as the local player's own requests are: made on their thread.
  switch (type) {
    case NETMSG_ALLIANCE_REQUEST:
      if (!toHost) return drop();
      return queueWorldUpdate(false, [=](KRVCGame& game) { game.requestAlliance(kind, proposer, target, sender); });
    case NETMSG_ALLIANCE_ANSWER:
      if (!toHost) return drop();
      if (sender == target) takeOpenQuestion(target);  // answered: nothing left to decline for him
      return queueWorldUpdate(false, [=](KRVCGame& game) { game.answerAllianceRequest(kind, proposer, target, accepted, sender); });
    case NETMSG_ALLIANCE_BUSY:
      if (!fromHost) return drop();
      return queueWorldUpdate(false, [=](KRVCGame& game) { game.notifyAllianceBusy(kind, proposer, target); });
    case NETMSG_ALLIANCE_QUESTION:
      if (!fromHost) return drop();
      return queueWorldUpdate(false, [=](KRVCGame& game) { game.notifyAllianceRequest(kind, proposer, target); });
    case NETMSG_ALLIANCE_RESULT:
      if (!fromHost) return drop();
      return queueWorldUpdate(false, [=](KRVCGame& game) { game.applyAllianceResult(kind, proposer, target, accepted); });
    default: return;
  }
}

// ---- session loss and early messages ---------------------------------------------------------

void KRVCNetThread::onSessionLost() {
  m_owner.writeNetLog("DPSYS_SESSIONLOST", false);
  m_owner.postEvent(NETEVENT_SESSION_LOST, 0);
  m_owner.shell().sessionLost();
}

void KRVCNetThread::keepEarly(DPID from, const KRVCNetReader& in) {
  const auto bytes = in.bytes(0, in.size());
  if (!keepEarlyEntry({from, std::vector<std::uint8_t>(bytes.begin(), bytes.end())})) drop();
}

bool KRVCNetThread::keepEarlyEntry(EarlyMessage entry) {
  // A peer cannot make this machine hold without bound: beyond a few minutes' worth they are
  // dropped. A batch counts once, however many chunks it came in.
  constexpr std::size_t kMaxEarly = 256;
  if (m_early.size() >= kMaxEarly) return false;
  m_early.push_back(std::move(entry));
  return true;
}

void KRVCNetThread::replayEarly() {
  std::vector<EarlyMessage> early = std::move(m_early);
  m_early.clear();
  for (const EarlyMessage& m : early) {
    if (m.kind == EarlyKind::Message)
      dispatchMessage(m.from, m.bytes.data(), m.bytes.size());
    else
      handOnBatch(m.kind == EarlyKind::MemberBatch, m.bytes);
  }
}
