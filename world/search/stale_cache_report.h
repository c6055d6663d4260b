// The debug build's report of a cache of the searches found to disagree with what it stands for:
// the finding, the thread that found it and where, then an abort. A write that went unseen shows
// only now and then, and far from where it was made: the thread and the calls tell whose search
// met it.
#pragma once

[[noreturn]] void reportStaleCache(const char* format, ...) __attribute__((format(printf, 1, 2)));
