/*
 * Provides events, mutexes, threads, waits, critical sections and tick counts on top of the C++
 * library. Handles are numbers that lead through one table to shared objects, and a wait keeps its
 * own references to the objects it watches. Setting an event, fully releasing a mutex or ending a
 * thread changes the state under the kernel lock and wakes all waiters, which test their objects
 * again and take what they waited for under that same lock. Critical sections stay outside this
 * scheme and cannot be waited on by handle. The last error is kept per thread.
 */
#include "platform/core/kernel.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <cstdlib>

namespace {

// Every waitable object's state is guarded by one lock, and every change wakes all waiters, who
// then look again. The system has a handful of threads, so this simple scheme is enough. These
// live for the whole process (never destroyed), since a thread may still be ending while the
// process runs its exit-time destructors.
std::mutex& kernelLock() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::condition_variable& kernelChanged() {
  static std::condition_variable* cv = new std::condition_variable;
  return *cv;
}

struct KernelObject {
  virtual ~KernelObject() = default;
  // Called under the kernel lock: true when a wait on the object is satisfied now; consumes the
  // signal where the object's kind says so.
  virtual bool isSignalled(DWORD threadId) const = 0;
  // Doing nothing is right for threads: a finished one stays signalled for every later wait.
  virtual void acquire(DWORD threadId) {}
};

struct EventObject : KernelObject {
  bool manualReset = false;
  bool signalled = false;
  bool isSignalled(DWORD) const override { return signalled; }
  void acquire(DWORD) override {
    // An auto-reset event is used up by the wait that takes it, so one SetEvent lets at most one
    // waiter through.
    if (!manualReset) signalled = false;
  }
};

struct MutexObject : KernelObject {
  ~MutexObject() override {
    // Closing the file lets the lock go for the other processes.
    if (lockFile >= 0) close(lockFile);
  }
  // 0 means free, which works because thread ids are handed out from 1. The owner may take the
  // mutex again, and recursion counts how many releases it owes.
  DWORD owner = 0;
  int recursion = 0;
  std::string name;
  int lockFile = -1;
  bool isSignalled(DWORD threadId) const override { return owner == 0 || owner == threadId; }
  void acquire(DWORD threadId) override {
    owner = threadId;
    ++recursion;
  }
};

struct ThreadObject : KernelObject {
  bool finished = false;
  // Stays STILL_ACTIVE until the start routine returns; the thread then sets it together with
  // finished under the kernel lock.
  DWORD exitCode = STILL_ACTIVE;
  bool isSignalled(DWORD) const override { return finished; }
};

struct HandleTable {
  std::map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
  // Weak references, so that a name alone does not keep a mutex alive once its last handle is
  // closed and no wait is using it.
  std::map<std::string, std::weak_ptr<MutexObject>> namedMutexes;
  std::uintptr_t nextId = 0x1000;

  HANDLE add(std::shared_ptr<KernelObject> object) {
    std::uintptr_t id = nextId;
    // Ids start at 0x1000 and stay multiples of 4, while file and search handles are odd, so
    // CloseHandle can try one table after the other without confusing them.
    nextId += 4;
    objects[id] = std::move(object);
    return reinterpret_cast<HANDLE>(id);
  }
  std::shared_ptr<KernelObject> find(HANDLE handle) const {
    auto it = objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == objects.end() ? nullptr : it->second;
  }
};

HandleTable& table() {
  static HandleTable* t = new HandleTable;
  return *t;
}

std::atomic<bool> g_crossProcessMutexes{false};

// The lock file that names a mutex for every process of this user: -1 and held false when another
// process holds it, -1 and held true when locks across processes cannot be had (the mutex then
// only counts within this process).
int lockAcrossProcesses(const std::string& name, bool& held) {
  held = true;
  std::string path = platform::instanceLockPath(name);
  if (path.empty()) return -1;
  int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (file < 0) return -1;
  // LOCK_NB makes this return at once instead of waiting for the other process. The lock lasts as
  // long as the descriptor stays open, so the caller must keep the returned file.
  if (flock(file, LOCK_EX | LOCK_NB) != 0) {
    held = false;
    close(file);
    return -1;
  }
  return file;
}

thread_local DWORD t_lastError = 0;
std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;
std::atomic<bool> g_failNextThread{false};

template <typename T>
std::shared_ptr<T> findAs(HANDLE handle) {
  // Null both for an unknown handle and for an object of another kind; the kernel lock must be
  // held.
  return std::dynamic_pointer_cast<T>(table().find(handle));
}

// The extension of these objects is the C++ clocks; tick counts start near zero at first use.
std::chrono::steady_clock::time_point clockOrigin() {
  // The origin is set one hour before the first use, so the first tick count is about 3600000.
  static const auto origin = std::chrono::steady_clock::now() - std::chrono::hours(1);
  return origin;
}

}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }

namespace platform {
bool closeFileHandle(HANDLE handle);  // files.cpp
}

BOOL CloseHandle(HANDLE handle) {
  // This comes before the kernel lock is taken, so the file table's lock and the kernel lock are
  // not held together here.
  if (platform::closeFileHandle(handle)) return TRUE;
  std::lock_guard<std::mutex> guard(kernelLock());
  auto& objects = table().objects;
  auto it = objects.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == objects.end()) {
    t_lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  // Only the table's reference goes. A wait in progress or a running thread holds its own, so
  // closing a thread's handle does not stop the thread.
  objects.erase(it);
  return TRUE;
}

HANDLE CreateEventA(SECURITY_ATTRIBUTES*, BOOL manualReset, BOOL initialState, LPCSTR) {
  auto event = std::make_shared<EventObject>();
  event->manualReset = manualReset != FALSE;
  event->signalled = initialState != FALSE;
  std::lock_guard<std::mutex> guard(kernelLock());
  return table().add(event);
}

static BOOL setEventState(HANDLE handle, bool state) {
  std::lock_guard<std::mutex> guard(kernelLock());
  auto event = findAs<EventObject>(handle);
  if (!event) {
    t_lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  event->signalled = state;
  // Everyone is woken even for an auto-reset event: the first waiter to get the lock clears it,
  // and the others find it unsignalled and sleep again.
  if (state) kernelChanged().notify_all();
  return TRUE;
}

BOOL SetEvent(HANDLE event) { return setEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return setEventState(event, false); }

HANDLE CreateMutexA(SECURITY_ATTRIBUTES*, BOOL initialOwner, LPCSTR name) {
  std::lock_guard<std::mutex> guard(kernelLock());
  std::shared_ptr<MutexObject> mutex;
  t_lastError = ERROR_SUCCESS;
  if (name && *name) {
    auto& named = table().namedMutexes;
    auto it = named.find(name);
    // The entry can outlive its mutex; lock() then gives null and a new mutex takes over the name.
    if (it != named.end()) mutex = it->second.lock();
    if (mutex) {
      t_lastError = ERROR_ALREADY_EXISTS;
    } else {
      mutex = std::make_shared<MutexObject>();
      mutex->name = name;
      bool held = true;
      if (g_crossProcessMutexes.load()) mutex->lockFile = lockAcrossProcesses(name, held);
      // A mutex held elsewhere is not entered under its name, so the next call with that name
      // tries the lock file again.
      if (held) {
        named[name] = mutex;
      } else {
        // Another process has it: this handle is a stranger's view of that mutex.
        t_lastError = ERROR_ALREADY_EXISTS;
      }
    }
  } else {
    mutex = std::make_shared<MutexObject>();
  }
  DWORD error = t_lastError;
  // This applies to an existing mutex too: a free one is taken, one this thread already owns gains
  // a level, and one owned by another thread is returned without ownership.
  if (initialOwner && mutex->isSignalled(GetCurrentThreadId())) mutex->acquire(GetCurrentThreadId());
  HANDLE handle = table().add(mutex);
  t_lastError = error;
  return handle;
}

BOOL ReleaseMutex(HANDLE handle) {
  std::lock_guard<std::mutex> guard(kernelLock());
  auto mutex = findAs<MutexObject>(handle);
  if (!mutex || mutex->owner != GetCurrentThreadId()) {
    t_lastError = mutex ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE;
    return FALSE;
  }
  // After two acquisitions the first release leaves recursion at 1 and the mutex owned; the second
  // brings it to 0, frees it and wakes the waiters.
  if (--mutex->recursion == 0) {
    mutex->owner = 0;
    kernelChanged().notify_all();
  }
  return TRUE;
}

DWORD GetCurrentThreadId() {
  // Threads not started by CreateThread get their number here at first use; the others receive
  // theirs before their start routine runs.
  if (t_threadId == 0) t_threadId = g_nextThreadId.fetch_add(1);
  return t_threadId;
}

HANDLE CreateThread(SECURITY_ATTRIBUTES*, std::size_t, LPTHREAD_START_ROUTINE start, void* parameter, DWORD,
                    DWORD* threadId) {
  // The exchange clears the flag as it reads it, so one request makes one creation fail.
  if (g_failNextThread.exchange(false) || !start) {
    t_lastError = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  auto object = std::make_shared<ThreadObject>();
  DWORD id = g_nextThreadId.fetch_add(1);
  HANDLE handle;
  {
    std::lock_guard<std::mutex> guard(kernelLock());
    handle = table().add(object);
  }
  // Stored before the thread exists, so the start routine can already read its own id there.
  if (threadId) *threadId = id;
  try {
    // The captured object keeps the exit code's storage alive even if the handle is closed while
    // the thread runs.
    std::thread([object, start, parameter, id] {
      t_threadId = id;
      DWORD code = start(parameter);
      std::lock_guard<std::mutex> guard(kernelLock());
      object->exitCode = code;
      object->finished = true;
      kernelChanged().notify_all();
    }).detach();
  } catch (...) {
    // The thread could not be started, so its handle is taken out again; a wait on it would never
    // end.
    std::lock_guard<std::mutex> guard(kernelLock());
    table().objects.erase(reinterpret_cast<std::uintptr_t>(handle));
    t_lastError = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  return handle;
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode) {
  std::lock_guard<std::mutex> guard(kernelLock());
  auto thread = findAs<ThreadObject>(handle);
  if (!thread) {
    t_lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  if (exitCode) *exitCode = thread->exitCode;
  return TRUE;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    t_lastError = ERROR_INVALID_PARAMETER;
    return WAIT_FAILED;
  }
  DWORD self = GetCurrentThreadId();
  std::unique_lock<std::mutex> lock(kernelLock());
  std::vector<std::shared_ptr<KernelObject>> objects;
  // One bad handle fails the whole call before anything has been acquired.
  for (DWORD i = 0; i < count; ++i) {
    auto object = table().find(handles[i]);
    if (!object) {
      t_lastError = ERROR_INVALID_HANDLE;
      return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
  }
  DWORD result = WAIT_TIMEOUT;
  auto ready = [&] {
    if (waitAll) {
      // All objects are checked before the first is taken, so a wait for all never holds some of
      // them while it waits for the rest.
      for (auto& o : objects)
        if (!o->isSignalled(self)) return false;
      for (auto& o : objects) o->acquire(self);
      result = WAIT_OBJECT_0;
      return true;
    }
    // The lowest signalled index wins and only that object is consumed: with objects 1 and 2 of
    // three signalled, the result is WAIT_OBJECT_0 + 1 and object 2 stays signalled.
    for (DWORD i = 0; i < count; ++i) {
      if (objects[i]->isSignalled(self)) {
        objects[i]->acquire(self);
        result = WAIT_OBJECT_0 + i;
        return true;
      }
    }
    return false;
  };
  if (milliseconds == INFINITE) {
    kernelChanged().wait(lock, ready);
  } else {
    // The condition is tested before any sleep, so 0 milliseconds works as a poll. If it never
    // holds, result keeps its WAIT_TIMEOUT.
    kernelChanged().wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
  }
  return result;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

// Must run before any other call on the section. The mutex is recursive, so a thread may enter
// again, with one leave owed for each enter.
void InitializeCriticalSection(CRITICAL_SECTION* section) { section->impl = new std::recursive_mutex; }
void DeleteCriticalSection(CRITICAL_SECTION* section) {
  delete static_cast<std::recursive_mutex*>(section->impl);
  section->impl = nullptr;
}
void EnterCriticalSection(CRITICAL_SECTION* section) { static_cast<std::recursive_mutex*>(section->impl)->lock(); }
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) {
  return static_cast<std::recursive_mutex*>(section->impl)->try_lock() ? TRUE : FALSE;
}
void LeaveCriticalSection(CRITICAL_SECTION* section) { static_cast<std::recursive_mutex*>(section->impl)->unlock(); }

DWORD GetTickCount() {
  auto elapsed = std::chrono::steady_clock::now() - clockOrigin();
  // The cast wraps to 0 after 2^32 milliseconds, about 49.7 days, so intervals should be taken by
  // unsigned subtraction.
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}
DWORD timeGetTime() { return GetTickCount(); }
void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

namespace platform {
void failNextThreadCreation() { g_failNextThread = true; }
}  // namespace platform

namespace platform {

// Read only when CreateMutexA makes a new named mutex, so this must come before that call;
// existing mutexes gain no lock file.
void enableCrossProcessMutexes() { g_crossProcessMutexes = true; }
bool crossProcessMutexesEnabled() { return g_crossProcessMutexes.load(); }
void setCrossProcessMutexesForTesting(bool enabled) { g_crossProcessMutexes = enabled; }

std::string instanceLockPath(const std::string& name) {
  const char* base = std::getenv("XDG_RUNTIME_DIR");
  std::string folder = base && *base ? std::string(base) : std::string("/tmp");
  std::string file = "krv-" + std::to_string(getuid()) + "-";
  // Separators are replaced so that the name stays a single path component: user 1000 and the name
  // "a\b" give "krv-1000-a_b.lock".
  for (char c : name) file += (c == '/' || c == '\\') ? '_' : c;
  return folder + "/" + file + ".lock";
}

}  // namespace platform
