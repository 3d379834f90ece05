#pragma once

// Fixed gains of the table-driven curves: each is 10^(dB/20) as double arithmetic gives it
// (std::pow (10.0, dB / 20.0)), written out so that it is a compile-time constant that no two
// threads can race to initialise.

namespace scorvane
{
namespace consolegain
{
    constexpr double gDoff = 0.31622776601683794; // -10 dB pad between the stages of warm and uk4k
    constexpr double OC = 211.34890398366477;     // +46.5 dB make-up of warm, uk73 and uk4k
} // namespace consolegain

namespace consolecurves
{
    constexpr double S = 3.1622776601683795;  // +10 dB drive into the first stage of mode1..mode3
    constexpr double c0 = 375.8374042884443;  // +51.5 dB make-up of mode0
    constexpr double c1 = 794.3282347242813;  // +58 dB make-up of mode1
    constexpr double c2 = 530.8844442309885;  // +54.5 dB make-up of mode2
    constexpr double c3 = 630.957344480193;   // +56 dB make-up of mode3
} // namespace consolecurves
} // namespace scorvane
