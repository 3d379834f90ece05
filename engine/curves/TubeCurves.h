#pragma once

// The four curves of the Tube module, all read from lookup tables.
namespace scorvane::algorithms::tube
{
// "Warm Tube": two asymmetric table stages with a -10 dB pad between them; computed in double
// precision, rounded to single precision once at the end.
float warm (float x);

// "Analog Tube I", "II", "III": whole transfer curves tabulated over [-12, 12] (4097 points),
// read in single precision; they hold their end values outside that range.
float analog25 (float x);
float analog60 (float x);
float analog100 (float x);
} // namespace scorvane::algorithms::tube
