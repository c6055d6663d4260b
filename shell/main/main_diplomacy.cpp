// The main window's side of diplomacy: proposing, answering and reporting alliances, surrender and
// the change of players.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/clock/game_thread.h"
#include "network/dplay.h"
#include "network/net_player_table.h"
#include "network/net_thread.h"
#include "platform/core/message_box.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "world/model/game.h"

namespace {

constexpr int kDayMinutes = 1440;

bool isSideInPlay(const KRVCGame& world, int side) { return side >= 0 && side < KRVCGame::kCountries && world.isCountryAlive(side); }

// The two values that name a side in the messages: a joined player's name and "さん", else the
// side's name and "陣営" (or the given pair of endings).
struct SideName {
  std::string first;
  const char* second;
};

SideName nameOf(const KRVCGame& world, int side, const char* playerEnding = "さん", const char* sideEnding = "陣営") {
  if (world.isNetworkGame()) {
    KRVCNetPlayerTable& table = netPlayerTable();
    if (KRVCNetPlayerTable::Slot* slot = table.findSideSlot(side)) {
      for (int i = 0; i < KRVCNetPlayerTable::kSlots; ++i) {
        if (table.slotAt(i) != slot) continue;
        SideName name{"", playerEnding};
        table.getSlotName(i, name.first);
        return name;
      }
    }
  }
  const KRVCCountry& country = world.getCountry(side);
  return {std::string(country.m_name, strnlen(country.m_name, sizeof country.m_name)), sideEnding};
}

std::string format(const char* pattern, const SideName& a) {
  char text[512];
  std::snprintf(text, sizeof text, pattern, a.first.c_str(), a.second);
  return text;
}

std::string format(const char* pattern, const SideName& a, const SideName& b) {
  char text[512];
  std::snprintf(text, sizeof text, pattern, a.first.c_str(), a.second, b.first.c_str(), b.second);
  return text;
}

int countSidesInPlay(const KRVCGame& world) {
  int n = 0;
  for (int s = 0; s < KRVCGame::kCountries; ++s) n += world.isCountryAlive(s) ? 1 : 0;
  return n;
}

}  // namespace

void KRVCMainWindow::proposeAlliance(int side) {
  if (countSidesInPlay(m_world) <= 2) return;
  const SideName target = nameOf(m_world, side);
  if (showMessageBox(m_hWnd, format("<%s>%sに同盟の締結を申し込みます。\nよろしいですか？", target).c_str(), "確認", MB_YESNO) != IDYES)
    return;
  if (!isSideInPlay(m_world, side)) {
    showMessageBox(m_hWnd, format("<%s>%sは滅亡しているため、同盟を締結できませんでした。", target).c_str(), "確認", MB_OK);
    return;
  }
  sendAllianceProposal(KRVCGame::Conclude, side, format("既に<%s>%sとの同盟に関する手続きは行われました。", target));
}

void KRVCMainWindow::proposeAllianceBreak(int side) {
  const SideName target = nameOf(m_world, side);
  if (showMessageBox(m_hWnd, format("<%s>%sとの同盟を破棄します。\nよろしいですか？", target).c_str(), "確認", MB_YESNO) != IDYES)
    return;
  if (!isSideInPlay(m_world, side)) {
    showMessageBox(m_hWnd, format("<%s>%sは滅亡しているため、同盟に関する手続きは行われました。", target).c_str(), "確認", MB_OK);
    return;
  }
  sendAllianceProposal(KRVCGame::Dissolve, side, format("既に<%s>%sとの同盟に関する手続きは行われました。", target));
}

void KRVCMainWindow::sendAllianceProposal(int kind, int side, const std::string& alreadyDone) {
  const int last = m_world.getGameStatus().m_allianceTimes[side];
  if (last != -1 && m_world.getGameStatus().m_clock < last + kDayMinutes) {
    showMessageBox(m_hWnd, alreadyDone.c_str(), "確認", MB_OK);
    return;
  }
  requestAlliance(kind, m_world.getLocalCountry(), side);
  m_world.localRequests() = static_cast<std::uint16_t>(1u << side);
}

bool KRVCMainWindow::allianceRequestHoldsClock() const {
  // In a network game the answer comes with the orders of the next minute, which a held clock
  // never begins: the proposal must not hold it there, or proposer and peers wait on each other.
  return m_world.localRequests() != 0 && !m_world.isNetworkGame();
}

void KRVCMainWindow::onAllianceBusy(int side) {
  if (side < 0 || side >= KRVCGame::kCountries) return;
  const KRVCCountry& country = m_world.getCountry(side);
  char text[256];
  std::snprintf(text, sizeof text, "%s陣営は他陣営と交渉中です。\n申し込みを取り消します。",
                std::string(country.m_name, strnlen(country.m_name, sizeof country.m_name)).c_str());
  showMessageBox(m_hWnd, text, "報告", MB_OK);
  m_world.localRequests() &= static_cast<std::uint16_t>(~(1u << side));
}

void KRVCMainWindow::onAllianceRequest(bool conclude, int proposer) {
  if (proposer < 0 || proposer >= KRVCGame::kCountries) return;
  const int kind = conclude ? KRVCGame::Conclude : KRVCGame::Dissolve;
  const bool joined = m_world.isNetworkGame() && netPlayerTable().findSideSlot(proposer) != nullptr;
  if (joined && !isSideInPlay(m_world, proposer)) {
    // A side that is out can no longer ally; breaking with it is simply granted.
    answerAlliance(kind, proposer, m_world.getLocalCountry(), !conclude);
    return;
  }
  m_world.getGameStatus().m_allianceTimes[proposer] = m_world.getGameStatus().m_clock;
  const SideName from = nameOf(m_world, proposer);
  const char* question = conclude ? "<%s>%sから同盟締結の申し込みがありました。\n同盟締結を行いますか？"
                                  : "<%s>%sから同盟破棄の申し込みがありました。\n同盟破棄を行いますか？";
  const bool accepted = showMessageBox(m_hWnd, format(question, from).c_str(), "確認", MB_YESNO) == IDYES;
  answerAlliance(kind, proposer, m_world.getLocalCountry(), accepted);
}

void KRVCMainWindow::onAllianceResult(bool conclude, int proposer, int target) {
  if (proposer < 0 || proposer >= KRVCGame::kCountries || target < 0 || target >= KRVCGame::kCountries) return;
  const int current = m_world.getLocalCountry();
  const bool targetInPlay = isSideInPlay(m_world, target);
  std::string message;
  if (proposer == current) {
    const SideName to = nameOf(m_world, target, "さんとの", "陣営への");
    if (targetInPlay) {
      message = format(conclude ? "<%s>%s同盟締結の申し込みは受諾されました。" : "<%s>%s同盟を破棄しました。", to);
      m_world.localRequests() &= static_cast<std::uint16_t>(~(1u << target));
    } else {
      showMessageBox(m_hWnd, format("<%s>%sは滅亡しているため、同盟に関する手続きは行われました。", to).c_str(), "確認", MB_OK);
    }
  } else if (target == current && targetInPlay) {
    const SideName from = nameOf(m_world, proposer);
    message = format(conclude ? "<%s>%sからの同盟締結を受諾しました。" : "<%s>%sとの同盟が破棄されました。", from);
  } else if (targetInPlay && m_world.isRuleOn(KRVCRulePublicInformation)) {
    message = format(conclude ? "<%s>%sと<%s>%sの同盟が締結されました。" : "<%s>%sと<%s>%sの同盟が破棄されました。",
                     nameOf(m_world, proposer), nameOf(m_world, target));
  }
  redrawWholeMap();
  postToChild(KRVCChildCountryInfo, WM_CHILD_REFRESH);
  if (!message.empty()) showMessageBox(m_hWnd, message.c_str(), "報告", MB_OK);
}

void KRVCMainWindow::onAllianceRejected(bool conclude, int target) {
  if (target < 0 || target >= KRVCGame::kCountries) return;
  const SideName to = nameOf(m_world, target, "さん", "陣営");
  if (isSideInPlay(m_world, target)) {
    showMessageBox(m_hWnd,
                   format(conclude ? "<%s>%sへの同盟締結の申し込みは拒否されました。" : "<%s>%sへの同盟破棄の申し込みは拒否されました。", to).c_str(),
                   "報告", MB_OK);
    m_world.localRequests() &= static_cast<std::uint16_t>(~(1u << target));
  } else {
    showMessageBox(m_hWnd, format("<%s>%sは滅亡しているため、同盟に関する手続きは行われました。", to).c_str(), "確認", MB_OK);
  }
}

void KRVCMainWindow::surrenderSide(int side) {
  if (side < 0 || side >= KRVCGame::kCountries) return;
  // The computer players' pass of the minute reads the sides: it ends first, and the paused clock
  // starts no other before the player resumes.
  changeWorldAtRest({});
  m_world.setSaved(false);
  const KRVCCountry& country = m_world.getCountry(side);
  char text[256];
  std::snprintf(text, sizeof text, "%s陣営は降伏します。\nよろしいですか？",
                std::string(country.m_name, strnlen(country.m_name, sizeof country.m_name)).c_str());
  if (showMessageBox(m_hWnd, text, "確認", MB_YESNO) != IDYES) return;
  if (m_world.getGameStatus().m_gameOver != 0) return;
  if (m_world.isNetworkGame()) {
    // The host's next batch carries the surrender and every machine, this one too, takes the side
    // out at the start of the same minute: made here at once, it would split the worlds.
    if (KRVCGameThread* thread = m_world.getGameThread()) {
      thread->requestSurrender(side);
      thread->resumeClock();
    }
    return;
  }
  const int before = m_world.getLocalCountry();
  m_world.surrenderCountry(side);
  if (m_world.getLocalCountry() != before) followLocalSideAfterSurrender();
}

void KRVCMainWindow::onSideSurrendered(int side, bool localSideChanged) {
  if (side >= 0 && side < KRVCGame::kCountries) {
    m_world.localRequests() &= static_cast<std::uint16_t>(~(1u << side));
    m_world.showSurrenderNotice(side);
    if (localSideChanged) followLocalSideAfterSurrender();
  }
  if (KRVCGameThread* thread = m_world.getGameThread()) thread->finishSurrender(side);
}

void KRVCMainWindow::followLocalSideAfterSurrender() {
  onSideChanged();
  postToPanel(WM_PANEL_REFRESH_SIDES);
  postToTool(WM_TOOL_REFRESH_SIDE_BUTTONS);
  refreshConditionInfo();
}

void KRVCMainWindow::changePlayer() {
  // The computer players' pass of the minute reads the sides the dialog and the planning change: it
  // ends first, and the paused clock starts no other before the player resumes.
  changeWorldAtRest({});
  m_world.setSaved(false);
  // The change-player dialog comes with the side information windows; the menu item is greyed
  // until it is registered, so this runs only with it. A cancelled dialog changed nothing.
  if (g_changePlayerRunner == nullptr || !g_changePlayerRunner(*this)) return;
  if (m_world.getGameStatus().m_clock == 0 && m_world.isRuleOn(KRVCRuleProduction)) {
    KRVCGameThread* thread = m_world.getGameThread();
    KRVCThinkProcedures* ai = thread ? thread->thinkProcedures() : nullptr;
    for (int s = 0; s < KRVCGame::kCountries && ai; ++s) {
      const KRVCCountry& c = m_world.getCountry(s);
      if (!m_world.isCountryAlive(s) || c.m_control != KRVCCountry::Computer || c.m_money <= 100) continue;
      if (m_world.countLiveTroops(s) == 0) ai->planProduction(m_world, s);
    }
  }
  m_world.selectLocalCountry();
  m_world.updateViewerMasks();
  m_world.updateSupplyLines();
  redrawWholeMap();
  followLocalSideInChildren();
  postToChild(KRVCChildCountryInfo, WM_CHILD_REFRESH);
  postToPanel(WM_PANEL_REDRAW);
  postToPanel(WM_PANEL_REFRESH_CLOCK);
  postToPanel(WM_PANEL_REFRESH_SIDES);
  refreshHistory();
  postToTool(WM_TOOL_REFRESH_SIDE_BUTTONS);
  refreshConditionInfo();
}
