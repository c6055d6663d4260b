// The condition settings of a network game against a session stand-in: what another machine chose
// and the network delivered stays as delivered when this machine confirms its own side, even when
// it arrived after the lists were last refreshed.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "framework/gdi/bitmap.h"
#include "framework/gdi/dc.h"
#include "platform/backend/compositor.h"
#include "platform/gfx/gdi.h"
#include "platform/controls/controls.h"
#include "platform/win32.h"
#include "tests/support/message_box_recorder.h"
#include "tests/windows/conditions/condition_fixture.h"
#include "windows/conditions/condition_network.h"
#include "windows/conditions/condition_setting_dialog.h"
#include "windows/conditions/side_entry.h"
#include "windows/countryinfo/side_table.h"

namespace {

// Two players: ALPHA in slot 0 (the host), BETA in slot 1 (this machine, a client).
class FakeConditionNetwork : public KRVCConditionNetwork {
 public:
  struct Sent {
    int side = -1;
    KRVCCountry localSide;
    std::array<std::uint8_t, 8> alliances{};
    int dayLimit = 0;
  };

  explicit FakeConditionNetwork(KRVCGame& game) : m_game(game) { holders.fill(-1); }

  bool isHost() const override { return host; }
  bool isPlaying() const override { return false; }
  int countUsedSlots() const override { return 2; }
  int getLocalSlot() const override { return 1; }
  int getLocalState() const override { return localState; }
  int findSideHolder(int side) const override { return holders[static_cast<std::size_t>(side)]; }
  bool allJoined() const override { return joined; }
  int findTurnSlot() const override { return localState == 1 ? 1 : -1; }
  bool isSlotUsed(int slot) const override { return slot < 2; }
  std::string getSlotName(int slot) const override { return getPlayerName(slot); }
  std::string getPlayerName(int slot) const override { return slot == 0 ? "ALPHA" : "BETA"; }
  void setLocalSide(int side) override { localSide = side; }
  // What this machine's world holds when its side goes out: the message is made from it.
  void sendSideSettings(int side) override {
    Sent s;
    s.side = side;
    s.localSide = m_game.getCountry(localSide);
    for (int i = 0; i < 8; ++i) s.alliances[static_cast<std::size_t>(i)] = m_game.getCountry(i).m_alliance;
    s.dayLimit = m_game.getMapInfo().m_dayLimit;
    sent.push_back(s);
    holders[static_cast<std::size_t>(localSide)] = 1;
    localState = 2;
  }
  void sendRules(const KRVCRuleValues&) override {}
  void sendRandomPool() override {}
  void postChatNotice(const std::string&) override {}
  void setListener(HWND) override {}
  void reportLineCut(std::uint32_t, const char*) override { ++lineCuts; }
  void playCallSound() override {}

  std::array<int, 8> holders{};
  bool host = false;
  bool joined = false;
  int lineCuts = 0;
  int localState = 1;
  int localSide = -1;
  std::vector<Sent> sent;

 private:
  KRVCGame& m_game;
};

int entryWithText(HWND dialog, int id, const char* text) {
  return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
}

std::string itemText(HWND dialog, int id) {
  char text[64] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

class ConditionNetworkTest : public ConditionTest {
 protected:
  void TearDown() override {
    setConditionNetwork(nullptr);
    clearConditionsReceived();
    ConditionTest::TearDown();
  }
};

}  // namespace

TEST_F(ConditionNetworkTest, ASideThatArrivesAfterTheLastRefreshIsNeitherOverwrittenNorShownOld) {
  loadSampleMap();
  const int mapDayLimit = game->getMapInfo().m_dayLimit;
  MessageBoxRecorder boxes(IDOK);
  FakeConditionNetwork net(*game);
  setConditionNetwork(&net);
  KRVCConditionSettingDialog dialog(nullptr, *game, false, nullptr);
  std::string offeredBefore, shownName, shownPlayer, shownFunds, shownDays;
  KRVCCountry alphaAfterOk;
  int dayLimitAfterOk = 0;
  script({[&] {
    HWND d = GetActiveWindow();
    offeredBefore = selectedText(d, KRVC_COND_PARTICIPATION + 0);
    // ALPHA's side arrives: it plays BLUE under its own name and money, allied with GREEN, and the
    // host's day limit comes with it. The dialog's timer has not ticked since.
    KRVCCountry alpha = game->getCountry(0);
    std::memset(alpha.m_name, 0, sizeof alpha.m_name);
    std::strcpy(alpha.m_name, "アルファ");
    alpha.m_money = 54321;
    alpha.m_control = KRVCCountry::Human;
    alpha.m_alliance = 0b101;
    game->getCountry(0) = alpha;
    game->getCountry(2).m_alliance = 0b101;
    game->getMapInfo().m_dayLimit = mapDayLimit + 3;
    net.holders[0] = 0;
    notifyConditionsReceived();
    // BETA takes RED and confirms.
    selectListEntry(d, KRVC_COND_PARTICIPATION + 1, entryWithText(d, KRVC_COND_PARTICIPATION + 1, "BETA"));
    clickButton(d, KRVC_COND_OK);
    alphaAfterOk = game->getCountry(0);
    dayLimitAfterOk = game->getMapInfo().m_dayLimit;
    shownName = itemText(d, KRVC_COND_NAME + 0);
    shownPlayer = selectedText(d, KRVC_COND_PARTICIPATION + 0);
    shownFunds = itemText(d, KRVC_COND_FUNDS + 0);
    shownDays = itemText(d, KRVC_COND_DAY_LIMIT);
    UpdateWindow(d);
    EXPECT_TRUE(platform::backend::writeWindowPng(d, picturePath("condition_network_after_ok.png")));
    PostMessageA(d, WM_CLOSE, 0, 0);
  }});
  dialog.create();
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(offeredBefore, "COMP");
  EXPECT_STREQ(alphaAfterOk.m_name, "アルファ");
  EXPECT_EQ(alphaAfterOk.m_money, 54321);
  EXPECT_EQ(alphaAfterOk.m_control, KRVCCountry::Human);
  EXPECT_EQ(alphaAfterOk.m_alliance, 0b101);
  EXPECT_EQ(dayLimitAfterOk, mapDayLimit + 3);
  // What went out: BETA's side, with the alliances and day limit as delivered.
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0].side, 8);
  EXPECT_EQ(net.localSide, 1);
  EXPECT_EQ(net.sent[0].localSide.m_control, KRVCCountry::Human);
  EXPECT_EQ(net.sent[0].alliances[0], 0b101);
  EXPECT_EQ(net.sent[0].alliances[2], 0b101);
  EXPECT_EQ(net.sent[0].alliances[1], 0b010);
  EXPECT_EQ(net.sent[0].dayLimit, mapDayLimit + 3);
  // The dialog shows ALPHA's side as delivered.
  EXPECT_EQ(shownName, "アルファ");
  EXPECT_EQ(shownPlayer, "ALPHA");
  EXPECT_EQ(shownFunds, "54321");
  EXPECT_EQ(shownDays, std::to_string(mapDayLimit + 3));
}

// BETA chose BLUE on its lists, but ALPHA's choice of BLUE arrived first: BETA is told it has no
// side, and nothing goes out.
TEST_F(ConditionNetworkTest, ASideTakenMeanwhileByAnotherPlayerIsNotConfirmedAgain) {
  loadSampleMap();
  MessageBoxRecorder boxes(IDOK);
  FakeConditionNetwork net(*game);
  setConditionNetwork(&net);
  KRVCConditionSettingDialog dialog(nullptr, *game, false, nullptr);
  std::string shownPlayer;
  script({[&] {
    HWND d = GetActiveWindow();
    selectListEntry(d, KRVC_COND_PARTICIPATION + 0, entryWithText(d, KRVC_COND_PARTICIPATION + 0, "BETA"));
    game->getCountry(0).m_control = KRVCCountry::Human;
    net.holders[0] = 0;
    notifyConditionsReceived();
    clickButton(d, KRVC_COND_OK);
    shownPlayer = selectedText(d, KRVC_COND_PARTICIPATION + 0);
    PostMessageA(d, WM_CLOSE, 0, 0);
  }});
  dialog.create();
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "担当国がありません。");
  EXPECT_TRUE(net.sent.empty());
  EXPECT_EQ(shownPlayer, "ALPHA");
  EXPECT_EQ(game->getCountry(0).m_control, KRVCCountry::Human);
}

// Once every player has chosen, the status line tells the host to start and the others to wait. Both
// texts are longer than the line is wide: drawn in the line's own font they take two rows, and both
// rows must fit in its height, or the end of the sentence is cut off.
TEST_F(ConditionNetworkTest, TheStatusLineShowsTheLongestTextsWhole) {
  struct Case {
    bool host;
    const char* text;
  };
  const Case cases[] = {{true, "ＯＫをクリックしてゲームを開始してください。"},
                        {false, "全ての設定が終わりましたので、しばらくお待ちください。"}};
  loadSampleMap();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MessageBoxRecorder boxes(IDOK);
    FakeConditionNetwork net(*game);
    net.host = c.host;
    net.joined = true;
    net.localState = 2;
    setConditionNetwork(&net);
    KRVCConditionSettingDialog dialog(nullptr, *game, false, nullptr);
    std::string shown;
    int needed = 0, height = 0;
    script({[&] {
      HWND d = GetActiveWindow();
      HWND status = GetDlgItem(d, KRVC_COND_STATUS);
      shown = itemText(d, KRVC_COND_STATUS);
      RECT line{};
      GetClientRect(status, &line);
      height = line.bottom - line.top;
      HDC dc = GetDC(status);
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(status, WM_GETFONT, 0, 0)));
      RECT text = line;
      DrawTextA(dc, shown.c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_LEFT);
      needed = text.bottom - text.top;
      SelectObject(dc, old);
      ReleaseDC(status, dc);
      UpdateWindow(d);
      const char* picture = c.host ? "condition_network_host_starts.png" : "condition_network_all_chosen.png";
      EXPECT_TRUE(platform::backend::writeWindowPng(d, picturePath(picture)));
      PostMessageA(d, WM_CLOSE, 0, 0);
    }});
    dialog.create();
    setConditionNetwork(nullptr);
    EXPECT_EQ(shown, c.text);
    EXPECT_GT(needed, 0);
    EXPECT_LE(needed, height);
  }
}

// The host goes while the others choose: his player leaves and the session is lost, two events
// queued before the dialog takes the first. The player is told once, and the dialog closes.
TEST_F(ConditionNetworkTest, AHostWhoLeavesIsToldOnceThoughHisPlayerAndTheSessionBothEnd) {
  loadSampleMap();
  MessageBoxRecorder boxes(IDOK);
  FakeConditionNetwork net(*game);
  setConditionNetwork(&net);
  KRVCConditionSettingDialog dialog(nullptr, *game, false, nullptr);
  script({[&] {
    HWND d = GetActiveWindow();
    PostMessageA(d, WM_NET_EVENT_FOR_CONDITIONS, kConditionEventPlayerLeft, 0x1234);
    PostMessageA(d, WM_NET_EVENT_FOR_CONDITIONS, kConditionEventSessionLost, 0);
  }});
  dialog.create();  // returns once the dialog has closed
  setConditionNetwork(nullptr);
  int lostBoxes = 0;
  for (const RecordedBox& box : boxes.boxes()) lostBoxes += box.text == "ホストとの接続が失われました。" ? 1 : 0;
  EXPECT_EQ(net.lineCuts + lostBoxes, 1);
}

// After both players joined, the host sets the third side. That side is allied with a player's
// side by the map, so "不参戦" is refused, and its list goes back to "COMP": the host's list offers
// no "USER" to go back to.
TEST_F(ConditionNetworkTest, ARefusedWithdrawalOfTheHostsRemainingSideReturnsToComp) {
  loadMapWithSides({1, 1, 1});
  game->getCountry(0).m_alliance = 0b101;
  game->getCountry(2).m_alliance = 0b101;
  MessageBoxRecorder boxes(IDOK);
  FakeConditionNetwork net(*game);
  net.host = true;
  net.joined = true;
  net.localState = 2;
  net.holders[0] = 0;
  net.holders[1] = 1;
  setConditionNetwork(&net);
  KRVCConditionSettingDialog dialog(nullptr, *game, false, nullptr);
  std::string offered, shownAfter;
  std::uint8_t stateAfter = 0;
  script({[&] {
    HWND d = GetActiveWindow();
    notifyConditionsReceived();
    SendMessageA(d, WM_TIMER, 1, 0);  // the tick that finds every player joined
    for (int i = 0; i < listCount(d, KRVC_COND_PARTICIPATION + 2); ++i) offered += listText(d, KRVC_COND_PARTICIPATION + 2, i) + "/";
    selectListEntry(d, KRVC_COND_PARTICIPATION + 2, entryWithText(d, KRVC_COND_PARTICIPATION + 2, "不参戦"));
    shownAfter = selectedText(d, KRVC_COND_PARTICIPATION + 2);
    stateAfter = sideEntryStates()[2];
    PostMessageA(d, WM_CLOSE, 0, 0);
  }});
  dialog.create();
  EXPECT_EQ(offered, "不参戦/COMP/");
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "同盟を結んでいる陣営は不参戦に設定できません。");
  EXPECT_EQ(shownAfter, "COMP");
  EXPECT_EQ(stateAfter, SideEntryComputer);
}

// Only the host sets alliances, on his own turn: when the turn comes to a client, its lists are
// filled again and its alliance boxes stay disabled.
TEST_F(ConditionNetworkTest, OnlyTheHostsTurnEnablesTheAllianceBoxes) {
  loadMapWithSides({1, 1, 1});
  struct Case {
    bool host;
    bool enabled;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    MessageBoxRecorder boxes(IDOK);
    FakeConditionNetwork net(*game);
    net.host = c.host;
    setConditionNetwork(&net);
    KRVCConditionSettingDialog dialog(nullptr, *game, false, nullptr);
    int enabledBoxes = 0;
    script({[&] {
      HWND d = GetActiveWindow();
      notifyConditionsReceived();
      SendMessageA(d, WM_TIMER, 1, 0);  // the turn's data arrived: the lists are filled again
      for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
          enabledBoxes += row != column && isItemEnabled(d, KRVC_COND_ALLIANCE + 8 * row + column) ? 1 : 0;
      PostMessageA(d, WM_CLOSE, 0, 0);
    }});
    dialog.create();
    setConditionNetwork(nullptr);
    EXPECT_EQ(enabledBoxes, c.enabled ? 6 : 0) << (c.host ? "host" : "client");
  }
}

namespace {

// The player cell of a side in the side table, drawn on a black picture.
std::vector<COLORREF> playerCellPixels(KRVCGame& game, int side) {
  qkCBitmap picture;
  picture.createCompatible(qkCWindowDC(nullptr), 603, 471);
  qkCMemoryDC dc;
  HGDIOBJ old = SelectObject(dc, picture.getHandle());
  dc.fillRect(0, 0, 603, 471, RGB(0, 0, 0));
  drawSideTableValues(dc, game, nullptr, false, false);
  std::vector<COLORREF> pixels;
  for (int y = 49; y < 63; ++y)
    for (int x = sideTableColumnX(side); x < sideTableColumnX(side) + 122; ++x) pixels.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  return pixels;
}

}  // namespace

// Who plays a side: the computer, the local user, or in a network game the player who joined with it.
TEST_F(ConditionNetworkTest, TheSideTableNamesTheNetworkPlayerOfAPersonsSide) {
  loadMapWithSides({1, 2, 1});
  FakeConditionNetwork net(*game);
  net.holders[0] = 0;  // ALPHA joined with side 0; side 2 is held by nobody yet
  struct Case {
    bool network;
    int side;
    int control;
    const char* shown;
  } cases[] = {{false, 0, KRVCCountry::Human, "ＵＳＥＲ"},   {false, 1, KRVCCountry::Computer, "ＣＯＭＰ"},
               {true, 0, KRVCCountry::Human, "ALPHA"},       {true, 2, KRVCCountry::Human, "ＵＳＥＲ"},
               {true, 0, KRVCCountry::Computer, "ＣＯＭＰ"}};
  for (const Case& c : cases) {
    setConditionNetwork(c.network ? &net : nullptr);
    EXPECT_EQ(sidePlayerName(c.side, c.control), c.shown) << c.side << (c.network ? " network" : "");
  }
  // The drawn cell follows: ALPHA, then BETA once he holds the side, and the user without a session.
  setConditionNetwork(&net);
  const std::vector<COLORREF> alpha = playerCellPixels(*game, 0);
  net.holders[0] = 1;
  const std::vector<COLORREF> beta = playerCellPixels(*game, 0);
  setConditionNetwork(nullptr);
  const std::vector<COLORREF> user = playerCellPixels(*game, 0);
  EXPECT_NE(alpha, beta);
  EXPECT_NE(alpha, user);
  EXPECT_NE(beta, user);
  // The computer's side is drawn alike with or without the session.
  const std::vector<COLORREF> computer = playerCellPixels(*game, 1);
  setConditionNetwork(&net);
  EXPECT_EQ(playerCellPixels(*game, 1), computer);
}

// A client on its turn is offered its own entry and "COMP" for every side nobody holds, never
// "不参戦"; its entry chosen for a second side gives the first back to the computer.
TEST_F(ConditionNetworkTest, AClientIsOfferedItsOwnEntryAndOneSideOnly) {
  loadMapWithSides({1, 1, 1});
  MessageBoxRecorder boxes(IDOK);
  FakeConditionNetwork net(*game);
  setConditionNetwork(&net);
  KRVCConditionSettingDialog dialog(nullptr, *game, false, nullptr);
  std::string offered, firstAfter, secondAfter;
  std::uint8_t firstState = 0;
  int firstControl = -1;
  script({[&] {
    HWND d = GetActiveWindow();
    for (int s = 0; s < 3; ++s) {
      for (int i = 0; i < listCount(d, KRVC_COND_PARTICIPATION + s); ++i) offered += listText(d, KRVC_COND_PARTICIPATION + s, i) + "/";
      offered += selectedText(d, KRVC_COND_PARTICIPATION + s) + "|";
    }
    selectListEntry(d, KRVC_COND_PARTICIPATION + 0, entryWithText(d, KRVC_COND_PARTICIPATION + 0, "BETA"));
    selectListEntry(d, KRVC_COND_PARTICIPATION + 2, entryWithText(d, KRVC_COND_PARTICIPATION + 2, "BETA"));
    firstAfter = selectedText(d, KRVC_COND_PARTICIPATION + 0);
    secondAfter = selectedText(d, KRVC_COND_PARTICIPATION + 2);
    firstState = sideEntryStates()[0];
    firstControl = game->getCountry(0).m_control;
    PostMessageA(d, WM_CLOSE, 0, 0);
  }});
  dialog.create();
  EXPECT_EQ(offered, "BETA/COMP/COMP|BETA/COMP/COMP|BETA/COMP/COMP|");
  EXPECT_EQ(firstAfter, "COMP");
  EXPECT_EQ(secondAfter, "BETA");
  EXPECT_EQ(firstState, SideEntryComputer);
  EXPECT_EQ(firstControl, KRVCCountry::Computer);
  EXPECT_TRUE(boxes.boxes().empty());
}

// A resumed game keeps its sides as they were saved, on every machine: the player who takes a side
// chooses who plays it and its anthem, and nothing else. The funds, troop limit, production, stance
// and name stand disabled; what the boxes hold (here 12345 typed into the funds) replaces nothing.
TEST_F(ConditionNetworkTest, AResumedGameKeepsEachSidesSavedFundsLimitProductionAndStance) {
  struct Case {
    bool network;
    int side;  // the side the player takes
  } cases[] = {{false, 0}, {true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.network ? "network client" : "single game");
    loadMapWithSides({1, 1, 1});
    KRVCCountry& saved = game->getCountry(c.side);
    saved.m_money = 30000;
    saved.m_troopLimit = 60;
    saved.m_aiLevel = 1;
    const KRVCCountry before = saved;
    const auto productBefore = game->getCountryProductType(c.side).toBytes();
    MessageBoxRecorder boxes(IDOK);
    FakeConditionNetwork net(*game);
    setConditionNetwork(c.network ? &net : nullptr);
    KRVCConditionSettingDialog dialog(nullptr, *game, true, nullptr);
    std::string disabled, enabled;
    script({[&] {
      HWND d = GetActiveWindow();
      if (c.network)
        selectListEntry(d, KRVC_COND_PARTICIPATION + c.side, entryWithText(d, KRVC_COND_PARTICIPATION + c.side, "BETA"));
      const std::pair<int, const char*> kept[] = {{KRVC_COND_NAME, "name"},         {KRVC_COND_PRODUCTION, "production"},
                                                  {KRVC_COND_FUNDS, "funds"},       {KRVC_COND_TROOP_LIMIT, "limit"},
                                                  {KRVC_COND_STANCE, "stance"}};
      for (const auto& [id, what] : kept)
        if (!isItemEnabled(d, id + c.side)) disabled += std::string(what) + " ";
      for (const auto& [id, what] : {std::pair<int, const char*>{KRVC_COND_PARTICIPATION, "player"}, {KRVC_COND_ANTHEM, "anthem"}})
        if (isItemEnabled(d, id + c.side)) enabled += std::string(what) + " ";
      UpdateWindow(d);
      EXPECT_TRUE(platform::backend::writeWindowPng(
          d, picturePath(c.network ? "condition_resumed_network.png" : "condition_resumed_single.png")));
      SetDlgItemTextA(d, KRVC_COND_FUNDS + c.side, "12345");
      SetDlgItemTextA(d, KRVC_COND_TROOP_LIMIT + c.side, "999");
      SendDlgItemMessageA(d, KRVC_COND_STANCE + c.side, CB_SETCURSEL, 2, 0);
      SendDlgItemMessageA(d, KRVC_COND_PRODUCTION + c.side, CB_SETCURSEL,
                          (SendDlgItemMessageA(d, KRVC_COND_PRODUCTION + c.side, CB_GETCURSEL, 0, 0) + 1) %
                              SendDlgItemMessageA(d, KRVC_COND_PRODUCTION + c.side, CB_GETCOUNT, 0, 0),
                          0);
      clickButton(d, KRVC_COND_OK);
      if (IsWindow(d)) PostMessageA(d, WM_CLOSE, 0, 0);
    }});
    dialog.create();
    setConditionNetwork(nullptr);
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
    EXPECT_EQ(disabled, "name production funds limit stance ");
    EXPECT_EQ(enabled, "player anthem ");
    const KRVCCountry& after = game->getCountry(c.side);
    EXPECT_EQ(after.m_money, 30000);
    EXPECT_EQ(after.m_troopLimit, 60);
    EXPECT_EQ(after.m_aiLevel, 1);
    EXPECT_EQ(after.m_productTypeId, before.m_productTypeId);
    EXPECT_TRUE(game->getCountryProductType(c.side).toBytes() == productBefore);
    EXPECT_STREQ(after.m_name, before.m_name);
    if (c.network) {
      // What goes out to the others is the saved side, taken by this player.
      ASSERT_EQ(net.sent.size(), 1u);
      EXPECT_EQ(net.sent[0].localSide.m_money, 30000);
      EXPECT_EQ(net.sent[0].localSide.m_troopLimit, 60);
      EXPECT_EQ(net.sent[0].localSide.m_control, KRVCCountry::Human);
    } else {
      EXPECT_EQ(dialog.getResult(), 1);
    }
  }
}
