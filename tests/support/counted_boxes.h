// Notes every message box shown while it lives with the open-dialog count it was shown under, and
// answers each with a chosen button: whether a box is counted as the game counts its open dialogs.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/message_box.h"

struct CountedBox {
  std::string text;  // CP932, as shown
  int openDialogs;   // the count while the box was up
};

class CountedBoxes {
 public:
  CountedBoxes(std::function<int()> openDialogs, int answer) {
    m_previous = platform::setMessageBoxHandler([this, openDialogs = std::move(openDialogs), answer](HWND, const char* text, const char*, UINT) {
      std::lock_guard<std::mutex> guard(m_lock);
      m_boxes.push_back({text, openDialogs()});
      return answer;
    });
  }
  ~CountedBoxes() { platform::setMessageBoxHandler(m_previous); }
  CountedBoxes(const CountedBoxes&) = delete;
  CountedBoxes& operator=(const CountedBoxes&) = delete;

  std::vector<CountedBox> boxes() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_boxes;
  }

 private:
  mutable std::mutex m_lock;
  std::vector<CountedBox> m_boxes;
  platform::MessageBoxHandler m_previous;
};
