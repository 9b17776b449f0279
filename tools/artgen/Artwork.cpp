#include "Artwork.h"
#include "EditorLayout.h"

namespace Artwork
{

std::vector<ArtFile> generateAll (const juce::MemoryBlock& robotoRegular)
{
    const auto typeface = juce::Typeface::createSystemTypefaceFor (robotoRegular.getData(), robotoRegular.getSize());
    std::vector<ArtFile> files;

    files.push_back ({"bouton_Time.png", encodeRgbaPng (paintKnobStrip (KnobColour::crimson))});
    files.push_back ({"bouton_Fdback.png", encodeRgbaPng (paintKnobStrip (KnobColour::darkTeal))});
    files.push_back ({"Bouton_slider.png", encodeRgbaPng (paintSliderThumb())});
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

    constexpr int margin = 16, sheetWidth = 2 * editorWidth + 3 * margin;
    juce::Image sheet (juce::Image::ARGB, sheetWidth, 1060, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff2b2f33));

    // The two backgrounds as decoded, then again with the control bounds outlined.
    const std::array<juce::Image, 2> backgrounds{{paintBackground (typeface, true), paintBackground (typeface, false)}};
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

    g.setColour (juce::Colour (0xff3c4045));
    g.fillRect (margin, y, 460, 170);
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
    g.drawImage (paintSliderThumb(), x0 + 50, y + 14, 20, 20, 0, 0, 27, 27);
    g.drawImageAt (paintGearIcon(), x0 + 90, y + 12);
    g.drawImage (paintGearIcon(), x0 + 130, y + 14, 18, 18, 0, 0, 22, 22);

    int i = 0;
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
        g.drawText ("QUILLON v1.1", margin + 1020 + aboutTitle.x - aboutCard.x, y + 10 + aboutTitle.y - aboutCard.y,
                    aboutTitle.w, aboutTitle.h, juce::Justification::centred, false);
        juce::Font link (typeface);
        link.setHeight (14.0f);
        g.setFont (link);
        g.setColour (juce::Colour (Colours::linkText));
        g.drawText ("www.marrowfield.example", margin + 1020 + aboutLink.x - aboutCard.x,
                    y + 10 + aboutLink.y - aboutCard.y, aboutLink.w, aboutLink.h, juce::Justification::centred, false);
    }

    return sheet;
}

} // namespace Artwork
