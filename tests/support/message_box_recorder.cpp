/*
 * Takes over the message box handler for the object's lifetime, noting each box and answering it
 * at once; one lock guards both the notes and the answer.
 */
#include "tests/support/message_box_recorder.h"

MessageBoxRecorder::MessageBoxRecorder(int answer) : m_answer(answer) {
  m_previous = platform::setMessageBoxHandler([this](HWND owner, const char* text, const char* caption, UINT type) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_boxes.push_back({owner, text, caption, type});
    return m_answer;
  });
}

// The handler holds this object's address, so it is replaced before the members go.
MessageBoxRecorder::~MessageBoxRecorder() { platform::setMessageBoxHandler(m_previous); }

void MessageBoxRecorder::setAnswer(int answer) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_answer = answer;
}

std::vector<RecordedBox> MessageBoxRecorder::boxes() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_boxes;
}
