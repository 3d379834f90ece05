#pragma once

// "Console I" .. "Console IV" of the Transformer module: a first table stage (none for mode0),
// the shared output table and a fixed make-up gain. Computed in double precision, rounded to
// single precision once at the end; all four are odd.
namespace scorvane::consolecurves
{
float mode0 (float x);
float mode1 (float x);
float mode2 (float x);
float mode3 (float x);
} // namespace scorvane::consolecurves
