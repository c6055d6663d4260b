/*
 * Prints a printf-style finding to stderr, then the id of the thread that met it and its call
 * stack, and aborts, so the process stops at the point of detection.
 */
#include "world/search/stale_cache_report.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

void reportStaleCache(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::ostringstream thread;
  thread << std::this_thread::get_id();
  std::fprintf(stderr, "  found on thread %s, in:\n", thread.str().c_str());
  // The trace below goes to the descriptor directly, past stdio, so flushing first keeps the
  // output in order.
  std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's trace names the functions and lines.
  __sanitizer_print_stack_trace();
#else
  void* calls[64];
  backtrace_symbols_fd(calls, backtrace(calls, 64), STDERR_FILENO);
#endif
  std::abort();
}
