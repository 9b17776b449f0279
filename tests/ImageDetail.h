#pragma once

// How much fine detail a picture carries, for the tests that tell a picture drawn at twice the size
// from a smaller one enlarged (what a host shows when it stretches 1x art).

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace image_detail
{
// Luma per pixel (Rec. 601 weights), row by row.
inline std::vector<float> grey (const juce::Image& image)
{
    std::vector<float> values ((size_t)(image.getWidth() * image.getHeight()));
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = bitmap.getPixelColour (x, y);
            values[(size_t)(y * image.getWidth() + x)] =
                0.299f * c.getFloatRed() + 0.587f * c.getFloatGreen() + 0.114f * c.getFloatBlue();
        }
    return values;
}

// The energy near the Nyquist frequency: the mean square of the discrete Laplacian of the grey picture
// (4 c - left - right - up - down), whose gain is 0 for flat areas, 4 at half the Nyquist frequency and
// 8 at Nyquist.
inline double laplacianEnergy (const juce::Image& image)
{
    const auto w = image.getWidth(), h = image.getHeight();
    const auto v = grey (image);
    const auto at = [&] (int x, int y) { return (double)v[(size_t)(y * w + x)]; };
    double sum = 0.0;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
        {
            const auto l = 4.0 * at (x, y) - at (x - 1, y) - at (x + 1, y) - at (x, y - 1) - at (x, y + 1);
            sum += l * l;
        }
    return sum / (double)((w - 2) * (h - 2));
}

// The picture drawn at another size with bilinear filtering, as a host stretches a plug-in's window.
inline juce::Image resampled (const juce::Image& image, int width, int height)
{
    juce::Image out (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (out);
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    g.drawImage (image, 0, 0, width, height, 0, 0, image.getWidth(), image.getHeight());
    return out;
}
} // namespace image_detail
