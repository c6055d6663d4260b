#include "platform/core/allocator_setup.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// The arenas the allocator has made so far, as its own report lists them.
[[maybe_unused]] int arenaCount() {
  // Into a file: the report holds the allocator's locks while it writes, so the stream it writes to
  // must not allocate.
  FILE* report = std::tmpfile();
  if (!report) return -1;
  malloc_info(0, report);
  std::string text;
  std::rewind(report);
  for (int c; (c = std::fgetc(report)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(report);
  int count = 0;
  for (std::size_t at = text.find("<heap nr="); at != std::string::npos; at = text.find("<heap nr=", at + 1)) ++count;
  return count;
}

TEST(AllocatorSetup, ThreadsAllocatingAtOnceShareTwoArenas) {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
  GTEST_SKIP() << "the sanitizers' allocator stands in for the C library's";
#else
  platform::limitAllocatorArenas();
  // Each thread takes an arena at its first allocation and holds a block until all have theirs.
  constexpr int kThreads = 8;
  std::atomic<int> holding{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      void* block = std::malloc(1000);
      holding.fetch_add(1);
      while (holding.load() < kThreads) std::this_thread::yield();
      std::free(block);
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_LE(arenaCount(), 2);
#endif
}

}  // namespace
