#pragma once

// The engine, its band modules, the processor and the MIDI learn manager keep their state to
// themselves; tests look at it through this one friend, which only the tests define.
namespace scorvane::testing
{
struct Internals;
} // namespace scorvane::testing
