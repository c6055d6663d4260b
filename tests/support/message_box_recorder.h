// Records every message box shown while it lives and answers each with a chosen button.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/core/message_box.h"

struct RecordedBox {
  HWND owner;
  std::string text;     // CP932, as shown
  std::string caption;  // CP932, as shown
  UINT type;
};

class MessageBoxRecorder {
 public:
  explicit MessageBoxRecorder(int answer = IDOK);
  ~MessageBoxRecorder();
  void setAnswer(int answer);
  std::vector<RecordedBox> boxes() const;

 private:
  mutable std::mutex m_lock;
  std::vector<RecordedBox> m_boxes;
  int m_answer;
  platform::MessageBoxHandler m_previous;
};
