// Failures of the session wrapper.
#pragma once

#include "framework/base/error.h"

// Adds the session wrapper's failure codes to the base error and reuses its constructors; a new
// code also needs a case in textOf to get its own message.
class qkCDirectPlayError : public qkCError {
 public:
  enum Code {
    LobbyCreate = 0,
    LobbyRelease = 1,
    LobbyConnect = 2,
    PlayerCreate = 3,
    DirectPlay3Create = 4,
    DirectPlayCreate = 5,
    SessionCreate = 6,
    SessionOpen = 7,
    PlayerDestroy = 8,
    GroupCreate = 9,
    GroupAddPlayer = 10,
  };
  using qkCError::qkCError;
  int report(HWND owner, const char* text = nullptr) override;
  static const char* textOf(int code);
};
