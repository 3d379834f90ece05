/*
 * Gives each test of this fixture its own new temporary root folder, created in SetUp and deleted
 * with its contents in TearDown. The helpers write a PNG or raw bytes below that root and create
 * any missing parent folders first.
 */
#pragma once

#include "UniqueTemporaryFolder.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

namespace scorvane::testing
{
// A scratch folder that is removed with the fixture.
class SkinFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = createUniqueTemporaryFolder ("skin-test");
        // A failed ASSERT here stops the test before its body runs against a folder that was never
        // made.
        ASSERT_TRUE (root.isDirectory());
    }

    void TearDown() override { root.deleteRecursively(); }

    // Writes a PNG whose width tells the test which file it came from.
    juce::File writePng (const juce::String& relativePath, int width, int height = 3)
    {
        auto file = root.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        juce::Image image (juce::Image::ARGB, width, height, true);
        // The image starts cleared to transparent, so this fills it with opaque orange and the
        // file holds visible pixels of the given size.
        image.clear (image.getBounds(), juce::Colours::orange);
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        return file;
    }

    juce::File writeBytes (const juce::String& relativePath, const juce::MemoryBlock& bytes)
    {
        auto file = root.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    juce::File root;
};
} // namespace scorvane::testing
