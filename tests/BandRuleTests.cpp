/*
 * Checks the band rule, which keeps the high edge at least three times the low edge within 20 Hz
 * to 20 kHz. User moves go through movingEdge then afterUserMove, with the dragged edge giving
 * way. Parameter pairs are repaired for display, and typed edges are limited by the other edge.
 */
#include "editor/BandRule.h"

#include <gtest/gtest.h>

namespace
{
using namespace scorvane::ui::bandrule;

struct UserMoveCase
{
    const char* what;
    // 1 is the low thumb, 2 the high thumb, and -1 means none is held.
    int thumb;
    // now is the dragged band; only the moving edge takes its value from now, and the other keeps
    // lastAccepted.
    Band now, lastAccepted;
    Band expected;
};

class BandUserMoves : public ::testing::TestWithParam<UserMoveCase>
{
};

TEST_P (BandUserMoves, TheMovingEdgeGivesWay)
{
    const auto& c = GetParam();
    // With no thumb held, the edge chosen is the one that moved farther, and ties go to the low
    // edge.
    const auto edge = movingEdge (c.thumb, c.now, c.lastAccepted);
    const auto band = afterUserMove (edge, c.now, c.lastAccepted);
    EXPECT_DOUBLE_EQ (band.first, c.expected.first) << c.what;
    EXPECT_DOUBLE_EQ (band.second, c.expected.second) << c.what;
}

INSTANTIATE_TEST_SUITE_P (
    Editor, BandUserMoves,
    ::testing::Values (
        UserMoveCase { "high thumb below three times the low edge", 2, { 100, 250 }, { 100, 1000 }, { 100, 300 } },
        UserMoveCase { "low thumb above a third of the high edge", 1, { 500, 1000 }, { 100, 1000 }, { 1000.0 / 3.0, 1000 } },
        UserMoveCase { "low thumb against the top of the range", 1, { 9000, 20000 }, { 100, 20000 }, { 20000.0 / 3.0, 20000 } },
        UserMoveCase { "low thumb down is not limited", 1, { 20, 1000 }, { 300, 1000 }, { 20, 1000 } },
        UserMoveCase { "high thumb up is not limited", 2, { 300, 20000 }, { 300, 1000 }, { 300, 20000 } },
        UserMoveCase { "the edge not moving keeps its accepted value", 2, { 150, 400 }, { 100, 1000 }, { 100, 400 } },
        UserMoveCase { "no thumb held, low moved farther", -1, { 450, 1010 }, { 400, 1000 }, { 1000.0 / 3.0, 1000 } },
        UserMoveCase { "no thumb held, high moved farther", -1, { 400, 1050 }, { 400, 1000 }, { 400, 1200 } },
        UserMoveCase { "no thumb held, equal moves count as the low edge", -1, { 410, 1010 }, { 400, 1000 }, { 1000.0 / 3.0, 1000 } }));

struct RepairCase
{
    double low, high;
    Band shown;
};

class BandsFromParameters : public ::testing::TestWithParam<RepairCase>
{
};

TEST_P (BandsFromParameters, AreShownRepaired)
{
    const auto& c = GetParam();
    const auto band = repairedForDisplay (c.low, c.high);
    EXPECT_NEAR (band.first, c.shown.first, 1.0e-9);
    EXPECT_NEAR (band.second, c.shown.second, 1.0e-9);
}

INSTANTIATE_TEST_SUITE_P (Editor, BandsFromParameters,
                          ::testing::Values (RepairCase { 1000, 2000, { 1000, 3000 } },
                                             RepairCase { 10000, 15000, { 20000.0 / 3.0, 20000 } },
                                             RepairCase { 5000, 1000, { 1000, 5000 } },
                                             RepairCase { 200, 5000, { 200, 5000 } },
                                             RepairCase { 20, 20, { 20, 60 } }));

TEST (BandRule, TypedEdgesAreLimitedByTheOtherEdge)
{
    // Upper edge at 12 kHz: the low edge may go up to 4 kHz.
    EXPECT_FLOAT_EQ (filterTypedLowEdge (5000.0f, 12000.0f), 4000.0f);
    EXPECT_FLOAT_EQ (filterTypedLowEdge (5.0f, 12000.0f), 20.0f);
    EXPECT_FLOAT_EQ (filterTypedLowEdge (2500.0f, 12000.0f), 2500.0f);
    // A high edge below 60 Hz leaves no room; the parameter's range raises the result to 20.
    EXPECT_NEAR (filterTypedLowEdge (100.0f, 40.0f), 13.333333f, 1.0e-5f);

    // Low edge at 200 Hz: the high edge may not go below 600 Hz.
    EXPECT_FLOAT_EQ (filterTypedHighEdge (100.0f, 200.0f), 600.0f);
    EXPECT_FLOAT_EQ (filterTypedHighEdge (30000.0f, 200.0f), 20000.0f);
    EXPECT_FLOAT_EQ (filterTypedHighEdge (5000.0f, 200.0f), 5000.0f);
    // A low edge of 8000 forces 24000, and the 20000 top does not cap it here.
    EXPECT_FLOAT_EQ (filterTypedHighEdge (100.0f, 8000.0f), 24000.0f);
}
} // namespace
