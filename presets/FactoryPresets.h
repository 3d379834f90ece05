#pragma once

#include "processor/Parameters.h"

#include <cmath>
#include <utility>
#include <vector>

// The factory preset library, compiled in so that nothing has to be found on disk.
//
// A preset names only the parameters it sets: the preset manager returns every parameter to its
// default before applying the pairs, so whatever a preset leaves out (the band of the curve-type
// presets, the mix of every module it does not use) ends at its default. The presets are written
// in parameter units (dB, %, Hz, zero-based type index), with values of at most one decimal; a
// float literal of that decimal is the single-precision value the preset must carry.
//
// Presets 001..084 and 085..222 follow fixed rules and are generated from compact tables below;
// the character presets (223..242) and the multiband presets (243..250) are written out.

namespace scorvane::presets
{
// (parameter identifier, value in parameter units), applied in list order.
using PresetValues = std::vector<std::pair<juce::String, float>>;

namespace detail
{
    // Module indices, in signal order.
    constexpr int tubeModule = 0;
    constexpr int tapeModule = 1;
    constexpr int transformerModule = 2;
    constexpr int softClipModule = 3;
    constexpr int hardClipModule = 4;
    constexpr int foldbackModule = 5;

    // "001 - Warm Tube Subtle": three-digit number, then the title.
    inline juce::String presetName (int number, const juce::String& title)
    {
        return juce::String (number).paddedLeft ('0', 3) + " - " + title;
    }

    // Drive, mix, out and type of one module; the band is left at its default full range.
    inline PresetValues fullBandModule (int module, float drive, float mix, float out, int variant)
    {
        return { { ScorvaneParams::driveID (module), drive },
                 { ScorvaneParams::mixID (module), mix },
                 { ScorvaneParams::outID (module), out },
                 { ScorvaneParams::variantID (module), static_cast<float> (variant) } };
    }

    // All six settings of one module, band included.
    inline PresetValues bandedModule (int module, float drive, float mix, float out,
                                      float bandLow, float bandHigh, int variant)
    {
        return { { ScorvaneParams::driveID (module), drive },
                 { ScorvaneParams::mixID (module), mix },
                 { ScorvaneParams::outID (module), out },
                 { ScorvaneParams::loID (module), bandLow },
                 { ScorvaneParams::hiID (module), bandHigh },
                 { ScorvaneParams::variantID (module), static_cast<float> (variant) } };
    }

    // ---- Curve-type presets (001..084): every type of every module at four intensities.

    struct Intensity
    {
        const char* title;
        float drive, mix, out;
    };

    inline constexpr Intensity kIntensities[] = {
        { "Subtle",  4.0f, 28.0f,  0.0f },
        { "Medium",  9.0f, 45.0f, -1.0f },
        { "Hot",    15.0f, 62.0f, -2.5f },
        { "Max",    22.0f, 82.0f, -4.0f },
    };

    struct CurveType
    {
        int module;
        int variant;
        const char* title; // the type's name as the type selector shows it
    };

    // Modules in signal order, each module's types in selector order.
    inline constexpr CurveType kCurveTypes[] = {
        { tubeModule,        0, "Warm Tube" },       // 001
        { tubeModule,        1, "Analog Tube I" },   // 005
        { tubeModule,        2, "Analog Tube II" },  // 009
        { tubeModule,        3, "Analog Tube III" }, // 013
        { tapeModule,        0, "Magnetic Tape" },   // 017
        { tapeModule,        1, "Studio Tape" },     // 021
        { transformerModule, 0, "Console I" },       // 025
        { transformerModule, 1, "Console II" },      // 029
        { transformerModule, 2, "Console III" },     // 033
        { transformerModule, 3, "Console IV" },      // 037
        { transformerModule, 4, "UK 73" },           // 041
        { transformerModule, 5, "UK 4K" },           // 045
        { softClipModule,    0, "Cubic" },           // 049
        { softClipModule,    1, "Sine" },            // 053
        { softClipModule,    2, "Tanh" },            // 057
        { hardClipModule,    0, "Diode I" },         // 061
        { hardClipModule,    1, "Diode II" },        // 065
        { hardClipModule,    2, "Diode III" },       // 069
        { foldbackModule,    0, "Triangle" },        // 073
        { foldbackModule,    1, "Sine" },            // 077
        { foldbackModule,    2, "West Coast" },      // 081
    };

    // ---- Instrument presets (085..222): one preset per module ("flavour") for each instrument.

    // Flavour i uses module i.
    inline constexpr const char* kFlavourTitles[ScorvaneParams::numModules] = { "Warmth", "Saturation", "Iron", "Drive", "Grit", "Fold" };

    struct Flavour
    {
        float drive, mix;
        int variant;
    };

    struct Instrument
    {
        const char* title;
        float bandLow, bandHigh; // shared by all six flavours
        Flavour flavours[ScorvaneParams::numModules]; // Warmth, Saturation, Iron, Drive, Grit, Fold
    };

    inline constexpr Instrument kInstruments[] = {
        // title          band low  band high   Warmth (tube)          Saturation (tape)      Iron (transformer)     Drive (soft clip)      Grit (hard clip)       Fold (foldback)
        { "Vocal",        120.0f,  9000.0f, { { 11.4f, 30.8f, 0 }, {  8.0f, 36.6f, 0 }, { 12.9f, 35.2f, 0 }, {  9.1f, 44.5f, 0 }, {  8.6f, 54.2f, 0 }, {  7.6f, 33.0f, 0 } } }, // 085
        { "Lead Vocal",   150.0f, 11000.0f, { {  8.8f, 45.5f, 3 }, {  5.8f, 53.4f, 1 }, {  9.2f, 40.6f, 2 }, { 12.4f, 36.8f, 0 }, {  8.6f, 32.8f, 0 }, {  5.6f, 37.5f, 1 } } }, // 091
        { "BGV",          200.0f,  8000.0f, { {  6.4f, 46.9f, 2 }, {  9.9f, 44.7f, 1 }, {  5.1f, 40.5f, 5 }, {  9.0f, 46.5f, 0 }, {  7.4f, 44.9f, 1 }, {  7.3f, 33.6f, 0 } } }, // 097
        { "Kick",          40.0f,   500.0f, { {  9.8f, 45.3f, 2 }, {  8.8f, 42.4f, 1 }, { 10.0f, 45.5f, 4 }, { 11.8f, 48.6f, 1 }, {  7.9f, 44.1f, 1 }, { 12.7f, 34.7f, 1 } } }, // 103
        { "Snare",        150.0f,  6000.0f, { {  9.2f, 53.8f, 1 }, {  9.7f, 45.3f, 0 }, { 11.3f, 32.3f, 0 }, {  6.4f, 44.5f, 1 }, {  8.4f, 45.6f, 2 }, { 10.6f, 41.6f, 0 } } }, // 109
        { "Drums",         20.0f, 20000.0f, { {  5.5f, 44.7f, 1 }, { 12.9f, 47.3f, 1 }, { 12.3f, 48.3f, 2 }, {  5.7f, 35.9f, 2 }, {  9.5f, 31.5f, 2 }, { 10.8f, 30.4f, 1 } } }, // 115
        { "Drum Bus",      40.0f, 16000.0f, { {  9.9f, 48.6f, 1 }, {  7.7f, 32.6f, 0 }, {  9.4f, 31.0f, 3 }, {  8.2f, 53.1f, 0 }, {  7.0f, 31.5f, 2 }, {  6.6f, 53.4f, 1 } } }, // 121
        { "Hats",        3000.0f, 16000.0f, { {  8.1f, 43.5f, 2 }, { 12.6f, 37.1f, 1 }, {  6.1f, 31.8f, 5 }, {  5.1f, 33.2f, 1 }, { 10.9f, 31.7f, 0 }, {  5.1f, 36.8f, 1 } } }, // 127
        { "Bass",          40.0f,  2000.0f, { { 11.2f, 48.9f, 2 }, { 10.3f, 46.1f, 0 }, {  9.4f, 50.2f, 1 }, { 11.4f, 40.6f, 1 }, {  9.3f, 46.8f, 0 }, {  5.2f, 41.0f, 1 } } }, // 133
        { "Sub Bass",      30.0f,   300.0f, { {  5.4f, 52.7f, 2 }, {  9.6f, 39.8f, 1 }, {  9.5f, 43.5f, 0 }, { 11.0f, 30.4f, 0 }, { 12.5f, 52.9f, 1 }, {  9.5f, 31.0f, 1 } } }, // 139
        { "808",           30.0f,   400.0f, { { 12.8f, 46.9f, 1 }, {  7.6f, 32.3f, 0 }, { 11.0f, 33.1f, 1 }, {  7.0f, 53.8f, 2 }, {  7.4f, 48.4f, 2 }, { 12.6f, 52.7f, 1 } } }, // 145
        { "Guitar",        80.0f,  8000.0f, { {  5.7f, 47.2f, 2 }, {  7.1f, 34.9f, 1 }, {  7.6f, 42.9f, 4 }, {  7.3f, 48.7f, 0 }, {  9.6f, 48.8f, 1 }, { 11.4f, 46.8f, 1 } } }, // 151
        { "Elec Guitar",  100.0f,  9000.0f, { { 12.8f, 48.9f, 3 }, {  5.9f, 49.8f, 1 }, { 10.1f, 30.6f, 1 }, {  8.7f, 45.1f, 0 }, {  8.2f, 44.6f, 0 }, { 11.3f, 35.1f, 2 } } }, // 157
        { "Acoustic",     100.0f, 12000.0f, { { 12.8f, 46.0f, 0 }, {  6.7f, 42.9f, 1 }, { 11.4f, 47.2f, 4 }, { 11.0f, 52.5f, 2 }, {  7.2f, 40.3f, 0 }, { 11.2f, 54.0f, 2 } } }, // 163
        { "Synth",         20.0f, 20000.0f, { { 11.6f, 39.2f, 0 }, {  8.8f, 42.1f, 1 }, { 11.4f, 47.2f, 3 }, {  7.6f, 37.0f, 2 }, {  7.9f, 38.3f, 0 }, {  5.2f, 31.9f, 1 } } }, // 169
        { "Bass Synth",    30.0f,  1200.0f, { {  7.1f, 42.9f, 2 }, { 12.4f, 30.2f, 1 }, { 10.4f, 30.8f, 0 }, {  6.3f, 39.9f, 1 }, {  5.6f, 48.2f, 1 }, { 11.1f, 54.7f, 1 } } }, // 175
        { "Pad",          100.0f, 12000.0f, { { 10.2f, 31.0f, 3 }, {  8.6f, 35.2f, 1 }, {  5.6f, 40.5f, 1 }, { 12.5f, 53.3f, 1 }, { 12.1f, 51.0f, 2 }, { 12.8f, 45.4f, 0 } } }, // 181
        { "Keys",          80.0f, 10000.0f, { {  8.4f, 41.9f, 0 }, { 12.0f, 32.7f, 0 }, {  7.0f, 52.1f, 5 }, {  9.9f, 33.9f, 0 }, {  6.2f, 39.9f, 0 }, {  5.4f, 47.4f, 0 } } }, // 187
        { "Piano",         60.0f, 12000.0f, { { 12.4f, 31.9f, 3 }, {  7.5f, 43.8f, 0 }, { 10.7f, 51.6f, 0 }, {  7.9f, 38.3f, 1 }, {  7.8f, 47.3f, 1 }, {  8.7f, 53.7f, 2 } } }, // 193
        { "Brass",        200.0f,  9000.0f, { {  7.3f, 32.3f, 2 }, { 10.8f, 41.9f, 1 }, { 12.2f, 44.3f, 1 }, {  7.2f, 33.0f, 0 }, { 11.5f, 49.1f, 2 }, {  6.6f, 46.3f, 1 } } }, // 199
        { "Strings",      150.0f, 10000.0f, { {  8.9f, 36.6f, 2 }, { 10.0f, 47.6f, 0 }, {  7.0f, 43.9f, 2 }, { 10.4f, 31.4f, 0 }, {  9.9f, 49.1f, 1 }, { 10.3f, 54.5f, 0 } } }, // 205
        { "Master",        20.0f, 20000.0f, { { 12.4f, 45.4f, 3 }, { 10.2f, 39.3f, 1 }, { 12.4f, 52.0f, 5 }, {  6.2f, 43.0f, 2 }, {  8.5f, 30.9f, 2 }, {  8.0f, 47.3f, 2 } } }, // 211
        { "Mix Bus",       20.0f, 20000.0f, { { 10.2f, 43.8f, 2 }, {  9.0f, 33.8f, 1 }, {  6.4f, 43.5f, 3 }, { 12.7f, 41.3f, 1 }, {  9.6f, 52.4f, 0 }, { 10.0f, 36.4f, 0 } } }, // 217
    };

    // The instrument presets pull their output down by 0.12 dB per dB of drive, rounded to a
    // tenth of a dB, so the louder flavours come out near unity. Worked in whole tenths so that
    // the result is exactly the one-decimal value (12.9 dB gives -1.5 dB, not -1.548).
    inline float instrumentOutForDrive (float drive)
    {
        const auto driveTenths = std::lround (drive * 10.0f);
        const auto outTenths = (12 * driveTenths + 50) / 100; // drives are positive: this rounds
        return static_cast<float> (-outTenths) / 10.0f;
    }

    // ---- Multiband presets (243..250): a low module below 800 Hz, a high module above.

    constexpr float multibandSplit = 800.0f;
    constexpr float multibandOut = -1.0f;

    struct MultibandHalf
    {
        int module;
        float drive, mix;
        int variant;
    };

    struct Multiband
    {
        MultibandHalf lower, upper;
    };

    inline constexpr Multiband kMultibands[] = {
        { { tubeModule,         11.5f, 42.6f, 2 }, { softClipModule,    11.8f, 47.5f, 1 } }, // 243
        { { tapeModule,         10.1f, 34.4f, 0 }, { hardClipModule,     8.9f, 37.7f, 1 } }, // 244
        { { transformerModule,   7.6f, 36.8f, 0 }, { foldbackModule,     6.9f, 45.6f, 2 } }, // 245
        { { softClipModule,      9.0f, 35.4f, 1 }, { tubeModule,        10.5f, 36.3f, 3 } }, // 246
        { { hardClipModule,      9.4f, 39.0f, 1 }, { tapeModule,         7.6f, 48.3f, 1 } }, // 247
        { { foldbackModule,      8.1f, 48.4f, 0 }, { transformerModule,  9.8f, 41.3f, 5 } }, // 248
        { { tubeModule,          9.6f, 39.1f, 3 }, { softClipModule,    11.3f, 30.3f, 1 } }, // 249
        { { tapeModule,          6.1f, 38.7f, 1 }, { hardClipModule,     7.9f, 38.3f, 1 } }, // 250
    };
} // namespace detail

// Hands the 250 factory presets, in preset-number order, to `add` as
// (juce::String name, PresetValues values); both are passed by value and may be moved from.
// Builds everything afresh on each call and keeps no state.
template <typename AddFunction>
void addAll (AddFunction add)
{
    namespace P = ScorvaneParams;
    using namespace detail;

    int number = 1;

    // 001..084
    for (const auto& type : kCurveTypes)
        for (const auto& intensity : kIntensities)
            add (presetName (number++, juce::String (type.title) + " " + intensity.title),
                 fullBandModule (type.module, intensity.drive, intensity.mix, intensity.out, type.variant));

    // 085..222
    for (const auto& instrument : kInstruments)
    {
        for (int module = 0; module < ScorvaneParams::numModules; ++module)
        {
            const auto& flavour = instrument.flavours[module];
            add (presetName (number++, juce::String (instrument.title) + " " + kFlavourTitles[module]),
                 bandedModule (module, flavour.drive, flavour.mix, instrumentOutForDrive (flavour.drive),
                               instrument.bandLow, instrument.bandHigh, flavour.variant));
        }
    }

    // 223..242
    const auto character = [&] (const char* title, PresetValues values)
    {
        add (presetName (number++, title), std::move (values));
    };

    character ("Fuzz Face",         { { P::driveID (hardClipModule), 20.0f }, { P::mixID (hardClipModule), 70.0f }, { P::outID (hardClipModule), -4.0f },
                                      { P::variantID (hardClipModule), 0.0f } });
    character ("Wall of Fuzz",      { { P::driveID (hardClipModule), 24.0f }, { P::mixID (hardClipModule), 85.0f }, { P::outID (hardClipModule), -5.0f },
                                      { P::loID (hardClipModule), 100.0f }, { P::hiID (hardClipModule), 6000.0f }, { P::variantID (hardClipModule), 2.0f } });
    character ("Octave Fold",       { { P::driveID (foldbackModule), 18.0f }, { P::mixID (foldbackModule), 65.0f }, { P::outID (foldbackModule), -3.0f },
                                      { P::variantID (foldbackModule), 2.0f } });
    character ("West Coast Lead",   { { P::driveID (foldbackModule), 14.0f }, { P::mixID (foldbackModule), 55.0f }, { P::outID (foldbackModule), -2.0f },
                                      { P::loID (foldbackModule), 200.0f }, { P::hiID (foldbackModule), 9000.0f }, { P::variantID (foldbackModule), 2.0f } });
    character ("Ring Folder",       { { P::driveID (foldbackModule), 20.0f }, { P::mixID (foldbackModule), 70.0f }, { P::outID (foldbackModule), -3.0f },
                                      { P::loID (foldbackModule), 300.0f }, { P::hiID (foldbackModule), 8000.0f }, { P::variantID (foldbackModule), 0.0f } });
    character ("Lo-Fi Tape",        { { P::driveID (tapeModule), 12.0f }, { P::mixID (tapeModule), 70.0f }, { P::outID (tapeModule), -2.0f },
                                      { P::variantID (tapeModule), 1.0f }, { P::highCutID, 8000.0f } });
    character ("Broken Radio",      { { P::driveID (hardClipModule), 16.0f }, { P::mixID (hardClipModule), 80.0f }, { P::outID (hardClipModule), -3.0f },
                                      { P::loID (hardClipModule), 400.0f }, { P::hiID (hardClipModule), 3000.0f }, { P::variantID (hardClipModule), 1.0f } });
    character ("Telephone",         { { P::driveID (softClipModule), 10.0f }, { P::mixID (softClipModule), 90.0f }, { P::outID (softClipModule), -2.0f },
                                      { P::loID (softClipModule), 500.0f }, { P::hiID (softClipModule), 3000.0f }, { P::variantID (softClipModule), 2.0f } });
    character ("Vintage Console",   { { P::driveID (transformerModule), 8.0f }, { P::mixID (transformerModule), 45.0f }, { P::outID (transformerModule), -1.0f },
                                      { P::variantID (transformerModule), 4.0f }, { P::toneID, 15.0f } });
    character ("Warm Glue Bus",     { { P::driveID (transformerModule), 6.0f }, { P::mixID (transformerModule), 35.0f }, { P::outID (transformerModule), -0.5f },
                                      { P::loID (transformerModule), 20.0f }, { P::hiID (transformerModule), 20000.0f }, { P::variantID (transformerModule), 5.0f } });
    character ("Crush Master",      { { P::driveID (hardClipModule), 9.0f }, { P::mixID (hardClipModule), 30.0f }, { P::outID (hardClipModule), -1.5f },
                                      { P::variantID (hardClipModule), 0.0f } });
    character ("Analog Sheen",      { { P::driveID (tubeModule), 6.0f }, { P::mixID (tubeModule), 35.0f }, { P::variantID (tubeModule), 1.0f },
                                      { P::toneID, 20.0f }, { P::highCutID, 18000.0f } });
    character ("Studio Tape Glue",  { { P::driveID (tapeModule), 7.0f }, { P::mixID (tapeModule), 40.0f }, { P::outID (tapeModule), -1.0f },
                                      { P::variantID (tapeModule), 1.0f } });
    character ("Diode Bass Grit",   { { P::driveID (hardClipModule), 13.0f }, { P::mixID (hardClipModule), 45.0f }, { P::outID (hardClipModule), -2.0f },
                                      { P::loID (hardClipModule), 40.0f }, { P::hiID (hardClipModule), 1500.0f }, { P::variantID (hardClipModule), 0.0f } });
    character ("Tube Air",          { { P::driveID (tubeModule), 5.0f }, { P::mixID (tubeModule), 30.0f },
                                      { P::loID (tubeModule), 4000.0f }, { P::hiID (tubeModule), 18000.0f }, { P::variantID (tubeModule), 2.0f },
                                      { P::toneID, 18.0f } });
    character ("Iron Low End",      { { P::driveID (transformerModule), 11.0f }, { P::mixID (transformerModule), 50.0f }, { P::outID (transformerModule), -2.0f },
                                      { P::loID (transformerModule), 20.0f }, { P::hiID (transformerModule), 350.0f }, { P::variantID (transformerModule), 1.0f } });
    character ("Triangle Bite",     { { P::driveID (foldbackModule), 12.0f }, { P::mixID (foldbackModule), 45.0f }, { P::outID (foldbackModule), -2.0f },
                                      { P::loID (foldbackModule), 500.0f }, { P::hiID (foldbackModule), 10000.0f }, { P::variantID (foldbackModule), 0.0f } });
    character ("Sine Shimmer",      { { P::driveID (foldbackModule), 8.0f }, { P::mixID (foldbackModule), 35.0f }, { P::outID (foldbackModule), -1.0f },
                                      { P::loID (foldbackModule), 2000.0f }, { P::hiID (foldbackModule), 14000.0f }, { P::variantID (foldbackModule), 1.0f } });
    character ("Hard Wall",         { { P::driveID (hardClipModule), 24.0f }, { P::mixID (hardClipModule), 100.0f }, { P::outID (hardClipModule), -6.0f },
                                      { P::variantID (hardClipModule), 2.0f } });
    character ("Gentle Warmth",     { { P::driveID (tubeModule), 3.0f }, { P::mixID (tubeModule), 22.0f }, { P::variantID (tubeModule), 0.0f } });

    // 243..250
    int multibandNumber = 1;
    for (const auto& preset : kMultibands)
    {
        auto values = bandedModule (preset.lower.module, preset.lower.drive, preset.lower.mix, multibandOut,
                                    20.0f, multibandSplit, preset.lower.variant);
        const auto upper = bandedModule (preset.upper.module, preset.upper.drive, preset.upper.mix, multibandOut,
                                         multibandSplit, 20000.0f, preset.upper.variant);
        values.insert (values.end(), upper.begin(), upper.end());
        add (presetName (number++, "Multiband " + juce::String (multibandNumber++)), std::move (values));
    }
}
} // namespace scorvane::presets
