#pragma once

// The three diode-pair clippers of the Hard Clip module, all in single precision.
namespace scorvane::algorithms::hardclip
{
// Solves the anti-parallel diode pair x = y + Is * sinh(y / Vt) for y: the result of a fixed
// number of Newton steps, of which only those that can still change it are taken.
float diodeSolve (float x, float Is);

// "Diode I", "Diode II", "Diode III": germanium, silicon and LED pairs, each scaled so that an
// input of 1 comes out at about 0.8.
float diodeGe (float x);
float diodeSi (float x);
float led (float x);
} // namespace scorvane::algorithms::hardclip
