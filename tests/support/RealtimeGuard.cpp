#include "RealtimeGuard.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define SCORVANE_SANITIZED_BUILD 1
 #endif
#endif

#if ! defined(SCORVANE_SANITIZED_BUILD)
 #if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  #define SCORVANE_SANITIZED_BUILD 1
 #else
  #define SCORVANE_SANITIZED_BUILD 0
 #endif
#endif

namespace
{
thread_local bool watching = false;
thread_local long allocationCount = 0;
thread_local long lockCount = 0;
thread_local volatile long systemCallCount = 0;

inline void noteAllocation() noexcept
{
    if (watching)
        ++allocationCount;
}

void* alignedOrNull (std::size_t size, std::size_t alignment) noexcept
{
    void* memory = nullptr;
    return posix_memalign (&memory, std::max (alignment, sizeof (void*)), size == 0 ? 1 : size) == 0 ? memory : nullptr;
}
} // namespace

//==============================================================================
// Every C++ allocation of the test program passes through here.
void* operator new (std::size_t size)
{
    noteAllocation();
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { noteAllocation(); return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return operator new (size, std::nothrow); }

void* operator new (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    if (auto* memory = alignedOrNull (size, static_cast<std::size_t> (alignment)))
        return memory;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size, std::align_val_t alignment) { return operator new (size, alignment); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }

#if ! SCORVANE_SANITIZED_BUILD
//==============================================================================
// The C allocator and the mutex are interposed too (the framework allocates with malloc and
// locks with pthread mutexes). The sanitizers interpose these themselves, so their builds rely on
// the operator new count alone.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
// glibc keeps its own entry point to the mutex under an old symbol version.
int realPthreadMutexLock (pthread_mutex_t*);
__asm__ (".symver realPthreadMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");

void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* memory, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (memory, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : ENOMEM;
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (watching)
        ++lockCount;
    return realPthreadMutexLock (mutex);
}
}
#endif

//==============================================================================
// A system call made from the trap handler: number and six arguments in, the kernel's raw
// result (a negative error number on failure) out.
extern "C" long scorvanePassSystemCall (long number, long, long, long, long, long, long);
extern "C" const char scorvanePassedSystemCallReturn[];

__asm__ (".text\n"
         ".p2align 4\n"
         ".hidden scorvanePassSystemCall\n"
         ".hidden scorvanePassedSystemCallReturn\n"
         ".type scorvanePassSystemCall, @function\n"
         "scorvanePassSystemCall:\n"
         "    movq %rdi, %rax\n"
         "    movq %rsi, %rdi\n"
         "    movq %rdx, %rsi\n"
         "    movq %rcx, %rdx\n"
         "    movq %r8, %r10\n"
         "    movq %r9, %r8\n"
         "    movq 8(%rsp), %r9\n"
         "    syscall\n"
         "scorvanePassedSystemCallReturn:\n"
         "    ret\n"
         ".size scorvanePassSystemCall, .-scorvanePassSystemCall\n");

namespace scorvane::testing
{
namespace
{
    void onForbiddenSystemCall (int, siginfo_t* info, void* context)
    {
        auto* registers = static_cast<ucontext_t*> (context)->uc_mcontext.gregs;

        if (watching)
        {
            // The call does not happen; it fails as if the kernel did not know it.
            systemCallCount = systemCallCount + 1;
            registers[REG_RAX] = -ENOSYS;
            return;
        }

        // Outside the watched work the call goes ahead. The C library needs that where the thread
        // starts and ends: its exit waits on a futex whenever another thread holds the allocator's
        // locks, and it aborts when that wait fails. A change of the signal mask made from here
        // is undone when the handler returns.
        registers[REG_RAX] = scorvanePassSystemCall (info->si_syscall, registers[REG_RDI], registers[REG_RSI],
                                                     registers[REG_RDX], registers[REG_R10], registers[REG_R8],
                                                     registers[REG_R9]);
    }

    // The filter lets a call through when it comes from the one system call instruction of
    // scorvanePassSystemCall: the kernel reports the address that follows it.
    std::uint32_t lowHalf (const void* address) { return (std::uint32_t) reinterpret_cast<std::uintptr_t> (address); }
    std::uint32_t highHalf (const void* address) { return (std::uint32_t) (reinterpret_cast<std::uintptr_t> (address) >> 32); }
} // namespace

bool canWatchSystemCalls()
{
    return ! SCORVANE_SANITIZED_BUILD;
}

bool forbidSystemCallsOnThisThread()
{
    if (! canWatchSystemCalls())
        return false;

    std::free (std::malloc (64));

    struct sigaction action {};
    action.sa_sigaction = onForbiddenSystemCall;
    action.sa_flags = SA_SIGINFO;
    sigemptyset (&action.sa_mask);
    if (sigaction (SIGSYS, &action, nullptr) != 0)
        return false;

    // Allowed: returning from the signal handler, ending the thread and the handler's own calls;
    // everything else traps.
    const void* passedCall = scorvanePassedSystemCallReturn;
    sock_filter filter[] = {
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_rt_sigreturn, 7, 0),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_exit, 6, 0),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_exit_group, 5, 0),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, instruction_pointer)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, lowHalf (passedCall), 0, 2),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, instruction_pointer) + 4),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, highHalf (passedCall), 1, 0),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_TRAP),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program { (unsigned short) (sizeof (filter) / sizeof (filter[0])), filter };

    if (prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;

    // Without the thread-sync flag the filter binds this thread only.
    return syscall (SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

void startWatchingThisThread()
{
    allocationCount = 0;
    lockCount = 0;
    systemCallCount = 0;
    watching = true;
}

RealtimeViolations stopWatchingThisThread()
{
    watching = false;
    return { allocationCount, lockCount, systemCallCount };
}
} // namespace scorvane::testing
