#include "Skin.h"

#include "KnobPainter.h"
#include "LightPainter.h"
#include "PanelPainter.h"
#include "ShadowPainter.h"
#include "SliderPainter.h"

#include "editor/EditorLayout.h"

namespace scorvane::skin
{
Skin paintSkin (const Engraving& engraving)
{
    Skin skin;
    skin.base = paintBase (engraving);
    skin.shadow = paintShadowOverlay();
    skin.clipLight = paintClipLight();
    skin.levelGlow = paintLevelGlow();

    const auto addKnob = [&skin] (const juce::String& name, juce::Rectangle<float> rect, KnobStyle style)
    {
        auto strip = std::make_unique<Filmstrip> (rect, controlDensity);
        paintKnob (*strip, style);
        skin.filmstrips[name] = std::move (strip);
    };

    for (int module = 0; module < layout::moduleCount; ++module)
    {
        const auto accent = moduleAccent[(size_t) module];

        for (int role = 0; role < 3; ++role)
        {
            const auto name = layout::moduleKnobFileName (module, role);
            const auto knob = layout::moduleKnob[(size_t) module][(size_t) role];
            const auto shadowRect = layout::moduleKnobShadow[(size_t) module][(size_t) role];
            addKnob (name, knob, { accent, false });

            auto shadow = std::make_unique<Filmstrip> (shadowRect, shadowDensity);
            paintKnobShadow (*shadow, shadowRect, knob);
            skin.shadows[name] = std::move (shadow);
        }

        const auto name = layout::sliderFileName (module);
        const auto slider = layout::slider[(size_t) module];
        const auto shadowRect = layout::sliderShadow[(size_t) module];

        auto thumbs = std::make_unique<Filmstrip> (slider, controlDensity);
        paintSliderThumbs (*thumbs, accent);
        skin.filmstrips[name] = std::move (thumbs);

        auto shadow = std::make_unique<Filmstrip> (shadowRect, shadowDensity);
        paintSliderShadow (*shadow, shadowRect, slider);
        skin.shadows[name] = std::move (shadow);
    }

    for (size_t i = 0; i < layout::centerKnob.size(); ++i)
        addKnob (layout::centerKnobFileName[i], layout::centerKnob[i], { neutralArc, i == 1 });  // tone is centred

    return skin;
}

namespace
{
    juce::String writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);

        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
            return "cannot write " + file.getFullPathName();

        out.flush();
        return out.getStatus().wasOk() ? juce::String() : "cannot write " + file.getFullPathName();
    }

    juce::String writeStrips (const std::map<juce::String, std::unique_ptr<Filmstrip>>& strips, const juce::File& folder)
    {
        for (const auto& [name, strip] : strips)
            for (size_t q = 0; q < 4; ++q)
                if (auto error = writePng (strip->getQuarters()[q], folder.getChildFile (name + "_q" + juce::String (q + 1) + ".png")); error.isNotEmpty())
                    return error;

        return {};
    }
} // namespace

juce::String writeSkin (const Skin& skin, const juce::File& root)
{
    // Start from an empty folder, so nothing is left over from an earlier skin.
    if (root.exists() && ! root.deleteRecursively())
        return "cannot clear " + root.getFullPathName();

    const auto filmstrips = root.getChildFile ("Filmstrips");
    const auto shadows = root.getChildFile ("Shadows");

    for (const auto& folder : { filmstrips, shadows })
        if (! folder.createDirectory())
            return "cannot create " + folder.getFullPathName();

    for (const auto& [image, file] : { std::pair { skin.base, root.getChildFile ("Scorvane_Base.png") },
                                       std::pair { skin.shadow, root.getChildFile ("Scorvane_Shadow.png") },
                                       std::pair { skin.clipLight, filmstrips.getChildFile ("LED_Red.png") },
                                       std::pair { skin.levelGlow, filmstrips.getChildFile ("LED_Green.png") } })
        if (auto error = writePng (image, file); error.isNotEmpty())
            return error;

    if (auto error = writeStrips (skin.filmstrips, filmstrips); error.isNotEmpty())
        return error;

    return writeStrips (skin.shadows, shadows);
}
} // namespace scorvane::skin
