// The painters of the editor's controls: the knob film strips, the slider thumb, the mode buttons
// and the gear icon.

#include "ArtworkDrawing.h"

namespace Artwork
{
using namespace drawing;

//==============================================================================
Image paintKnobStrip (KnobColour colour, int scale)
{
    // Frames are stacked from top to bottom, frame i starting at row i * frameSize. At scale 1 the
    // strip measures 70 x 8890 pixels, at scale 2 it is 140 x 17780.
    const auto frameSize = knobFrameSize * scale;
    Image strip (Image::ARGB, frameSize, frameSize * knobFrameCount, true, juce::SoftwareImageType());
    const auto look = lookOf (colour);
    const auto s = (float)scale;

    // 127 frames make 126 equal steps of about 2.14 degrees. The odd count gives an exact middle:
    // frame 63 yields -135 + 270 * 63 / 126 = 0, a pointer straight up.
    for (int frame = 0; frame < knobFrameCount; ++frame)
    {
        // Pointer angle, clockwise from straight up: 135 degrees either side.
        const auto angle = (-135.0f + 270.0f * (float)frame / (float)(knobFrameCount - 1)) * pi / 180.0f;
        // shadeRegion hands over coordinates counted from the frame's own corner. Dividing them by
        // the scale brings them into the 70-unit space in which shadeKnob's radii are written.
        shadeRegion (strip, {0, frame * frameSize, frameSize, frameSize},
                     [&] (float x, float y) { return shadeKnob (look, angle, x / s, y / s); });
    }

    return strip;
}

Image paintSliderThumb (int scale)
{
    constexpr int size = 27;
    Image thumb (Image::ARGB, size * scale, size * scale, true, juce::SoftwareImageType());
    const auto s = (float)scale;

    shadeRegion (thumb, {0, 0, size * scale, size * scale},
                 [s] (float px, float py)
                 {
                     const auto x = px / s, y = py / s;
                     const auto dx = x - size * 0.5f, dy = y - size * 0.5f;
                     const auto r = std::sqrt (dx * dx + dy * dy);
                     const auto phi = std::atan2 (dx, -dy);
                     constexpr float outer = 12.6f, inner = 7.9f;

                     Rgbaf shadow{0, 0, 0,
                                  0.35f * (1.0f - smoothStep (outer - 1.0f, outer + 0.9f,
                                                              std::sqrt (dx * dx + (dy - 0.8f) * (dy - 0.8f))))};
                     // The ring's alpha ramps cover 7.4..8.4 and 12.1..13.1, so this test, 0.1
                     // wider on both sides, skips only points where the ring is fully transparent.
                     // The hole gets no colour at all, not even shadow, so what lies under the
                     // thumb shows through it.
                     if (r < inner - 0.6f || r > outer + 0.6f)
                         return r < inner ? Rgbaf{} : shadow;

                     // A dark ring, rounded in section: lit on its upper-left outer shoulder and its lower-right inner
                     // one.
                     const auto t = (r - inner) / (outer - inner); // 0 inner edge .. 1 outer edge
                     const auto slope = (t - 0.5f) * 2.0f;         // -1 facing the hole .. 1 facing out
                     // Worked at the upper left: the outer edge (slope 1) gives 0.16 + 0.13 =
                     // 0.29, the inner edge (slope -1) 0.16 - 0.13 = 0.03. At the lower right the
                     // two swap, and the crest between them is 0.20 all round.
                     auto grey = 0.16f + rimLight (phi, 0.13f * slope) + 0.04f * (1.0f - slope * slope);
                     Rgbaf ring{grey, grey, grey * 1.04f, 1.0f};
                     ring.a = smoothStep (inner - 0.5f, inner + 0.5f, r) *
                              (1.0f - smoothStep (outer - 0.5f, outer + 0.5f, r));
                     // The shadow goes under the outer part only. Below the inner radius the ring
                     // fades to nothing instead, which keeps the hole's rim free of a grey fringe.
                     return over (ring, r > inner ? shadow : Rgbaf{});
                 });

    return thumb;
}

Image paintModeButton (juce::Typeface::Ptr typeface, const juce::String& word, bool on, int scale)
{
    const Rectangle<int> bounds (EditorLayout::buttonModeShort.w, EditorLayout::buttonModeShort.h);
    Image image (Image::ARGB, bounds.getWidth() * scale, bounds.getHeight() * scale, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    drawAtScale (g, scale);
    const auto area = bounds.toFloat();

    if (on)
    {
        g.fillAll (colourOf (EditorLayout::Colours::delayTimeLabelBackground));
        g.setColour (Colour (0xffff4d6d));
        g.fillRect (1, 1, bounds.getWidth() - 2, 1);
        g.setColour (Colour (0xff8c0020));
        g.drawRect (bounds, 1);
    }
    else
    {
        // Smoked glass: the panel shows faintly through the dark field.
        g.fillAll (Colour (0xd8141719));
        g.setColour (Colour (0xff3a4046));
        g.drawRect (bounds, 1);
        g.setColour (Colour (0x40ffffff));
        // Row 1 lies just inside the one-pixel frame, so the highlight and the frame do not
        // overlap.
        g.fillRect (1, 1, bounds.getWidth() - 2, 1);
    }

    g.setColour (juce::Colours::white);
    g.setFont (fontOf (typeface, 11.5f, 0.06f));
    g.drawText (word, area.withTrimmedTop (1.0f), juce::Justification::centred, false);
    return image;
}

Image paintGearIcon (int scale)
{
    constexpr int size = 22;
    Image image (Image::ARGB, size * scale, size * scale, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    drawAtScale (g, scale);

    constexpr int teeth = 8;
    constexpr float c = size * 0.5f, outer = 10.2f, root = 7.6f, hole = 3.4f;
    Path gear;

    for (int i = 0; i < teeth; ++i)
    {
        // Tooth 0 points straight up and the others follow clockwise, 45 degrees apart. The
        // factors 0.22 and 0.14 make a tooth 19.8 degrees wide at its foot and 12.6 at its tip.
        const auto a0 = 2.0f * pi * (float)i / teeth;
        const auto step = 2.0f * pi / teeth;
        // Each tooth: a flat top a little narrower than its foot.
        const std::array<std::pair<float, float>, 4> corners{{{a0 - step * 0.22f, root},
                                                              {a0 - step * 0.14f, outer},
                                                              {a0 + step * 0.14f, outer},
                                                              {a0 + step * 0.22f, root}}};
        for (size_t k = 0; k < corners.size(); ++k)
        {
            const auto [a, rr] = corners[k];
            const auto px = c + std::sin (a) * rr, py = c - std::cos (a) * rr;
            if (i == 0 && k == 0)
                gear.startNewSubPath (px, py);
            else
                gear.lineTo (px, py);
        }

        // Arc along the root circle to the next tooth.
        const auto from = a0 + step * 0.22f, to = a0 + step * 0.78f;
        // The arc ends at 0.78 of a step, which is the next tooth's foot (1 - 0.22), so the
        // outline joins without a gap. Four chords of 6.3 degrees stand in for the curve.
        for (int s = 1; s <= 4; ++s)
        {
            const auto a = mix (from, to, (float)s / 4.0f);
            gear.lineTo (c + std::sin (a) * root, c - std::cos (a) * root);
        }
    }
    gear.closeSubPath();
    gear.addEllipse (c - hole, c - hole, 2 * hole, 2 * hole);
    // Even-odd filling turns the inner ellipse into a hole whichever way the two outlines run.
    gear.setUsingNonZeroWinding (false);

    g.setColour (juce::Colours::white);
    g.fillPath (gear);
    return image;
}

} // namespace Artwork
