/*
 * Paints every image of the skin in memory and writes them to the asset folder as PNG files.
 * paintSkin first creates each filmstrip in the maps and queues one job per image, then runs all
 * the jobs across the cores. clearSkinFolder removes only the four entries that writeSkin creates,
 * and stops before deleting anything if the folder holds anything else. writeSkin creates the two
 * subfolders and compresses the files in parallel, collecting one error slot per file.
 */
#include "Skin.h"

#include "KnobPainter.h"
#include "LightPainter.h"
#include "PanelPainter.h"
#include "Parallel.h"
#include "ShadowPainter.h"
#include "SliderPainter.h"

#include "editor/EditorLayout.h"

namespace scorvane::skin
{
Skin paintSkin (const Engraving& engraving)
{
    // The jobs hold references into skin, which is safe to return only because parallelFor joins
    // every thread first.
    Skin skin;
    // The panel is the longest job, so it goes first. It is the only one that draws text, so the
    // typeface is used by one thread only.
    std::vector<std::function<void()>> jobs { [&skin, &engraving] { skin.base = paintBase (engraving); } };

    const auto addKnob = [&] (const juce::String& name, juce::Rectangle<float> rect, KnobStyle style)
    {
        // The maps are filled on this thread only, before any job runs; each job captures the
        // Filmstrip itself, which stays at one heap address.
        auto& strip = skin.filmstrips[name] = std::make_unique<Filmstrip> (rect, controlDensity);
        jobs.push_back ([&strip = *strip, style] { paintKnob (strip, style); });
    };

    for (int module = 0; module < layout::moduleCount; ++module)
    {
        const auto accent = moduleAccent[(size_t) module];

        // Three knob roles per module index both the knob table and the knob-shadow table.
        for (int role = 0; role < 3; ++role)
        {
            const auto name = layout::moduleKnobFileName (module, role);
            const auto knob = layout::moduleKnob[(size_t) module][(size_t) role];
            const auto shadowRect = layout::moduleKnobShadow[(size_t) module][(size_t) role];
            addKnob (name, knob, { accent, false });

            // The shadow has the same name as its knob but lives in its own map, so it is written
            // to the "Shadows" folder.
            auto& shadow = skin.shadows[name] = std::make_unique<Filmstrip> (shadowRect, knobShadowDensity);
            jobs.push_back ([&shadow = *shadow, shadowRect, knob] { paintKnobShadow (shadow, shadowRect, knob); });
        }

        const auto name = layout::sliderFileName (module);
        const auto slider = layout::slider[(size_t) module];
        const auto shadowRect = layout::sliderShadow[(size_t) module];

        auto& thumbs = skin.filmstrips[name] = std::make_unique<Filmstrip> (slider, controlDensity);
        jobs.push_back ([&thumbs = *thumbs, accent] { paintSliderThumbs (thumbs, accent); });

        auto& shadow = skin.shadows[name] = std::make_unique<Filmstrip> (shadowRect, sliderShadowDensity);
        jobs.push_back ([&shadow = *shadow, shadowRect, slider] { paintSliderShadow (shadow, shadowRect, slider); });
    }

    // The centre column's knobs get no shadow filmstrip here.
    for (size_t i = 0; i < layout::centerKnob.size(); ++i)
        addKnob (layout::centerKnobFileName[i], layout::centerKnob[i], { neutralArc, i == 1 });  // tone is centred

    jobs.push_back ([&skin] { skin.shadow = paintShadowOverlay(); });
    jobs.push_back ([&skin] { skin.clipLight = paintClipLight(); });
    jobs.push_back ([&skin] { skin.levelGlow = paintLevelGlow(); });

    // Each job writes a different member or strip, so no two threads share output.
    parallelFor ((int) jobs.size(), [&jobs] (int i) { jobs[(size_t) i](); });
    return skin;
}

namespace
{
    juce::String writePng (const juce::Image& image, const juce::File& file)
    {
        // The file is deleted first, because FileOutputStream appends to an existing file.
        file.deleteFile();
        juce::FileOutputStream out (file);

        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
            return "cannot write " + file.getFullPathName();

        // Flushing before the status check makes buffered write errors show up.
        out.flush();
        return out.getStatus().wasOk() ? juce::String() : "cannot write " + file.getFullPathName();
    }

    void addStrips (std::vector<std::pair<juce::Image, juce::File>>& files,
                    const std::map<juce::String, std::unique_ptr<Filmstrip>>& strips, const juce::File& folder)
    {
        // Each strip becomes four files, name_q1 to name_q4.
        for (const auto& [name, strip] : strips)
            for (size_t q = 0; q < 4; ++q)
                files.emplace_back (strip->getQuarters()[q], folder.getChildFile (name + "_q" + juce::String (q + 1) + ".png"));
    }
} // namespace

juce::String clearSkinFolder (const juce::File& root)
{
    const juce::Array<juce::File> ownEntries { root.getChildFile ("Scorvane_Base.png"), root.getChildFile ("Scorvane_Shadow.png"),
                                              root.getChildFile ("Filmstrips"), root.getChildFile ("Shadows") };

    if (root.existsAsFile())
        return root.getFullPathName() + " is a file";

    // The scan is not recursive. Any foreign entry returns before anything is deleted. A root that
    // does not exist has no children and passes.
    for (const auto& entry : root.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        if (! ownEntries.contains (entry))
            return "not replacing " + root.getFullPathName() + ": it holds " + entry.getFileName() + ", which is no part of the skin";

    // Deletion starts only after the whole scan has passed.
    for (const auto& entry : ownEntries)
        if (entry.exists() && ! entry.deleteRecursively())
            return "cannot remove " + entry.getFullPathName();

    return {};
}

juce::String writeSkin (const Skin& skin, const juce::File& root)
{
    const auto filmstrips = root.getChildFile ("Filmstrips");
    const auto shadows = root.getChildFile ("Shadows");

    // createDirectory also succeeds when the folder already exists, and it creates a missing root
    // along the way.
    for (const auto& folder : { filmstrips, shadows })
        if (! folder.createDirectory())
            return "cannot create " + folder.getFullPathName();

    std::vector<std::pair<juce::Image, juce::File>> files {
        { skin.base, root.getChildFile ("Scorvane_Base.png") },
        { skin.shadow, root.getChildFile ("Scorvane_Shadow.png") },
        { skin.clipLight, filmstrips.getChildFile ("LED_Red.png") },
        { skin.levelGlow, filmstrips.getChildFile ("LED_Green.png") } };
    addStrips (files, skin.filmstrips, filmstrips);
    addStrips (files, skin.shadows, shadows);

    // Compressing the PNG files takes most of the program's time.
    std::vector<juce::String> errors (files.size());
    // Each index writes only its own error slot, so no lock is needed.
    parallelFor ((int) files.size(), [&] (int i) { errors[(size_t) i] = writePng (files[(size_t) i].first, files[(size_t) i].second); });

    // Every file has been attempted; the first error in file order is reported.
    for (const auto& error : errors)
        if (error.isNotEmpty())
            return error;

    return {};
}
} // namespace scorvane::skin
