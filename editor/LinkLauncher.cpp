#include "editor/LinkLauncher.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>

#if JUCE_MAC
 #include <crt_externs.h>
 #define environ (*_NSGetEnviron()) // a plug-in bundle cannot link the variable itself
#else
extern char** environ;
#endif

namespace scorvane::ui
{
namespace
{
constexpr int reapIntervalMs = 100;

// Whether a variable of the host's environment tells the dynamic loader where to find, or what
// to add to, a process's libraries. A host that ships its own libraries sets these for itself;
// the desktop's programs must load their own.
bool isLoaderVariable (const char* variable)
{
   #if JUCE_MAC
    return std::strncmp (variable, "DYLD_", 5) == 0;
   #else
    return std::strncmp (variable, "LD_", 3) == 0;
   #endif
}

// Has the child close every descriptor past the standard three that it would inherit.
bool closeAllButStandardDescriptors (posix_spawn_file_actions_t& actions, short& flags)
{
   #if JUCE_MAC
    // Every descriptor closes on exec but those inherited explicitly.
    flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
    for (int descriptor = 0; descriptor <= 2; ++descriptor)
        if (posix_spawn_file_actions_addinherit_np (&actions, descriptor) != 0)
            return false;
    return true;
   #elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    juce::ignoreUnused (flags);
    return posix_spawn_file_actions_addclosefrom_np (&actions, 3) == 0;
   #else
    // Each descriptor open now past the standard three is closed in the child.
    juce::ignoreUnused (flags);
    auto* folder = ::opendir ("/proc/self/fd");
    if (folder == nullptr)
        folder = ::opendir ("/dev/fd");
    if (folder == nullptr)
        return false;

    auto closed = true;
    const auto own = ::dirfd (folder);
    while (auto* entry = ::readdir (folder))
    {
        const auto descriptor = std::atoi (entry->d_name);
        if (descriptor > 2 && descriptor != own)
            closed = closed && posix_spawn_file_actions_addclose (&actions, descriptor) == 0;
    }
    ::closedir (folder);
    return closed;
   #endif
}

// Starts the program in a session of its own (a hang-up of the host's terminal or a signal to
// the host's process group does not reach it, nor does it hold that terminal), with only the
// standard input, output and error of the host's descriptors: one the host opened without
// close-on-exec (a socket, a lock file, an audio device) stays the host's alone. Returns the
// child's process id, or -1.
pid_t spawnOnItsOwn (char* const* argv, char* const* envp)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init (&actions) != 0)
        return -1;

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init (&attributes) != 0)
    {
        posix_spawn_file_actions_destroy (&actions);
        return -1;
    }

    short flags = POSIX_SPAWN_SETSID;
    pid_t processId = -1;
    const auto started = closeAllButStandardDescriptors (actions, flags)
                      && posix_spawnattr_setflags (&attributes, flags) == 0
                      && posix_spawnp (&processId, argv[0], &actions, &attributes, argv, envp) == 0;

    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
    return started ? processId : -1;
}

// The host's environment less the dynamic loader's variables, ended by a null pointer. Points
// into the process's environment: valid until the environment changes.
std::vector<char*> environmentForChild()
{
    std::vector<char*> kept;
    for (auto** variable = environ; variable != nullptr && *variable != nullptr; ++variable)
        if (! isLoaderVariable (*variable))
            kept.push_back (*variable);
    kept.push_back (nullptr);
    return kept;
}
} // namespace

JUCE_IMPLEMENT_SINGLETON (LinkLauncher)

LinkLauncher::~LinkLauncher()
{
    // Programs still running when the framework shuts down are left to the host process.
    clearSingletonInstance();
}

int LinkLauncher::start (const juce::StringArray& arguments, Finished finished)
{
    if (arguments.isEmpty())
        return -1;

    std::vector<std::string> texts;
    for (const auto& argument : arguments)
        texts.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& text : texts)
        argv.push_back (text.data());
    argv.push_back (nullptr);

    const auto processId = spawnOnItsOwn (argv.data(), environmentForChild().data());
    if (processId < 0)
        return -1;

    running.push_back ({ (int) processId, std::move (finished) });
    if (! isTimerRunning())
        startTimer (reapIntervalMs);
    return (int) processId;
}

void LinkLauncher::reapEnded()
{
    // Those that ended are taken out first: a report may start another program.
    std::vector<std::pair<Finished, bool>> ended;
    for (auto child = running.begin(); child != running.end();)
    {
        int status = 0;
        const auto result = waitpid ((pid_t) child->processId, &status, WNOHANG);
        if (result == 0 || (result < 0 && errno == EINTR))
        {
            ++child;
            continue;
        }

        // A host that reaps children itself leaves no status: that counts as success.
        const auto succeeded = result < 0 || (WIFEXITED (status) && WEXITSTATUS (status) == 0);
        ended.emplace_back (std::move (child->finished), succeeded);
        child = running.erase (child);
    }

    if (running.empty())
        stopTimer();

    for (auto& [finished, succeeded] : ended)
        if (finished)
            finished (succeeded);
}
} // namespace scorvane::ui
