/*
 * Checks for each format that the latency the host reports follows the "oversample" choice. It
 * does this both during playback and when the choice is set before `prepare`, giving asynchronous
 * notifications time through `reportedLatencyAfterSettling`.
 */
#include "HostedPluginTest.h"

namespace
{
class HostedLatency : public HostedPluginTest
{
protected:
    // These are normalised values. The test shows 0 displays as "Off", and 0.5 is the value these
    // tests use for "2x".
    static constexpr float offChoice = 0.0f;
    static constexpr float twoTimesChoice = 0.5f;
};

TEST_P (HostedLatency, FollowsTheOversampleChoiceDuringPlayback)
{
    const auto twoTimes = oversamplerLatency (1);
    ASSERT_GT (twoTimes, 0);

    ASSERT_TRUE (plugin().prepare (defaultSampleRate, defaultBlockSize));
    EXPECT_EQ (plugin().reportedLatencyAfterSettling (twoTimes), twoTimes) << "at the default \"2x\"";

    plugin().setParameter ("oversample", offChoice);
    EXPECT_EQ (parameter ("oversample").getCurrentValueAsText(), "Off");
    EXPECT_EQ (plugin().reportedLatencyAfterSettling (0), 0) << "with \"Off\"";

    plugin().setParameter ("oversample", twoTimesChoice);
    EXPECT_EQ (plugin().reportedLatencyAfterSettling (twoTimes), twoTimes) << "back at \"2x\"";
}

TEST_P (HostedLatency, OffChosenBeforePreparingReportsNone)
{
    // A DAW restoring a session sets the parameters before it starts playback.
    plugin().setParameter ("oversample", offChoice);
    ASSERT_TRUE (plugin().prepare (defaultSampleRate, defaultBlockSize));
    EXPECT_EQ (plugin().reportedLatencyAfterSettling (0), 0);
}

SCORVANE_INSTANTIATE_FOR_BOTH_FORMATS (HostedLatency);
} // namespace
