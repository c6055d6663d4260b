// Failures of the DirectSound wrapper; the sound manager decides what they mean.
#pragma once

#include "framework/base/error.h"

class qkCDirectSoundError : public qkCError {
 public:
  enum Code { CreateFailed = 0, BufferFailed = 4, LibraryMissing = 5 };
  explicit qkCDirectSoundError(int code, const char* message = nullptr) : qkCError(code, message) {}
  int report(HWND owner, const char* text = nullptr) override;
  static const char* textOf(int code);
};
