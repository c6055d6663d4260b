// The host's transfer of a map or saved game with its progress: it goes to every participant at its
// pace from a thread of its own, while a small modal window shows how far it has come, so that the
// interface thread keeps drawing and answering for the seconds a large file takes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "framework/dialog/dialog.h"

class KRVCNetThread;

inline constexpr int KRVC_DLG_NET_SEND = 137;

class KRVCNetSendDialog : public qkCModalDialog {
 public:
  enum Control { kText = 1060, kProgress = 1061 };

  KRVCNetSendDialog(qkCWindow* parent, std::shared_ptr<KRVCNetThread> thread, std::vector<std::uint8_t> image,
                    bool savedGame = false);
  ~KRVCNetSendDialog() override;
  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  // Whether the sending began (the window was shown); the map to send.
  bool started() const { return m_started; }
  const std::vector<std::uint8_t>& image() const { return m_image; }

 private:
  void showProgress();

  std::shared_ptr<KRVCNetThread> m_thread;
  std::vector<std::uint8_t> m_image;
  bool m_savedGame = false;
  std::thread m_sender;
  bool m_started = false;
  std::atomic<std::size_t> m_sent{0};
  std::atomic<std::size_t> m_count{0};
};

// Sends the map file as KRVCNetThread::sendMapFile does, showing the progress above parent. Throws
// the file's error (before anything is sent) as sendMapFile does.
void sendMapFileShowingProgress(qkCWindow* parent, const std::shared_ptr<KRVCNetThread>& thread, const char* path);
// The same for a saved game, as KRVCNetThread::sendSavedGame sends it.
void sendSavedGameShowingProgress(qkCWindow* parent, const std::shared_ptr<KRVCNetThread>& thread, const char* path);
