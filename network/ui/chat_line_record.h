// The record a chat line travels in, from the main window's relay on any thread to the chat window,
// which takes it over: one type for both ends, made by make and freed by delete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct KRVCChatLineRecord {
  static constexpr std::size_t kMaxText = 256;
  char text[kMaxText + 1] = {};
  std::uint8_t flag = 0;

  // At most kMaxText bytes of the text; a null text is an empty line.
  static KRVCChatLineRecord* make(const char* line, std::uint8_t flag) {
    auto* record = new KRVCChatLineRecord;
    if (line) std::strncpy(record->text, line, kMaxText);
    record->flag = flag;
    return record;
  }
};
