// Kernel objects of the platform layer: events, mutexes, threads, critical sections, waits, clocks
// and the last-error value. Handles are never reused, so a closed handle fails instead of reaching
// another object.
#pragma once

#include <string>

#include "platform/core/win_types.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_NO_MORE_FILES = 18;

struct SECURITY_ATTRIBUTES;

DWORD GetLastError();
void SetLastError(DWORD code);

BOOL CloseHandle(HANDLE handle);

HANDLE CreateEventA(SECURITY_ATTRIBUTES* security, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// A named mutex is shared by every CreateMutexA of the same name in the process, and, once the
// program has enabled it, with every process of the user: a name another process holds answers
// ERROR_ALREADY_EXISTS.
HANDLE CreateMutexA(SECURITY_ATTRIBUTES* security, BOOL initialOwner, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);

HANDLE CreateThread(SECURITY_ATTRIBUTES* security, std::size_t stackSize, LPTHREAD_START_ROUTINE start,
                    void* parameter, DWORD flags, DWORD* threadId);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
// Non-zero and unique per thread for the life of the process.
DWORD GetCurrentThreadId();

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

struct CRITICAL_SECTION {
  void* impl = nullptr;
};
void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);

// Milliseconds of a monotonic clock.
DWORD GetTickCount();
DWORD timeGetTime();
void Sleep(DWORD milliseconds);

namespace platform {

// Test seam: the next CreateThread fails (returns null with ERROR_NOT_ENOUGH_MEMORY).
void failNextThreadCreation();

}  // namespace platform

namespace platform {
// Named mutexes reach across processes from now on (the programs turn this on; tests that run side
// by side do not).
void enableCrossProcessMutexes();
bool crossProcessMutexesEnabled();
// Test seam: a test that turned them on puts back what was there before it.
void setCrossProcessMutexesForTesting(bool enabled);
// The file through which processes share the name: in XDG_RUNTIME_DIR (else /tmp), per user.
std::string instanceLockPath(const std::string& name);
}  // namespace platform
