// The host's map goes out at its pace (a pause after every chunk, seconds for a large map) from a
// thread of its own: the interface thread goes on answering and shows how far the transfer has come.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "framework/app/application.h"
#include "network/dplay.h"
#include "network/net_player_table.h"
#include "network/net_thread.h"
#include "network/ui/net_send_dialog.h"
#include "platform/backend/compositor.h"
#include "platform/core/message_queue.h"
#include "shell/main/main_window.h"
#include "tests/network/session_members.h"
#include "tests/network/ui/program_steps.h"
#include "tests/support/step_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

class NetMapSend : public NetDialogs {};

// Sends a file of two hundred chunks (two seconds at the pace) as the host's file command does,
// and checks that it went at its pace while the interface thread showed how far it had come.
void sendAtThePaceShowingProgress(bool savedGame) {
  qkCApplication app;
  TempDir dir;
  constexpr std::size_t kChunks = 200;
  const std::string path = dir.file(savedGame ? "large.rkn" : "large.krm");
  TempDir::writeFile(path, std::string(kChunks * kNetChunkData, 'm'));
  KRVCNetPlayerTable table;
  DPlay session{table};
  hostTestSession(session, table, KRVCNetPlayerBytes{}, "host");
  const std::string sending = savedGame ? "セーブデータを送信しています" : "マップを送信しています";
  const char* caption = savedGame ? "セーブデータ送信中" : "マップ送信中";
  std::atomic<bool> sent{false};
  std::string midway;
  Clock::duration took{};
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runPosted([&, window] {
      const auto start = Clock::now();
      if (savedGame) sendSavedGameShowingProgress(window, session.shareThread(), path.c_str());
      else sendMapFileShowingProgress(window, session.shareThread(), path.c_str());
      took = Clock::now() - start;
      sent = true;
    });
    // Steps run only while the interface thread takes messages: during the transfer, inside the
    // progress window's loop.
    runUntil([&] {
      if (sent) return true;
      HWND progress = findDialog(caption);
      if (progress == nullptr) return false;
      const std::string text = itemText(progress, KRVCNetSendDialog::kText);
      if (text.rfind(sending, 0) != 0 || text == sending + " 0%" || text == sending + " 100%") return false;
      midway = text;
      if (!savedGame) platform::backend::writeWindowPng(progress, picturePath("map-send-progress.png"));
      return true;
    });
    runUntil([&] { return sent.load(); });
    runInLoop([window] { PostMessageA(window->getHandle(), WM_CLOSE, 0, 0); });
  });
  EXPECT_FALSE(midway.empty()) << "the interface thread took no message while the file was sent";
  EXPECT_TRUE(sent.load());
  // Still paced: no faster than a pause after every chunk allows.
  EXPECT_GE(took, std::chrono::milliseconds(KRVCNetThread::kTransferChunkPause * kChunks));
  EXPECT_EQ(table.dataReady.load(), 1);
  EXPECT_EQ(table.savedGame.load(), savedGame ? 1 : 0);
  EXPECT_EQ(table.phase.load(), NETPHASE_CONDITIONS);
  session.stop();
}

}  // namespace

TEST_F(NetMapSend, AMapIsSentAtItsPaceWhileTheInterfaceThreadShowsItsProgress) {
  sendAtThePaceShowingProgress(false);
}

// A saved game is as large as a map and more: it goes at the same pace, as a line that keeps up with
// the one keeps up with the other.
TEST_F(NetMapSend, ASavedGameIsSentAtThePaceOfAMapWhileTheInterfaceThreadShowsItsProgress) {
  sendAtThePaceShowingProgress(true);
}
