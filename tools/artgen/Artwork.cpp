/*
 * Paints the editor's images and encodes them as named PNG and JPEG files, and also lays the
 * artwork out on one sheet for viewing. generateAll produces the normal-size set and
 * generateHighResolution the double-size set, whose knob strips are cut into tiles.
 * renderContactSheet calls the same paint functions directly, without going through the encoders,
 * and uses renderMockUp to place the controls over each background. Each public function builds
 * its own typeface from the font data passed in.
 */
#include "Artwork.h"
#include "EditorLayout.h"

#include <array>
#include <cmath>

namespace Artwork
{

std::vector<ArtFile> generateAll (const juce::MemoryBlock& robotoRegular)
{
    // The lettering uses the font bytes supplied by the caller, so it does not depend on which
    // fonts are installed.
    const auto typeface = juce::Typeface::createSystemTypefaceFor (robotoRegular.getData(), robotoRegular.getSize());
    std::vector<ArtFile> files;

    // The film strips are decoded whole (2.5 MB of pixels each) when a window first needs them. Stored
    // unfiltered they decode about a third faster, and deflate finds the frames' repeats as well
    // without the filters: the files come out smaller too.
    files.push_back ({"bouton_Time.png", encodeRgbaPng (paintKnobStrip (KnobColour::crimson), PngFilters::none)});
    files.push_back ({"bouton_Fdback.png", encodeRgbaPng (paintKnobStrip (KnobColour::darkTeal), PngFilters::none)});
    files.push_back ({"Bouton_slider.png", encodeRgbaPng (paintSliderThumb())});
    // The flag selects the background: false for this one, true for backgroundPhoto.jpg below. The
    // double-size set and the contact sheet use the same pairing.
    files.push_back ({"Fond_InterfaceQuillon_epuree.jpg", encodeJpeg (paintBackground (typeface, false), 92)});

    // The dark "off" buttons are smoked glass and keep their transparency table; the lit ones are opaque.
    for (const auto* word : {"Long", "Mid", "Short", "Sync"})
        for (const auto on : {false, true})
            files.push_back ({juce::String (word) + (on ? "_on.png" : "_off.png"),
                              encodePalettePng (paintModeButton (typeface, word, on), !on)});

    files.push_back ({"backgroundPhoto.jpg", encodeJpeg (paintBackground (typeface, true), 92)});
    files.push_back ({"gearIcon.png", encodeRgbaPng (paintGearIcon())});
    files.push_back ({"aboutCard.png", encodeRgbaPng (paintAboutCard (typeface))});
    return files;
}

// Paints the set again with a scale of 2 instead of enlarging the normal images. Names gain a
// "2x/" prefix and a "_2x" part.
std::vector<ArtFile> generateHighResolution (const juce::MemoryBlock& robotoRegular)
{
    const auto typeface = juce::Typeface::createSystemTypefaceFor (robotoRegular.getData(), robotoRegular.getSize());
    constexpr int scale = 2;
    std::vector<ArtFile> files;

    // Each strip in parts of whole frames, unfiltered like the shipping strips.
    for (const auto& [name, colour] : {std::pair{"bouton_Time", KnobColour::crimson},
                                       std::pair{"bouton_Fdback", KnobColour::darkTeal}})
    {
        const auto strip = paintKnobStrip (colour, scale);
        const auto frameSize = knobFrameSize * scale;
        for (int part = 0; part < knobParts2x; ++part)
        {
            // With 127 frames in parts of 50, for example, the parts would start at frames 0, 50
            // and 100, and the last would hold 27. The number of parts times the frames per part
            // must reach knobFrameCount, or the final frames would be in no tile.
            const auto first = part * knobFramesPerPart2x;
            const auto frames = juce::jmin (knobFramesPerPart2x, knobFrameCount - first);
            // getClippedImage only refers to a region of the strip's pixels; createCopy turns it
            // into an image of its own before encoding.
            const auto piece =
                strip.getClippedImage ({0, first * frameSize, frameSize, frames * frameSize}).createCopy();
            // Tiles are numbered from 0, so frame f is in tile f / knobFramesPerPart2x, at row f %
            // knobFramesPerPart2x.
            files.push_back ({juce::String ("2x/") + name + "_2x_tile" + juce::String (part) + ".png",
                              encodeRgbaPng (piece, PngFilters::none)});
        }
    }

    files.push_back ({"2x/Bouton_slider_2x.png", encodeRgbaPng (paintSliderThumb (scale))});
    files.push_back ({"2x/Fond_InterfaceQuillon_epuree_2x.jpg", encodeJpeg (paintBackground (typeface, false, scale), 92)});

    // RGBA rather than a palette: at this size the lettering's edges take more than 256 colours.
    for (const auto* word : {"Long", "Mid", "Short", "Sync"})
        for (const auto on : {false, true})
            files.push_back ({juce::String ("2x/") + word + (on ? "_on_2x.png" : "_off_2x.png"),
                              encodeRgbaPng (paintModeButton (typeface, word, on, scale))});

    files.push_back ({"2x/backgroundPhoto_2x.jpg", encodeJpeg (paintBackground (typeface, true, scale), 92)});
    files.push_back ({"2x/gearIcon_2x.png", encodeRgbaPng (paintGearIcon (scale))});
    files.push_back ({"2x/aboutCard_2x.png", encodeRgbaPng (paintAboutCard (typeface, scale))});
    return files;
}

namespace
{

// The editor's look over one background: knobs, hairline sliders with their thumbs, mode buttons,
// read-outs, the gear and a waveform, positioned from the layout table.
juce::Image renderMockUp (juce::Typeface::Ptr typeface, const juce::Image& background, const juce::Image& timeStrip,
                          const juce::Image& feedbackStrip)
{
    using namespace EditorLayout;
    // Copies of a juce::Image share their pixels, so without createCopy the controls would be
    // painted into the caller's background as well.
    auto image = background.createCopy();
    juce::Graphics g (image);

    // Frames are stacked downwards in the strip, so frame 57 starts 57 * knobFrameSize pixels from
    // the top. The frame is scaled to the control's bounds.
    const auto drawKnob = [&] (const juce::Image& strip, Bounds b, int frame)
    { g.drawImage (strip, b.x, b.y, b.w, b.h, 0, frame * knobFrameSize, knobFrameSize, knobFrameSize); };
    drawKnob (feedbackStrip, sliderDelayFeedback, 57);
    drawKnob (timeStrip, sliderDelayTime, 40);

    const auto thumb = paintSliderThumb();
    // Draws a coloured disc centred on the track position, then the 27-pixel thumb image over it,
    // reduced to 20 pixels. The image sits 2 pixels lower than the centre, and on the vertical
    // slider 1 pixel further right. Its position is cut to whole pixels: a cx of 100.6 puts the
    // left edge of a horizontal thumb at 90.
    const auto drawThumb = [&] (float cx, float cy, juce::Colour colour, bool vertical)
    {
        g.setColour (colour);
        g.fillEllipse (cx - 5.75f, cy - 5.75f, 11.5f, 11.5f);
        g.drawImage (thumb, (int)(cx - 10.0f) + (vertical ? 1 : 0), (int)(cy - 10.0f + 2.0f), 20, 20, 0, 0, 27, 27);
    };

    const std::pair<Bounds, std::uint32_t> sliders[] = {{sliderBalance, Colours::balanceTrack},
                                                        {sliderPingPong, Colours::balanceTrack},
                                                        {sliderHighPass, Colours::filterTrack},
                                                        {sliderLowPass, Colours::filterTrack},
                                                        {sliderDryWet, Colours::outputTrack}};
    // Spreads the thumbs over different positions: the five sliders get 0.5, 0.77, 0.04, 0.31 and
    // 0.58, with fmod wrapping 1.04 back to 0.04.
    float proportion = 0.5f;
    for (const auto& [b, colour] : sliders)
    {
        const auto t = horizontalTrack (b);
        const auto pos = t.x0 + (t.x1 - t.x0) * proportion;
        g.setColour (juce::Colour (colour));
        juce::Path hairline;
        // Stroking the outline of a one-pixel-high rectangle adds half a pixel on each side, so
        // the line comes out about two pixels thick.
        hairline.addRectangle (t.x0, t.y0, pos - t.x0, 1.0f);
        g.strokePath (hairline, juce::PathStrokeType (1.0f));
        drawThumb (pos, t.y0, juce::Colour (colour), false);
        proportion = std::fmod (proportion + 0.27f, 1.0f);
    }

    {
        const auto t = gainTrack();
        // y grows downwards, so the gain is measured up from the bottom of the track: with y0 = 0
        // and y1 = 100 the thumb sits at 27.1.
        const auto pos = t.y1 - (t.y1 - t.y0) * 0.729f; // 0 dB
        g.setColour (juce::Colour (Colours::gainTrack));
        juce::Path hairline;
        // The line runs from the thumb down to gainHairlineBottom(), which is separate from the
        // end of the thumb's travel.
        hairline.addRectangle (t.x0, pos, 1.0f, gainHairlineBottom() - pos);
        g.strokePath (hairline, juce::PathStrokeType (1.0f));
        drawThumb (t.x0, pos, juce::Colour (Colours::gainTrack), true);
    }

    const std::array<std::pair<Bounds, const char*>, 4> modes{
        {{buttonModeShort, "Short"}, {buttonModeMedium, "Mid"}, {buttonModeLong, "Long"}, {buttonModeSync, "Sync"}}};
    // The lit button is found by its y position, which singles out "Mid" only while no other mode
    // button shares that y.
    for (const auto& [b, word] : modes)
        g.drawImageAt (paintModeButton (typeface, word, b.y == buttonModeMedium.y), b.x, b.y);

    juce::Font font (typeface);
    font.setHeight (13.0f);
    g.setFont (font);
    // Fills the label's box, then centres white text in it. The final false turns off the ellipsis
    // for text that is too wide.
    const auto readOut = [&] (Bounds b, std::uint32_t fill, const char* text)
    {
        g.setColour (juce::Colour (fill));
        g.fillRect (b.x, b.y, b.w, b.h);
        g.setColour (juce::Colours::white);
        g.drawText (text, b.x, b.y, b.w, b.h, juce::Justification::centred, false);
    };
    readOut (labelDelayFeedback, Colours::delayFeedbackLabelBackground, "45 %");
    readOut (labelDelayTime, Colours::delayTimeLabelBackground, "420 ms");
    g.setColour (juce::Colour (Colours::rangeLabelOutline));
    g.drawRect (labelTmin.x, labelTmin.y, labelTmin.w, labelTmin.h);
    g.drawRect (labelTmax.x, labelTmax.y, labelTmax.w, labelTmax.h);
    g.setColour (juce::Colours::white);
    g.drawText ("0.1 s", labelTmin.x, labelTmin.y, labelTmin.w, labelTmin.h, juce::Justification::centred, false);
    g.drawText ("1 s", labelTmax.x, labelTmax.y, labelTmax.w, labelTmax.h, juce::Justification::centred, false);

    // The graphics context keeps its own copy of the font, so a new height takes effect only after
    // another setFont.
    font.setHeight (12.0f);
    g.setFont (font);
    g.setColour (juce::Colour (Colours::balanceText));
    g.drawText ("50 %", labelBalance.x, labelBalance.y, labelBalance.w, labelBalance.h, juce::Justification::centred,
                false);

    // The opacity applies to images too, so the gear is drawn slightly see-through; it is put back
    // to full afterwards.
    g.setOpacity (0.85f);
    g.drawImage (paintGearIcon(), buttonEngrenage.x, buttonEngrenage.y, buttonEngrenage.w, buttonEngrenage.h, 0, 0, 22,
                 22);
    g.setOpacity (1.0f);

    // Oscilloscope bars as the view draws them: left channel, then right over it.
    const auto mid = (float)oscillo.h * 0.5f;
    // The channels use different frequencies, so the right one, drawn second, does not simply
    // cover the left.
    for (int channel = 0; channel < 2; ++channel)
    {
        g.setColour (juce::Colour (channel == 0 ? Colours::scopeLeft : Colours::scopeRight));
        for (int x = 1; x < oscillo.w; ++x)
        {
            // A sine that starts from an amplitude of 0.6 and fades by a factor of e every 180
            // pixels.
            auto s = 0.6f * std::sin ((float)x * (channel == 0 ? 0.11f : 0.075f)) * std::exp (-(float)x / 180.0f);
            // Fades the trace in over the first ten pixels: at x = 5 the sample is halved.
            if (x < 10)
                s *= (float)x / 10.0f;
            // A positive sample lies above the middle. With mid = 50, a sample of 0.5 gives yy =
            // 25 and a bar from 25 to 50, while -0.5 gives a bar from 50 to 75. The two branches
            // keep the bar's height from going negative.
            const auto yy = mid - s * mid;
            if (s > 0)
                g.fillRect ((float)(oscillo.x + x), (float)oscillo.y + yy, 1.0f, mid - yy);
            else
                g.fillRect ((float)(oscillo.x + x), (float)oscillo.y + mid, 1.0f, yy - mid);
        }
    }

    return image;
}

} // namespace

// Builds the sheet from top to bottom: plain backgrounds, the same with control bounds, the
// separate pieces, then the mock-ups.
juce::Image renderContactSheet (const juce::MemoryBlock& robotoRegular)
{
    using namespace EditorLayout;
    const auto typeface = juce::Typeface::createSystemTypefaceFor (robotoRegular.getData(), robotoRegular.getSize());
    auto caption = [&] (juce::Graphics& g, const juce::String& text, int x, int y)
    {
        juce::Font font (typeface);
        font.setHeight (13.0f);
        g.setFont (font);
        g.setColour (juce::Colour (0xffc8ccd0));
        g.drawText (text, x, y, 620, 16, juce::Justification::centredLeft, false);
    };

    // Two editor widths with a margin at the left, between them and at the right. An editor 600
    // wide would give a sheet of 1248, with columns at 16 and 632.
    constexpr int margin = 16, sheetWidth = 2 * editorWidth + 3 * margin;
    // The height is fixed while the rows follow editorHeight. The mock-ups end at 3 * editorHeight
    // + 422, so 1400 holds editors up to 326 high; anything taller is cut off at the bottom.
    juce::Image sheet (juce::Image::ARGB, sheetWidth, 1400, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff2b2f33));

    // The two backgrounds as decoded, then again with the control bounds outlined.
    const std::array<juce::Image, 2> backgrounds{{paintBackground (typeface, true), paintBackground (typeface, false)}};
    // The order must match the backgrounds array, since both are indexed by v.
    const std::array<const char*, 2> names{
        {"backgroundPhoto.jpg (variant 0)", "Fond_InterfaceQuillon_epuree.jpg (variant 1)"}};
    const Bounds controls[] = {sliderDelayTime, sliderDelayFeedback, oscillo,        buttonModeShort, buttonModeMedium,
                               buttonModeLong,  buttonModeSync,      labelTmin,      labelTmax,       buttonAbout,
                               labelDelayTime,  labelDelayFeedback,  labelBalance,   labelPingPong,   labelLowCut,
                               labelHighCut,    labelOutput,         labelGainDb,    buttonSwitchGUI, buttonEngrenage,
                               sliderBalance,   sliderPingPong,      sliderHighPass, sliderLowPass,   sliderDryWet,
                               sliderGain,      sliderMode};

    for (int v = 0; v < 2; ++v)
    {
        const auto x = margin + v * (editorWidth + margin);
        caption (g, names[(size_t)v], x, 6);
        g.drawImageAt (backgrounds[(size_t)v], x, 24);
        caption (g, juce::String (names[(size_t)v]) + " with control bounds", x, 24 + editorHeight + 6);
        g.drawImageAt (backgrounds[(size_t)v], x, 2 * 24 + editorHeight);
        for (const auto& b : controls)
        {
            // The alpha of 0xc0, about three quarters, lets the artwork show through the outlines.
            g.setColour (juce::Colour (0xc000e5ff));
            g.drawRect (x + b.x, 2 * 24 + editorHeight + b.y, b.w, b.h, 1);
        }
    }

    // Everything else at its own size, on a mid grey so transparency shows.
    auto y = 2 * (24 + editorHeight) + 16;
    caption (g, "Knob strips: frames 0, 31, 63, 95, 126", margin, y);
    caption (g, "Thumb, gear, mode buttons (off / on)", margin + 470, y);
    caption (g, "aboutCard.png", margin + 1000, y);
    y += 20;

    // This grey also fills the two panels further down. A caption or another setColour added
    // before them would change their colour.
    g.setColour (juce::Colour (0xff3c4045));
    g.fillRect (margin, y, 460, 170);
    // Kept in an array because the mock-ups at the end use the same strips again.
    const std::array<juce::Image, 2> strips{
        {paintKnobStrip (KnobColour::crimson), paintKnobStrip (KnobColour::darkTeal)}};
    for (size_t s = 0; s < strips.size(); ++s)
        for (int i = 0; i < 5; ++i)
        {
            const int frame = std::array<int, 5>{{0, 31, 63, 95, 126}}[(size_t)i];
            g.drawImage (strips[s], margin + 10 + i * 88, y + 10 + (int)s * 80, knobFrameSize, knobFrameSize, 0,
                         frame * knobFrameSize, knobFrameSize, knobFrameSize);
        }

    const auto x0 = margin + 470;
    g.fillRect (x0, y, 500, 170);
    g.drawImageAt (paintSliderThumb(), x0 + 10, y + 10);
    // The thumb appears at its full size and then at the 20 pixels used in the mock-up; the gear
    // is likewise shown full size and reduced.
    g.drawImage (paintSliderThumb(), x0 + 50, y + 14, 20, 20, 0, 0, 27, 27);
    g.drawImageAt (paintGearIcon(), x0 + 90, y + 12);
    g.drawImage (paintGearIcon(), x0 + 130, y + 14, 18, 18, 0, 0, 22, 22);

    int i = 0;
    // Each word takes 120 pixels, with the lit version 60 to the right of the unlit one, so a
    // button wider than 60 would be overlapped.
    for (const auto* word : {"Short", "Mid", "Long", "Sync"})
    {
        g.drawImageAt (paintModeButton (typeface, word, false), x0 + 10 + i * 120, y + 60);
        g.drawImageAt (paintModeButton (typeface, word, true), x0 + 70 + i * 120, y + 60);
        ++i;
    }

    g.fillRect (margin + 1000, y, 264, 300);
    g.drawImageAt (paintAboutCard (typeface), margin + 1020, y + 10);
    {
        // What the about panel lays over the card.
        juce::Font title (typeface);
        title.setHeight (20.0f);
        g.setFont (title);
        g.setColour (juce::Colour (Colours::aboutTitleText));
        // The title and card bounds share one coordinate system, so subtracting the card's origin
        // gives the offset within the card. A title at x = 120 on a card at x = 100 lands 20
        // pixels into the card on the sheet.
        g.drawText ("QUILLON v1.1", margin + 1020 + aboutTitle.x - aboutCard.x, y + 10 + aboutTitle.y - aboutCard.y,
                    aboutTitle.w, aboutTitle.h, juce::Justification::centred, false);
        juce::Font link (typeface);
        link.setHeight (14.0f);
        g.setFont (link);
        g.setColour (juce::Colour (Colours::linkText));
        g.drawText ("www.marrowfield.example", margin + 1020 + aboutLink.x - aboutCard.x,
                    y + 10 + aboutLink.y - aboutCard.y, aboutLink.w, aboutLink.h, juce::Justification::centred, false);
    }

    // Both backgrounds with the controls drawn over them the way the editor draws them.
    y += 320;
    for (int v = 0; v < 2; ++v)
    {
        const auto x = margin + v * (editorWidth + margin);
        caption (g, v == 0 ? "Mock-up: variant 0 with controls" : "Mock-up: variant 1 with controls", x, y);
        // strips[0] is the crimson time knob and strips[1] the dark teal feedback knob, in the
        // order renderMockUp expects. Swapping them would exchange the colours.
        g.drawImageAt (renderMockUp (typeface, backgrounds[(size_t)v], strips[0], strips[1]), x, y + 18);
    }

    return sheet;
}

} // namespace Artwork
