#pragma once

namespace scorvane
{
// The band distortion modules, one per curve family (module index and family number coincide).
// Everything kept per module (the engine's modules and settings, the parameters, the presets,
// the editor's controls) is sized by this one number.
inline constexpr int numModules = 6;
} // namespace scorvane
