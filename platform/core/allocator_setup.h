// How the C library's allocator serves a program's threads.
#pragma once

namespace platform {

// Called first thing in main, before any thread starts. The allocator gives every thread that
// allocates at the same time as another an arena of its own, up to eight per core, and memory
// freed in one arena is never used for another thread's blocks: with the game's tick, think,
// search and drawing threads each arena keeps its own high-water mark, a megabyte or more of
// resident memory in all. Two arenas let the threads that allocate at once go on without waiting
// for each other (the minute's work allocates little) while the freed blocks are reused.
void limitAllocatorArenas();

}  // namespace platform
