#include "network/ui/net_dialog_common.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "framework/base/ini_key.h"
#include "network/dplay.h"
#include "network/net_shell.h"
#include "network/net_thread.h"
#include "platform/controls/controls.h"
#include "platform/ui/dialog.h"
#include "platform/core/message_box.h"
#include "platform/core/timer.h"
#include "windows/common/window_context.h"
#include "world/model/game.h"

namespace {

std::atomic<HWND> g_currentDialog{nullptr};
std::atomic<int> g_chatBox{0};

// Cuts a CP932 text to at most max bytes without splitting a double-byte character.
std::string cutText(const std::string& text, std::size_t max) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t width = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
    if (i + width > max) break;
    i += width;
  }
  return text.substr(0, i);
}

std::string readSetting(const char* key, std::string fallback) {
  qkCIniKey{"Environment", key}.readString(fallback);
  return fallback;
}

}  // namespace

void registerSessionDialogTemplate(int templateId, const char* caption, short height,
                                   std::vector<platform::ui::DialogItemTemplate> items) {
  if (platform::ui::findDialogTemplate(MAKEINTRESOURCEA(templateId))) return;
  platform::ui::DialogTemplate t;
  t.caption = caption;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.cx = 292;
  t.cy = height;
  t.items = std::move(items);
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(templateId), t);
}

int showNetBox(HWND owner, const char* text, const char* caption, UINT type) {
  KRVCGame* world = getGame();
  if (world) world->addOpenDialog(1);
  const int answer = MessageBoxA(owner, text, caption, type);
  if (world) world->addOpenDialog(-1);
  return answer;
}

std::string netVersionText() {
  const int version = KRVCGame::getProgramVersion();
  char text[64];
  std::snprintf(text, sizeof text, "現在のバージョン %d.%02dc", version / 100, version % 100);
  return text;
}

int participantSlotOfRow(const KRVCNetPlayerTable& table, int row, bool readyOnly) {
  if (row < 0) return -1;
  int shown = 0;
  for (int i = 0; i < KRVCNetPlayerTable::kSlots; ++i) {
    const KRVCNetPlayerTable::Slot* slot = table.slotAt(i);
    if (!slot->isUsed() || (readyOnly && !table.isReady(i))) continue;
    if (shown++ == row) return i;
  }
  return -1;
}

void fillParticipantList(HWND list, const KRVCNetPlayerTable& table, bool readyOnly) {
  if (list == nullptr) return;
  const LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < KRVCNetPlayerTable::kSlots; ++i) {
    if (!table.slotAt(i)->isUsed() || (readyOnly && !table.isReady(i))) continue;
    std::string name;
    table.getSlotName(i, name);
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  if (selected >= 0) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void refuseSelectedParticipant(HWND dialog, HWND list, DPlay& session, bool readyOnly) {
  KRVCNetPlayerTable& table = session.table();
  const int row = list ? static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0)) : -1;
  const int index = participantSlotOfRow(table, row, readyOnly);
  if (index < 0) {
    showNetBox(dialog, "参加拒否するプレイヤーが選択されていません。");
    return;
  }
  const KRVCNetPlayerSlot slot = table.slotAt(index)->copy();
  if (slot.playerId == table.hostId.load()) {
    showNetBox(dialog, "ホストを参加拒否する事はできません。");
    return;
  }
  const std::string question = slot.name + "さんを参加拒否します。";
  if (showNetBox(dialog, question.c_str(), "注意", MB_YESNO) != IDYES) return;
  if (std::shared_ptr<KRVCNetThread> thread = session.shareThread()) thread->refusePlayer(slot.playerId);
}

std::string readHostNameSetting() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
  return cutText(readSetting("HostName", host), 16);
}

void writeHostNameSetting(const std::string& name) { qkCIniKey{"Environment", "HostName"}.writeString(name.c_str()); }

std::string readPlayerNameSetting() {
  const char* user = std::getenv("USER");
  return cutText(readSetting("PlayerName", user ? user : ""), 12);
}

void writePlayerNameSetting(const std::string& name) { qkCIniKey{"Environment", "PlayerName"}.writeString(name.c_str()); }

std::string readJoinAddressSetting() { return readSetting("JoinAddress", "127.0.0.1"); }

void writeJoinAddressSetting(const std::string& addresses) {
  qkCIniKey{"Environment", "JoinAddress"}.writeString(addresses.c_str());
}

void setCurrentNetDialog(HWND dialog, int chatBoxId) {
  g_chatBox = chatBoxId;
  g_currentDialog = dialog;
}

void clearCurrentNetDialog(HWND dialog) {
  HWND expected = dialog;
  g_currentDialog.compare_exchange_strong(expected, nullptr);
}

void uncheckNetDialogChatBox() {
  if (HWND dialog = g_currentDialog.load()) SendMessageA(GetDlgItem(dialog, g_chatBox.load()), BM_SETCHECK, BST_UNCHECKED, 0);
}

void turnAwayPlayer(DPlay& session, HWND owner, KRVCNetPlayerTable::Slot& slot, DWORD player, bool mismatch) {
  const std::string name = slot.getName();
  std::string box;
  if (mismatch) {
    box = "ゲームのバージョンが異なるため、<" + name + ">さんは参加できませんでした。";
    session.shell().addChatLine(0, box);
    if (std::shared_ptr<KRVCNetThread> thread = session.shareThread()) thread->sendVersionMismatch(player);
  } else {
    session.shell().addChatLine(player, "さんのゲーム参加を拒否しました。");
    box = name + "さんのゲーム参加を拒否しました。";
  }
  slot.slotNumber = -1;
  slot.setName("");
  slot.side = KRVCNetPlayerSlot::kNoSide;
  showNetBox(owner, box.c_str());
}

namespace {
constexpr UINT_PTR kSessionTimer = 1;
}  // namespace

KRVCNetSessionDialog::KRVCNetSessionDialog(int templateId, qkCWindow* parent, DPlay& session)
    : qkCModalDialog(templateId, parent, nullptr), m_session(session) {
  if (KRVCGame* game = getGame()) game->addOpenDialog(1);
}

KRVCNetSessionDialog::~KRVCNetSessionDialog() {
  if (KRVCGame* game = getGame()) game->addOpenDialog(-1);
}

void KRVCNetSessionDialog::startTimer() {
  m_nTimer = SetTimer(m_hWnd, kSessionTimer, 1000, nullptr);
  onTimer();
}

void KRVCNetSessionDialog::stopTimer() {
  if (m_nTimer) KillTimer(m_hWnd, kSessionTimer);
  m_nTimer = 0;
}

int KRVCNetSessionDialog::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_TIMER:
      if (msg.wParam != kSessionTimer) return 0;
      onTimer();
      return 1;
    case WM_NET_EVENT:
      onNetEvent(static_cast<int>(msg.wParam), static_cast<DPID>(msg.lParam));
      return 1;
    case WM_CLOSE:
      finish(0);
      return 1;
    case WM_DESTROY:
      clearCurrentNetDialog(m_hWnd);
      stopTimer();
      onDestroyed();
      return 0;
    default: return qkCModalDialog::onMessage(msg);
  }
}
