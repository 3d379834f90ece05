/*
 * Command-line entry point: reads a font file into a typeface, clears the asset folder, paints the
 * skin with that typeface and writes it, then optionally saves a contact sheet PNG. It exits with
 * 2 on bad usage and 1 on any other failure, after a message on stderr.
 */
#include "ContactSheet.h"
#include "Engraving.h"
#include "Skin.h"

#include <iostream>

// Draws the editor's skin from code and writes the asset folder the plug-in loads at run time.
// Usage: ScorvaneSkin <asset folder> <font file> [contact sheet PNG]
int main (int argc, char* argv[])
{
    if (argc < 3)
    {
        std::cerr << "usage: ScorvaneSkin <asset folder> <font file> [contact sheet PNG]\n";
        return 2;
    }

    // Relative arguments resolve against the working directory; absolute paths are used as given.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto root = cwd.getChildFile (argv[1]);
    const auto fontFile = cwd.getChildFile (argv[2]);

    juce::MemoryBlock fontData;
    // A missing or empty font file fails here, before anything is painted.
    if (! fontFile.loadFileAsData (fontData) || fontData.isEmpty())
    {
        std::cerr << "ScorvaneSkin: cannot read the font " << fontFile.getFullPathName() << "\n";
        return 1;
    }

    // The typeface is built from the file's bytes rather than found among installed fonts.
    auto typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    if (typeface == nullptr)
    {
        std::cerr << "ScorvaneSkin: " << fontFile.getFullPathName() << " is not a font\n";
        return 1;
    }

    // The folder is only cleared after the font has been read and parsed, so a bad font path exits
    // with the folder untouched.
    if (const auto error = scorvane::skin::clearSkinFolder (root); error.isNotEmpty())
    {
        std::cerr << "ScorvaneSkin: " << error << "\n";
        return 1;
    }

    const scorvane::skin::Engraving engraving (typeface);
    const auto skin = scorvane::skin::paintSkin (engraving);

    if (const auto error = scorvane::skin::writeSkin (skin, root); error.isNotEmpty())
    {
        std::cerr << "ScorvaneSkin: " << error << "\n";
        return 1;
    }

    if (argc > 3)
    {
        const auto sheetFile = cwd.getChildFile (argv[3]);
        // Deleted first because a JUCE FileOutputStream on an existing file writes from its end,
        // which would append to an older PNG.
        sheetFile.deleteFile();
        juce::FileOutputStream out (sheetFile);

        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (scorvane::skin::paintContactSheet (skin), out))
        {
            std::cerr << "ScorvaneSkin: cannot write " << sheetFile.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
