// One running copy of a program: the copy that holds the program's named mutex listens for the
// request of a later copy to bring its window to the front; the later copy sends it and ends.
#pragma once

#include <functional>

namespace platform::ui {

// Listens (on a thread of its own) for requests to raise the top-level window of a class; the
// request names the class. Only once named mutexes reach across processes; otherwise nothing.
void listenForInstanceRequests(const char* mutexName);
void stopListeningForInstanceRequests();
// Asks the copy that holds the mutex to raise its top-level window of that class (the mutex and the
// class share the name); false when no copy listens.
bool bringInstanceToFront(const char* mutexAndClassName);
// What the backend does to bring the real window forward as well (the SDL window).
void setHostRaiseHandler(std::function<void()> raise);
// Carries out a raise request in this process: the window of the class is asked (by a posted
// SC_RESTORE) to restore and activate itself.
bool raiseTopLevelWindowOfClass(const char* className);

}  // namespace platform::ui
