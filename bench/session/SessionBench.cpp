// What the plug-in's windows cost in a session with many tracks: the built VST3 hosted through
// the framework's own hosting (as the host test does), N instances each with its window open on
// the display, beside the host's own window. It measures, for each N, the resident memory with
// every window open, how long the first window and each next one take from the host's request
// until they show the skin, and the share of one core the process takes while the windows stay
// idle and while a sine plays through every instance (the whole process, and the message thread
// alone).
//
//   ScorvaneSessionBench [--windows=1,8,16] [--seconds=10]
//
// Each N runs in a fresh process of its own, so that memory is counted from nothing; needs an X
// display (tools/with-virtual-display.sh). It prints a Markdown table and asserts nothing.

#include "BuiltPlugin.h"
#include "PluginWindowClosing.h"

#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <ctime>
#include <iostream>
#include <thread>
#include <vector>

// The host's X connection, to read back what the windows show. Xlib's headers come last.
// The extensions as the framework's own build of these headers sees them.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/Xmd.h>
#include <X11/keysym.h>
#include <X11/XKBlib.h>
#include <X11/cursorfont.h>
#if JUCE_USE_XRANDR
 #include <X11/extensions/Xrandr.h>
#endif
#if JUCE_USE_XINERAMA
 #include <X11/extensions/Xinerama.h>
#endif
#if JUCE_USE_XSHM
 #include <X11/extensions/XShm.h>
#endif
#if JUCE_USE_XRENDER
 #include <X11/extensions/Xrender.h>
 #include <X11/extensions/Xcomposite.h>
#endif
#if JUCE_USE_XCURSOR
 #include <X11/Xcursor/Xcursor.h>
#endif
#undef SIZEOF
#undef KeyPress
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>
#include <juce_gui_basics/native/x11/juce_linux_X11_Symbols.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + 1.0e-6 * (double) usage.ru_utime.tv_usec
         + (double) usage.ru_stime.tv_sec + 1.0e-6 * (double) usage.ru_stime.tv_usec;
}

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

double residentMiB()
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    for (const auto& line : juce::StringArray::fromLines (status))
        if (line.startsWith ("VmRSS:"))
            return (double) line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() / 1024.0;
    return 0.0;
}

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// Whether the window shows the skin: a bare window or frame shows a handful of colours, the
// skin hundreds. Looks at a band across the middle of the window, as the screen shows it.
bool showsTheSkin (const juce::Component& window)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    const auto bounds = window.getScreenBounds();
    const auto area = juce::Rectangle<int> (bounds.getX() + bounds.getWidth() / 8, bounds.getCentreY() - 40,
                                            bounds.getWidth() * 3 / 4, 80);
    const auto root = x11->xRootWindow (display, x11->xDefaultScreen (display));
    auto* image = x11->xGetImage (display, root, area.getX(), area.getY(), (unsigned int) area.getWidth(),
                                  (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;

    std::vector<unsigned long> colours;
    for (int y = 0; y < area.getHeight() && colours.size() <= 100; y += 4)
        for (int x = 0; x < area.getWidth() && colours.size() <= 100; x += 4)
        {
            const auto pixel = XGetPixel (image, x, y);
            if (std::find (colours.begin(), colours.end(), pixel) == colours.end())
                colours.push_back (pixel);
        }
    x11->xDestroyImage (image);
    return colours.size() > 100;
}

struct Figures
{
    double residentMiB = 0, firstWindowMs = 0, nextWindowMedianMs = 0, nextWindowMaxMs = 0;
    double idleProcessPercent = 0, audioProcessPercent = 0, audioMessageThreadPercent = 0;
};

// Runs the host's message loop for the given time; returns the process's and this thread's
// CPU seconds spent meanwhile.
std::pair<double, double> runFor (double seconds)
{
    const auto process = processCpuSeconds();
    const auto thread = threadCpuSeconds();
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
    return { processCpuSeconds() - process, threadCpuSeconds() - thread };
}

// The host's own window, open before any plug-in is loaded, as a DAW's main window is: the
// host's share of the window system's first use is over before a plug-in's window is asked for.
// It sits below where the plug-ins' windows are read back.
struct HostMainWindow : juce::Component
{
    HostMainWindow()
    {
        setBounds (1500, 1000, 300, 120);
        setOpaque (true);
        addToDesktop (0);
        setVisible (true);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkgrey);
        g.setColour (juce::Colours::white);
        g.drawText ("Session", getLocalBounds(), juce::Justification::centred);
    }
};

bool measure (int windows, double seconds, Figures& figures)
{
    const HostMainWindow hostWindow;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;

    for (int i = 0; i < windows; ++i)
    {
        juce::String error;
        auto instance = loadBuiltPlugin (HostedFormat::vst3, sampleRate, blockSize, error);
        if (instance == nullptr)
        {
            std::cerr << "cannot load the VST3: " << error << "\n";
            return false;
        }
        instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
        instances.push_back (std::move (instance));
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    // The windows open one after the other, each once the one before shows its skin; the windows
    // are placed side by side so that each one's pixels can be read back.
    std::vector<double> openingMs;
    for (int i = 0; i < windows; ++i)
    {
        const auto requested = nowMs();
        std::unique_ptr<juce::AudioProcessorEditor> editor (instances[(size_t) i]->createEditorIfNeeded());
        if (editor == nullptr)
        {
            std::cerr << "the plug-in gave no window\n";
            return false;
        }
        editor->setTopLeftPosition ((i % 4) * 40, (i / 4) * 30);
        editor->setVisible (true);
        editor->addToDesktop (0);
        editor->toFront (false);

        auto* messageManager = juce::MessageManager::getInstance();
        while (! showsTheSkin (*editor) && nowMs() - requested < 10000.0)
            messageManager->runDispatchLoopUntil (1);
        openingMs.push_back (nowMs() - requested);
        editors.push_back (std::move (editor));
    }

    figures.firstWindowMs = openingMs.front();
    if (openingMs.size() > 1)
    {
        std::vector<double> next (openingMs.begin() + 1, openingMs.end());
        std::sort (next.begin(), next.end());
        figures.nextWindowMedianMs = next[next.size() / 2];
        figures.nextWindowMaxMs = next.back();
    }

    runFor (1.0); // whatever the openings left to do
    const auto idle = runFor (seconds);
    figures.idleProcessPercent = 100.0 * idle.first / seconds;
    figures.residentMiB = residentMiB();

    // A host's audio thread: a sine through every instance, a block every 10.7 ms.
    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        auto due = nowMs();
        while (! stop.load())
        {
            for (auto& instance : instances)
            {
                for (int s = 0; s < blockSize; ++s)
                {
                    const auto sample = (float) (0.5 * std::sin (phase + juce::MathConstants<double>::twoPi * 220.0 * s / sampleRate));
                    block.setSample (0, s, sample);
                    block.setSample (1, s, sample);
                }
                instance->processBlock (block, midi);
            }
            phase = std::fmod (phase + juce::MathConstants<double>::twoPi * 220.0 * blockSize / sampleRate, juce::MathConstants<double>::twoPi);
            due += 1000.0 * blockSize / sampleRate;
            const auto wait = due - nowMs();
            if (wait > 0.0)
                std::this_thread::sleep_for (std::chrono::microseconds ((long long) (wait * 1000.0)));
        }
    });
    runFor (1.0);
    const auto playing = runFor (seconds);
    stop = true;
    audio.join();
    // The audio thread's own work is the plug-in's DSP, not its windows: only the message thread
    // is counted while audio plays, as well as the whole process for reference.
    figures.audioProcessPercent = 100.0 * playing.first / seconds;
    figures.audioMessageThreadPercent = 100.0 * playing.second / seconds;

    for (auto& editor : editors)
        scorvane::testing::closePluginWindow (std::move (editor));
    editors.clear();
    instances.clear();
    releasePluginFormats();
    return true;
}

juce::String format (double value, int decimals = 0)
{
    return juce::String (value, decimals);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ArgumentList args (argc, argv);
    const auto seconds = args.containsOption ("--seconds") ? args.getValueForOption ("--seconds").getDoubleValue() : 10.0;

    if (args.containsOption ("--one"))
    {
        const auto windows = args.getValueForOption ("--one").getIntValue();
        Figures figures;
        bool ok = false;
        {
            const juce::ScopedJuceInitialiser_GUI framework;
            ok = measure (windows, seconds, figures);
        }
        if (! ok)
            return 1;
        std::cout << "figures " << figures.residentMiB << " " << figures.firstWindowMs << " " << figures.nextWindowMedianMs << " "
                  << figures.nextWindowMaxMs << " " << figures.idleProcessPercent << " " << figures.audioProcessPercent << " "
                  << figures.audioMessageThreadPercent << std::endl;
        return 0;
    }

    juce::StringArray counts;
    counts.addTokens (args.containsOption ("--windows") ? args.getValueForOption ("--windows") : juce::String ("1,8,16"), ",", {});
    std::cout << "| N windows | resident memory | first window shown | each next window (median, slowest) "
                 "| idle, whole process (per window) | with audio, message thread (per window) | with audio, whole process |\n"
                 "|---|---|---|---|---|---|---|\n";

    int failures = 0;
    for (const auto& count : counts)
    {
        const auto windows = count.getIntValue();
        juce::ChildProcess child;
        const juce::StringArray command { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                          "--one=" + juce::String (windows), "--seconds=" + juce::String (seconds) };
        juce::String output;
        if (child.start (command, juce::ChildProcess::wantStdOut))
            output = child.readAllProcessOutput();
        const auto line = output.fromLastOccurrenceOf ("figures ", false, false);
        juce::StringArray numbers;
        numbers.addTokens (line, " ", {});
        if (child.getExitCode() != 0 || numbers.size() < 7)
        {
            std::cout << "| " << windows << " | failed | | | | | |\n";
            ++failures;
            continue;
        }

        const auto value = [&numbers] (int i) { return numbers[i].getDoubleValue(); };
        std::cout << "| " << windows << " | " << format (value (0)) << " MiB | " << format (value (1)) << " ms | "
                  << (windows > 1 ? format (value (2)) + " ms, " + format (value (3)) + " ms" : juce::String ("-")) << " | "
                  << format (value (4), 1) << " % (" << format (value (4) / windows, 2) << " %) | "
                  << format (value (6), 1) << " % (" << format (value (6) / windows, 2) << " %) | "
                  << format (value (5), 1) << " % |" << std::endl;
    }
    return failures == 0 ? 0 : 1;
}
