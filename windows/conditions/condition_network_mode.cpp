// The network mode of the condition settings: players take their sides in turns, the host sets
// the sides nobody took and starts the game; the dialog follows what arrives from the others.
#include <cstring>
#include <string>

#include "platform/controls/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window_manager.h"
#include "windows/common/window_context.h"
#include "windows/conditions/condition_network.h"
#include "windows/conditions/condition_setting_dialog.h"
#include "windows/conditions/side_entry.h"
#include "windows/rules/rule_setting_dialog.h"
#include "world/model/game.h"

namespace {

constexpr std::uint16_t kWithdrawCode = 0x0000;
constexpr std::uint16_t kPersonBase = 0x0100;
constexpr std::uint16_t kComputerCode = 0x0200;

void addChoice(HWND list, const std::string& name, std::uint16_t code, bool select) {
  const LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(at), code);
  if (select) SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

}  // namespace

void KRVCConditionSettingDialog::netOpen() {
  m_pNet->setListener(m_hWnd);
  if (!m_pNet->isHost()) EnableWindow(GetDlgItem(m_hWnd, KRVC_COND_DAY_LIMIT), FALSE);
  if (m_pNet->isHost()) m_pNet->postChatNotice("条件設定を行ってください。");
  clearConditionsReceived();
  netUpdateStatus();
}

void KRVCConditionSettingDialog::netFillParticipation(int side, bool enable) {
  HWND list = GetDlgItem(m_hWnd, KRVC_COND_PARTICIPATION + side);
  const int local = m_pNet->getLocalSlot();
  if (const int holder = m_pNet->findSideHolder(side); holder >= 0) {
    // Only the player who holds the side is shown: the side's settings came with his turn.
    addChoice(list, m_pNet->getPlayerName(holder).substr(0, 40), static_cast<std::uint16_t>(kPersonBase + holder), true);
    EnableWindow(list, FALSE);
    return;
  }
  if (m_pNet->isHost() && m_bHostSetsRemainingSides && m_nSidesAtStart != 2) addChoice(list, "不参戦", kWithdrawCode, true);
  if (local >= 0 && m_pNet->getLocalState() != 2) {
    const std::string name = m_pNet->getPlayerName(local).substr(0, 40);
    addChoice(list, name, static_cast<std::uint16_t>(kPersonBase + local), false);
  }
  addChoice(list, "COMP", kComputerCode, true);
  EnableWindow(list, enable);
}

void KRVCConditionSettingDialog::netShowAllSides() {
  const bool myTurn = m_pNet->getLocalState() == 1;
  for (int s = 0; s < KRVCGame::kCountries; ++s) showSide(s, netEditsSide(s));
  const bool ok = myTurn || m_bHostSetsRemainingSides;
  EnableWindow(GetDlgItem(m_hWnd, KRVC_COND_OK), ok);
  EnableWindow(GetDlgItem(m_hWnd, KRVC_COND_RULES), myTurn);
  EnableWindow(GetDlgItem(m_hWnd, KRVC_COND_DAY_LIMIT), myTurn && m_pNet->isHost() && !m_bResumed);
  EnableWindow(GetDlgItem(m_hWnd, KRVC_COND_CANCEL), TRUE);
  char days[16];
  std::snprintf(days, sizeof days, "%d", m_game.getMapInfo().m_dayLimit);
  SetDlgItemTextA(m_hWnd, KRVC_COND_DAY_LIMIT, days);
  SetFocus(GetDlgItem(m_hWnd, KRVC_COND_COMMENT));
}

bool KRVCConditionSettingDialog::netEditsSide(int side) const {
  if (m_pNet->isSideHeldByJoined(side)) return false;
  if (m_pNet->getLocalState() == 1) return true;
  return m_bHostSetsRemainingSides && m_savedControl[side] != 0 && m_game.getCountry(side).m_playState == KRVCCountry::InPlay;
}

void KRVCConditionSettingDialog::netRefreshOthersChoices() {
  // The lists follow the network only at the timer's next tick: what arrived since then is in the
  // world, newer than the lists. The sides set elsewhere show it again before OK checks and writes.
  const KRVCAllianceRows shown = readAllianceRows();
  for (int s = 0; s < KRVCGame::kCountries; ++s)
    if (!netEditsSide(s)) showSide(s, false);
  if (m_pNet->isHost()) {
    // Only the host changes alliances: its boxes hold its own choice.
    writeAllianceRows(shown);
    return;
  }
  KRVCAllianceRows delivered{};
  for (int s = 0; s < KRVCGame::kCountries; ++s)
    delivered[s] = static_cast<std::uint8_t>(m_game.getCountry(s).m_alliance | 1u << s);
  writeAllianceRows(delivered);
  SetDlgItemTextA(m_hWnd, KRVC_COND_DAY_LIMIT, std::to_string(m_game.getMapInfo().m_dayLimit).c_str());
}

bool KRVCConditionSettingDialog::netAllianceBoxAllowed(int side) const {
  return !m_bResumed && !m_bHostSetsRemainingSides && m_pNet->isHost() && m_pNet->getLocalState() == 1 &&
         !m_pNet->isSideHeldByJoined(side);
}

void KRVCConditionSettingDialog::netReleaseOtherSides(int side, int code) {
  // One player plays one side: his entry chosen elsewhere goes back to the computer.
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    if (s == side || itemData(KRVC_COND_PARTICIPATION + s) != code) continue;
    HWND list = GetDlgItem(m_hWnd, KRVC_COND_PARTICIPATION + s);
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(SendMessageA(list, CB_GETCOUNT, 0, 0) - 1), 0);
    m_game.getCountry(s).m_control = KRVCCountry::Computer;
    sideEntryStates()[s] = SideEntryComputer;
  }
}

void KRVCConditionSettingDialog::netAfterOk() {
  if (m_pNet->allJoined()) {
    if (m_bHostSetsRemainingSides) {
      for (int s = 0; s < KRVCGame::kCountries; ++s)
        if (!m_pNet->isSideHeldByJoined(s)) m_pNet->sendSideSettings(s);
      m_bHostSetsRemainingSides = 0;
      netShowAllSides();
      netUpdateStatus();
      EnableWindow(GetDlgItem(m_hWnd, KRVC_COND_OK), TRUE);
    } else if (m_pNet->isHost()) {
      m_pNet->sendRandomPool();
      finish(1);
    }
    return;
  }
  const int local = m_pNet->getLocalSlot();
  int chosen = -1;
  for (int s = 0; s < KRVCGame::kCountries && chosen < 0; ++s)
    if (local >= 0 && itemData(KRVC_COND_PARTICIPATION + s) == kPersonBase + local) chosen = s;
  if (chosen < 0) {
    getWindowContext().showMessageBox(m_hWnd, "担当国がありません。", "注意", MB_OK);
    return;
  }
  m_pNet->setLocalSide(chosen);
  m_pNet->sendSideSettings(8);
  netShowAllSides();
  netUpdateStatus();
}

void KRVCConditionSettingDialog::netOnTimer() {
  if (!conditionsReceived()) return;
  clearConditionsReceived();
  if (m_pNet->allJoined()) {
    if (m_pNet->isPlaying()) {
      finish(1);
      return;
    }
    if (m_pNet->isHost()) {
      if (m_pNet->countUsedSlots() < m_nSidesAtStart) m_bHostSetsRemainingSides = 1;
      netShowAllSides();
      EnableWindow(GetDlgItem(m_hWnd, KRVC_COND_OK), TRUE);
    } else {
      netShowAllSides();
      EnableWindow(GetDlgItem(m_hWnd, KRVC_COND_OK), FALSE);
    }
    EnableWindow(GetDlgItem(m_hWnd, KRVC_COND_CANCEL), TRUE);
  } else if (m_pNet->findTurnSlot() >= 0) {
    netShowAllSides();
  }
  SetFocus(GetDlgItem(m_hWnd, KRVC_COND_COMMENT));
  netUpdateStatus();
}

void KRVCConditionSettingDialog::netUpdateStatus() {
  std::string text;
  bool call = false;
  if (m_pNet->getLocalState() == 1) {
    text = "条件設定を行ってください。";
    call = true;
  } else if (m_pNet->allJoined() && m_pNet->isHost() && m_bHostSetsRemainingSides) {
    text = "残りの条件設定を行ってください。";
    call = true;
  } else if (m_pNet->allJoined() && m_pNet->isHost()) {
    text = "ＯＫをクリックしてゲームを開始してください。";
  } else if (m_pNet->allJoined()) {
    text = "全ての設定が終わりましたので、しばらくお待ちください。";
  } else if (const int turn = m_pNet->findTurnSlot(); turn >= 0) {
    text = "<" + m_pNet->getSlotName(turn) + ">さんが条件設定を行っています。";
  }
  SetDlgItemTextA(m_hWnd, KRVC_COND_STATUS, text.c_str());
  if (call) m_pNet->playCallSound();
}

void KRVCConditionSettingDialog::netOnEvent(int event, std::uint32_t player) {
  if (m_bNetEnded || (event != kConditionEventSessionLost && event != kConditionEventPlayerLeft)) return;
  m_bNetEnded = true;
  // The dialog stays the listener until it closes and the session is left: the session's loss may
  // reach this machine only while the box is read, and with nobody listening the main window would
  // tell the player of it a second time. Later events find the dialog ended and are dropped.
  if (event == kConditionEventSessionLost) {
    getWindowContext().showMessageBox(m_hWnd, "ホストとの接続が失われました。", "注意", MB_OK);
    PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
    return;
  }
  m_pNet->reportLineCut(player, "対戦を終了します。");
  PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
}

void KRVCConditionSettingDialog::netOpenRuleSettings() {
  const bool editable = m_pNet->isHost() && !m_bHostSetsRemainingSides && !m_bResumed && m_pNet->getLocalState() == 1;
  KRVCRuleValues copy = m_game.getRuleValues();
  KRVCRuleSettingDialog rules(this, m_game, copy, editable);
  rules.create();
  if (!editable || rules.getResult() != 1) return;
  m_game.getRuleValues() = rules.m_rules;
  m_pNet->sendRules(m_game.getRuleValues());
}

void KRVCConditionSettingDialog::netClosing() {
  m_pNet->setListener(nullptr);
  if (m_bResumed) {
    // A side withdrawn from a resumed game is played by the computer until it gives up at the
    // first minute.
    for (int s = 0; s < KRVCGame::kCountries; ++s)
      if (sideEntryStates()[s] == SideEntryWithdrawn) m_game.getCountry(s).m_control = KRVCCountry::Computer;
  } else {
    clearSideEntryStates();
  }
}
