#include "Oscillo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

Oscillo::Oscillo (const Feed* feedToShow, int initialSampleCount) : feed (feedToShow), sampleCount (initialSampleCount)
{
    setOpaque (false);
}

void Oscillo::findBarEnds (std::vector<float>& ends) const
{
    const auto height = (float)getHeight();
    const auto mid = height * 0.5f;
    std::fill (ends.begin(), ends.end(), mid);

    if (feed == nullptr)
        return;

    // A host may deliver blocks of 0 or 1 samples; below 2 the column law would index before the
    // arrays. More than the feed holds cannot come from the processor, but must not read past it.
    if (sampleCount < 2)
        return;

    const auto count = juce::jmin (sampleCount, VovadarIzadAudioProcessor::scopeSize);
    const auto width = (float)getWidth();
    const auto spread = (float)(count - 2);
    const auto columns = ends.size() / 2;

    for (size_t channel = 0; channel < 2; ++channel)
    {
        const auto& samples = (*feed)[channel];
        auto* end = ends.data() + channel * columns;

        size_t column = 0;
        for (float x = 1.0f; x < width && column < columns; x += 1.0f, ++column)
        {
            const auto p = spread * x / width;
            const auto index = (int)std::floor (p + 0.5f); // p >= 0: rounding half away from zero

            auto s = samples[index];

            if (x < 10.0f)
                s = s * (x / 10.0f);
            else if (x > width - 8.0f)
                s = s * ((width - x) * 0.125f);

            // Limited to the view so that an absurd sample still gives a finite bar. A positive
            // sample ends above the centre line and a negative one below it; zero, a sample too
            // small to move the end, and NaN (whose end is NaN) draw nothing.
            const auto y = juce::jlimit (0.0f, height, mid - s * mid);
            if (y < mid || y > mid)
                end[column] = y;
        }
    }
}

void Oscillo::paint (juce::Graphics& g)
{
    findBarEnds (paintedEnds);
    painted = true;

    const auto mid = (float)getHeight() * 0.5f;
    const auto columns = paintedEnds.size() / 2;

    for (size_t channel = 0; channel < 2; ++channel)
    {
        g.setColour (juce::Colour (channel == 0 ? leftColourArgb : rightColourArgb));
        const auto* end = paintedEnds.data() + channel * columns;

        for (size_t column = 0; column < columns; ++column)
        {
            const auto x = (float)(column + 1);
            const auto y = end[column];
            if (y < mid)
                g.fillRect (juce::Rectangle<float> (x, y, 1.0f, mid - y));
            else if (y > mid)
                g.fillRect (juce::Rectangle<float> (x, mid, 1.0f, y - mid));
        }
    }
}

void Oscillo::resized()
{
    // One end per drawn column (x = 1 up to the last whole number below the width) and channel.
    const auto columns = (size_t)juce::jmax (0, getWidth() - 1);
    paintedEnds.assign (2 * columns, 0.0f);
    currentEnds.assign (2 * columns, 0.0f);
    painted = false;
}

void Oscillo::update (int newSampleCount)
{
    sampleCount = newSampleCount;
    findBarEnds (currentEnds);

    // Compared bit for bit, so a column that stays NaN or infinite counts as unchanged too.
    if (!painted || std::memcmp (currentEnds.data(), paintedEnds.data(), currentEnds.size() * sizeof (float)) != 0)
        repaint();
}
