#pragma once

#include <gtest/gtest.h>

#include <vector>

namespace scorvane::testing
{
using Curve = float (*) (float);

// One stated value of a curve.
struct CurveCase
{
    const char* name;
    Curve curve;
    float input;
    double expected;
    double tolerance; // half a unit in the last stated digit; 0 where the value is exact
};

inline void expectCases (const std::vector<CurveCase>& cases)
{
    for (const auto& c : cases)
        EXPECT_NEAR (static_cast<double> (c.curve (c.input)), c.expected, c.tolerance) << c.name << "(" << c.input << ")";
}

struct NamedCurve
{
    const char* name;
    Curve curve;
};
} // namespace scorvane::testing
