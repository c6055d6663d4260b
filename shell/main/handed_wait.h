// A game-thread wait handed to the main window's thread: the window signals it once, and the game
// thread withdraws it before its event goes out of scope, whichever comes first. Both happen under
// one lock, so a window that signals after the game thread gave up its wait finds nothing to set.
#pragma once

#include <mutex>

class qkCEvent;

class KRVCHandedWait {
 public:
  // A later event replaces one not yet signalled.
  void hand(qkCEvent* event);
  // Sets the event handed, if any, and forgets it.
  void signal();
  // Forgets the event if it is still this one.
  void withdraw(qkCEvent* event);
  bool isHanded();

 private:
  std::mutex m_lock;
  qkCEvent* m_event = nullptr;
};

// The game thread's waits while the end report and the income report show.
KRVCHandedWait& endReportWait();
KRVCHandedWait& incomeWait();
