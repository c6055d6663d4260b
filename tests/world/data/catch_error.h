// Runs f and returns the code of the framework error it throws (deleting it), or -1 for none.
#pragma once

#include "framework/base/error.h"

template <typename F>
int thrownErrorCode(F f) {
  try {
    f();
  } catch (qkCError* error) {
    int code = error->getCode();
    delete error;
    return code;
  }
  return -1;
}
