/*
 * Shades each pixel's red, green and blue by one signed amount built from integer hashes of its
 * position: two smoothed streaks along the row at different lengths, per-pixel noise and a per-row
 * tone, all scaled by strength. Alpha is kept as it was.
 */
#include "BrushedTexture.h"

#include <cstdint>

namespace scorvane::skin
{
namespace
{
    std::uint32_t hash (std::uint32_t x, std::uint32_t y, std::uint32_t seed)
    {
        auto h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
        h ^= h >> 15;
        h *= 0x2c1b3c6du;
        h ^= h >> 12;
        h *= 0x297a2d39u;
        h ^= h >> 15;
        return h;
    }

    // -1..1
    float signedNoise (std::uint32_t x, std::uint32_t y, std::uint32_t seed)
    {
        // The low 16 bits, 0 to 65535, divided by 32767.5 give 0 to 2, so the result spans -1 to
        // 1.
        return (float) (hash (x, y, seed) & 0xffffu) / 32767.5f - 1.0f;
    }

    // Value noise stretched along the row: long streaks, each row its own.
    float streak (int x, int y, int length, std::uint32_t seed)
    {
        // Smoothstep between the noise at this cell's start and at the next cell's; for example,
        // length 37 and x 40 give cell 1 and t 3/37.
        const auto cell = x / length;
        const auto t = (float) (x - cell * length) / (float) length;
        const auto s = t * t * (3.0f - 2.0f * t);
        return juce::jmap (s, signedNoise ((std::uint32_t) cell, (std::uint32_t) y, seed),
                           signedNoise ((std::uint32_t) cell + 1u, (std::uint32_t) y, seed));
    }
} // namespace

void addBrushedGrain (juce::Image& image, float strength)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < pixels.height; ++y)
    {
        // Each row is shifted so the streaks do not line up into columns.
        const auto shift = (int) (hash (0u, (std::uint32_t) y, 7u) % 997u);
        const auto rowTone = 0.35f * signedNoise (1u, (std::uint32_t) y, 11u);

        for (int x = 0; x < pixels.width; ++x)
        {
            const auto grain = 0.5f * streak (x + shift, y, 37, 3u) + 0.3f * streak (x + shift, y, 9, 5u)
                               + 0.2f * signedNoise ((std::uint32_t) x, (std::uint32_t) y, 13u) + rowTone;
            // The streak and noise weights sum to 1, so grain stays within about ±1.35, and
            // strength scales that into 8-bit channel steps, clamped to 0 to 255.
            const auto delta = grain * strength;
            auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            const auto shade = [delta] (juce::uint8 c) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) c + delta)); };
            p->setARGB (p->getAlpha(), shade (p->getRed()), shade (p->getGreen()), shade (p->getBlue()));
        }
    }
}
} // namespace scorvane::skin
