#include "Oscillo.h"

#include <cmath>

Oscillo::Oscillo (const Feed* feedToShow, int initialSampleCount) : feed (feedToShow), sampleCount (initialSampleCount)
{
    setOpaque (false);
}

void Oscillo::paint (juce::Graphics& g)
{
    if (feed == nullptr)
        return;

    // A host may deliver blocks of 0 or 1 samples; below 2 the column law would index before the
    // arrays. More than the feed holds cannot come from the processor, but must not read past it.
    if (sampleCount < 2)
        return;

    const auto count = juce::jmin (sampleCount, VovadarIzadAudioProcessor::scopeSize);

    const auto height = (float)getHeight();
    const auto mid = height * 0.5f;
    const auto width = (float)getWidth();
    const auto spread = (float)(count - 2);

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto& samples = (*feed)[(size_t)channel];
        g.setColour (juce::Colour (channel == 0 ? leftColourArgb : rightColourArgb));

        for (float x = 1.0f; x < width; x += 1.0f)
        {
            const auto p = spread * x / width;
            const auto index = (int)std::floor (p + 0.5f); // p >= 0: rounding half away from zero

            auto s = samples[index];

            if (x < 10.0f)
                s = s * (x / 10.0f);
            else if (x > width - 8.0f)
                s = s * ((width - x) * 0.125f);

            // Limited to the view so that an absurd sample still gives a finite rectangle; the
            // comparisons below are false for NaN, which draws nothing.
            const auto y = juce::jlimit (0.0f, height, mid - s * mid);

            if (s > 0.0f && y < mid)
                g.fillRect (juce::Rectangle<float> (x, y, 1.0f, mid - y));
            else if (s <= 0.0f && y > mid)
                g.fillRect (juce::Rectangle<float> (x, mid, 1.0f, y - mid));
        }
    }
}

void Oscillo::resized() {}
