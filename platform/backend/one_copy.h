// One running copy of a program, checked before the program makes any window: a later copy that
// finds the lock held hands over to the running one and ends without a window of its own, so the
// display's focus stays where it was.
#pragma once

namespace platform::backend {

// Whether another process holds the named mutex of that name (the program's one-copy lock) across
// processes. Takes nothing: the lock is left for the program's own CreateMutexA. False when locks
// do not reach across processes.
bool anotherCopyHoldsLock(const char* name);

}  // namespace platform::backend
