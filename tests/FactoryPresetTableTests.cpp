// Checks the factory preset library against its published contents: names, pairs and ranges.
// Expectations are written out here (or derived from the parameter layout), never taken from
// the table's own helpers, so that a slip in the table shows up as a failure.

#include "presets/FactoryPresets.h"
#include "processor/Parameters.h"

#include "support/ParameterHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace
{
// One preset as the table hands it over through its callback: the display name and its
// identifier/value pairs, kept in the order the table supplied them.
struct CollectedPreset
{
    juce::String name;
    scorvane::presets::PresetValues values;
};

// Builds the list by giving addAll a lambda that appends each name and value list it receives. The
// vector order is therefore the callback order, which every test here reads as preset order: index
// 0 is preset 1.
std::vector<CollectedPreset> collectFactoryPresets()
{
    // Filled only by the lambda below, which captures it by reference.
    std::vector<CollectedPreset> presets;
    scorvane::presets::addAll ([&presets] (juce::String name, scorvane::presets::PresetValues values)
                               { presets.push_back ({ std::move (name), std::move (values) }); });
    return presets;
}

// Preset number n (1-based) as the table hands it over.
const CollectedPreset& presetNumber (const std::vector<CollectedPreset>& presets, int number)
{
    // Converts the 1-based preset number to a 0-based index, e.g. number 250 reads index 249. at()
    // throws for number 0 or a number past the end, so a short table makes the test fail instead
    // of reading out of bounds.
    return presets.at (static_cast<size_t> (number - 1));
}

using scorvane::testing::ParameterHost;

// Each test gets its own fixture, so every test collects the presets afresh and shares nothing
// with another test.
class FactoryPresetTable : public ::testing::Test
{
protected:
    // Declared before presets, and members are constructed in declaration order, so the
    // initialiser exists before collectFactoryPresets runs.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const std::vector<CollectedPreset> presets = collectFactoryPresets();
};

using ExpectedPairs = std::vector<std::pair<juce::String, float>>;

// Compares pair by pair in order, so the right pairs in a different order fail. ASSERT returns
// only from this helper, so a wrong count stops this preset's comparison without stopping the
// caller's loop over the other cases.
void expectPairs (const CollectedPreset& preset, const ExpectedPairs& expected)
{
    SCOPED_TRACE (preset.name);
    // Checked first so that the loop below never indexes past the end of the shorter list.
    ASSERT_EQ (preset.values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (preset.values[i].first, expected[i].first) << "pair " << i;
        // Values are compared with exact float equality, so the table must hold the same float
        // literal that the expectation is written with.
        EXPECT_EQ (preset.values[i].second, expected[i].second) << "pair " << i << " (" << expected[i].first << ")";
    }
}

// Module number N (1..6) of an identifier "mN...", or 0 for a global parameter.
int moduleNumberOf (const juce::String& identifier)
{
    // Anything shorter than three characters, or not starting with 'm' followed by a digit, counts
    // as global: "tone" and "highCut" give 0, and so does a bare "m1".
    if (identifier.length() < 3 || identifier[0] != 'm' || ! juce::CharacterFunctions::isDigit (identifier[1]))
        return 0;
    // Subtracting '0' from the digit character gives its value, e.g. "m4lo" gives 4. Only the
    // second character is read.
    return identifier[1] - '0';
}
} // namespace

TEST_F (FactoryPresetTable, HandsOverAllNamesInPresetOrder)
{
    // The expected names are written out in full so that a renamed or reordered preset fails here
    // and not through some derived rule.
    const std::vector<juce::String> expectedNames {
    "001 - Warm Tube Subtle", "002 - Warm Tube Medium", "003 - Warm Tube Hot", "004 - Warm Tube Max",
    "005 - Analog Tube I Subtle", "006 - Analog Tube I Medium", "007 - Analog Tube I Hot", "008 - Analog Tube I Max",
    "009 - Analog Tube II Subtle", "010 - Analog Tube II Medium", "011 - Analog Tube II Hot", "012 - Analog Tube II Max",
    "013 - Analog Tube III Subtle", "014 - Analog Tube III Medium", "015 - Analog Tube III Hot", "016 - Analog Tube III Max",
    "017 - Magnetic Tape Subtle", "018 - Magnetic Tape Medium", "019 - Magnetic Tape Hot", "020 - Magnetic Tape Max",
    "021 - Studio Tape Subtle", "022 - Studio Tape Medium", "023 - Studio Tape Hot", "024 - Studio Tape Max",
    "025 - Console I Subtle", "026 - Console I Medium", "027 - Console I Hot", "028 - Console I Max",
    "029 - Console II Subtle", "030 - Console II Medium", "031 - Console II Hot", "032 - Console II Max",
    "033 - Console III Subtle", "034 - Console III Medium", "035 - Console III Hot", "036 - Console III Max",
    "037 - Console IV Subtle", "038 - Console IV Medium", "039 - Console IV Hot", "040 - Console IV Max",
    "041 - UK 73 Subtle", "042 - UK 73 Medium", "043 - UK 73 Hot", "044 - UK 73 Max",
    "045 - UK 4K Subtle", "046 - UK 4K Medium", "047 - UK 4K Hot", "048 - UK 4K Max",
    "049 - Cubic Subtle", "050 - Cubic Medium", "051 - Cubic Hot", "052 - Cubic Max",
    "053 - Sine Subtle", "054 - Sine Medium", "055 - Sine Hot", "056 - Sine Max",
    "057 - Tanh Subtle", "058 - Tanh Medium", "059 - Tanh Hot", "060 - Tanh Max",
    "061 - Diode I Subtle", "062 - Diode I Medium", "063 - Diode I Hot", "064 - Diode I Max",
    "065 - Diode II Subtle", "066 - Diode II Medium", "067 - Diode II Hot", "068 - Diode II Max",
    "069 - Diode III Subtle", "070 - Diode III Medium", "071 - Diode III Hot", "072 - Diode III Max",
    "073 - Triangle Subtle", "074 - Triangle Medium", "075 - Triangle Hot", "076 - Triangle Max",
    "077 - Sine Subtle", "078 - Sine Medium", "079 - Sine Hot", "080 - Sine Max",
    "081 - West Coast Subtle", "082 - West Coast Medium", "083 - West Coast Hot", "084 - West Coast Max",
    "085 - Vocal Warmth", "086 - Vocal Saturation", "087 - Vocal Iron", "088 - Vocal Drive", "089 - Vocal Grit", "090 - Vocal Fold",
    "091 - Lead Vocal Warmth", "092 - Lead Vocal Saturation", "093 - Lead Vocal Iron", "094 - Lead Vocal Drive", "095 - Lead Vocal Grit", "096 - Lead Vocal Fold",
    "097 - BGV Warmth", "098 - BGV Saturation", "099 - BGV Iron", "100 - BGV Drive", "101 - BGV Grit", "102 - BGV Fold",
    "103 - Kick Warmth", "104 - Kick Saturation", "105 - Kick Iron", "106 - Kick Drive", "107 - Kick Grit", "108 - Kick Fold",
    "109 - Snare Warmth", "110 - Snare Saturation", "111 - Snare Iron", "112 - Snare Drive", "113 - Snare Grit", "114 - Snare Fold",
    "115 - Drums Warmth", "116 - Drums Saturation", "117 - Drums Iron", "118 - Drums Drive", "119 - Drums Grit", "120 - Drums Fold",
    "121 - Drum Bus Warmth", "122 - Drum Bus Saturation", "123 - Drum Bus Iron", "124 - Drum Bus Drive", "125 - Drum Bus Grit", "126 - Drum Bus Fold",
    "127 - Hats Warmth", "128 - Hats Saturation", "129 - Hats Iron", "130 - Hats Drive", "131 - Hats Grit", "132 - Hats Fold",
    "133 - Bass Warmth", "134 - Bass Saturation", "135 - Bass Iron", "136 - Bass Drive", "137 - Bass Grit", "138 - Bass Fold",
    "139 - Sub Bass Warmth", "140 - Sub Bass Saturation", "141 - Sub Bass Iron", "142 - Sub Bass Drive", "143 - Sub Bass Grit", "144 - Sub Bass Fold",
    "145 - 808 Warmth", "146 - 808 Saturation", "147 - 808 Iron", "148 - 808 Drive", "149 - 808 Grit", "150 - 808 Fold",
    "151 - Guitar Warmth", "152 - Guitar Saturation", "153 - Guitar Iron", "154 - Guitar Drive", "155 - Guitar Grit", "156 - Guitar Fold",
    "157 - Elec Guitar Warmth", "158 - Elec Guitar Saturation", "159 - Elec Guitar Iron", "160 - Elec Guitar Drive", "161 - Elec Guitar Grit", "162 - Elec Guitar Fold",
    "163 - Acoustic Warmth", "164 - Acoustic Saturation", "165 - Acoustic Iron", "166 - Acoustic Drive", "167 - Acoustic Grit", "168 - Acoustic Fold",
    "169 - Synth Warmth", "170 - Synth Saturation", "171 - Synth Iron", "172 - Synth Drive", "173 - Synth Grit", "174 - Synth Fold",
    "175 - Bass Synth Warmth", "176 - Bass Synth Saturation", "177 - Bass Synth Iron", "178 - Bass Synth Drive", "179 - Bass Synth Grit", "180 - Bass Synth Fold",
    "181 - Pad Warmth", "182 - Pad Saturation", "183 - Pad Iron", "184 - Pad Drive", "185 - Pad Grit", "186 - Pad Fold",
    "187 - Keys Warmth", "188 - Keys Saturation", "189 - Keys Iron", "190 - Keys Drive", "191 - Keys Grit", "192 - Keys Fold",
    "193 - Piano Warmth", "194 - Piano Saturation", "195 - Piano Iron", "196 - Piano Drive", "197 - Piano Grit", "198 - Piano Fold",
    "199 - Brass Warmth", "200 - Brass Saturation", "201 - Brass Iron", "202 - Brass Drive", "203 - Brass Grit", "204 - Brass Fold",
    "205 - Strings Warmth", "206 - Strings Saturation", "207 - Strings Iron", "208 - Strings Drive", "209 - Strings Grit", "210 - Strings Fold",
    "211 - Master Warmth", "212 - Master Saturation", "213 - Master Iron", "214 - Master Drive", "215 - Master Grit", "216 - Master Fold",
    "217 - Mix Bus Warmth", "218 - Mix Bus Saturation", "219 - Mix Bus Iron", "220 - Mix Bus Drive", "221 - Mix Bus Grit", "222 - Mix Bus Fold",
    "223 - Fuzz Face", "224 - Wall of Fuzz", "225 - Octave Fold", "226 - West Coast Lead", "227 - Ring Folder",
    "228 - Lo-Fi Tape", "229 - Broken Radio", "230 - Telephone", "231 - Vintage Console", "232 - Warm Glue Bus",
    "233 - Crush Master", "234 - Analog Sheen", "235 - Studio Tape Glue", "236 - Diode Bass Grit", "237 - Tube Air",
    "238 - Iron Low End", "239 - Triangle Bite", "240 - Sine Shimmer", "241 - Hard Wall", "242 - Gentle Warmth",
    "243 - Multiband 1", "244 - Multiband 2", "245 - Multiband 3", "246 - Multiband 4",
    "247 - Multiband 5", "248 - Multiband 6", "249 - Multiband 7", "250 - Multiband 8",
    };

    // Checks the literal list itself first, so a dropped or doubled line in this test cannot pass
    // as a table fault.
    ASSERT_EQ (expectedNames.size(), 250u);
    // An ASSERT so the loop below can index both vectors with the same i.
    ASSERT_EQ (presets.size(), expectedNames.size());
    for (size_t i = 0; i < expectedNames.size(); ++i)
        EXPECT_EQ (presets[i].name, expectedNames[i]) << "preset index " << i;
}

// A second addAll call must hand over the same names and values in the same order, so collecting
// the presets cannot depend on state left behind by an earlier call.
TEST_F (FactoryPresetTable, CallingTwiceHandsOverTheSamePresets)
{
    const auto again = collectFactoryPresets();
    ASSERT_EQ (again.size(), presets.size());
    for (size_t i = 0; i < presets.size(); ++i)
    {
        EXPECT_EQ (again[i].name, presets[i].name);
        // Compares the whole pair vectors element by element, names and exact values alike.
        EXPECT_EQ (again[i].values, presets[i].values) << presets[i].name;
    }
}

// A sample from every group, including both "Sine" families, the instrument rows with the
// widest and narrowest bands, every hand-written character preset that sets a global, and the
// multiband presets whose upper module wraps round to the first modules.
TEST_F (FactoryPresetTable, RepresentativePresetsCarryExactlyTheirPairs)
{
    // Keys are 1-based preset numbers, and std::map visits them in ascending order, so failures
    // are reported in preset order.
    const std::map<int, ExpectedPairs> cases {
        // Curve types at four intensities.
        { 1,   { { "m1drive", 4.0f }, { "m1mix", 28.0f }, { "m1out", 0.0f }, { "m1var", 0.0f } } },
        { 23,  { { "m2drive", 15.0f }, { "m2mix", 62.0f }, { "m2out", -2.5f }, { "m2var", 1.0f } } },
        { 48,  { { "m3drive", 22.0f }, { "m3mix", 82.0f }, { "m3out", -4.0f }, { "m3var", 5.0f } } },
        { 53,  { { "m4drive", 4.0f }, { "m4mix", 28.0f }, { "m4out", 0.0f }, { "m4var", 1.0f } } },
        { 70,  { { "m5drive", 9.0f }, { "m5mix", 45.0f }, { "m5out", -1.0f }, { "m5var", 2.0f } } },
        { 77,  { { "m6drive", 4.0f }, { "m6mix", 28.0f }, { "m6out", 0.0f }, { "m6var", 1.0f } } },
        { 84,  { { "m6drive", 22.0f }, { "m6mix", 82.0f }, { "m6out", -4.0f }, { "m6var", 2.0f } } },
        // Instruments.
        { 85,  { { "m1drive", 11.4f }, { "m1mix", 30.8f }, { "m1out", -1.4f }, { "m1lo", 120.0f }, { "m1hi", 9000.0f }, { "m1var", 0.0f } } },
        { 99,  { { "m3drive", 5.1f }, { "m3mix", 40.5f }, { "m3out", -0.6f }, { "m3lo", 200.0f }, { "m3hi", 8000.0f }, { "m3var", 5.0f } } },
        { 132, { { "m6drive", 5.1f }, { "m6mix", 36.8f }, { "m6out", -0.6f }, { "m6lo", 3000.0f }, { "m6hi", 16000.0f }, { "m6var", 1.0f } } },
        { 142, { { "m4drive", 11.0f }, { "m4mix", 30.4f }, { "m4out", -1.3f }, { "m4lo", 30.0f }, { "m4hi", 300.0f }, { "m4var", 0.0f } } },
        { 150, { { "m6drive", 12.6f }, { "m6mix", 52.7f }, { "m6out", -1.5f }, { "m6lo", 30.0f }, { "m6hi", 400.0f }, { "m6var", 1.0f } } },
        { 184, { { "m4drive", 12.5f }, { "m4mix", 53.3f }, { "m4out", -1.5f }, { "m4lo", 100.0f }, { "m4hi", 12000.0f }, { "m4var", 1.0f } } },
        { 222, { { "m6drive", 10.0f }, { "m6mix", 36.4f }, { "m6out", -1.2f }, { "m6lo", 20.0f }, { "m6hi", 20000.0f }, { "m6var", 0.0f } } },
        // Character presets.
        { 223, { { "m5drive", 20.0f }, { "m5mix", 70.0f }, { "m5out", -4.0f }, { "m5var", 0.0f } } },
        { 224, { { "m5drive", 24.0f }, { "m5mix", 85.0f }, { "m5out", -5.0f }, { "m5lo", 100.0f }, { "m5hi", 6000.0f }, { "m5var", 2.0f } } },
        { 228, { { "m2drive", 12.0f }, { "m2mix", 70.0f }, { "m2out", -2.0f }, { "m2var", 1.0f }, { "highCut", 8000.0f } } },
        { 230, { { "m4drive", 10.0f }, { "m4mix", 90.0f }, { "m4out", -2.0f }, { "m4lo", 500.0f }, { "m4hi", 3000.0f }, { "m4var", 2.0f } } },
        { 231, { { "m3drive", 8.0f }, { "m3mix", 45.0f }, { "m3out", -1.0f }, { "m3var", 4.0f }, { "tone", 15.0f } } },
        { 232, { { "m3drive", 6.0f }, { "m3mix", 35.0f }, { "m3out", -0.5f }, { "m3lo", 20.0f }, { "m3hi", 20000.0f }, { "m3var", 5.0f } } },
        { 233, { { "m5drive", 9.0f }, { "m5mix", 30.0f }, { "m5out", -1.5f }, { "m5var", 0.0f } } },
        { 234, { { "m1drive", 6.0f }, { "m1mix", 35.0f }, { "m1var", 1.0f }, { "tone", 20.0f }, { "highCut", 18000.0f } } },
        { 237, { { "m1drive", 5.0f }, { "m1mix", 30.0f }, { "m1lo", 4000.0f }, { "m1hi", 18000.0f }, { "m1var", 2.0f }, { "tone", 18.0f } } },
        { 238, { { "m3drive", 11.0f }, { "m3mix", 50.0f }, { "m3out", -2.0f }, { "m3lo", 20.0f }, { "m3hi", 350.0f }, { "m3var", 1.0f } } },
        { 240, { { "m6drive", 8.0f }, { "m6mix", 35.0f }, { "m6out", -1.0f }, { "m6lo", 2000.0f }, { "m6hi", 14000.0f }, { "m6var", 1.0f } } },
        { 241, { { "m5drive", 24.0f }, { "m5mix", 100.0f }, { "m5out", -6.0f }, { "m5var", 2.0f } } },
        { 242, { { "m1drive", 3.0f }, { "m1mix", 22.0f }, { "m1var", 0.0f } } },
        // Multiband.
        { 243, { { "m1drive", 11.5f }, { "m1mix", 42.6f }, { "m1out", -1.0f }, { "m1lo", 20.0f }, { "m1hi", 800.0f }, { "m1var", 2.0f },
                 { "m4drive", 11.8f }, { "m4mix", 47.5f }, { "m4out", -1.0f }, { "m4lo", 800.0f }, { "m4hi", 20000.0f }, { "m4var", 1.0f } } },
        { 246, { { "m4drive", 9.0f }, { "m4mix", 35.4f }, { "m4out", -1.0f }, { "m4lo", 20.0f }, { "m4hi", 800.0f }, { "m4var", 1.0f },
                 { "m1drive", 10.5f }, { "m1mix", 36.3f }, { "m1out", -1.0f }, { "m1lo", 800.0f }, { "m1hi", 20000.0f }, { "m1var", 3.0f } } },
        { 248, { { "m6drive", 8.1f }, { "m6mix", 48.4f }, { "m6out", -1.0f }, { "m6lo", 20.0f }, { "m6hi", 800.0f }, { "m6var", 0.0f },
                 { "m3drive", 9.8f }, { "m3mix", 41.3f }, { "m3out", -1.0f }, { "m3lo", 800.0f }, { "m3hi", 20000.0f }, { "m3var", 5.0f } } },
        { 250, { { "m2drive", 6.1f }, { "m2mix", 38.7f }, { "m2out", -1.0f }, { "m2lo", 20.0f }, { "m2hi", 800.0f }, { "m2var", 1.0f },
                 { "m5drive", 7.9f }, { "m5mix", 38.3f }, { "m5out", -1.0f }, { "m5lo", 800.0f }, { "m5hi", 20000.0f }, { "m5var", 1.0f } } },
    };

    // Guards the lookups below: with fewer than 250 presets, at() would throw for the multiband
    // numbers.
    ASSERT_EQ (presets.size(), 250u);
    // expectPairs traces its own preset name, so a failure inside it names the preset without a
    // trace here.
    for (const auto& [number, pairs] : cases)
        expectPairs (presetNumber (presets, number), pairs);
}

// Each curve-type preset must select the curve its title names: the title without the intensity
// is the choice text of the type index it sets, on the module it sets.
TEST_F (FactoryPresetTable, CurveTypePresetsSelectTheTypeTheirTitleNames)
{
    // Supplies the real parameter tree, so the choice texts come from the parameter layout and not
    // from the preset table.
    ParameterHost host;
    // Rows pair each title suffix with its drive, mix and out values. The leading space keeps the
    // suffix from matching inside a type name.
    const std::pair<const char*, std::array<float, 3>> intensities[] {
        { " Subtle", { 4.0f, 28.0f, 0.0f } },
        { " Medium", { 9.0f, 45.0f, -1.0f } },
        { " Hot", { 15.0f, 62.0f, -2.5f } },
        { " Max", { 22.0f, 82.0f, -4.0f } },
    };

    std::set<juce::String> selectedTypes;
    // Presets 1 to 84 are 21 curve types times four intensities.
    for (int number = 1; number <= 84; ++number)
    {
        const auto& preset = presetNumber (presets, number);
        SCOPED_TRACE (preset.name);
        ASSERT_EQ (preset.values.size(), 4u);

        // The module is taken from the first identifier. The ASSERT rejects a preset that starts
        // with a global parameter, which would give 0.
        const int module = moduleNumberOf (preset.values[0].first);
        ASSERT_GE (module, 1);
        const auto prefix = "m" + juce::String (module);
        EXPECT_EQ (preset.values[0].first, prefix + "drive");
        EXPECT_EQ (preset.values[1].first, prefix + "mix");
        EXPECT_EQ (preset.values[2].first, prefix + "out");
        ASSERT_EQ (preset.values[3].first, prefix + "var");

        // Intensities cycle every four presets: preset 23 gives 22 % 4 = 2, so Hot, with drive 15,
        // mix 62 and out -2.5, as the pairs of preset 23 above show.
        const auto& intensity = intensities[(number - 1) % 4];
        // Drops the number prefix: "023 - Studio Tape Hot" becomes "Studio Tape Hot".
        const auto title = preset.name.fromFirstOccurrenceOf (" - ", false, false);
        ASSERT_TRUE (title.endsWith (intensity.first));
        EXPECT_EQ (preset.values[0].second, intensity.second[0]);
        EXPECT_EQ (preset.values[1].second, intensity.second[1]);
        EXPECT_EQ (preset.values[2].second, intensity.second[2]);

        // dynamic_cast yields null if the var identifier names no choice parameter, and the ASSERT
        // then stops this preset before choices is read.
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (host.apvts.getParameter (preset.values[3].first));
        ASSERT_NE (choice, nullptr);
        const int variant = static_cast<int> (preset.values[3].second);
        ASSERT_GE (variant, 0);
        ASSERT_LT (variant, choice->choices.size());
        // Removes the suffix by its length: " Hot" has four characters, so "Studio Tape Hot"
        // becomes "Studio Tape", which must be the text of the chosen index on that module.
        EXPECT_EQ (title.dropLastCharacters (static_cast<int> (std::strlen (intensity.first))), choice->choices[variant]);
        // The key joins the module and the index, so the two "Sine" families (preset 53 on m4 and
        // preset 77 on m6, both index 1) count as two types.
        selectedTypes.insert (prefix + "/" + juce::String (variant));
    }
    // Every one of the 21 curve types has its four presets.
    EXPECT_EQ (selectedTypes.size(), 21u);
}

// The instrument presets use modules 1..6 in flavour order, share one band per instrument and
// take their output level from the drive: -(0.12 x drive), rounded to a tenth of a dB.
TEST_F (FactoryPresetTable, InstrumentPresetsFollowTheirFlavourBandAndOutLevelRules)
{
    // Presets 85 to 222 are 138 presets, 23 instruments of six flavours each. Flavour k uses
    // module k + 1.
    const char* flavours[] { "Warmth", "Saturation", "Iron", "Drive", "Grit", "Fold" };

    for (int number = 85; number <= 222; ++number)
    {
        const auto& preset = presetNumber (presets, number);
        SCOPED_TRACE (preset.name);
        // Preset 99 gives (99 - 85) % 6 = 2, so Iron on module 3, matching "099 - BGV Iron" and
        // its m3 pairs above.
        const int flavour = (number - 85) % 6;
        EXPECT_TRUE (preset.name.endsWith (juce::String (" ") + flavours[flavour]));

        const auto prefix = "m" + juce::String (flavour + 1);
        // The ASSERT keeps the fixed indices 0 to 5 used below in range.
        ASSERT_EQ (preset.values.size(), 6u);
        const char* suffixes[] { "drive", "mix", "out", "lo", "hi", "var" };
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ (preset.values[i].first, prefix + suffixes[i]);

        const double drive = preset.values[0].second;
        // Computed in double and then cast. Drive 11.4 gives 13.68, which rounds to 14, so out is
        // -1.4. Drive 5.1 gives 6.12, so -0.6. Both match the pairs of presets 85 and 99.
        const auto expectedOut = static_cast<float> (-std::round (0.12 * drive * 10.0) / 10.0);
        EXPECT_EQ (preset.values[2].second, expectedOut) << "drive " << drive;

        // number - flavour is the instrument's Warmth preset, e.g. 99 - 2 = 97. Every flavour must
        // repeat its lo and hi.
        const auto& firstOfInstrument = presetNumber (presets, number - flavour);
        EXPECT_EQ (preset.values[3].second, firstOfInstrument.values[3].second);
        EXPECT_EQ (preset.values[4].second, firstOfInstrument.values[4].second);
        // Only the ordering of the edges is required here. Their exact values differ by
        // instrument.
        EXPECT_LT (preset.values[3].second, preset.values[4].second);
    }
}

// Two modules three apart split the spectrum at 800 Hz, both at -1 dB.
TEST_F (FactoryPresetTable, MultibandPresetsSplitAt800HzWithModulesThreeApart)
{
    // Presets 243 to 250 hold six pairs for the lower-band module followed by six for the
    // upper-band module.
    for (int number = 243; number <= 250; ++number)
    {
        const auto& preset = presetNumber (presets, number);
        SCOPED_TRACE (preset.name);
        ASSERT_EQ (preset.values.size(), 12u);

        const int lower = moduleNumberOf (preset.values[0].first);
        const int upper = moduleNumberOf (preset.values[6].first);
        ASSERT_GE (lower, 1);
        // Modules 1 to 3 pair with 4 to 6. Lower modules 4 to 6 wrap back, e.g. preset 246 runs m4
        // below and m1 above, and preset 248 runs m6 and m3.
        EXPECT_EQ (upper, lower <= 3 ? lower + 3 : lower - 3);

        const char* suffixes[] { "drive", "mix", "out", "lo", "hi", "var" };
        for (size_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ (preset.values[i].first, "m" + juce::String (lower) + suffixes[i]);
            EXPECT_EQ (preset.values[i + 6].first, "m" + juce::String (upper) + suffixes[i]);
        }
        // Only out and the band edges are fixed: the lower band runs 20 to 800 Hz and the upper
        // band 800 to 20000 Hz. Drive, mix and var are free.
        EXPECT_EQ (preset.values[2].second, -1.0f);
        EXPECT_EQ (preset.values[3].second, 20.0f);
        EXPECT_EQ (preset.values[4].second, 800.0f);
        EXPECT_EQ (preset.values[8].second, -1.0f);
        EXPECT_EQ (preset.values[9].second, 800.0f);
        EXPECT_EQ (preset.values[10].second, 20000.0f);
    }
}

// Every pair must name a real parameter and carry a value that parameter holds as it stands:
// inside its range, on its 0.1 step where it has one, and a whole, valid index for a type.
TEST_F (FactoryPresetTable, EveryValueIsALegalValueOfItsParameter)
{
    // The ranges and choice lists come from the parameter layout, so the table is checked against
    // what the processor would actually accept.
    ParameterHost host;

    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.name);
        for (const auto& [identifier, value] : preset.values)
        {
            auto* parameter = host.apvts.getParameter (identifier);
            // An unknown identifier yields null, and the ASSERT ends this preset's checks before
            // the parameter is dereferenced.
            ASSERT_NE (parameter, nullptr) << identifier;
            EXPECT_TRUE (std::isfinite (value)) << identifier;

            // A choice value is an index: it must be whole and lie in 0 .. choices - 1. continue
            // skips the range checks, which do not apply to an index.
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            {
                EXPECT_EQ (value, std::floor (value)) << identifier;
                EXPECT_GE (value, 0.0f) << identifier;
                EXPECT_LT (value, static_cast<float> (choice->choices.size())) << identifier;
                continue;
            }

            const auto& range = parameter->getNormalisableRange();
            EXPECT_GE (value, range.start) << identifier;
            EXPECT_LE (value, range.end) << identifier;
            // A value already on the range's interval snaps to itself. The tolerance is relative
            // with a floor of 1e-4, e.g. 1.14e-3 for 11.4, so float rounding of a tenth does not
            // count as off-step.
            EXPECT_NEAR (range.snapToLegalValue (value), value, 1.0e-4f * std::max (1.0f, std::abs (value))) << identifier;
        }
    }
}

TEST_F (FactoryPresetTable, EveryPresetSetsThreeToTwelveDistinctParametersAndNoReservedOnes)
{
    // These four identifiers must never appear in any preset. Loading a preset leaves them where
    // the user put them.
    const std::set<juce::String> neverSet { ScorvaneParams::lowCutID, ScorvaneParams::focusID,
                                            ScorvaneParams::oversampleID, ScorvaneParams::presetIndexID };
    // Collects the 1-based numbers of the presets that set high cut or tone, so any preset added
    // to or dropped from these groups fails the exact set comparison below.
    std::set<int> settingHighCut, settingTone;

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        SCOPED_TRACE (preset.name);
        EXPECT_GE (preset.values.size(), 3u);
        EXPECT_LE (preset.values.size(), 12u);

        std::set<juce::String> identifiers;
        for (const auto& [identifier, value] : preset.values)
        {
            // insert reports false for an identifier already in this preset's set, which catches a
            // parameter set twice.
            EXPECT_TRUE (identifiers.insert (identifier).second) << identifier << " set twice";
            EXPECT_EQ (neverSet.count (identifier), 0u) << identifier;
            if (identifier == ScorvaneParams::highCutID)
                settingHighCut.insert (static_cast<int> (i) + 1);
            if (identifier == ScorvaneParams::toneID)
                settingTone.insert (static_cast<int> (i) + 1);
        }
    }

    // The extra parentheses keep the braced set as one macro argument. The comparison is exact, so
    // these numbers are the only presets that may set high cut.
    EXPECT_EQ (settingHighCut, (std::set<int> { 228, 234 }));
    EXPECT_EQ (settingTone, (std::set<int> { 231, 234, 237 }));
}
