// The game's main window: the hub of the program. It carries the menu and every command, owns the
// information panel, the map window and every floating window, holds the music player, and is the
// user-interface side of the game clock and the world: worker threads reach the windows only
// through its WM_MAIN_* messages and its relay methods, which post.
#pragma once

#include <array>
#include <functional>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/clock/engine_hooks.h"
#include "engine/clock/engine_ports.h"
#include "framework/window/window.h"
#include "shell/files/game_file_commands.h"
#include "shell/main/game_children.h"
#include "shell/main/game_sound.h"

class DPlay;
class KRVCGameThread;
class KRVCWorldTroopExecutor;
class KRVCComputerPlayers;
class KRVCGame;
class KRVCShellHooks;
class qkCEvent;

class KRVCMainWindow : public qkCFrameWindow, public KRVCEngineUi, public KRVCFileCommandHost {
 public:
  static constexpr const char* kClassName = "KRVCREAL_MAINWINDOW_CNAME";
  static constexpr const char* kTitle = "RT蒼嵐記ヴェルミナ1.0";
  // After a running game's title while its clock stands paused, as the pause button reads then.
  static constexpr const char* kPausedMark = " (停止中)";
  static constexpr int kMaxWeaponInfoWindows = 2;
  // Timers.
  enum Timer { kGameOverRetry = 1, kVolumeReapply = 2, kBgmWatch = 3, kNetWatchdog = 4 };
  // The pending end action of a deferred close.
  enum EndAction { kNoEndAction = 0, kSaveThenEnd = 1, kEndWithoutSaving = 2 };
  static constexpr int kChimeSound = 14;

  explicit KRVCMainWindow(KRVCGame& world);
  ~KRVCMainWindow() override;

  // The process's main window, or null.
  static KRVCMainWindow* get();
  KRVCGame& world() { return m_world; }
  // The world's hooks that this window answers; installed by start-up.
  KRVCShellHooks& worldHooks();
  // Start-up's answers: a lobby started the program, and the network session manager.
  void setLaunchedByLobby(bool launched) { m_bLaunchedByLobby = launched; }
  void setNetwork(DPlay* network) { m_pNetwork = network; }
  DPlay* getNetwork() const { return m_pNetwork; }

  // Network play: the network game command (a further game waits in the waiting dialog), the
  // watchdog's expiry, a lost session, and the chat window's notice line.
  void runNetworkGame(bool further);
  void onNetWatchdog();
  // A map or saved game of the network game has arrived: it is loaded on this thread.
  void loadNetworkData();
  // Makes the changes of the world that arrived from the session, here on the world's own thread.
  void applyNetworkUpdates();
  void endLostNetworkGame();
  // Leaves a network session before the clock goes (the window is closing).
  void leaveNetworkSession();
  KRVCGameFileCommands& fileCommands() { return *m_pFiles; }

  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  // What the file commands ask of the main window.
  qkCWindow* mainWindow() override { return this; }
  bool isWaitingForLocalCountry() override;
  void requestDeferredEnd(int action) override;
  KRVCSoundAccess soundAccess() override;

  // Creation and the two layouts.
  void createMainWindow();
  void startOpening();
  void buildGameLayout();
  bool hasGameLayout() const { return m_bGameLayout; }

  // Closing and the end of a game run.
  void requestClose();
  // Carries out the close put off to the clock's pause; false when the save asked for was not
  // made (the window stays). True when the window and this object are gone, or the close is under
  // way (its save dialog is up).
  bool deferredClose();
  // The clock's run is over: a close that waited for its pause is carried out now, or left to the
  // close's question while that is up. True when nothing more is to be done (the window may be gone).
  bool closeAtRunEnd();
  // The end of a run the clock or a line-cut question asked for.
  void endRun();
  void endGame(bool ask);
  void gameOver();
  void closeGameWindows(bool restartMusic) override;
  void resetGame();
  void setTitleText() override;
  std::string titleText() const;
  // Whether the running game stands paused, as this machine shows it: its own player's pause, or in
  // a network game another player's hold, which stands every machine's clock.
  bool showsGamePaused() const;
  void onSideChanged();
  void refreshMap();
  void showIncome(int value);
  void showTroopInfo(int list, int troop, bool resume);
  void setPendingEndAction(int action) { m_nPendingEndAction = action; }
  int getPendingEndAction() const { return m_nPendingEndAction; }

  // Menu states and view toggles.
  void onInitMenuPopup(HMENU menu, int position);
  static void checkMenuItem(HMENU menu, UINT id);
  static void uncheckMenuItem(HMENU menu, UINT id);
  void toggleSearchLayer(int bit);
  void toggleTroopLayer(int bit);
  void toggleJammingView(int bit);
  void toggleInterceptView(int bit);
  void toggleWideView();
  void toggleHexFrame();
  void toggleSupplyLines();
  void cycleLabels();
  void toggleAllLabels();
  void onPauseKey();
  void openOrReport(const std::string& target);
  void runEnvironmentSettings();

  // Diplomacy, surrender and player change.
  void proposeAlliance(int side);
  void proposeAllianceBreak(int side);
  void onAllianceBusy(int side);
  void onAllianceRequest(bool conclude, int proposer);
  void onAllianceResult(bool conclude, int proposer, int target);
  void onAllianceRejected(bool conclude, int target);
  void surrenderSide(int side);
  // The windows' part of a surrender the clock made: the notice, the alliance request, the local
  // side's views and menus; then the clock goes on.
  void onSideSurrendered(int side, bool localSideChanged);
  // The local side gave up: the views and side buttons follow the side chosen instead.
  void followLocalSideAfterSurrender();
  void changePlayer();
  void sendAllianceProposal(int kind, int side, const std::string& alreadyDone);
  // Diplomacy of the local player: decided here on the host or alone, sent to the host elsewhere.
  bool decidesDiplomacy() const;
  // Whether this machine chooses the game's speed: alone or as the network game's host.
  bool choosesGameSpeed() const;
  // Runs change where the clock's world stands still (between two minutes, the computer players'
  // pass over), handling this thread's messages meanwhile; at once without a clock. An empty change
  // only waits for that moment.
  bool changeWorldAtRest(const std::function<bool()>& change);
  // Whether an unanswered alliance proposal of this player keeps the clock from being resumed.
  bool allianceRequestHoldsClock() const;
  void requestAlliance(int kind, int proposer, int target);
  void answerAlliance(int kind, int proposer, int target, bool accepted);

  // Floating windows.
  // Safe from any thread, as the relays.
  bool isChildOpen(KRVCGameChild kind) const { return m_childHandles[kind].load() != nullptr; }
  qkCWindow* getChild(KRVCGameChild kind) const { return m_children[kind]; }
  void openChild(KRVCGameChild kind);
  void closeChild(KRVCGameChild kind);
  void toggleChild(KRVCGameChild kind);
  void openLandInfo() { openChild(KRVCChildLandInfo); }
  void closeLandInfo() { closeChild(KRVCChildLandInfo); }
  void toggleLandInfo() { toggleChild(KRVCChildLandInfo); }
  void openLandMove() { openChild(KRVCChildLandMove); }
  void closeLandMove() { closeChild(KRVCChildLandMove); }
  void toggleLandMove() { toggleChild(KRVCChildLandMove); }
  void openLandAvoid() { openChild(KRVCChildLandAvoid); }
  void closeLandAvoid() { closeChild(KRVCChildLandAvoid); }
  void toggleLandAvoid() { toggleChild(KRVCChildLandAvoid); }
  void openLandTransport() { openChild(KRVCChildLandTransport); }
  void closeLandTransport() { closeChild(KRVCChildLandTransport); }
  void toggleLandTransport() { toggleChild(KRVCChildLandTransport); }
  void openWeaponList() { openChild(KRVCChildWeaponList); }
  void closeWeaponList() { closeChild(KRVCChildWeaponList); }
  void toggleWeaponList() { toggleChild(KRVCChildWeaponList); }
  void openTroopList() { openChild(KRVCChildTroopList); }
  void closeTroopList() { closeChild(KRVCChildTroopList); }
  void toggleTroopList();
  void openCountryInfo() { openChild(KRVCChildCountryInfo); }
  void closeCountryInfo() { closeChild(KRVCChildCountryInfo); }
  void toggleCountryInfo() { toggleChild(KRVCChildCountryInfo); }
  void openConditionInfo() { openChild(KRVCChildConditionInfo); }
  void closeConditionInfo() { closeChild(KRVCChildConditionInfo); }
  void toggleConditionInfo() { toggleChild(KRVCChildConditionInfo); }
  void openRuleInfo() { openChild(KRVCChildRuleInfo); }
  void closeRuleInfo() { closeChild(KRVCChildRuleInfo); }
  void toggleRuleInfo();
  void openHistory() { openChild(KRVCChildHistory); }
  void closeHistory() { closeChild(KRVCChildHistory); }
  void toggleHistory() { toggleChild(KRVCChildHistory); }
  void openTool() { openChild(KRVCChildTool); }
  void closeTool() { closeChild(KRVCChildTool); }
  void showChat();
  void closeChat();
  void hideChat();
  void toggleChat();
  bool isChatShown() const;
  void toggleHistoryOption() { toggleOption(m_pHistoryOption); }
  bool isHistoryOptionVisible() const { return isOptionVisible(m_pHistoryOption); }
  void dockHistoryOption() { dockOption(m_pHistoryOption, m_children[KRVCChildHistory]); }
  void toggleTroopListOption() { toggleOption(m_pTroopListOption); }
  bool isTroopListOptionVisible() const { return isOptionVisible(m_pTroopListOption); }
  void dockTroopListOption() { dockOption(m_pTroopListOption, m_children[KRVCChildTroopList]); }
  void openWeaponInfo(int weapon);
  void updateWeaponInfoSlot(int slot, int weapon);
  void closeWeaponInfo(int slot);
  struct WeaponInfoEntry {
    qkCWindow* window;
    int slot;
    int weapon;
  };
  const std::vector<WeaponInfoEntry>& getWeaponInfos() const { return m_weaponInfos; }
  void openProduction(int col, int row, int side);
  bool isProductionOpen() const { return m_pProduction != nullptr; }
  qkCWindow* getProduction() const { return m_pProduction; }
  void closeProduction();
  void restoreWindows();
  // Clears the pointer of a floating window that is being destroyed by itself.
  void forgetChild(qkCWindow* window);

  // The panel and the map window (from the game layout on; null before).
  KRVCGamePanel* getPanel() const { return m_pPanel; }
  KRVCGameMap* getMapWindow() const { return m_pMap; }

  // Relays: each posts to its window, nothing when the window is absent. Safe from any thread.
  void redrawPanel();
  void redrawPanelViewFrame();
  void showPanelTroop(int list, int troop);
  void refreshPanelTroop();
  void showPanelHex(int col, int row);
  void refreshPanelHex();
  void showPanelTerrainDefence(int flag);
  void refreshPanelSideButtons();
  void refreshPanelClock() override;
  void refreshPanelPauseButton() override;
  void getPanelTroop(int& list, int& troop) const;
  void postTroopCommand(int code, int fast, int intercept);
  void postAutoMove(int stance);
  void cancelMapRoute() override;
  void postBuildingCommand(WPARAM wParam, LPARAM lParam);
  void showTroopEverywhere(int list, int troop);
  void refreshTroopList() override;
  void refreshCountryInfo() override;
  void refreshConditionInfo();
  void refreshHistory();
  void refreshAllViews() override;
  void postChatText(WPARAM wParam, const char* text, std::uint8_t flag);
  int addChatLine(const void* player, const char* text);
  void showChatSideMarks();
  void updateChatMembers();
  void removeChatMember(int slot);
  void repaintChatLog();
  void repaintChatMembers();
  void showChatPlayerMarks();
  // Posts to one floating window when it is open, to the tool window only when it is open.
  void postToChild(KRVCGameChild kind, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void postToTool(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { postToChild(KRVCChildTool, message, wParam, lParam); }
  void postToMap(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void postToPanel(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  // Marks the whole map for redraw and posts WM_MAP_REFRESH.
  void redrawWholeMap();

  // The engine's side of the windows (called on the game thread).
  void prepareGameStart() override;
  void checkDayNight(int phase) override;
  void requestMapRedraw(KRVCGameThread& thread) override;
  // The game thread after each minute: the panel redraws its clock (day, time and money).
  void refreshPanel() override;
  void playChime() override;
  void showEndReport() override;
  void gameEnded() override;
  void networkGameOver() override;
  void networkRunEnded() override;
  void markEndReport(bool showing) override;
  int handleDroppedPlayer(bool& end) override;
  void endDroppedPlayerQuestions(std::uint32_t threadId) override;
  void retireWithdrawnSides() override;
  void postBuildingCommand(int col, int row) override;
  bool isMainWindowShown() const override;
  void showIncome(int side, int income) override;
  void sideSurrendered(KRVCGameThread& thread, int side, bool localSideChanged) override;
  void setGameCursor(bool on) override;
  void repaintChat() override { repaintChatLog(); }

  // The fights of the game thread (main_battle.cpp): the battle scene (started on this window's
  // thread; done is set when the scene has ended, could not start, or the window was minimised or
  // closed), the simple result window and the forecast window that lets the player choose weapons.
  void bringMainWindowToFront() override;
  // After a map display the game thread waited for: the main window comes to the front, and a game
  // stopped meanwhile ends the waiting procedure (throws KRVCThinkProcActionExp).
  void bringToFrontAndEndIfStopped();
  // The friendly-fire notice, through the program's notices: returns when it has closed.
  void showFriendlyFireNotice(int list, int index) override;
  void startBattleScene(const KRVCSkirmexParticipant* participants, bool playSe, std::atomic<int>* done) override;
  void showEasyBattleResult() override;
  int chooseAttackWeapons(KRVCCombatRecordData& record) override;

  // While the clock is being stopped from this window's thread, the fights it still resolves and
  // its notices show nothing, a scene that plays or waits to play ends, and the clock waits no more
  // for the income notice or the end report: nothing of the clock waits for this thread then.
  void holdFightDisplays(bool hold);
  bool areFightDisplaysHeld() const { return m_bClosing.load() || m_bFightsHeld.load(); }

  // The battle scene's wait flag: the battle step stores it before WM_MAIN_BATTLE_SCENE.
  void setBattleSceneDoneFlag(std::atomic<int>* flag) { m_pBattleDone.store(flag); }
  bool isBattleSceneRunning() const { return m_pBattleDone.load() != nullptr; }

  // The sound engines and the music state (null once given up at closing).
  KRVCGameSound* soundEngines() const { return m_pSound.get(); }

  // The window that shows the opening, until the game layout.
  qkCWindow* getOpeningWindow() const { return m_pOpening; }

 private:
  void onTimer(int id);
  // Destroys a game-run window without touching its INI key.
  void destroyChildKeepingKey(KRVCGameChild kind);
  void releaseBattleScene();
  // Ends a playing scene as a click does: both windows hide and the scene stops, so that its own
  // end does not come later to release the next one.
  void endBattleScene();
  void followLocalSideInChildren();
  void enableSystemClose(bool enable);
  int onMainMessage(qkCMessage& msg);
  void toolNotice(UINT toolMessage) const { postToTool(toolMessage); }
  void toggleOption(qkCWindow* option);
  bool isOptionVisible(qkCWindow* option) const;
  void dockOption(qkCWindow* option, qkCWindow* parent);
  void initFilePopup(HMENU menu);
  void initInfoPopup(HMENU menu);
  void initViewPopup(HMENU menu);
  void initGamePopup(HMENU menu);
  void initAlliancePopup(HMENU menu, bool conclude);
  void onWindowSize(int width, int height);
  void paintBackground(HDC dc);
  void onNetEvent(WPARAM event, LPARAM lParam);

  KRVCGame& m_world;
  int m_nScreenSaver = 0;
  std::unique_ptr<KRVCGameSound> m_pSound;
  bool m_bNetWatchdog = false;
  bool m_bGameLayout = false;
  std::array<qkCWindow*, KRVCChildCount> m_children{};
  // The floating windows' handles for the relays of other threads, as for the chat window: the
  // objects are this thread's and may be deleted while a relay runs.
  std::array<std::atomic<HWND>, KRVCChildCount> m_childHandles{};
  void setChild(KRVCGameChild kind, qkCWindow* window);
  qkCWindow* m_pHistoryOption = nullptr;
  qkCWindow* m_pTroopListOption = nullptr;
  qkCWindow* m_pProduction = nullptr;
  std::atomic<HWND> m_productionHandle{nullptr};
  void setProduction(qkCWindow* production);
  qkCWindow* m_pChat = nullptr;
  // The chat window's handle for the network thread's relays: the window object is this thread's
  // and may go while a relay runs; a post to a handle that is gone fails harmlessly.
  std::atomic<HWND> m_chatHandle{nullptr};
  void setChat(qkCWindow* chat);
  std::vector<WeaponInfoEntry> m_weaponInfos;
  KRVCGamePanel* m_pPanel = nullptr;
  KRVCGameMap* m_pMap = nullptr;
  std::atomic<std::atomic<int>*> m_pBattleDone{nullptr};
  HMENU m_hSearchLayerMenu = nullptr;
  HMENU m_hTroopLayerMenu = nullptr;
  qkCWindow* m_pOpening = nullptr;
  int m_nPendingEndAction = kNoEndAction;
  // Ends a running game and the clock thread, and takes this window's hooks off the world, so no
  // thread calls on the window after it is gone.
  void shutDownEngine();

  std::unique_ptr<KRVCShellHooks> m_pHooks;
  std::unique_ptr<KRVCWorldTroopExecutor> m_pExecutor;
  std::unique_ptr<KRVCComputerPlayers> m_pComputerPlayers;
  std::unique_ptr<KRVCGameThread> m_pThread;
  std::unique_ptr<KRVCGameFileCommands> m_pFiles;
  bool m_bLaunchedByLobby = false;
  DPlay* m_pNetwork = nullptr;
  std::atomic<bool> m_bClosing{false};
  // Set while the player's close is asked about or waits for the clock's pause: fights of that
  // time show no scene.
  std::atomic<bool> m_bCloseAsked{false};
  // The close's save question is up; the run's end (and a further network game after it) came
  // meanwhile and waits for its answer.
  bool m_bAskingClose = false;
  bool m_bRunEndedWhileAsking = false;
  bool m_bFurtherGameHeld = false;
  bool m_bSavingBeforeClose = false;
  std::atomic<bool> m_bFightsHeld{false};
  std::unique_ptr<class qkCBitmap> m_pBackground;
  bool m_bBackgroundTried = false;
};

// The game clock's lockstep port over the program's session (idle until network play binds it).
KRVCLockstepExchange& mainLockstepPort();

// The counted message box: the world's open-dialog count is raised while it is shown.
int showMessageBox(HWND owner, const char* text, const char* caption, UINT type);
// Gives the main window the foreground from any thread; 0 when the input could not be attached.
int bringMainWindowToFront();
// True when the maker's page can be opened.
bool isInternetReachable();
