// What it costs a host to make and delete instances of the plug-in the way a scanner or a
// validator does: the built VST3 hosted through the framework's own hosting (as the host test
// does), on this thread as the host's message thread. Each round makes an instance and deletes
// it, after nothing (a scan), after getting it ready to play (a validator, an activating
// scanner), or after getting it ready and waiting 50 ms (deleted while the skin decodes). It
// prints the median time of each step over the rounds, and the process's CPU time per round
// (all threads: what the skin decoding costs).
//
//   ScorvaneLifecycleBench [--bundle=<path to a .vst3>] [--rounds=20]
//
// The bundle defaults to the build tree's, so that an older build's bundle can be measured with
// the same program. It prints a Markdown table and asserts nothing.

#include <juce_audio_processors/juce_audio_processors.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + 1.0e-6 * (double) usage.ru_utime.tv_usec
         + (double) usage.ru_stime.tv_sec + 1.0e-6 * (double) usage.ru_stime.tv_usec;
}

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

enum class Before
{
    nothing,
    prepare,
    prepareAndWait
};

struct Figures
{
    double makeMs, prepareMs, deleteMs, maxDeleteMs, cpuMsPerRound;
};

bool measure (juce::VST3PluginFormat& format, const juce::PluginDescription& description, Before before, int rounds,
              Figures& figures)
{
    std::vector<double> makes, prepares, deletes;
    const auto cpuBefore = processCpuSeconds();

    for (int round = 0; round < rounds; ++round)
    {
        juce::String error;
        auto start = Clock::now();
        auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
        if (instance == nullptr)
        {
            std::cerr << "cannot load the plug-in: " << error << std::endl;
            return false;
        }
        makes.push_back (millisecondsSince (start));

        if (before != Before::nothing)
        {
            start = Clock::now();
            instance->prepareToPlay (sampleRate, blockSize);
            prepares.push_back (millisecondsSince (start));

            if (before == Before::prepareAndWait)
                std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }

        start = Clock::now();
        instance.reset();
        deletes.push_back (millisecondsSince (start));
    }

    figures = { median (makes), median (prepares), median (deletes), *std::max_element (deletes.begin(), deletes.end()),
                1000.0 * (processCpuSeconds() - cpuBefore) / rounds };
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ArgumentList args (argc, argv);
    const juce::File bundle (args.containsOption ("--bundle") ? args.getValueForOption ("--bundle") : juce::String (SCORVANE_VST3_BUNDLE));
    const auto rounds = args.containsOption ("--rounds") ? args.getValueForOption ("--rounds").getIntValue() : 20;

    const juce::ScopedJuceInitialiser_GUI framework;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    if (found.size() != 1)
    {
        std::cerr << "no one plug-in in " << bundle.getFullPathName() << std::endl;
        return 1;
    }

    struct Case
    {
        Before before;
        const char* name;
    };
    const Case cases[] { { Before::nothing, "make, delete" },
                         { Before::prepare, "make, prepare, delete" },
                         { Before::prepareAndWait, "make, prepare, 50 ms, delete" } };

    std::cout << "| " << rounds << " rounds | make | prepare | delete (median) | delete (slowest) | CPU per round, all threads |\n"
                 "|---|---|---|---|---|---|\n";
    for (const auto& c : cases)
    {
        Figures figures {};
        if (! measure (format, *found.getFirst(), c.before, rounds, figures))
            return 1;
        std::cout << "| " << c.name << " | " << figures.makeMs << " ms | "
                  << (c.before == Before::nothing ? juce::String ("-") : juce::String (figures.prepareMs, 2) + " ms") << " | "
                  << figures.deleteMs << " ms | " << figures.maxDeleteMs << " ms | " << figures.cpuMsPerRound << " ms |\n";
    }
    return 0;
}
