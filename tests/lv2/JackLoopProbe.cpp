// A JACK client that sends a stereo 1 kHz sine into another client's inputs, takes that client's
// outputs back, and reports the gain of the loop once the signal has settled.
//
//   ScorvaneJackLoopProbe <send-1> <send-2> <return-1> <return-2>
//                         [<midi-to> <controller> <value> <expected gain in dB>]
//
// The ports are full JACK port names of the client under test ("scorvane:audio_in_1"). The probe
// joins the server at once and prints "probe: active"; it then waits until the client under test
// is active with those ports (it may not have started yet), connects them itself and exits 0
// when both channels come back finite, not silent and within 0.1 dB of unity. With
// the MIDI arguments it also sends a control change on channel 1 to the MIDI port, in every cycle
// from the first on, and expects the given gain instead of unity. The
// levels are RMS over whole seconds of a steady sine, so the latency of the client under test
// (one JACK cycle for the loop, plus its own) does not enter the result.

#include <jack/jack.h>
#include <jack/midiport.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <unistd.h>

namespace
{
constexpr int channelCount = 2;
constexpr double frequencyHz = 1000.0;
constexpr double amplitude = 0.25; // -12 dBFS: well inside the engine's linear range at its defaults
constexpr double settleSeconds = 0.5;
constexpr double measureSeconds = 2.0;
constexpr double toleranceDb = 0.1;
constexpr double controlledToleranceDb = 0.25;
constexpr auto wallClockLimit = std::chrono::seconds (30);
constexpr auto portWaitLimit = std::chrono::seconds (30);

// Sums of squares of what was sent and what came back, per channel, over the measured window.
struct LoopMeasurement
{
    std::array<double, channelCount> sentEnergy {};
    std::array<double, channelCount> returnedEnergy {};
    long samples = 0;
    bool allReturnedFinite = true;
};

// A control change the probe sends, and the gain it then expects.
struct ControllerSend
{
    std::string port;
    unsigned char controller = 0;
    unsigned char value = 0;
    double expectedGainDb = 0.0;
};

class LoopProbe
{
public:
    explicit LoopProbe (const ControllerSend* controllerToSend) : controllerSend (controllerToSend) {}

    bool open()
    {
        jack_status_t status {};
        // JACK names a client's sockets after the client alone, whatever its server.
        const auto name = "scorvane-loop-probe-" + std::to_string (::getpid());
        client = jack_client_open (name.c_str(), JackNoStartServer, &status);

        if (client == nullptr)
        {
            std::fprintf (stderr, "probe: no JACK server (status 0x%x)\n", static_cast<unsigned> (status));
            return false;
        }

        for (int channel = 0; channel < channelCount; ++channel)
        {
            const auto index = std::to_string (channel + 1);
            sendPorts[channel] = jack_port_register (client, ("send_" + index).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                                     JackPortIsOutput, 0);
            returnPorts[channel] = jack_port_register (client, ("return_" + index).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                                       JackPortIsInput, 0);

            if (sendPorts[channel] == nullptr || returnPorts[channel] == nullptr)
            {
                std::fprintf (stderr, "probe: cannot register ports\n");
                return false;
            }
        }

        if (controllerSend != nullptr)
        {
            midiPort = jack_port_register (client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
            if (midiPort == nullptr)
            {
                std::fprintf (stderr, "probe: cannot register the MIDI port\n");
                return false;
            }
        }

        sampleRate = jack_get_sample_rate (client);
        settleSamples = static_cast<long> (std::lround (settleSeconds * sampleRate));
        measureSamples = static_cast<long> (std::lround (measureSeconds * sampleRate));

        jack_set_process_callback (client, &LoopProbe::processCallback, this);
        jack_set_port_registration_callback (client, &LoopProbe::portRegistrationCallback, this);
        jack_on_shutdown (client, &LoopProbe::shutdownCallback, this);
        return true;
    }

    // The server announces a client's ports to the others once that client is active, and only
    // then may they be connected: a client registers its ports before it activates, so ports
    // that merely exist may still refuse a connection.
    bool waitForPorts (const std::array<std::string, channelCount>& sendTo,
                       const std::array<std::string, channelCount>& returnFrom)
    {
        const auto deadline = std::chrono::steady_clock::now() + portWaitLimit;

        for (;;)
        {
            bool allThere = true;

            for (int channel = 0; channel < channelCount; ++channel)
                allThere = allThere && wasAnnounced (sendTo[channel]) && wasAnnounced (returnFrom[channel]);

            if (controllerSend != nullptr)
                allThere = allThere && wasAnnounced (controllerSend->port);

            if (allThere)
                return true;

            if (std::chrono::steady_clock::now() >= deadline)
            {
                std::fprintf (stderr, "probe: the ports of the client under test did not appear\n");
                return false;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
    }

    // Joins the server's graph and says so on the standard output ("probe: active"). The harness
    // starts the client under test only after that: a client whose activation is still pending
    // holds the server's one request thread until the next cycle ends, and jalv asks the server
    // to recompute latencies from inside its process callback when a plug-in reports its latency
    // in the first cycle, so that cycle could never end. After this, only the ports are connected,
    // which waits for no cycle.
    bool activate()
    {
        if (jack_activate (client) != 0)
        {
            std::fprintf (stderr, "probe: cannot activate\n");
            return false;
        }

        std::printf ("probe: active\n");
        std::fflush (stdout);
        return true;
    }

    bool connect (const std::array<std::string, channelCount>& sendTo, const std::array<std::string, channelCount>& returnFrom)
    {
        for (int channel = 0; channel < channelCount; ++channel)
        {
            if (jack_connect (client, jack_port_name (sendPorts[channel]), sendTo[channel].c_str()) != 0
                || jack_connect (client, returnFrom[channel].c_str(), jack_port_name (returnPorts[channel])) != 0)
            {
                std::fprintf (stderr, "probe: cannot connect %s and %s\n", sendTo[channel].c_str(),
                              returnFrom[channel].c_str());
                return false;
            }
        }

        if (controllerSend != nullptr && jack_connect (client, jack_port_name (midiPort), controllerSend->port.c_str()) != 0)
        {
            std::fprintf (stderr, "probe: cannot connect %s\n", controllerSend->port.c_str());
            return false;
        }

        // Returned samples count only from now on, when the connections are in place.
        connected.store (true);
        return true;
    }

    // Blocks until the window is measured, the server goes away or the wall clock runs out.
    bool waitForMeasurement()
    {
        const auto deadline = std::chrono::steady_clock::now() + wallClockLimit;

        while (! measured.load() && ! serverGone.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));

        if (! measured.load())
        {
            std::fprintf (stderr, "probe: %s after %ld of %ld samples (counted from the first sound that came back)\n",
                          serverGone.load() ? "the JACK server went away" : "timed out",
                          samplesSinceSignal.load(), settleSamples + measureSamples);
            return false;
        }

        return true;
    }

    const LoopMeasurement& result() const { return measurement; }

    void close()
    {
        if (client != nullptr)
            jack_client_close (client);

        client = nullptr;
    }

private:
    static int processCallback (jack_nframes_t frames, void* self)
    {
        static_cast<LoopProbe*> (self)->process (frames);
        return 0;
    }

    static void shutdownCallback (void* self) { static_cast<LoopProbe*> (self)->serverGone.store (true); }

    // On the client's notification thread.
    static void portRegistrationCallback (jack_port_id_t id, int registered, void* self)
    {
        auto& probe = *static_cast<LoopProbe*> (self);
        const auto* port = jack_port_by_id (probe.client, id);

        if (registered != 0 && port != nullptr)
        {
            const std::lock_guard<std::mutex> guard (probe.announcedLock);
            probe.announcedPorts.insert (jack_port_name (port));
        }
    }

    bool wasAnnounced (const std::string& portName)
    {
        const std::lock_guard<std::mutex> guard (announcedLock);
        return announcedPorts.count (portName) != 0;
    }

    void process (jack_nframes_t frames)
    {
        std::array<float*, channelCount> send {};
        std::array<const float*, channelCount> returned {};

        for (int channel = 0; channel < channelCount; ++channel)
        {
            send[channel] = static_cast<float*> (jack_port_get_buffer (sendPorts[channel], frames));
            returned[channel] = static_cast<const float*> (jack_port_get_buffer (returnPorts[channel], frames));
        }

        const auto phaseStep = 2.0 * M_PI * frequencyHz / sampleRate;

        if (midiPort != nullptr)
        {
            auto* midi = jack_port_get_buffer (midiPort, frames);
            jack_midi_clear_buffer (midi);

            if (connected.load())
            {
                const unsigned char message[] { 0xb0, controllerSend->controller, controllerSend->value };
                jack_midi_event_write (midi, 0, message, sizeof (message));
            }
        }

        // The client under test may register its ports before it processes; the settling time
        // counts from the first sound that comes back.
        if (connected.load() && ! signalReturned)
            for (int channel = 0; channel < channelCount && ! signalReturned; ++channel)
                for (jack_nframes_t i = 0; i < frames && ! signalReturned; ++i)
                    signalReturned = returned[channel][i] != 0.0f;

        const bool counting = signalReturned && ! measured.load();
        auto position = samplesSinceSignal.load();

        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            const auto sample = static_cast<float> (amplitude * std::sin (phase));
            phase = std::fmod (phase + phaseStep, 2.0 * M_PI);

            for (int channel = 0; channel < channelCount; ++channel)
                send[channel][i] = sample;

            if (! counting || position >= settleSamples + measureSamples)
                continue;

            if (position >= settleSamples)
            {
                for (int channel = 0; channel < channelCount; ++channel)
                {
                    const double back = returned[channel][i];

                    if (! std::isfinite (back))
                        measurement.allReturnedFinite = false;

                    measurement.sentEnergy[channel] += double (sample) * sample;
                    measurement.returnedEnergy[channel] += back * back;
                }

                ++measurement.samples;
            }

            ++position;
        }

        if (counting)
        {
            samplesSinceSignal.store (position);

            if (position >= settleSamples + measureSamples)
                measured.store (true);
        }
    }

    const ControllerSend* controllerSend = nullptr;
    jack_client_t* client = nullptr;
    jack_port_t* midiPort = nullptr;
    std::array<jack_port_t*, channelCount> sendPorts {};
    std::array<jack_port_t*, channelCount> returnPorts {};
    double sampleRate = 48000.0;
    long settleSamples = 0;
    long measureSamples = 0;
    double phase = 0.0;
    LoopMeasurement measurement;
    std::atomic<bool> connected { false };
    std::atomic<bool> measured { false };
    std::atomic<bool> serverGone { false };
    bool signalReturned = false; // audio thread only
    std::atomic<long> samplesSinceSignal { 0 };
    std::mutex announcedLock;
    std::set<std::string> announcedPorts;
};

double decibels (double energyRatio)
{
    return 10.0 * std::log10 (energyRatio);
}

bool judge (const LoopMeasurement& measurement, double expectedGainDb, double tolerance)
{
    bool passed = measurement.allReturnedFinite;

    if (! measurement.allReturnedFinite)
        std::printf ("returned signal holds non-finite samples\n");

    for (int channel = 0; channel < channelCount; ++channel)
    {
        const auto sent = measurement.sentEnergy[channel];
        const auto returned = measurement.returnedEnergy[channel];

        if (returned <= 0.0 || ! std::isfinite (returned))
        {
            std::printf ("channel %d: nothing came back\n", channel + 1);
            passed = false;
            continue;
        }

        const auto gainDb = decibels (returned / sent);
        const bool withinTolerance = std::abs (gainDb - expectedGainDb) <= tolerance;
        const auto samples = static_cast<double> (measurement.samples);
        std::printf ("channel %d: sent %.2f dBFS RMS, returned %.2f dBFS RMS, gain %+.4f dB (%s %.2f dB of %+.2f dB)\n",
                     channel + 1, decibels (sent / samples), decibels (returned / samples), gainDb,
                     withinTolerance ? "within" : "OUTSIDE", tolerance, expectedGainDb);
        passed = passed && withinTolerance;
    }

    return passed;
}
} // namespace

int main (int argc, char** argv)
{
    const auto audioArguments = 1 + 2 * channelCount;
    if (argc != audioArguments && argc != audioArguments + 4)
    {
        std::fprintf (stderr, "usage: %s <send-1> <send-2> <return-1> <return-2> "
                              "[<midi-to> <controller> <value> <expected gain in dB>]\n", argv[0]);
        return 2;
    }

    const std::array<std::string, channelCount> sendTo { argv[1], argv[2] };
    const std::array<std::string, channelCount> returnFrom { argv[3], argv[4] };

    ControllerSend controller;
    const auto sendsController = argc > audioArguments;
    if (sendsController)
    {
        controller.port = argv[5];
        controller.controller = static_cast<unsigned char> (std::stoi (argv[6]) & 0x7f);
        controller.value = static_cast<unsigned char> (std::stoi (argv[7]) & 0x7f);
        controller.expectedGainDb = std::stod (argv[8]);
    }

    LoopProbe probe (sendsController ? &controller : nullptr);
    const bool ran = probe.open() && probe.activate() && probe.waitForPorts (sendTo, returnFrom)
                     && probe.connect (sendTo, returnFrom) && probe.waitForMeasurement();
    probe.close();

    if (! ran)
        return 1;

    return judge (probe.result(), controller.expectedGainDb, sendsController ? controlledToleranceDb : toleranceDb) ? 0 : 1;
}
