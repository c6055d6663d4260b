// A host and two clients, each client a process of its own, over 127.0.0.1: joining, the map
// transfer, the condition turns and a lockstep game whose worlds stay equal on every member.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <sstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>

#include "engine/clock/engine_hooks.h"
#include "engine/clock/think_thread.h"
#include "engine/clock/tick_thread.h"
#include "network/dplay.h"
#include "network/net_lockstep.h"
#include "network/net_thread.h"
#include "platform/core/crt_random.h"
#include "platform/net/session_settings.h"
#include "tests/network/session_members.h"
#include "tests/support/temp_dir.h"
#include "tests/world/files/map_world_fixture.h"

namespace {

// Waits for a state the network thread brings about, within a bound. The bound is generous: a
// member may be a process of its own, which a busy machine can take many seconds to start.
bool eventually(const std::function<bool()>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class RecordingShell : public KRVCNetShell {
 public:
  void postEvent(HWND, KRVCNetEvent event, DPID player) override {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_events.emplace_back(event, player);
    }
    if (onEvent) onEvent(event, player);
  }
  // What the main window does with an event; called on the network thread here.
  std::function<void(KRVCNetEvent, DPID)> onEvent;
  void sendEvent(HWND listener, KRVCNetEvent event, DPID player) override { postEvent(listener, event, player); }
  bool heard(KRVCNetEvent event, DPID player) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& e : m_events)
      if (e.first == event && e.second == player) return true;
    return false;
  }

 private:
  std::mutex m_lock;
  std::vector<std::pair<KRVCNetEvent, DPID>> m_events;
};

// Every tick is instant.
class InstantTimer : public KRVCTickTimer {
 public:
  std::uint32_t now() override { return m_now.load(); }
  void waitTimer(std::uint32_t delay) override { m_now += delay; }
  void sleep(std::uint32_t ms) override { m_now += ms; }
  void cancel() override {}

 private:
  std::atomic<std::uint32_t> m_now{1000};
};

// The map redraws at once; the member gives its side's orders and stops at the agreed minute.
class MemberUi : public KRVCEngineUi {
 public:
  // The map's start handshake waits for the tick thread to stand in its loop with the run's first
  // holds set; the first minute's holds and releases would otherwise race with them.
  void prepareGameStart() override {
    eventually([this] { return game->tickThread().isWaitingForCommand(); });
  }
  void refreshPanel() override {
    {
      std::lock_guard<std::mutex> guard(mutex);
      betweenMinutes = false;
    }
    if (onMinute && world->isRunning()) onMinute(world->getGameStatus().m_clock);
  }
  void retireWithdrawnSides() override {
    std::lock_guard<std::mutex> guard(mutex);
    betweenMinutes = true;
  }
  bool standsPaused() {
    std::lock_guard<std::mutex> guard(mutex);
    return betweenMinutes && world->isCommandPaused();
  }
  void expectMinute() {
    std::lock_guard<std::mutex> guard(mutex);
    betweenMinutes = false;
  }
  KRVCGame* world = nullptr;
  KRVCGameThread* game = nullptr;
  std::function<void(int)> onMinute;
  std::mutex mutex;
  bool betweenMinutes = false;
};

// Moves every troop with a destination one hex a minute towards it, stalling on the shared dice.
class StepExecutor : public KRVCTroopExecutor {
 public:
  void runMinute(KRVCGame& world) override {
    for (int s = 0; s < KRVCGame::kCountries; ++s) {
      for (int i = 0; i < world.getTroopCount(s); ++i) {
        KRVCTroop& t = world.getTroop(s, i);
        const KRVCPoint dest = t.m_command.points[KRVCTroopCommand::kPointCount - 1];
        if (t.m_inUse != 1 || dest.x == 0 || world.getRandom(0, 99) < 30) continue;
        auto toward = [](int from, int to) { return from + (to > from) - (to < from); };
        t.m_col = static_cast<std::uint8_t>(toward(t.m_col, dest.x - 1));
        t.m_row = static_cast<std::uint8_t>(toward(t.m_row, dest.y - 1));
      }
    }
  }
};

std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Everything that the lockstep keeps equal: the clock, troops, countries' money and the shared dice.
std::string worldState(KRVCGame& w) {
  std::string s = std::to_string(w.getGameStatus().m_clock) + "/" + std::to_string(w.getRandomPool().getPosition(0)) +
                  "/" + std::to_string(w.getRandomPool().getPermutation(0));
  for (int side = 0; side < KRVCGame::kCountries; ++side) {
    s += "|" + std::to_string(w.getCountry(side).m_money) + "," + std::to_string(w.getCountry(side).m_control) + "," +
         std::to_string(w.getCountry(side).m_alliance);
    for (int i = 0; i < w.getTroopCount(side); ++i) {
      const auto bytes = recordToBytes(w.getTroop(side, i));
      s.append(bytes.begin(), bytes.end());
    }
  }
  return std::to_string(fnv1a(s));
}

// The world's network services as the main window gives them: diplomacy messages go out through
// the session, and the player asked for an alliance always agrees.
class MemberHooks : public KRVCEngineHooks {
 public:
  MemberHooks(DPlay& session, KRVCGame& world) : m_session(session), m_world(world) {}
  bool isHost() const override { return m_session.table().isHost.load() != 0; }
  int getLocalParticipantCountry() const override { return m_world.getLocalCountry(); }
  void sendToHost(int message, const KRVCAllianceMessage& body) override { sendToAll(message, body); }
  void sendToAll(int message, const KRVCAllianceMessage& body) override {
    if (auto thread = m_session.shareThread())
      thread->sendWorldAllianceMessage(message, body.kind, body.proposer, body.target, body.accepted);
  }
  void postMainNotice(KRVCMainNotice notice, std::intptr_t kind, std::intptr_t proposer) override {
    if (notice != KRVCMainNotice::AllianceRequest) return;
    if (isHost()) return m_world.answerAllianceRequest(static_cast<int>(kind), static_cast<int>(proposer), m_world.getLocalCountry(), true);
    if (auto thread = m_session.shareThread())
      thread->sendAllianceAnswer(kind != 0, static_cast<int>(proposer), m_world.getLocalCountry(), 1);
  }

 private:
  DPlay& m_session;
  KRVCGame& m_world;
};

// The host's lockstep port. Normally it only passes on; told to die at a minute, it hands that
// minute's batch to one client only, waits until that client has played on with it, and ends the
// process as a crash would: the other client never gets the batch.
class DyingHostLockstep : public KRVCNetLockstep {
 public:
  DyingHostLockstep(DPlay& session, KRVCGame& world) : KRVCNetLockstep(session), m_session(session), m_world(world) {}
  void sendTickBatch(const std::vector<std::uint8_t>& batch) override {
    if (dieAt < 0 || m_world.getGameStatus().m_clock != dieAt) return KRVCNetLockstep::sendTickBatch(batch);
    const auto messages = makeChunkMessages(NETMSG_TICK_BATCH, batch.data(), batch.size());
    for (const auto& m : *messages) m_session.send(receiver, DPSEND_GUARANTEED, m.data(), static_cast<DWORD>(m.size()));
    if (beforeDeath) beforeDeath();
    _exit(0);
  }
  int dieAt = -1;
  DPID receiver = 0;
  std::function<void()> beforeDeath;

 private:
  DPlay& m_session;
  KRVCGame& m_world;
};

// One machine of the session: its table, session manager and, once play starts, its clock. The
// world is a process-wide object, so every member lives in a process of its own.
struct Member {
  explicit Member(KRVCGame& w) : world(w) {
    dplay.setWorld(&world);
    dplay.setShell(&shell);
    dplay.setListener(reinterpret_cast<HWND>(1));
  }
  ~Member() {
    stopEngine();
    dplay.stop();
  }
  DPID id() const { return dplay.getDirectPlay()->getLocalPlayer(); }
  KRVCNetThread& net() { return *dplay.getThread(); }
  void host() { hostTestSession(dplay, table, encodeNetPlayerData(world.getNetPlayerData()), "ホスト"); }
  WORD port() const { return dplay.getDirectPlay()->getPlay()->GetHostPort(); }
  bool join(WORD port, const char* name) {
    return joinTestSession(dplay, table, port, encodeNetPlayerData(world.getNetPlayerData()), name);
  }

  // Makes the clock; the side is the local slot's. Each player orders his troops at minutes 3
  // and 12 and stops the game at minute stopAt.
  // and 12 and stops the game at minute stopAt; a member that leaves at leaveAt ends its process
  // there, in the middle of the game. Every minute's state is kept in minutes.
  void makeEngine(int stopAt, int leaveAt = -1) {
    const int side = table.findLocalSlot()->side.load();
    world.setLocalCountry(side);
    world.setNetworkSession(true);
    ui.world = &world;
    ui.onMinute = [this, side, stopAt, leaveAt](int clock) {
      {
        std::lock_guard<std::mutex> guard(minutesLock);
        minutes += std::to_string(clock) + ":" + worldState(world) + "\n";
      }
      if (world.getCountry(0).m_alliance == 0b101) sawAlliance = true;
      if (clock == leaveAt) {
        if (onLeave) onLeave();
        _exit(0);
      }
      if (clock == 3) world.issueTroopCommand(side, 0, 7 - side * 3, side * 2, 2, 0, 0, 0, false, nullptr);
      if (clock == 12 && side == 2) world.issueTroopCommand(side, 1, 6, 0, 2, 0, 0, 0, false, nullptr);
      // The third side's player asks the host's for an alliance.
      if (clock == 5 && side == 2 && proposeAlliance) net().sendAllianceRequest(true, 2, 0);
      if (clock == stopAt) game->pauseClock(true);
    };
    // As the main window does: a player gone during play leaves his side to the computer.
    shell.onEvent = [this](KRVCNetEvent event, DPID player) {
      const KRVCNetPlayerTable::Slot* slot = table.findSlot(player);
      if (event == NETEVENT_PLAYER_LEFT && slot && table.phase.load() == NETPHASE_PLAYING && game)
        game->changeCountryControl(slot->side.load(), KRVCCountry::Computer);
    };
    KRVCEnginePorts ports;
    ports.ui = &ui;
    ports.executor = &executor;
    ports.timer = &timer;
    ports.network = &lockstep;
    game = std::make_unique<KRVCGameThread>(world, ports);
    ui.game = game.get();
    hooks.attach(game.get());
    world.setHooks(&hooks);
    dplay.setGameThread(game.get());
    game->start();
  }
  bool startPaused() {
    ui.expectMinute();
    world.startGame(false);
    return eventually([this] { return ui.standsPaused(); });
  }
  bool playTo(int stopAt) {
    ui.expectMinute();
    game->resumeClock();
    return eventually([&] { return ui.standsPaused() && world.getGameStatus().m_clock == stopAt; });
  }
  void stopEngine() {
    if (!game) return;
    if (world.isRunning()) world.resetGame();
    world.setHooks(nullptr);
    dplay.setGameThread(nullptr);
    game.reset();
  }

  KRVCGame& world;
  KRVCNetPlayerTable table;
  RecordingShell shell;
  DPlay dplay{table};
  InstantTimer timer;
  MemberUi ui;
  StepExecutor executor;
  MemberHooks hooks{dplay, world};
  bool proposeAlliance = true;
  std::atomic<bool> sawAlliance{false};
  DyingHostLockstep lockstep{dplay, world};
  std::unique_ptr<KRVCGameThread> game;
  std::mutex minutesLock;
  std::string minutes;
  std::function<void()> onLeave;
};

constexpr int kStopAt = 40;
constexpr const char* kClientVariable = "KRV_NETPLAY_CLIENT";
constexpr const char* kHostVariable = "KRV_NETPLAY_HOST";

bool isMemberProcess() { return std::getenv(kClientVariable) != nullptr || std::getenv(kHostVariable) != nullptr; }

std::string mapState(KRVCGame& w) {
  const auto info = recordToBytes(w.getMapInfo());
  return std::to_string(fnv1a(std::string(info.begin(), info.end()))) + "/" + std::to_string(w.getTroopCount(2));
}

// A report a client process leaves for the host's test: written whole, then renamed into place.
void report(const std::string& path, const std::string& text) {
  TempDir::writeFile(path + ".part", text);
  std::rename((path + ".part").c_str(), path.c_str());
}

bool fileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string readReport(const std::string& path) {
  if (!eventually([&] { return fileExists(path); })) return "no report";
  return TempDir::readFile(path);
}

KRVCMapBuilder lockstepMap() {
  KRVCMapBuilder map(8, 6, Plain);
  map.name("lockstep").side(0, "BLUE", 1, 0, 1000).side(1, "RED", 1, 0, 900).side(2, "GREEN", 1, 0, 800);
  map.building(1, 1, Capital, 0).building(6, 1, Capital, 1).building(1, 4, Capital, 2);
  map.troop(0, Tank, 3, 3);
  map.troop(1, Tank, 5, 3);
  map.troop(2, Tank, 1, 5);
  map.troop(2, Tank, 2, 5);
  return map;
}

class NetSession : public MapWorldTest {
 protected:
  void SetUp() override {
    m_saved = platform::net::sessionSettings();
    platform::net::SessionSettings s = m_saved;
    s.basePort = 0;  // any free port; clients are given it
    // A look ends as soon as the host answers; a host slowed by a busy machine can take longer than
    // the program's half second, and a join that found nothing fails.
    s.enumerationTimeoutMs = 20000;
    platform::net::setSessionSettings(s);
  }
  void TearDown() override { platform::net::setSessionSettings(m_saved); }

  platform::net::SessionSettings m_saved;
};

// The client side of the session test; runs only inside the process the host's test starts.
TEST_F(NetSession, ClientProcess) {
  const char* setting = std::getenv(kClientVariable);
  if (setting == nullptr) GTEST_SKIP() << "started by the host's test only";
  char name[16] = {}, folder[512] = {};
  unsigned port = 0;
  int leaveAt = -1, signalAt = -1;
  ASSERT_GE(std::sscanf(setting, "%u %15s %511s %d %d", &port, name, folder, &leaveAt, &signalAt), 3);
  const std::string base = std::string(folder) + "/" + name;
  const std::string done = std::string(folder) + "/done";
  auto finished = [&] { return fileExists(done); };

  Member me(*world);
  ASSERT_TRUE(me.join(static_cast<WORD>(port), name));
  ASSERT_TRUE(eventually([&] { return me.table.countPlayers() == 3; }));
  std::string table = std::to_string(me.table.hostId.load()) + " " + std::to_string(me.table.localId.load());
  for (int i = 0; i < 3; ++i) {
    std::string display;
    me.table.getPlayerName(me.table.slotAt(i)->playerId.load(), display);
    table += " " + std::to_string(me.table.slotAt(i)->playerId.load()) + ":" + display;
  }
  report(base + ".table", table);

  ASSERT_TRUE(eventually([&] { return me.table.dataReady.load() == 1 && me.table.phase.load() == NETPHASE_CONDITIONS; }));
  report(base + ".map", mapState(*world) + " " + std::to_string(me.table.slotAt(0)->state.load()));

  ASSERT_TRUE(eventually([&] { return me.table.findLocalSlot()->state.load() == 1; }));
  me.table.findLocalSlot()->side = static_cast<std::uint8_t>(me.table.findLocalSlot()->slotNumber.load());
  me.net().sendSideSettings(8);
  ASSERT_TRUE(eventually([&] { return me.table.phase.load() == NETPHASE_PLAYING; }));
  me.onLeave = [&] { report(base + ".minutes", me.minutes); };
  // A client that tells when it plays a minute takes part in a host's death: no alliance is asked
  // of a player who may be gone.
  me.proposeAlliance = signalAt < 0;
  me.makeEngine(kStopAt, leaveAt);
  if (signalAt >= 0) {
    me.ui.onMinute = [&, play = me.ui.onMinute](int clock) {
      play(clock);
      if (clock == signalAt) report(base + ".at", std::to_string(clock));
    };
  }
  ASSERT_TRUE(me.startPaused());
  const bool played = me.playTo(kStopAt);
  if (!played) {
    std::lock_guard<std::mutex> guard(me.minutesLock);
    report(base + ".minutes", me.minutes);
  }
  ASSERT_TRUE(played) << "clock " << world->getGameStatus().m_clock << " holds " << std::hex
                      << me.game->tickThread().getHoldBits() << " dropped " << me.net().getDroppedCount()
                      << " last " << me.net().getLastDroppedType();
  report(base + ".state", worldState(*world) + " " + std::to_string(me.net().getDroppedCount()) + " " +
                                std::to_string(me.net().getLastDroppedType()));
  {
    std::lock_guard<std::mutex> guard(me.minutesLock);
    report(base + ".minutes", me.minutes);
  }
  eventually(finished);
}

class ClientProcesses {
 public:
  ~ClientProcesses() {
    for (pid_t pid : m_pids) {
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "client process " << pid;
    }
  }
  void start(WORD port, const char* name, const std::string& folder, int leaveAt = -1, int signalAt = -1) {
    const std::string setting = std::to_string(port) + " " + name + " " + folder + " " + std::to_string(leaveAt) + " " +
                                std::to_string(signalAt);
    spawn(kClientVariable, setting, "--gtest_filter=NetSession.ClientProcess");
  }
  // A host in a process of its own that dies at the minute, its batch given to the named client only.
  void startDyingHost(const std::string& folder, int dieAt, const char* receiver) {
    const std::string setting = folder + " " + std::to_string(dieAt) + " " + receiver;
    spawn(kHostVariable, setting, "--gtest_filter=NetSession.HostProcess");
  }

 private:
  void spawn(const char* variable, const std::string& setting, const char* filter) {
    setenv(variable, setting.c_str(), 1);
    const char* argv[] = {"network_tests", filter, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    unsetenv(variable);
    m_pids.push_back(pid);
  }

  std::vector<pid_t> m_pids;
};

// The minutes two members both played, line by line; each must be the same on both.
int sameMinutes(const std::string& first, const std::string& second) {
  std::map<std::string, std::string> a;
  std::istringstream in(first);
  for (std::string line; std::getline(in, line);) a[line.substr(0, line.find(':'))] = line;
  int same = 0;
  std::istringstream other(second);
  for (std::string line; std::getline(other, line);) {
    const auto it = a.find(line.substr(0, line.find(':')));
    if (it == a.end()) continue;
    EXPECT_EQ(it->second, line);
    ++same;
  }
  return same;
}

// The host in this process and two client processes with the folder they share. The files of the
// map and the end of the test outlive every member.
struct ThreeMembers {
  // shared: the folder of a test that starts the clients itself (empty: this one starts them).
  explicit ThreeMembers(KRVCGame& w, const std::string& shared = {})
      : world(w),
        folder(shared.empty() ? dir.file("") : shared),
        doneMark{shared.empty() ? folder + "/done" : ""},
        host(w) {
    host.host();
  }
  // The second client comes after the first is in, so that slots are in join order; both have their
  // participant list before the test goes on. The second one leaves the game at its minute.
  void gather(int secondLeavesAt = -1) {
    clients.start(host.port(), "one", folder);
    ASSERT_TRUE(eventually([&] { return host.table.countPlayers() == 2; }));
    clients.start(host.port(), "two", folder, secondLeavesAt);
    ASSERT_TRUE(eventually([&] { return host.table.countPlayers() == 3; }));
    oneTable = readReport(folder + "/one.table");
    twoTable = readReport(folder + "/two.table");
  }
  // The map goes out in more than two chunks; then each machine takes the side of its slot.
  void dealMapAndSides() {
    KRVCMapBuilder map = lockstepMap();
    const auto image = map.image();
    ASSERT_GT(image.size(), 2 * kNetChunkData);
    ASSERT_TRUE(world.loadMapData(image.data(), image.size()));
    const std::string path = folder + "/lockstep.map";
    TempDir::writeFile(path, std::string(image.begin(), image.end()));
    host.net().sendEntryClosed();
    host.net().sendMapFile(path.c_str());
    ASSERT_EQ(host.table.phase.load(), NETPHASE_CONDITIONS);
    mapOfOne = readReport(folder + "/one.map");
    mapOfTwo = readReport(folder + "/two.map");
    // Condition turns: the host, then each client in slot order, chooses the side of its slot.
    host.table.findLocalSlot()->side = 0;
    host.net().sendSideSettings(8);
    ASSERT_TRUE(eventually([&] {
      for (int i = 0; i < 3; ++i)
        if (host.table.slotAt(i)->state.load() != 2 || host.table.slotAt(i)->side.load() != i) return false;
      return true;
    }));
  }
  // The host stands ready before the pool lets the clients start.
  void startPlay(unsigned seed) {
    platform::crtSrand(seed);
    world.getRandomPool().fill();
    host.makeEngine(kStopAt);
    ASSERT_TRUE(host.startPaused());
    host.net().sendRandomPool();
  }
  std::string hostMinutes() {
    std::lock_guard<std::mutex> guard(host.minutesLock);
    return host.minutes;
  }

  KRVCGame& world;
  TempDir dir;
  std::string folder;
  ClientProcesses clients;
  struct DoneMark {
    std::string path;
    ~DoneMark() {
      if (!path.empty()) TempDir::writeFile(path, "done");
    }
  } doneMark;
  Member host;
  std::string oneTable, twoTable, mapOfOne, mapOfTwo;
};

TEST_F(NetSession, AHostAndTwoClientsGatherReceiveTheMapAndPlayInLockstep) {
  if (isMemberProcess()) GTEST_SKIP();
  ThreeMembers m(*world);
  Member& host = m.host;
  m.gather();
  const DPID ids[] = {host.table.slotAt(0)->playerId.load(), host.table.slotAt(1)->playerId.load(),
                      host.table.slotAt(2)->playerId.load()};
  EXPECT_EQ(ids[0], host.id());
  EXPECT_EQ(host.table.slotAt(1)->getName(), "one");
  EXPECT_TRUE(eventually([&] { return host.shell.heard(NETEVENT_PLAYER_JOINED, ids[2]); }));
  const std::string seen = std::to_string(ids[0]) + " " + std::to_string(ids[0]) + ":★ホスト " + std::to_string(ids[1]) +
                           ":①one " + std::to_string(ids[2]) + ":②two";
  EXPECT_EQ(m.oneTable, std::to_string(ids[0]) + " " + std::to_string(ids[1]) + seen.substr(seen.find(' ')));
  EXPECT_EQ(m.twoTable, std::to_string(ids[0]) + " " + std::to_string(ids[2]) + seen.substr(seen.find(' ')));

  // The map is loaded on every client; the host's turn comes first.
  m.dealMapAndSides();
  EXPECT_EQ(m.mapOfOne, mapState(*world) + " 1");
  EXPECT_EQ(m.mapOfTwo, mapState(*world) + " 1");

  const KRVCTroop before = world->getTroop(1, 0);
  m.startPlay(777);
  // The host's player breaks the alliance while the game runs, whenever his click comes: granted at
  // once, it must still change every machine's world at the same minute. The click comes before
  // minute 30 ends, however late a busy machine lets his thread look at the clock.
  std::atomic<bool> broken{false};
  host.ui.onMinute = [&, play = host.ui.onMinute](int clock) {
    play(clock);
    if (clock == 30 && world->getCountry(0).m_alliance == 0b101) eventually([&] { return broken.load(); });
  };
  std::thread breaker([&] {
    eventually([&] { return world->getCountry(0).m_alliance == 0b101 && world->getGameStatus().m_clock >= 20; });
    world->requestAlliance(KRVCGame::Dissolve, 0, 2);
    broken = true;
  });
  const bool played = host.playTo(kStopAt);
  breaker.join();
  ASSERT_TRUE(played) << "clock " << world->getGameStatus().m_clock << " holds " << std::hex
                      << host.game->tickThread().getHoldBits() << " dropped " << host.net().getDroppedCount();
  const std::string state = worldState(*world) + " 0 -1";
  EXPECT_EQ(readReport(m.folder + "/one.state"), state);
  EXPECT_EQ(readReport(m.folder + "/two.state"), state);
  EXPECT_GE(sameMinutes(m.hostMinutes(), readReport(m.folder + "/one.minutes")), kStopAt);
  EXPECT_GE(sameMinutes(m.hostMinutes(), readReport(m.folder + "/two.minutes")), kStopAt);
  // The alliance asked for by the third side, granted by the host's and broken again was made and
  // broken at the same minute on every machine, as the equal minutes show.
  EXPECT_TRUE(host.sawAlliance.load());
  EXPECT_EQ(world->getCountry(0).m_alliance, 0b001);
  EXPECT_EQ(world->getCountry(2).m_alliance, 0b100);
  // The first client's order travelled to the host and was applied there.
  const KRVCTroop& after = world->getTroop(1, 0);
  EXPECT_TRUE(after.m_col != before.m_col || after.m_row != before.m_row);
  EXPECT_EQ(host.net().getDroppedCount(), 0u);
}

TEST_F(NetSession, AClientThatLeavesMidGameHandsItsSideToTheComputerAtTheSameMinuteOnEveryMachine) {
  if (isMemberProcess()) GTEST_SKIP();
  ThreeMembers m(*world);
  Member& host = m.host;
  m.gather(9);
  m.dealMapAndSides();
  m.startPlay(778);
  // The game runs at full pace while the third player goes: no pause lines the machines up.
  ASSERT_TRUE(host.playTo(kStopAt)) << "clock " << world->getGameStatus().m_clock << " holds " << std::hex
                                    << host.game->tickThread().getHoldBits() << " expected " << host.game->tickThread().getExpected();
  EXPECT_EQ(world->getCountry(2).m_control, KRVCCountry::Computer);
  EXPECT_EQ(readReport(m.folder + "/one.state").substr(0, worldState(*world).size()), worldState(*world));
  EXPECT_GE(sameMinutes(m.hostMinutes(), readReport(m.folder + "/one.minutes")), kStopAt);
  EXPECT_GE(sameMinutes(m.hostMinutes(), readReport(m.folder + "/two.minutes")), 9);
}

// The host side of the test below; runs only inside the process that test starts.
TEST_F(NetSession, HostProcess) {
  const char* setting = std::getenv(kHostVariable);
  if (setting == nullptr) GTEST_SKIP() << "started by the dying host's test only";
  char folder[512] = {}, receiver[16] = {};
  int dieAt = -1;
  ASSERT_EQ(std::sscanf(setting, "%511s %d %15s", folder, &dieAt, receiver), 3);
  ThreeMembers m(*world, folder);
  Member& host = m.host;
  report(m.folder + "/port", std::to_string(host.port()));
  ASSERT_TRUE(eventually([&] { return host.table.countPlayers() == 2; }));
  report(m.folder + "/second", "go");
  ASSERT_TRUE(eventually([&] { return host.table.countPlayers() == 3; }));
  // Both clients know the host from its list before the map comes.
  readReport(m.folder + "/one.table");
  readReport(m.folder + "/two.table");
  m.dealMapAndSides();
  for (int i = 0; i < 3; ++i)
    if (host.table.slotAt(i)->getName() == receiver) host.lockstep.receiver = host.table.slotAt(i)->playerId.load();
  ASSERT_NE(host.lockstep.receiver, 0u);
  host.lockstep.dieAt = dieAt;
  host.lockstep.beforeDeath = [&] {
    report(m.folder + "/host.minutes", m.hostMinutes());
    eventually([&] { return fileExists(m.folder + "/" + receiver + ".at"); });
  };
  m.startPlay(779);
  host.playTo(kStopAt);
  FAIL() << "the host lived on";
}

// Which minutes a member played, in the order it played them.
std::vector<int> playedMinutes(const std::string& minutes) {
  std::vector<int> clocks;
  std::istringstream in(minutes);
  for (std::string line; std::getline(in, line);) clocks.push_back(std::stoi(line.substr(0, line.find(':'))));
  return clocks;
}

TEST_F(NetSession, AHostThatDiesWithItsBatchHalfDeliveredLeavesBothClientsInLockstep) {
  if (isMemberProcess()) GTEST_SKIP();
  constexpr int kDieAt = 8;
  // "one" has the lower player id and becomes the host: once it holds the last batch and "two"
  // does not, once the other way round.
  for (const char* receiver : {"one", "two"}) {
    SCOPED_TRACE(receiver);
    TempDir dir;
    const std::string folder = dir.file("");
    {
      ClientProcesses processes;
      processes.startDyingHost(folder, kDieAt, receiver);
      const std::string port = readReport(folder + "/port");
      ASSERT_EQ(port.find_first_not_of("0123456789"), std::string::npos) << port;
      processes.start(static_cast<WORD>(std::stoi(port)), "one", folder, -1, kDieAt + 1);
      readReport(folder + "/second");
      processes.start(static_cast<WORD>(std::stoi(port)), "two", folder, -1, kDieAt + 1);
      const std::string one = readReport(folder + "/one.minutes");
      const std::string two = readReport(folder + "/two.minutes");
      const std::string hostMinutes = readReport(folder + "/host.minutes");
      const std::string oneState = readReport(folder + "/one.state");
      const std::string twoState = readReport(folder + "/two.state");
      TempDir::writeFile(folder + "/done", "done");
      EXPECT_EQ(oneState.substr(0, oneState.find(' ')), twoState.substr(0, twoState.find(' ')));
      // Equal at every minute both played, before the death and after it, and every minute
      // played once, none left out, up to the end.
      EXPECT_GE(sameMinutes(one, two), kStopAt);
      EXPECT_GE(sameMinutes(hostMinutes, one), kDieAt);
      for (const std::string& minutes : {one, two}) {
        const std::vector<int> clocks = playedMinutes(minutes);
        ASSERT_FALSE(clocks.empty());
        EXPECT_EQ(clocks.back(), kStopAt);
        for (std::size_t i = 1; i < clocks.size(); ++i) EXPECT_EQ(clocks[i], clocks[i - 1] + 1) << minutes;
      }
    }
  }
}

TEST_F(NetSession, AJoinerWithOtherDataIsReportedAndNotListed) {
  if (isMemberProcess()) GTEST_SKIP();
  Member host(*world);
  host.host();
  qkCDirectPlay stranger;
  stranger.setApplication(&KRVC_NET_APP_GUID);
  const std::string address = "127.0.0.1:" + std::to_string(host.port());
  const auto blob = DirectPlayCreateTcpAddress(address.c_str());
  stranger.initialize(blob.data());
  qkCDirectPlaySessionList sessions;
  stranger.enumSessions(&sessions, 0);
  ASSERT_TRUE(sessions.getCount() == 1 && stranger.joinSession(sessions.get(0)));
  stranger.createPlayer("old");
  auto data = encodeNetPlayerData(world->getNetPlayerData());
  data[0] ^= 1;  // another title version
  stranger.setPlayerData(data.data(), static_cast<DWORD>(data.size()), DPSET_GUARANTEED);
  const DPID id = stranger.getLocalPlayer();
  ASSERT_TRUE(eventually([&] { return host.shell.heard(NETEVENT_VERSION_MISMATCH, id); }));
  EXPECT_FALSE(host.shell.heard(NETEVENT_PLAYER_JOINED, id));
}

}  // namespace

namespace {

// A player who joins once the host has sent the map is turned away: nobody is told he joined.
TEST_F(NetSession, AJoinerWhileTheConditionsAreSetIsRefusedAndAnnouncedToNobody) {
  if (isMemberProcess()) GTEST_SKIP();
  Member host(*world);
  host.host();
  Member client(*world);
  ASSERT_TRUE(client.join(host.port(), "子機"));
  const DPID clientId = client.id();
  ASSERT_TRUE(eventually([&] { return client.table.findLocalSlot() != nullptr; }));
  host.table.phase = NETPHASE_CONDITIONS;
  client.table.phase = NETPHASE_CONDITIONS;
  Member late(*world);
  ASSERT_TRUE(late.join(host.port(), "遅刻"));
  const DPID lateId = late.id();
  ASSERT_TRUE(eventually([&] { return late.shell.heard(NETEVENT_CANNOT_JOIN, 0); }));
  // What the host would make of the late player's data comes within moments; given time to come:
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_FALSE(host.shell.heard(NETEVENT_PLAYER_JOINED, lateId));
  EXPECT_FALSE(client.shell.heard(NETEVENT_PLAYER_JOINED, lateId));
  EXPECT_EQ(host.table.findSlot(lateId), nullptr);
  EXPECT_EQ(client.table.findSlot(lateId), nullptr);
  ASSERT_NE(client.table.findSlot(clientId), nullptr);
  EXPECT_TRUE(client.table.findSlot(clientId)->isUsed());
}

}  // namespace
