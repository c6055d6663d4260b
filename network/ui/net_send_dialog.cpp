/*
 * Reads a transfer file, then sends its bytes from a worker thread while a modal dialog on the
 * interface thread shows the percentage. onInitDialog starts the worker, whose progress callback
 * stores two atomic counters and posts a message; onMessage then redraws from the counters, so the
 * worker touches no control itself. The worker's last message makes onMessage join it and close
 * the dialog. If the worker was not started, the calling thread sends the same bytes without a
 * window.
 */
#include "network/ui/net_send_dialog.h"

#include <cstdio>
#include <utility>

#include "network/net_thread.h"
#include "platform/controls/controls.h"
#include "platform/core/message_queue.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "world/model/game.h"

namespace {

// Posted by the sending thread: a chunk went out; the transfer is over.
constexpr UINT WM_SEND_PROGRESS = WM_APP + 21;
constexpr UINT WM_SEND_DONE = WM_APP + 22;

// Called for each dialog, but only the first call registers; later ones find the template and
// return.
void registerTemplate() {
  if (platform::ui::findDialogTemplate(MAKEINTRESOURCEA(KRVC_DLG_NET_SEND))) return;
  platform::ui::DialogTemplate t;
  t.caption = "マップ送信中";
  // No close box: the participants wait for the whole map, which cannot be called back.
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
  t.cx = 180;
  t.cy = 44;
  t.items = {
      {WC_STATICA, "", KRVCNetSendDialog::kText, WS_VISIBLE | SS_CENTER, 0, 6, 6, 168, 10},
      {PROGRESS_CLASSA, "", KRVCNetSendDialog::kProgress, WS_VISIBLE | WS_BORDER, 0, 6, 22, 168, 12},
  };
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(KRVC_DLG_NET_SEND), t);
}

// The constructor adds 1 and the destructor takes it back. Without a game nothing is counted.
void countDialog(int delta) {
  if (KRVCGame* game = getGame()) game->addOpenDialog(delta);
}

}  // namespace

KRVCNetSendDialog::KRVCNetSendDialog(qkCWindow* parent, std::shared_ptr<KRVCNetThread> thread,
                                     std::vector<std::uint8_t> image, bool savedGame)
    : qkCModalDialog(KRVC_DLG_NET_SEND, parent, nullptr),
      m_thread(std::move(thread)),
      m_image(std::move(image)),
      m_savedGame(savedGame) {
  registerTemplate();
  countDialog(1);
}

KRVCNetSendDialog::~KRVCNetSendDialog() {
  // Only when the dialog could not be shown does the sender still run here.
  if (m_sender.joinable()) m_sender.join();
  countDialog(-1);
}

int KRVCNetSendDialog::onInitDialog() {
  if (m_savedGame) SetWindowTextA(m_hWnd, "セーブデータ送信中");
  SendDlgItemMessageA(m_hWnd, kProgress, PBM_SETRANGE32, 0, 100);
  showProgress();
  // The worker gets its own copy of the handle, so it does not read m_hWnd while the interface
  // thread may change it.
  HWND window = m_hWnd;
  m_started = true;
  m_sender = std::thread([this, window] {
    const KRVCNetThread::TransferProgress progress = [this, window](std::size_t sent, std::size_t count) {
      m_count = count;
      m_sent = sent;
      PostMessageA(window, WM_SEND_PROGRESS, 0, 0);
    };
    if (m_savedGame) m_thread->sendSavedGameImage(m_image, progress);
    else m_thread->sendMapImage(m_image, progress);
    // Posted after the last progress message from the same thread, so the bar is brought up to
    // date before the dialog closes.
    PostMessageA(window, WM_SEND_DONE, 0, 0);
  });
  return 1;
}

void KRVCNetSendDialog::showProgress() {
  const std::size_t count = m_count.load(), sent = m_sent.load();
  // Before the first chunk count is 0 and the division is skipped. Otherwise the fraction is cut
  // off: 3 of 8 gives 300 / 8 = 37.
  const int percent = count == 0 ? 0 : static_cast<int>(sent * 100 / count);
  SendDlgItemMessageA(m_hWnd, kProgress, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
  char text[64];
  std::snprintf(text, sizeof text, m_savedGame ? "セーブデータを送信しています %d%%" : "マップを送信しています %d%%", percent);
  SetDlgItemTextA(m_hWnd, kText, text);
}

int KRVCNetSendDialog::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_SEND_PROGRESS:
      showProgress();
      return 1;
    case WM_SEND_DONE:
      // Posting this message was the worker's last step, so the join is short, and the worker has
      // finished with m_image before the dialog goes.
      if (m_sender.joinable()) m_sender.join();
      setResult(1);
      destroy();
      return 1;
    // Swallowed, so a close request from elsewhere cannot end the dialog while the worker is
    // sending.
    case WM_CLOSE:
      return 1;
    default: return qkCModalDialog::onMessage(msg);
  }
}

int KRVCNetSendDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  // Enter and Escape do not end the transfer.
  if (id == IDOK || id == IDCANCEL) return 1;
  return qkCModalDialog::onCommand(msg, id, code);
}

namespace {

void sendShowingProgress(qkCWindow* parent, const std::shared_ptr<KRVCNetThread>& thread, const char* path, bool savedGame) {
  // Read before the dialog is made: if this throws, no window has appeared and no open dialog was
  // counted.
  std::vector<std::uint8_t> image = thread->readTransfer(path);
  KRVCNetSendDialog dialog(parent, thread, std::move(image), savedGame);
  dialog.create();
  // started() decides, not the dialog's result: once the worker has begun, sending here too would
  // give the participants the file twice.
  if (dialog.started()) return;
  // Without a window to show it in, the file goes on this thread.
  if (savedGame) thread->sendSavedGameImage(dialog.image(), {});
  else thread->sendMapImage(dialog.image(), {});
}

}  // namespace

void sendMapFileShowingProgress(qkCWindow* parent, const std::shared_ptr<KRVCNetThread>& thread, const char* path) {
  sendShowingProgress(parent, thread, path, false);
}

void sendSavedGameShowingProgress(qkCWindow* parent, const std::shared_ptr<KRVCNetThread>& thread, const char* path) {
  sendShowingProgress(parent, thread, path, true);
}
