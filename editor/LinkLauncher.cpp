#include "editor/LinkLauncher.h"

#include <cerrno>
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

    pid_t processId = -1;
    if (posix_spawnp (&processId, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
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
