#pragma once


namespace scorvane::testing
{
// What the calling thread did while it was being watched.
struct RealtimeViolations
{
    long allocations = 0;
    long lockAttempts = 0;
    long systemCalls = 0;
};

// Whether this build can watch system calls (not under the sanitizers, whose runtimes make
// their own calls and replace the allocator).
bool canWatchSystemCalls();

// Forbids system calls on the calling thread for the rest of its life: each attempt while
// watching is counted and fails with ENOSYS; outside the watched work the calls go ahead, so
// that the thread can still wait for a lock and end. Call it on a thread of its own that ends
// after the test. The thread's allocator arena is set up first, so that a counted allocation
// does not also crash.
bool forbidSystemCallsOnThisThread();

void startWatchingThisThread();
RealtimeViolations stopWatchingThisThread();

// Runs work on the calling thread and counts allocations (operator new and malloc), mutex locks
// and system calls it makes.
template <typename Work>
RealtimeViolations watchThisThread (Work&& work)
{
    startWatchingThisThread();
    work();
    return stopWatchingThisThread();
}
} // namespace scorvane::testing
