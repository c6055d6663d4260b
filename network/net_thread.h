// The network thread: receives every message of the session and hands it to its receiver, and
// carries every sender of the game's protocol. Messages come from peers and are checked before use:
// a message with a wrong size, a field out of range, a sender without the right to send it or one
// that arrives out of protocol order is dropped.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "framework/base/thread.h"
#include "network/net_chosen_sides.h"
#include "network/net_messages.h"
#include "world/model/troop_command.h"

class DPlay;
class KRVCGame;
struct KRVCRuleValues;
struct KRVCNetPlayerData;

// The name of a session result for the network log, or null for a result without one (an empty
// message queue among them).
const char* dpErrorName(HRESULT result);

// The 52 bytes a player publishes as its data.
std::array<std::uint8_t, kNetPlayerDataSize> encodeNetPlayerData(const KRVCNetPlayerData& data);

class KRVCNetThread : public qkCThread {
 public:
  static constexpr std::size_t kInitialBuffer = 100000;
  // A saved game of the full map with its queued orders, or a minute in which every troop of eight
  // sides is ordered more than once, is larger than any fixed buffer below the chunk header's own
  // limit; the assemblers grow with what arrives.
  static constexpr std::size_t kTransferCapacity = kNetMaxBlock;
  static constexpr std::size_t kBatchCapacity = kNetMaxBlock;
  // ms after each chunk of a map or a saved game: about 100 KB/s, so that a slow line is not
  // flooded while the players wait anyway.
  static constexpr unsigned kTransferChunkPause = 10;

  explicit KRVCNetThread(DPlay& owner);
  ~KRVCNetThread() override;
  void run() override;

  // Receivers; public so that a test can hand them bytes directly.
  void dispatchMessage(DPID from, const std::uint8_t* data, std::size_t size);
  void dispatchSystemMessage(DPID from, const std::uint8_t* data, std::size_t size);
  void playerLeft(DPID id);
  // Hands on the lockstep messages kept while this machine's clock was not yet there.
  void replayEarly();
  // Loads the map or saved game that arrived whole into the world, on the thread the shell chose;
  // the messages that came meanwhile are handed on afterwards. False for a bad one (reported).
  bool loadArrivedData();
  bool isLoading() const { return m_loading.load(); }
  // Hands on the messages held while a load or a change of the world was waiting, once it is done.
  void replayHeld();
  // Makes the changes of the world that arrived (side settings, rules, the random pool, diplomacy),
  // in their order, on the thread the shell chose: the one that owns the world. The network thread
  // never writes the world itself, as the windows draw it and the clock plays it meanwhile.
  void applyWorldUpdates();
  bool hasWorldUpdates() const;
  // Messages dropped as malformed or out of place since the thread was made.
  unsigned getDroppedCount() const { return m_dropped.load(); }
  // The type of the last message dropped, for the log and for tests.
  int getLastDroppedType() const { return m_lastDropped.load(); }
  std::size_t getBufferSize() const { return m_buffer.size(); }

  // Senders.
  void sendEntryClosed();
  // Throws the file class's error when the file cannot be read.
  void sendMapFile(const char* path);
  void sendSavedGame(const char* path);
  // The two halves of sendMapFile and sendSavedGame, for a caller that must not wait out the pace:
  // the file read whole (throwing as they do, before anything is sent), then the sending, which may
  // run on any thread and reports the chunks sent so far and their count after each one.
  using TransferProgress = std::function<void(std::size_t sent, std::size_t count)>;
  std::vector<std::uint8_t> readTransfer(const char* path);
  void sendMapImage(const std::vector<std::uint8_t>& image, const TransferProgress& progress);
  void sendSavedGameImage(const std::vector<std::uint8_t>& image, const TransferProgress& progress);
  void sendConditionTurn(bool self);
  void sendSideSettings(int side);
  void sendRandomPool();
  // The acknowledgement of a game minute, to the host.
  void sendTickAck(std::uint16_t bits, std::int32_t minute);
  void sendHold(std::uint16_t bits);
  void broadcastHold(std::uint16_t bits);
  void sendRelease(std::uint16_t bits);
  void broadcastRelease(std::uint16_t bits);
  // A tick batch to every member, or to one (a member that lacks it, or the new host).
  void sendTickBatch(const std::uint8_t* batch, std::size_t length, DPID to = DPID_ALLPLAYERS);
  void sendTroopCommand(std::uint16_t list, std::uint16_t troop, const KRVCTroopCommand& order);
  void sendRules(const KRVCRuleValues& rules);
  void sendGameEnd(std::int32_t value1, std::int32_t value2);
  void sendPlayerReady();
  void sendPlayerList(DPID joined);
  void announceNewHost();
  void sendSurrender(int side);
  void broadcastSideGiveUp(int side, bool withPlayer);
  void sendVersionMismatch(DPID player);
  void sendAllianceRequest(bool conclude, int proposer, int target);
  void broadcastAllianceBusy(int kind, int proposer, int target);
  void broadcastAllianceQuestion(bool conclude, int proposer, int target);
  void sendAllianceAnswer(bool conclude, int proposer, int target, std::uint8_t accepted);
  void broadcastAllianceResult(bool conclude, int proposer, int target, std::uint8_t accepted);
  // A diplomacy message of the world (its number is the message type) to the host or to all.
  void sendWorldAllianceMessage(int type, int kind, int proposer, int target, bool accepted);
  void refusePlayer(DPID player);
  void sendJoinRefused(DPID player);
  void sendKeepAlive();
  // A chat line to every player; receivers keep it when their slot's bit is in the mask.
  void sendChat(std::uint16_t mask, const std::string& text);
  void destroyPlayer(DPID player);
  // The host's keep-alive check at a watchdog expiry: cuts at most one silent player; true when it did.
  bool cutSilentPlayer(std::uint32_t now, int cutSeconds);

 private:
  // A message as it came, or a tick batch already put together from its chunks (the host's, or a
  // member's sent after a migration).
  enum class EarlyKind { Message, HostBatch, MemberBatch };
  struct EarlyMessage {
    DPID from;
    std::vector<std::uint8_t> bytes;
    EarlyKind kind = EarlyKind::Message;
  };

  bool receiveOne();
  void drop() {
    ++m_dropped;
    m_lastDropped = m_current;
  }
  bool sendTo(DPID to, const std::vector<std::uint8_t>& message);
  bool sendToHost(const std::vector<std::uint8_t>& message);
  bool sendToAll(const std::vector<std::uint8_t>& message) { return sendTo(DPID_ALLPLAYERS, message); }
  void sendBits(std::uint16_t type, std::uint16_t bits, bool toHost);
  void sendAlliance(std::uint16_t type, int kind, int proposer, int target, std::uint8_t last, bool toHost);
  void sendFile(std::uint16_t type, const char* path, bool savedGame);
  void sendImage(std::uint16_t type, const std::vector<std::uint8_t>& image, bool savedGame, const TransferProgress& progress);
  void sendChunks(std::uint16_t type, const std::uint8_t* data, std::size_t length, unsigned pauseMs,
                  DPID to = DPID_ALLPLAYERS, const TransferProgress& progress = {});
  // The session service names another host during play: this machine goes on with it.
  void followServiceHost(DPID host);
  // Tells the new host what it may lack: this machine's last batch, its hold and acknowledgement.
  void catchUpWithHost(DPID host);
  DPID localPlayer() const;
  // The side a sender plays, or -1 when it has no slot with a side.
  int senderSide(DPID from) const;
  bool isFromHost(DPID from) const;
  // The host's own holds are taken on its machine, never through the session. A hold or release
  // from its own player is one the machine sent as a client, to the host it knew, while it became
  // the host itself: it comes back after what the player did since, and would undo it.
  bool isOwnPlayer(DPID from) const;

  void onSysCreatePlayer(const std::uint8_t* data, std::size_t size);
  void onSysSetPlayerData(const std::uint8_t* data, std::size_t size);
  void onChat(DPID from, const KRVCNetReader& in);
  void onFileChunk(std::uint16_t type, const KRVCNetReader& in);
  void onConditionTurn(const KRVCNetReader& in);
  void onSideSettings(DPID from, const KRVCNetReader& in);
  void onRandomPool(const KRVCNetReader& in);
  void onLockstep(std::uint16_t type, DPID from, const KRVCNetReader& in);
  void onPlayerList(DPID from, const KRVCNetReader& in);
  void onAlliance(std::uint16_t type, DPID from, const KRVCNetReader& in);
  void onSessionLost();
  // Lockstep messages that came before this machine's clock was there, handed on once it is.
  void keepEarly(DPID from, const KRVCNetReader& in);
  // A chunk of a tick batch: the host's, or a member's after a migration. Before the clock is there
  // the batch is still put together, and kept whole until it is.
  void onBatchChunk(DPID from, const KRVCNetReader& in);
  void handOnBatch(bool fromMember, std::span<const std::uint8_t> batch);
  // Keeps one early message or batch; false when a peer has already made this machine keep too many.
  bool keepEarlyEntry(EarlyMessage entry);
  // A change of the world for its owner's thread. One that holds keeps the messages after it waiting
  // until it is made: while the conditions are set, what follows may rely on it (the play that
  // starts with the random pool). During play nothing waits for diplomacy, and the clock's
  // messages must not wait for the windows.
  using WorldUpdate = std::function<void(KRVCGame&)>;
  void queueWorldUpdate(bool holdsOthers, WorldUpdate update);
  bool isHolding() const { return m_loading.load() || m_holdingUpdates.load() > 0; }

  DPlay& m_owner;
  std::vector<std::uint8_t> m_buffer;
  KRVCNetChunkAssembler m_transfer{kTransferCapacity};
  KRVCNetChunkAssembler m_batch{kBatchCapacity};
  std::map<DPID, KRVCNetChunkAssembler> m_memberBatches;
  std::vector<std::uint8_t> m_pool;
  int m_nextPoolChunk = 0;
  std::atomic<unsigned> m_dropped{0};
  std::atomic<int> m_lastDropped{-1};
  int m_current = -1;
  std::vector<EarlyMessage> m_early;
  // The block that arrived whole and waits for its load; messages of the host that need it are
  // held meanwhile.
  std::mutex m_arrivedLock;
  std::vector<std::uint8_t> m_arrived;
  std::uint16_t m_arrivedType = 0;
  std::atomic<bool> m_loading{false};
  std::vector<EarlyMessage> m_heldWhileLoading;
  struct PendingUpdate {
    bool holdsOthers = false;
    WorldUpdate apply;
  };
  mutable std::mutex m_updatesLock;
  std::deque<PendingUpdate> m_worldUpdates;
  std::atomic<int> m_holdingUpdates{0};
  KRVCNetChosenSides m_chosenSides;
  // The host's alliance questions that await their side's answer, by target side: kind and proposer,
  // or none. A player who leaves before he answers has declined.
  struct OpenQuestion {
    int kind = -1;
    int proposer = -1;
  };
  std::mutex m_questionsLock;
  std::array<OpenQuestion, 8> m_openQuestions{};
  OpenQuestion takeOpenQuestion(int target);
};
