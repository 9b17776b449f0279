// The painters of the editor's two backgrounds (photographic and flat) and of the about card.

#include "ArtworkDrawing.h"

namespace Artwork
{
using namespace drawing;

namespace
{

// Colours that differ between the two looks, chosen once in paintBackground so that most of its
// drawing code can serve both.
struct PanelStyle
{
    bool photo;
    Colour ink;    // captions
    Colour legend; // end legends, scale numbers
    Colour line;   // outlines (flat variant), dividers
    Colour slot;   // inside of the slider tracks
};

// Fills every pixel opaquely and ignores what was there, so it has to run before anything else is
// drawn on the image.
void paintPanelGround (Image& image, bool photo, int scale)
{
    using namespace EditorLayout;
    if (!photo)
    {
        juce::Graphics g (image);
        drawAtScale (g, scale);
        g.fillAll (Colour (0xff1b1e22));
        g.setColour (Colour (0xff15171a));
        g.fillRect (0, 0, editorWidth, 30);
        return;
    }

    // Hammer-finish paint: mottled low-frequency shading, fine grain, a soft vignette, and a brushed
    // black header strip.
    const ValueNoise mottle (0x51a7e3u);
    // The seeds are fixed, which makes the picture repeat exactly. Grain is drawn once per pixel
    // in row order, header included, so a change to the loop order or an extra next() alters every
    // later pixel.
    const ValueNoise fine (0x2c9b4d1u);
    Noise grain (0x9e3779b9u);
    Image::BitmapData bitmap (image, Image::BitmapData::writeOnly);

    const auto s = (float)scale;
    for (int y = 0; y < editorHeight * scale; ++y)
        for (int x = 0; x < editorWidth * scale; ++x)
        {
            // The bitmap is addressed in device pixels. Converting to layout units keeps the
            // mottling and the vignette the same size at either scale; only the grain is per
            // pixel, and so finer at scale 2.
            const auto fx = (float)x / s, fy = (float)y / s;
            const auto g0 = grain.next() - 0.5f;
            float r, g, b;

            if (fy < 30.0f)
            {
                // The stretched coordinates make the streaks: a noise cell is 50 units wide but
                // only about a third of a unit high.
                const auto brushed = fine.at (fx * 0.02f, fy * 3.1f) - 0.5f;
                const auto v = 0.085f + 0.025f * brushed + 0.012f * g0 + 0.03f * (1.0f - fy / 30.0f);
                r = v, g = v, b = v * 1.06f;
            }
            else
            {
                // The coarse mottling has cells of 9 units, the fine one of 3. The lattice wraps
                // after 64 cells, so the coarse pattern repeats every 576 units.
                const auto m = mottle.at (fx / 9.0f, fy / 9.0f) - 0.5f;
                const auto m2 = fine.at (fx / 3.0f, fy / 3.0f) - 0.5f;
                const auto nx = (fx - 310.0f) / 360.0f, ny = (fy - 160.0f) / 230.0f;
                // Full brightness lies at (310, 160). At x = 0 on the same height, nx is -0.86 and
                // the factor falls to about 0.74.
                const auto vignette = 1.0f - 0.35f * (nx * nx + ny * ny);
                const auto v = (0.175f + 0.018f * m + 0.010f * m2 + 0.016f * g0) * vignette;
                r = v * 0.97f, g = v * 1.0f, b = v * 0.98f;
            }

            bitmap.setPixelColour (x, y, Colour::fromFloatRGBA (r, g, b, 1.0f));
        }

    juce::Graphics gr (image);
    drawAtScale (gr, scale);
    // Chrome trim under the header.
    gr.setColour (Colour (0xff6c7278));
    // Three rows make the trim: mid grey at 30, near black at 31 and a faint highlight at 32,
    // which is blended over the paint and so needs the paint in place first.
    gr.fillRect (0, 30, editorWidth, 1);
    gr.setColour (Colour (0xff0c0d0e));
    gr.fillRect (0, 31, editorWidth, 1);
    gr.setColour (Colour (0x30ffffff));
    gr.fillRect (0, 32, editorWidth, 1);
}

// x and y give the top left of the mark's square, 18 * scale units wide. The scale here is the
// logo's own size and comes on top of the image scale already set on g. The text colour is used
// only when withWord is true.
void drawLogo (juce::Graphics& g, const juce::Typeface::Ptr& tf, float x, float y, float scale, Colour mark,
               Colour text, bool withWord)
{
    // The maker's mark: a field of three rising furrows inside a ring.
    const auto r = 9.0f * scale;
    const auto cx = x + r, cy = y + r;
    g.setColour (mark);
    // At scale 1 the inset of 0.6 is half the stroke width, so the ring's outer edge just touches
    // the square.
    g.drawEllipse (cx - r + 0.6f, cy - r + 0.6f, 2 * r - 1.2f, 2 * r - 1.2f, 1.2f * scale);
    Path furrows;
    for (int i = 0; i < 3; ++i)
    {
        // The offsets are -3.6, 0 and 3.6 times the scale. At scale 1 the furrows start 5.54, 3.2
        // and 0.86 below the centre, and their control points lie 3.44, 4.7 and 5.96 above those
        // starts, so the upper furrows arch more strongly.
        const auto off = ((float)i - 1.0f) * 3.6f * scale;
        furrows.startNewSubPath (cx - 5.0f * scale, cy + 3.2f * scale + off * 0.35f - off);
        furrows.quadraticTo (cx, cy - 1.5f * scale - off, cx + 5.0f * scale,
                             cy + 3.2f * scale + off * 0.35f - off - 2.0f * scale);
    }
    g.strokePath (furrows,
                  juce::PathStrokeType (1.3f * scale, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (withWord)
        drawCaption (g, tf, "MARROWFIELD", {x + 2 * r + 7.0f * scale, cy - 6.5f * scale, 140.0f * scale, 13.0f * scale},
                     juce::Justification::centredLeft, text, 12.5f * scale, 0.22f, false);
}

} // namespace

// Paints in layers, from the ground up: header, module frames, sliders, gain, name plate, knobs,
// read-outs, mode buttons, oscilloscope, tape window and vents. Positions are in layout units at
// either scale. Many come from EditorLayout and follow it, but others are plain numbers and must
// be moved by hand when the layout changes.
Image paintBackground (juce::Typeface::Ptr tf, bool photo, int scale)
{
    using namespace EditorLayout;
    Image image (Image::ARGB, editorWidth * scale, editorHeight * scale, true, juce::SoftwareImageType());
    paintPanelGround (image, photo, scale);
    juce::Graphics g (image);
    drawAtScale (g, scale);

    const PanelStyle style{photo, Colour (photo ? 0xffe4dfd2 : 0xffd8dde2), Colour (photo ? 0xff9a968c : 0xff8a939c),
                           Colour (photo ? 0xff3a3e43 : 0xff59626c), Colour (0xff08090a)};

    // Header: maker's logo under the about area, a model legend beside the options gear.
    drawLogo (g, tf, 10.0f, 6.0f, 1.0f, Colour (0xffe20036), Colour (0xffeeeeee), true);
    drawCaption (g, tf, "STEREO TAPE DELAY", {400.0f, 9.0f, 180.0f, 13.0f}, juce::Justification::centredRight,
                 Colour (0xff9ea3a8), 10.0f, 0.25f, false);
    // The photographic ground already carries its chrome trim at this height; the flat one has
    // only a change of tone, so it gets a line.
    if (!photo)
    {
        g.setColour (style.line);
        g.fillRect (0, 30, editorWidth, 1);
    }

    // Left module: the six sliders.
    const Rectangle<float> module (6.0f, 38.0f, 194.0f, 261.0f);
    const Rectangle<float> right (206.0f, 38.0f, 408.0f, 261.0f);
    if (photo)
    {
        for (auto area : {module, right})
        {
            // A dark outline one unit lower, followed by a faint light one, makes the frame look
            // pressed into the metal.
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.drawRoundedRectangle (area.translated (0.0f, 1.0f), 5.0f, 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.07f));
            g.drawRoundedRectangle (area, 5.0f, 1.0f);
        }
        // Screws sit 8 units in from the module edges, in the lower corners of the left module and
        // the upper corners of the right one. The differing slot angles, in radians, keep them
        // from looking stamped.
        drawScrew (g, 14.0f, 291.0f, 0.6f);
        drawScrew (g, 192.0f, 291.0f, 2.2f);
        drawScrew (g, 606.0f, 46.0f, 1.1f);
        drawScrew (g, 214.0f, 46.0f, 0.2f);
    }
    else
    {
        g.setColour (style.line);
        g.drawRoundedRectangle (module, 5.0f, 1.0f);
        g.drawRoundedRectangle (right, 5.0f, 1.0f);
    }

    struct LinearSlider
    {
        Bounds bounds;
        const char* caption;
        const char* low;
        const char* high;
        std::uint32_t colour;
    };

    // The low legend also decides about the centre mark: the loop below tests its first letter, so
    // rewording a legend can add or remove a mark.
    const std::array<LinearSlider, 5> sliders{{
        {sliderBalance, "INPUT BALANCE", "L", "R", Colours::balanceTrack},
        {sliderPingPong, "L/R CROSS", "0", "100", Colours::balanceTrack},
        {sliderHighPass, "LOW CUT", "20 Hz", "500 Hz", Colours::filterTrack},
        {sliderLowPass, "HIGH CUT", "20 kHz", "500 Hz", Colours::filterTrack},
        {sliderDryWet, "OUTPUT", "DRY", "WET", Colours::outputTrack},
    }};

    for (const auto& s : sliders)
    {
        const auto track = horizontalTrack (s.bounds);
        // The slot reaches from x0 - 5 to x1 + 6 and from y0 - 2.5 to y0 + 3.5. The extra unit on
        // the right and the half units centre it on the pixels x0..x1 and on row y0, not on their
        // upper left corners.
        const Rectangle<float> slot (track.x0 - 5.0f, track.y0 - 2.5f, track.x1 - track.x0 + 11.0f, 6.0f);
        drawRecess (g, slot, 3.0f, style.slot, !photo, style.line);

        // Caption with a chip of the control's colour.
        const auto captionTop = (float)s.bounds.y + 1.0f;
        g.setColour (colourOf (s.colour));
        g.fillRoundedRectangle (track.x0 - 4.5f, captionTop + 3.0f, 3.0f, 7.0f, 1.0f);
        drawCaption (g, tf, s.caption, {track.x0 + 2.0f, captionTop, 90.0f, 12.0f}, juce::Justification::centredLeft,
                     style.ink, 10.5f, 0.12f, photo);

        // Below the thumb's reach (it spans 8 pixels above the track to 12 below, its shadow
        // included), so that a thumb resting at either end leaves its legend readable.
        const auto legendTop = track.y0 + 11.0f;
        drawCaption (g, tf, s.low, {track.x0 - 5.0f, legendTop, 50.0f, 10.0f}, juce::Justification::centredLeft,
                     style.legend, 9.0f, 0.05f, photo);
        // The box ends at x1 + 6, the slot's right edge, just as the low legend starts at the
        // slot's left edge.
        drawCaption (g, tf, s.high, {track.x1 - 44.0f, legendTop, 50.0f, 10.0f}, juce::Justification::centredRight,
                     style.legend, 9.0f, 0.05f, photo);

        // Centre mark for the two balance-like controls.
        if (s.low[0] == 'L' || s.low[0] == 'D')
        {
            // Only the legends \"L\" and \"DRY\" pass the test. Rounding down keeps the mark on a
            // whole pixel column, so it stays crisp: a middle of 120.5 becomes 120.
            const auto cx = std::floor ((track.x0 + track.x1) * 0.5f);
            g.setColour (style.legend);
            g.fillRect (cx, track.y0 + 4.5f, 1.0f, 3.0f);
        }
    }

    // Group dividers between input, filter and output sliders.
    for (const auto y : {140.0f, 243.0f})
    {
        // The photographic look gets a groove of a dark line with a light one below it, the flat
        // look a single line.
        g.setColour (photo ? juce::Colours::black.withAlpha (0.5f) : style.line);
        g.fillRect (56.0f, y, 134.0f, 1.0f);
        if (photo)
        {
            g.setColour (juce::Colours::white.withAlpha (0.07f));
            g.fillRect (56.0f, y + 1.0f, 134.0f, 1.0f);
        }
    }

    // Gain: vertical track with its scale; 0 dB sits where the skewed slider puts it.
    {
        const auto track = gainTrack();
        // The slot runs from 5 units above the travel to 3 below the hairline's bottom, which is a
        // separate value from track.y1, the zero point of the scale marks.
        const Rectangle<float> slot (track.x0 - 2.5f, track.y0 - 5.0f, 6.0f, gainHairlineBottom() - track.y0 + 8.0f);
        drawRecess (g, slot, 3.0f, style.slot, !photo, style.line);

        g.setColour (colourOf (Colours::gainTrack));
        g.fillRoundedRectangle ((float)sliderGain.x + 5.0f, 40.0f, 3.0f, 7.0f, 1.0f);
        drawCaption (g, tf, "GAIN", {(float)sliderGain.x + 10.0f, 37.0f, 40.0f, 12.0f},
                     juce::Justification::centredLeft, style.ink, 10.5f, 0.12f, photo);

        const auto travel = track.y1 - track.y0;
        struct Mark
        {
            float db;
            const char* text;
        };
        for (const auto& m : {Mark{10.0f, "+10"}, Mark{0.0f, "0"}, Mark{-20.0f, "-20"}, Mark{-90.0f, "-90"}})
        {
            // The scale covers -90..+10 dB on a cubic curve that has to match the slider's skew.
            // +10 gives 1 (the top), 0 gives 0.9 cubed = 0.729, -20 gives 0.343 and -90 gives 0
            // (the bottom).
            const auto proportion = std::pow ((m.db + 90.0f) / 100.0f, 3.0f);
            // y is the centre of a pixel row. The tick takes off the half again to fill that row
            // exactly, while the 10-unit text box is centred on it.
            const auto y = std::floor (track.y1 - proportion * travel) + 0.5f;
            g.setColour (style.legend);
            g.fillRect (track.x0 - 8.0f, y - 0.5f, 4.0f, 1.0f);
            drawCaption (g, tf, m.text, {track.x0 + 5.0f, y - 5.0f, 18.0f, 10.0f}, juce::Justification::centredLeft,
                         style.legend, 9.0f, 0.0f, photo);
        }
    }

    // Name plate: the click area that switches between the two looks.
    {
        // Taking the plate from the button's bounds keeps the picture and the click area together.
        const auto plate = Rectangle<float> ((float)buttonSwitchGUI.x, (float)buttonSwitchGUI.y,
                                             (float)buttonSwitchGUI.w, (float)buttonSwitchGUI.h);
        if (photo)
        {
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.fillRoundedRectangle (plate.translated (0.0f, 1.5f).expanded (1.0f), 4.0f);
            juce::ColourGradient metal (Colour (0xffd9dcdf), 0.0f, plate.getY(), Colour (0xff8d9196), 0.0f,
                                        plate.getBottom(), false);
            // The two close stops squeeze much of the fall in brightness into the middle tenth,
            // which reads as a reflection on polished metal.
            metal.addColour (0.45, Colour (0xffc3c7cb));
            metal.addColour (0.55, Colour (0xffaeb2b7));
            g.setGradientFill (metal);
            g.fillRoundedRectangle (plate, 3.0f);
            // Brushed grain across the plate.
            Noise n (0x1234567u);
            // One half-unit line per row, with a white alpha between 0.05 and 0.12. The outline is
            // drawn afterwards, so it is not streaked.
            for (int y = (int)plate.getY() + 1; y < (int)plate.getBottom() - 1; ++y)
            {
                g.setColour (juce::Colours::white.withAlpha (0.05f + 0.07f * n.next()));
                g.fillRect (plate.getX() + 2.0f, (float)y, plate.getWidth() - 4.0f, 0.5f);
            }
            g.setColour (Colour (0xff5c6066));
            g.drawRoundedRectangle (plate.reduced (0.5f), 3.0f, 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.6f));
            g.drawLine (plate.getX() + 3.0f, plate.getY() + 1.5f, plate.getRight() - 3.0f, plate.getY() + 1.5f, 1.0f);

            for (const auto sx : {plate.getX() + 7.0f, plate.getRight() - 7.0f})
            {
                g.setColour (Colour (0xff4a4e53));
                g.fillEllipse (sx - 2.0f, plate.getCentreY() - 2.0f, 4.0f, 4.0f);
                g.setColour (juce::Colours::white.withAlpha (0.7f));
                // The small highlight is shifted up and to the left, in line with the light on the
                // screws and knobs.
                g.fillEllipse (sx - 1.2f, plate.getCentreY() - 1.4f, 1.6f, 1.2f);
            }

            // Engraved lettering: dark fill with a light lower lip.
            const auto word =
                textPath (fontOf (tf, 19.0f, 0.42f), "QUILLON", plate.withTrimmedBottom (9.0f).withTrimmedTop (2.0f),
                          juce::Justification::centred);
            // The light copy goes first and 0.8 lower, so the dark word leaves only its lower rim
            // showing. drawCaption's engraving puts a black copy below instead, so the word is
            // drawn by hand here.
            g.setColour (juce::Colours::white.withAlpha (0.75f));
            g.fillPath (word, juce::AffineTransform::translation (0.0f, 0.8f));
            g.setColour (Colour (0xff1c1e21));
            g.fillPath (word);
            drawCaption (g, tf, "TAPE  ECHO  QL-1", plate.withTrimmedTop (21.0f).withTrimmedBottom (2.0f),
                         juce::Justification::centred, Colour (0xff9c1026), 7.5f, 0.3f, false);
        }
        else
        {
            g.setColour (style.line.brighter (0.4f));
            g.drawRoundedRectangle (plate.reduced (0.5f), 3.0f, 1.0f);
            // The text boxes and sizes equal those of the photographic plate, so the words do not
            // jump when the look changes.
            drawCaption (g, tf, "QUILLON", plate.withTrimmedBottom (9.0f).withTrimmedTop (2.0f),
                         juce::Justification::centred, Colour (0xffeef1f4), 19.0f, 0.42f, false);
            drawCaption (g, tf, "TAPE  ECHO  QL-1", plate.withTrimmedTop (21.0f).withTrimmedBottom (2.0f),
                         juce::Justification::centred, colourOf (Colours::delayTimeLabelBackground), 7.5f, 0.3f, false);
        }
    }

    // Knob scales and captions.
    struct Knob
    {
        Bounds bounds;
        const char* caption;
        const char* low;
        const char* high;
        std::uint32_t colour;
    };
    for (const auto& k : {Knob{sliderDelayFeedback, "FEEDBACK", "0", "110", Colours::delayFeedbackLabelBackground},
                          Knob{sliderDelayTime, "TIME", "MIN", "MAX", Colours::delayTimeLabelBackground}})
    {
        const auto cx = k.bounds.centreX(), cy = k.bounds.centreY();
        for (int i = 0; i <= 10; ++i)
        {
            // Eleven ticks, 27 degrees apart, cover the same -135..135 degrees as the pointer in
            // paintKnobStrip; tick 5 is straight up, like frame 63. Changing one sweep means
            // changing the other.
            const auto a = (-135.0f + 27.0f * (float)i) * pi / 180.0f;
            const auto major = i % 5 == 0;
            // Ticks start at radius 31, clear of the knob's bezel, which ends at 28. The long ones
            // are numbers 0, 5 and 10.
            const auto r0 = 31.0f, r1 = major ? 35.0f : 33.5f;
            g.setColour (major ? style.ink : style.legend);
            g.drawLine (cx + std::sin (a) * r0, cy - std::cos (a) * r0, cx + std::sin (a) * r1, cy - std::cos (a) * r1,
                        major ? 1.4f : 1.0f);
        }

        drawCaption (g, tf, k.caption, {cx - 40.0f, (float)k.bounds.y - 15.0f, 80.0f, 12.0f},
                     juce::Justification::centred, style.ink, 10.5f, 0.2f, photo);
        // Both legends keep 28 units from the centre line, just outside the end ticks, which reach
        // 35 * sin 135 = 24.7.
        drawCaption (g, tf, k.low, {cx - 52.0f, cy + 24.0f, 24.0f, 10.0f}, juce::Justification::centredRight,
                     style.legend, 8.5f, 0.05f, photo);
        drawCaption (g, tf, k.high, {cx + 28.0f, cy + 24.0f, 24.0f, 10.0f}, juce::Justification::centredLeft,
                     style.legend, 8.5f, 0.05f, photo);
    }

    // Read-out windows under the knobs (the time window also holds the range hints).
    for (const auto& w :
         {Rectangle<float> ((float)labelDelayFeedback.x - 2.0f, (float)labelDelayFeedback.y - 2.0f,
                            (float)labelDelayFeedback.w + 4.0f, (float)labelDelayFeedback.h + 4.0f),
          Rectangle<float> ((float)labelTmin.x - 2.0f, (float)labelTmin.y - 2.0f,
                            (float)(labelTmax.right() - labelTmin.x) + 4.0f, (float)labelTmin.h + 4.0f)})
        drawRecess (g, w, 2.5f, Colour (0xff0b0c0e), !photo, style.line);

    // Mode buttons: caption and a recess behind the stack.
    {
        // The height follows the layout from the first button to the last with a margin of 3, but
        // the width of 60 is fixed.
        const Rectangle<float> stack ((float)buttonModeShort.x - 3.0f, (float)buttonModeShort.y - 3.0f, 60.0f,
                                      (float)(buttonModeSync.bottom() - buttonModeShort.y) + 6.0f);
        drawRecess (g, stack, 3.0f, Colour (0xff0b0c0e), !photo, style.line);
        drawCaption (g, tf, "MODE", {(float)buttonModeShort.x, (float)buttonModeShort.y - 17.0f, 48.0f, 12.0f},
                     juce::Justification::centred, style.ink, 10.5f, 0.2f, photo);
    }

    // Oscilloscope window: dark glass with a faint graticule.
    {
        const auto o = Rectangle<float> ((float)oscillo.x, (float)oscillo.y, (float)oscillo.w, (float)oscillo.h);
        // The window runs 6 units past the image's bottom edge, more than the corner radius of 4,
        // so its lower corners are cut off and the glass seems to continue below the panel. The
        // negative trim raises the top by 3.
        const auto window = o.withBottom ((float)editorHeight + 6.0f).expanded (3.0f, 0.0f).withTrimmedTop (-3.0f);
        drawRecess (g, window, 4.0f, Colour (photo ? 0xff0a0e12 : 0xff0f1216), !photo, style.line);

        g.setColour (Colour (photo ? 0x1a9fd3ff : 0x2299aabb));
        // Seven inner lines make eight columns, and the loop after it makes four rows. Offsets are
        // rounded down so that lines stay one pixel wide instead of blurring over two.
        for (int i = 1; i < 8; ++i)
            g.fillRect (o.getX() + std::floor (o.getWidth() * (float)i / 8.0f), o.getY() + 2.0f, 1.0f,
                        o.getHeight() - 4.0f);
        for (int i = 1; i < 4; ++i)
            g.fillRect (o.getX() + 2.0f, o.getY() + std::floor (o.getHeight() * (float)i / 4.0f), o.getWidth() - 4.0f,
                        1.0f);

        g.setColour (Colour (photo ? 0x40a0d8ff : 0x4099aabb));
        // Falls on the middle row line drawn above and strengthens it into the zero axis.
        g.fillRect (o.getX() + 2.0f, std::floor (o.getCentreY()), o.getWidth() - 4.0f, 1.0f);

        if (photo)
        {
            // Glass reflection across the upper part.
            juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.06f), o.getX(), o.getY(),
                                        juce::Colours::white.withAlpha (0.0f), o.getX() + 60.0f, o.getY() + 60.0f,
                                        false);
            g.setGradientFill (sheen);
            Path glare;
            // The gradient fades out before it reaches the triangle's right end, so the slanted
            // edge is visible only towards the lower left.
            glare.addTriangle (o.getX(), o.getY(), o.getX() + 150.0f, o.getY(), o.getX(), o.getY() + 70.0f);
            g.fillPath (glare);
        }
    }

    // Tape window: the loop running past the heads, between the sliders and the knobs.
    {
        const Rectangle<float> window (214.0f, 58.0f, 62.0f, 232.0f);
        drawRecess (g, window, 5.0f, Colour (photo ? 0xff0d0f11 : 0xff181b1f), !photo, style.line);
        const auto cx = window.getCentreX();

        // Two reels with the tape pack, a head block, and the tape between them.
        const std::array<float, 2> reelY{{104.0f, 184.0f}};
        g.setColour (photo ? Colour (0xff4a2e1c) : style.line);
        // The strands stand 22 units from the centre, the reels' radius, so they touch the reels
        // at the sides. They are drawn before the reels and heads, which cover them where they
        // meet.
        const auto tapeLeft = cx - 22.0f, tapeRight = cx + 22.0f;
        g.drawLine (tapeLeft, reelY[0], tapeLeft, 258.0f, 1.6f);
        g.drawLine (tapeRight, reelY[0], tapeRight, 258.0f, 1.6f);

        for (const auto ry : reelY)
        {
            if (photo)
            {
                juce::ColourGradient pack (Colour (0xff5e3a22), cx - 10.0f, ry - 14.0f, Colour (0xff24160c), cx + 14.0f,
                                           ry + 16.0f, false);
                g.setGradientFill (pack);
                g.fillEllipse (cx - 22.0f, ry - 22.0f, 44.0f, 44.0f);
                g.setColour (juce::Colours::black.withAlpha (0.35f));
                // Draws rings at 13, 15.3, 17.6 and 19.9, between the hub at 11 and the pack's
                // edge at 22.
                for (float rr = 13.0f; rr < 22.0f; rr += 2.3f)
                    g.drawEllipse (cx - rr, ry - rr, 2 * rr, 2 * rr, 0.4f);
                juce::ColourGradient hub (Colour (0xffdfe2e5), cx - 8.0f, ry - 8.0f, Colour (0xff62666b), cx + 8.0f,
                                          ry + 8.0f, false);
                g.setGradientFill (hub);
                g.fillEllipse (cx - 11.0f, ry - 11.0f, 22.0f, 22.0f);
                // This colour stays current for the spindle holes below, as does the one set in
                // the flat branch.
                g.setColour (Colour (0xff202326));
            }
            else
            {
                g.setColour (style.line.brighter (0.3f));
                g.drawEllipse (cx - 22.0f, ry - 22.0f, 44.0f, 44.0f, 1.0f);
                g.drawEllipse (cx - 11.0f, ry - 11.0f, 22.0f, 22.0f, 1.0f);
            }

            for (int s = 0; s < 3; ++s)
            {
                // Three holes, 120 degrees apart. The lower reel (184, above the limit of 150) is
                // turned by half a radian so that the two do not look identical.
                const auto a = (float)s * 2.0f * pi / 3.0f + (ry > 150.0f ? 0.5f : 0.0f);
                g.fillEllipse (cx + std::sin (a) * 6.5f - 2.5f, ry - std::cos (a) * 6.5f - 2.5f, 5.0f, 5.0f);
            }
            g.fillEllipse (cx - 2.0f, ry - 2.0f, 4.0f, 4.0f);
        }

        // Heads: erase, record, play.
        const Rectangle<float> heads (cx - 25.0f, 252.0f, 50.0f, 22.0f);
        if (photo)
        {
            juce::ColourGradient metal (Colour (0xffc9cdd1), heads.getX(), heads.getY(), Colour (0xff6b7075),
                                        heads.getX(), heads.getBottom(), false);
            g.setGradientFill (metal);
            g.fillRoundedRectangle (heads, 2.0f);
        }
        else
        {
            g.setColour (style.line.brighter (0.3f));
            g.drawRoundedRectangle (heads, 2.0f, 1.0f);
        }
        for (int h = 0; h < 3; ++h)
        {
            // Heads 8 wide at a pitch of 14 start at 227, 241 and 255, leaving 7 units free at
            // either end of the 50-unit block.
            const auto hx = heads.getX() + 7.0f + (float)h * 14.0f;
            g.setColour (photo ? Colour (0xff26292c) : style.line.brighter (0.3f));
            g.fillRect (hx, heads.getY() - 1.0f, 8.0f, 6.0f);
        }
        g.setColour (photo ? Colour (0xff4a2e1c) : style.line);
        // The tape is drawn after the heads so that it passes over their tops, which stand one
        // unit above the block.
        g.drawLine (heads.getX() + 2.0f, heads.getY() - 1.5f, heads.getRight() - 2.0f, heads.getY() - 1.5f, 1.6f);

        drawCaption (g, tf, "E   R   P", {heads.getX(), heads.getY() + 8.0f, heads.getWidth(), 10.0f},
                     juce::Justification::centred, photo ? Colour (0xff2b2e31) : style.legend, 7.5f, 0.0f, false);
        drawCaption (g, tf, "TAPE", {window.getX(), 44.0f, window.getWidth(), 12.0f}, juce::Justification::centred,
                     style.ink, 10.5f, 0.2f, photo);

        // The sheen comes last so that it lies over reels, heads and lettering like a pane of
        // glass.
        if (photo)
        {
            juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.10f), window.getX(), window.getY(),
                                        juce::Colours::white.withAlpha (0.0f), window.getRight(), window.getY() + 90.0f,
                                        false);
            g.setGradientFill (sheen);
            g.fillRoundedRectangle (window, 5.0f);
        }
    }

    // Vent slots beside the name plate.
    for (int i = 0; i < 9; ++i)
    {
        // Nine slots at a pitch of 11 fill x 504..596. These numbers do not follow the plate's
        // bounds.
        const Rectangle<float> vent (504.0f + (float)i * 11.0f, 76.0f, 4.0f, 28.0f);
        drawRecess (g, vent, 2.0f, Colour (0xff060708), !photo, style.line);
    }

    return image;
}

Image paintAboutCard (juce::Typeface::Ptr tf, int scale)
{
    using namespace EditorLayout;
    Image image (Image::ARGB, aboutCard.w * scale, aboutCard.h * scale, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    drawAtScale (g, scale);
    // The card is drawn from its own corner at 0, 0. Pixels outside the rounded frame stay
    // transparent, so an encoding without alpha would lose the corners.
    const auto bounds = Rectangle<int> (aboutCard.w, aboutCard.h).toFloat();

    // White frame, rounded; the link sits on the white at the bottom.
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (bounds, 6.0f);

    const auto field = Rectangle<float> (8.0f, 8.0f, bounds.getWidth() - 16.0f, 222.0f);
    juce::ColourGradient fill (Colour (0xff1d5566), field.getX(), field.getY(), Colour (0xff0c2831), field.getRight(),
                               field.getBottom(), false);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (field, 3.0f);

    // Fine diagonal lines give the card a printed texture.
    g.saveState();
    // The lines overrun the field on purpose and are cut here; restoreState lifts the clip again
    // for the text that follows. Starting 260 units to the left lets lines that rise 230 to the
    // right still reach the upper left corner.
    g.reduceClipRegion (field.toNearestInt());
    g.setColour (juce::Colours::white.withAlpha (0.035f));
    for (float d = -260.0f; d < 260.0f; d += 6.0f)
        g.drawLine (field.getX() + d, field.getBottom(), field.getX() + d + 230.0f, field.getY(), 1.0f);
    g.restoreState();

    // Logo, centred at the top of the field.
    const auto logoScale = 1.8f;
    // 9 * logoScale is the ring's radius, so this centres it. The ring ends at 22 + 32.4 = 54.4,
    // above the title. The empty text colour is never used, as no word is drawn.
    drawLogo (g, tf, bounds.getCentreX() - 9.0f * logoScale, 22.0f, logoScale, Colour (0xffffffff), Colour(), false);

    // Title row (the label draws the name over y 71..95 of the card): a thin rule either side below it.
    const auto titleBottom = (float)(aboutTitle.bottom() - aboutCard.y);
    // The title's bounds are in editor coordinates, hence the subtraction of the card's top. With
    // a bottom of 95 the rule lies at 101, the subtitle at 111 and the three lines at 135, 151 and
    // 167.
    g.setColour (Colour (0xffe20036));
    g.fillRect (bounds.getCentreX() - 24.0f, titleBottom + 6.0f, 48.0f, 2.0f);

    drawCaption (g, tf, "STEREO TAPE DELAY", {field.getX(), titleBottom + 16.0f, field.getWidth(), 14.0f},
                 juce::Justification::centred, Colour (0xffcfe3e8), 10.5f, 0.25f, false);

    // The middle dot is two bytes in UTF-8, so that line needs fromUTF8; the others are plain
    // ASCII.
    const std::array<juce::String, 3> lines{
        {juce::String::fromUTF8 ("Short \xc2\xb7 Medium \xc2\xb7 Long \xc2\xb7 Sync"), "Tone filters in the loop",
         "MIDI learn"}};
    for (size_t i = 0; i < lines.size(); ++i)
        drawCaption (g, tf, lines[i], {field.getX(), titleBottom + 40.0f + 16.0f * (float)i, field.getWidth(), 13.0f},
                     juce::Justification::centred, Colour (0xff9fc0c9), 10.5f, 0.0f, false);

    // Placed from the field's bottom edge, not from the title, so it stays put if the title moves.
    drawCaption (g, tf, "MARROWFIELD", {field.getX(), field.getBottom() - 24.0f, field.getWidth(), 14.0f},
                 juce::Justification::centred, juce::Colours::white, 11.5f, 0.35f, false);
    return image;
}

} // namespace Artwork
