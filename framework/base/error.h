// Framework failures are thrown as heap objects of this family, by pointer. The catcher decides
// whether to tell the user (report) and then deletes the object.
#pragma once

#include <string>

#include "platform/core/win_types.h"

class qkCCharBuffer;

class qkCError {
 public:
  qkCError(int code, const qkCCharBuffer* message);
  qkCError(int code, const char* message);
  virtual ~qkCError() = default;

  // Shows a message box owned by owner (or the main window when owner is null) with text and the
  // message as caption; returns the box's result.
  virtual int report(HWND owner, const char* text);

  int getCode() const { return m_nCode; }
  const std::string& getMessage() const { return m_message; }

  // A report of an error without message shows an empty caption (the game's form), or with this
  // set the system's default caption (the map editor's form).
  static void useSystemCaptionWithoutMessage(bool use);

 protected:
  std::string m_message;
  int m_nCode;
};

// Failures of files and everything read or written through them.
class qkCFileError : public qkCError {
 public:
  enum Code { Open = 0, Read = 1, Write = 2, Seek = 3, Close = 4, Other = 5 };
  using qkCError::qkCError;
  int report(HWND owner, const char* text = nullptr) override;
  static const char* textOf(int code);
};
