// The relays: one small method per request that code on any thread makes of the panel, the map
// window, the chat window or a floating window. Each only posts, so the windows stay on their own
// thread; a window that is not open misses the message. The floating windows are reached by their
// handles, never their objects, which their thread deletes when it closes them.
#include "network/ui/chat_line_record.h"
#include "platform/net/dplay.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "world/model/game.h"

namespace {

// A null object or one without a window drops the message, and the caller is not told. Relays that
// must know whether it was queued use the handle overload below.
void postTo(const qkCWindow* window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && window->getHandle()) PostMessageA(window->getHandle(), message, wParam, lParam);
}

// True only when the message was really queued, which postChatText relies on to decide who frees
// its record. The null test matters: PostMessageA takes a null window as a post to the calling
// thread's own queue and can succeed, so the message would count as delivered without reaching any
// window.
bool postTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return window != nullptr && PostMessageA(window, message, wParam, lParam);
}

}  // namespace

void KRVCMainWindow::postToChild(KRVCGameChild kind, UINT message, WPARAM wParam, LPARAM lParam) const {
  // The handle is loaded once, so the null test and the post see the same value even if the window
  // closes in between.
  postTo(m_childHandles[kind].load(), message, wParam, lParam);
}
void KRVCMainWindow::postToMap(UINT message, WPARAM wParam, LPARAM lParam) const { postTo(m_pMap, message, wParam, lParam); }
void KRVCMainWindow::postToPanel(UINT message, WPARAM wParam, LPARAM lParam) const { postTo(m_pPanel, message, wParam, lParam); }

void KRVCMainWindow::redrawPanel() { postToPanel(WM_PANEL_REDRAW); }
void KRVCMainWindow::redrawPanelViewFrame() { postToPanel(WM_PANEL_REDRAW_VIEW_FRAME); }
// A negative list survives the cast: -1 becomes a WPARAM with all bits set, which reads as -1
// again once cast back to int.
void KRVCMainWindow::showPanelTroop(int list, int troop) { postToPanel(WM_PANEL_SHOW_TROOP, static_cast<WPARAM>(list), troop); }
void KRVCMainWindow::refreshPanelTroop() { postToPanel(WM_PANEL_REFRESH_TROOP); }
void KRVCMainWindow::showPanelHex(int col, int row) { postToPanel(WM_PANEL_SHOW_HEX, static_cast<WPARAM>(col), row); }
void KRVCMainWindow::refreshPanelHex() { postToPanel(WM_PANEL_REFRESH_HEX); }
// Only the low byte of the flag travels: 1 stays 1, while 256 would arrive as 0.
void KRVCMainWindow::showPanelTerrainDefence(int flag) { postToPanel(WM_PANEL_SHOW_DEFENCE, static_cast<std::uint8_t>(flag)); }
void KRVCMainWindow::refreshPanelSideButtons() { postToPanel(WM_PANEL_REFRESH_SIDES); }
void KRVCMainWindow::refreshPanelClock() { postToPanel(WM_PANEL_REFRESH_CLOCK); }
void KRVCMainWindow::refreshPanel() {
  // Takes two hops: the main window handles this by calling refreshPanelClock, which posts on to
  // the panel.
  if (getHandle()) PostMessageA(getHandle(), WM_MAIN_REFRESH_PANEL, 0, 0);
}
void KRVCMainWindow::refreshPanelPauseButton() {
  // Goes through the main window because its handler also rewrites the title, which carries the
  // paused mark, before it posts the button's refresh to the panel.
  if (getHandle()) PostMessageA(getHandle(), WM_MAIN_PAUSE_SHOWN, 0, 0);
}

// Unlike the relays around it, this asks the panel object directly and has its answer on return.
// Both values are -1 when there is no panel.
void KRVCMainWindow::getPanelTroop(int& list, int& troop) const {
  list = -1;
  troop = -1;
  if (m_pPanel) m_pPanel->getShownTroop(list, troop);
}

void KRVCMainWindow::postTroopCommand(int code, int fast, int intercept) {
  // Packs two bytes into one LPARAM: fast in bits 0 to 7, intercept in bits 16 to 23. With both 1
  // the value is 65536 + 1 = 65537. Narrowing each to a byte first keeps one from spilling into
  // the other.
  const LPARAM flags = static_cast<LPARAM>(static_cast<std::uint8_t>(intercept)) * 65536 + static_cast<std::uint8_t>(fast);
  postToMap(WM_MAP_TROOP_COMMAND, static_cast<WPARAM>(code), flags);
}

void KRVCMainWindow::postAutoMove(int stance) { postToMap(WM_MAP_AUTO_MOVE, static_cast<WPARAM>(stance)); }
void KRVCMainWindow::cancelMapRoute() { postToMap(WM_MAP_CANCEL_ROUTE); }
void KRVCMainWindow::postBuildingCommand(WPARAM wParam, LPARAM lParam) { postToMap(WM_MAP_BUILDING_COMMAND, wParam, lParam); }

void KRVCMainWindow::showTroopEverywhere(int list, int troop) {
  showPanelTroop(list, troop);
  // A troop that is not found leaves the panel's hex as it was; the other messages are still
  // posted.
  if (const KRVCTroop* t = m_world.findTroop(list, troop)) showPanelHex(t->m_col, t->m_row);
  showPanelTerrainDefence(1);
  postToMap(WM_MAP_SELECT_TROOP, static_cast<WPARAM>(list), troop);
}

void KRVCMainWindow::refreshTroopList() { postToChild(KRVCChildTroopList, WM_CHILD_REFRESH); }

void KRVCMainWindow::refreshCountryInfo() {
  postToChild(KRVCChildCountryInfo, WM_CHILD_REFRESH);
  postToPanel(WM_PANEL_REFRESH_CLOCK);
}

void KRVCMainWindow::refreshConditionInfo() { postToChild(KRVCChildConditionInfo, WM_CHILD_REFRESH); }
void KRVCMainWindow::refreshHistory() { postToChild(KRVCChildHistory, WM_CHILD_REFRESH); }

void KRVCMainWindow::refreshAllViews() {
  // WM_NULL asks nothing of the production window; it only passes through its message queue.
  postTo(m_productionHandle.load(), WM_NULL, 0, 0);
  refreshTroopList();
  refreshPanelHex();
  showPanelTerrainDefence(1);
  refreshPanelTroop();
  postToPanel(WM_PANEL_REFRESH_SIDES);
  postToPanel(WM_PANEL_REDRAW);
  postToChild(KRVCChildCountryInfo, WM_CHILD_REFRESH);
  postToChild(KRVCChildConditionInfo, WM_CHILD_REFRESH);
  refreshHistory();
  postToMap(WM_MAP_RECHECK_ORDER);
}

void KRVCMainWindow::postChatText(WPARAM wParam, const char* text, std::uint8_t flag) {
  // The chat window takes the record over; a line it will not get is freed here.
  auto* record = KRVCChatLineRecord::make(text, flag);
  // After a successful post the record must not be touched here, as the chat window's thread may
  // already have freed it.
  if (!postTo(m_chatHandle.load(), WM_CHAT_ADD_LINE, wParam, reinterpret_cast<LPARAM>(record))) delete record;
}

int KRVCMainWindow::addChatLine(const void* player, const char* text) {
  // Posted like any line, so that the chat window's records stay on its own thread.
  const DPID id = player ? *static_cast<const DPID*>(player) : 0;
  postChatText(static_cast<WPARAM>(id), text, 2);
  // Tells whether a chat window is open now, from a fresh load, not whether the line was queued.
  return m_chatHandle.load() != nullptr ? 1 : 0;
}

void KRVCMainWindow::showChatSideMarks() { postTo(m_chatHandle.load(), WM_CHAT_MARK_SIDES, 0, 0); }
void KRVCMainWindow::updateChatMembers() { postTo(m_chatHandle.load(), WM_CHAT_UPDATE_MEMBERS, 0, 0); }
void KRVCMainWindow::removeChatMember(int slot) { postTo(m_chatHandle.load(), WM_CHAT_REMOVE_MEMBER, static_cast<WPARAM>(slot), 0); }
void KRVCMainWindow::repaintChatLog() { postTo(m_chatHandle.load(), WM_CHAT_REPAINT_LOG, 0, 0); }
void KRVCMainWindow::repaintChatMembers() { postTo(m_chatHandle.load(), WM_CHAT_REPAINT_MEMBERS, 0, 0); }
void KRVCMainWindow::showChatPlayerMarks() { postTo(m_chatHandle.load(), WM_CHAT_MARK_PLAYERS, 0, 0); }
