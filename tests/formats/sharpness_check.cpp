// quillon_sharpness_check: is a window drawn at 200 % sharper than the same window drawn at 100 % and
// enlarged (what a host shows when it stretches a 1x picture)?
//
//   quillon_sharpness_check SHOT_200.png SHOT_100.png [MIN_RATIO]
//
// Both screenshots are reduced to grey, the 100 % one is enlarged to the other's size with bilinear
// filtering, and each picture's energy near the Nyquist frequency is measured: the mean square of the
// discrete Laplacian (4 c - left - right - up - down), whose gain is 0 for flat areas, 4 at half the
// Nyquist frequency and 8 at Nyquist. The 200 % shot must carry at least MIN_RATIO (default 2) times
// the enlarged one's energy. Exit status 0 when it does, 1 when it does not, 2 for a usage error.
#include "ImageDetail.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdio>
#include <vector>

using image_detail::laplacianEnergy;

int main (int argc, char* argv[])
{
    if (argc != 3 && argc != 4)
    {
        std::fputs ("usage: quillon_sharpness_check SHOT_200.png SHOT_100.png [MIN_RATIO]\n", stderr);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto large = juce::ImageFileFormat::loadFrom (juce::File (juce::String (argv[1])));
    const auto small = juce::ImageFileFormat::loadFrom (juce::File (juce::String (argv[2])));
    const auto minRatio = argc == 4 ? juce::String (argv[3]).getDoubleValue() : 2.0;

    if (!large.isValid() || !small.isValid())
    {
        std::fputs ("FAIL: cannot read both screenshots\n", stderr);
        return 2;
    }

    if (std::abs (large.getWidth() - 2 * small.getWidth()) > 2 || std::abs (large.getHeight() - 2 * small.getHeight()) > 2)
    {
        std::fprintf (stderr, "FAIL: %d x %d is not twice %d x %d\n", large.getWidth(), large.getHeight(),
                      small.getWidth(), small.getHeight());
        return 1;
    }

    const auto sharp = laplacianEnergy (large);
    const auto stretched = laplacianEnergy (image_detail::resampled (small, large.getWidth(), large.getHeight()));
    const auto ratio = stretched > 0.0 ? sharp / stretched : 0.0;
    std::printf ("high-frequency energy: %.6f at 200 %%, %.6f for 100 %% enlarged: ratio %.2f (at least %.2f)\n",
                 sharp, stretched, ratio, minRatio);

    if (ratio < minRatio)
    {
        std::fputs ("FAIL: the 200 % window is not sharper than the 100 % one enlarged\n", stderr);
        return 1;
    }
    return 0;
}
