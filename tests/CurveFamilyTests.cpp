/*
 * Checks that the six curve families hand out the same curve functions and display names, in a
 * fixed family and variant order, both through each family namespace's own highestIndex, table and
 * name accessors and through the shared curveFor, typeName and highestVariant lookups.
 * expectedFamilies holds the reference lists and familyAccess pairs each family number with its
 * namespace accessors, so the tests walk both tables in step and the two must keep the same order.
 * Further tests pin out-of-range variant and family numbers to the nearest end and check that
 * every curve maps 0 to 0. The last test runs every curve on a watched thread and requires no
 * allocation, lock or system call.
 */
#include "engine/curves/ConsoleCurves.h"
#include "engine/curves/CurveFamilies.h"
#include "engine/curves/FoldbackCurves.h"
#include "engine/curves/HardClipCurves.h"
#include "engine/curves/SoftClipCurves.h"
#include "engine/curves/TapeCurves.h"
#include "engine/curves/TransformerCurves.h"
#include "engine/curves/TubeCurves.h"
#include "tests/support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{
using scorvane::algorithms::CurveFunction;
namespace alg = scorvane::algorithms;

// One expected variant: the curve is compared by function-pointer identity and the name by its
// text.
struct FamilyEntry
{
    CurveFunction curve;
    const char* name;
};

// Every family in module order, every type in variant order, as the product lists them.
const std::vector<std::vector<FamilyEntry>>& expectedFamilies()
{
    // Built once on first call as a function-local static; the outer index is the family number
    // and the inner index the variant. The third family lists the four console modes ahead of the
    // two UK curves, so transformer::table is expected to return console curves for variants 0 to
    // 3.
    static const std::vector<std::vector<FamilyEntry>> families {
        { { alg::tube::warm, "Warm Tube" },
          { alg::tube::analog25, "Analog Tube I" },
          { alg::tube::analog60, "Analog Tube II" },
          { alg::tube::analog100, "Analog Tube III" } },
        { { alg::tape::magnetic, "Magnetic Tape" }, { alg::tape::studio, "Studio Tape" } },
        { { scorvane::consolecurves::mode0, "Console I" },
          { scorvane::consolecurves::mode1, "Console II" },
          { scorvane::consolecurves::mode2, "Console III" },
          { scorvane::consolecurves::mode3, "Console IV" },
          { alg::transformer::uk73, "UK 73" },
          { alg::transformer::uk4k, "UK 4K" } },
        { { alg::softclip::cubic, "Cubic" }, { alg::softclip::sine, "Sine" }, { alg::softclip::tanhSC, "Tanh" } },
        { { alg::hardclip::diodeGe, "Diode I" }, { alg::hardclip::diodeSi, "Diode II" }, { alg::hardclip::led, "Diode III" } },
        { { alg::foldback::triangle, "Triangle" }, { alg::foldback::sine, "Sine" }, { alg::foldback::westCoast, "West Coast" } },
    };
    return families;
}

// The per-namespace accessors, in module order.
struct FamilyAccess
{
    // The last valid variant, one less than the family's entry count, e.g. 3 for the four tube
    // curves.
    int highestIndex;
    CurveFunction (*table) (int);
    const char* (*name) (int);
};

// Sized by numFamilies and indexed by family number, so its order must match expectedFamilies row
// for row.
const FamilyAccess familyAccess[alg::numFamilies] = {
    { alg::tube::highestIndex, alg::tube::table, alg::tube::name },
    { alg::tape::highestIndex, alg::tape::table, alg::tape::name },
    { alg::transformer::highestIndex, alg::transformer::table, alg::transformer::name },
    { alg::softclip::highestIndex, alg::softclip::table, alg::softclip::name },
    { alg::hardclip::highestIndex, alg::hardclip::table, alg::hardclip::name },
    { alg::foldback::highestIndex, alg::foldback::table, alg::foldback::name },
};
} // namespace

TEST (CurveFamilies, EachFamilyHoldsItsCurvesAndTextsInVariantOrder)
{
    const auto& families = expectedFamilies();
    // An assertion rather than an expectation, because the loop below indexes expectedFamilies by
    // every family number up to numFamilies.
    ASSERT_EQ (static_cast<int> (families.size()), alg::numFamilies);

    int total = 0;
    for (int family = 0; family < alg::numFamilies; ++family)
    {
        const auto& expected = families[static_cast<size_t> (family)];
        const auto& access = familyAccess[family];
        // Asserted because the inner loop indexes expected by every variant up to highestIndex; a
        // larger index would run past the vector.
        ASSERT_EQ (access.highestIndex, static_cast<int> (expected.size()) - 1) << "family " << family;
        EXPECT_EQ (alg::highestVariant (family), access.highestIndex) << "family " << family;

        for (int variant = 0; variant <= access.highestIndex; ++variant)
        {
            const auto& entry = expected[static_cast<size_t> (variant)];
            // Function pointers are compared, so the accessor must return that very function, not
            // merely one that behaves the same.
            EXPECT_EQ (access.table (variant), entry.curve) << "family " << family << " variant " << variant;
            EXPECT_EQ (alg::curveFor (family, variant), entry.curve) << "family " << family << " variant " << variant;
            // Wrapping in std::string compares the characters rather than the pointers.
            EXPECT_EQ (std::string (access.name (variant)), entry.name) << "family " << family << " variant " << variant;
            EXPECT_EQ (std::string (alg::typeName (family, variant)), entry.name) << "family " << family << " variant " << variant;
            ++total;
        }
    }
    // 4 tube + 2 tape + 6 console/UK + 3 soft clip + 3 hard clip + 3 foldback = 21.
    EXPECT_EQ (total, 21);
}

TEST (CurveFamilies, HighestVariantsInModuleOrder)
{
    // Each entry is its family's length in expectedFamilies minus one.
    const int expected[] = { 3, 1, 5, 2, 2, 2 };
    for (int family = 0; family < alg::numFamilies; ++family)
        EXPECT_EQ (alg::highestVariant (family), expected[family]) << "family " << family;
}

TEST (CurveFamilies, OutOfRangeVariantsSelectTheNearestEnd)
{
    // Tube has four variants, so 7 resolves to the fourth, analog100; transformer's highest is 5,
    // so 6 resolves to uk4k.
    EXPECT_EQ (alg::tube::table (7), alg::tube::analog100);
    EXPECT_EQ (alg::tape::table (-1), alg::tape::magnetic);
    EXPECT_EQ (alg::transformer::table (6), alg::transformer::uk4k);

    const auto& families = expectedFamilies();
    for (int family = 0; family < alg::numFamilies; ++family)
    {
        const auto& expected = families[static_cast<size_t> (family)];
        const auto& first = expected.front();
        const auto& last = expected.back();
        const auto& access = familyAccess[family];

        // INT_MIN covers the most negative variant an int can carry, not just values near the
        // table.
        for (const int below : { -1, -2, INT_MIN })
        {
            EXPECT_EQ (access.table (below), first.curve) << "family " << family << " variant " << below;
            EXPECT_EQ (std::string (access.name (below)), first.name) << "family " << family << " variant " << below;
            EXPECT_EQ (alg::curveFor (family, below), first.curve) << "family " << family << " variant " << below;
            EXPECT_EQ (std::string (alg::typeName (family, below)), first.name) << "family " << family << " variant " << below;
        }

        // highestIndex is at most 5 here, so highestIndex + 10 cannot overflow; INT_MAX covers the
        // far end.
        for (const int above : { access.highestIndex + 1, access.highestIndex + 10, INT_MAX })
        {
            EXPECT_EQ (access.table (above), last.curve) << "family " << family << " variant " << above;
            EXPECT_EQ (std::string (access.name (above)), last.name) << "family " << family << " variant " << above;
            EXPECT_EQ (alg::curveFor (family, above), last.curve) << "family " << family << " variant " << above;
            EXPECT_EQ (std::string (alg::typeName (family, above)), last.name) << "family " << family << " variant " << above;
        }
    }
}

TEST (CurveFamilies, FamilyNumbersOutsideTheModulesReadNothingOutOfBounds)
{
    // Such numbers do not occur; they resolve to the nearest family instead of reading past a table.
    EXPECT_EQ (alg::curveFor (-1, 0), alg::tube::warm);
    // numFamilies is one past the last family, foldback, so it resolves to foldback's first
    // variant; likewise INT_MAX gives foldback's last name and INT_MIN gives tube, whose highest
    // variant is 3.
    EXPECT_EQ (alg::curveFor (alg::numFamilies, 0), alg::foldback::triangle);
    EXPECT_EQ (std::string (alg::typeName (INT_MAX, INT_MAX)), "West Coast");
    EXPECT_EQ (alg::highestVariant (INT_MIN), 3);
}

// EXPECT_EQ requires exactly zero output for zero input, with no tolerance.
TEST (CurveFamilies, EveryCurveMapsSilenceToSilence)
{
    for (int family = 0; family < alg::numFamilies; ++family)
        for (int variant = 0; variant <= alg::highestVariant (family); ++variant)
            EXPECT_EQ (alg::curveFor (family, variant) (0.0f), 0.0f) << alg::typeName (family, variant);
}

TEST (CurveFamilies, CurvesAllocateLockAndCallNothing)
{
    // The band module calls the curves on the audio thread, once per sample; run every one of
    // them for the first time in this process on a thread where system calls fail.
    scorvane::testing::RealtimeViolations violations;
    // Records whether the system-call guard could be installed; it is only checked where
    // canWatchSystemCalls reports support.
    bool forbidden = false;
    float sink = 0.0f;

    // Everything is captured by reference; violations, forbidden and sink are read only after the
    // join below.
    std::thread audio ([&]
    {
        // The guard is installed before the watched block starts, so each curve's first call in
        // this process happens with system calls forbidden.
        forbidden = scorvane::testing::forbidSystemCallsOnThisThread();
        violations = scorvane::testing::watchThisThread ([&]
        {
            // i from -2000 to 2000 times 0.007 gives 4001 inputs per curve from -14 to 14, past
            // the ±12 table range on both sides.
            for (int family = 0; family < alg::numFamilies; ++family)
                for (int variant = 0; variant <= alg::highestVariant (family); ++variant)
                    for (int i = -2000; i <= 2000; ++i)
                        sink += alg::curveFor (family, variant) (static_cast<float> (i) * 0.007f);
        });
    });
    // The join makes the thread's writes to violations, forbidden and sink visible before the
    // checks read them.
    audio.join();

    EXPECT_TRUE (std::isfinite (sink));
    EXPECT_EQ (violations.allocations, 0);
    EXPECT_EQ (violations.lockAttempts, 0);
    // Allocations and lock attempts are checked everywhere; system calls only where they can be
    // watched.
    if (scorvane::testing::canWatchSystemCalls())
    {
        EXPECT_TRUE (forbidden);
        EXPECT_EQ (violations.systemCalls, 0);
    }
}
