// The artwork as it meets the controls: the painted slider legends stay readable wherever a thumb
// rests, and the mode buttons carry their words as written ("Short", "Mid", "Long", "Sync").

#include "EditorHarness.h"

#include "EditorLayout.h"
#include "EmbeddedResources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace editor_testing;
using Editor = VovadarIzadAudioProcessorEditor;
namespace P = quillon::parameters;

namespace
{
int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                      std::abs (a.getBlue() - b.getBlue())});
}

// Legend pixels of the background in the area below a track end that a thumb resting there could
// cover: pixels that stand out from the area's most common colour.
std::vector<juce::Point<int>> legendInk (const juce::Image& background, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[background.getPixelAt (x, y).getARGB() & 0xfff0f0f0u];
    juce::uint32 ground = 0;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most)
            ground = colour, most = n;

    std::vector<juce::Point<int>> ink;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (channelDistance (background.getPixelAt (x, y), juce::Colour (ground | 0xff000000u)) > 50)
                ink.push_back ({x, y});
    return ink;
}
} // namespace

//==============================================================================
// Each linear slider's thumb at either end of its track (the controls' defaults put three of them at
// the left end): none of the legend pixels painted under the track's ends may be covered.
TEST (EditorArtwork, ThumbsAtTheTrackEndsLeaveTheLegendsReadable)
{
    auto processor = makeProcessor();
    const int sliders[] = {P::balance, P::pingPong, P::lowCut, P::highCut, P::dryWet};
    const EditorLayout::Bounds bounds[] = {EditorLayout::sliderBalance, EditorLayout::sliderPingPong,
                                           EditorLayout::sliderHighPass, EditorLayout::sliderLowPass,
                                           EditorLayout::sliderDryWet};
    for (const int variant : {0, 1})
    {
        processor->guiIndex.store (variant);
        for (const float end : {0.0f, 1.0f})
        {
            SCOPED_TRACE (juce::String ("background ") + juce::String (variant) + ", thumbs at " + juce::String (end));
            for (const int index : sliders)
                processor->setParameter (index, end);
            Editor editor (*processor);
            editor.timerCallback();
            const auto shot = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
            const auto& background = editor.backgroundImage;

            for (const auto& b : bounds)
            {
                const auto track = EditorLayout::horizontalTrack (b);
                const int x = juce::roundToInt (end == 0.0f ? track.x0 : track.x1);
                const int y = juce::roundToInt (track.y0);
                // The thumb reaches 10 pixels to either side; below the track's slot down to the
                // next control.
                const juce::Rectangle<int> area (x - 10, y + 6, 21, b.bottom() + 3 - (y + 6));
                const auto ink = legendInk (background, area);
                ASSERT_FALSE (ink.empty()) << "no legend found below " << x << ", " << y;
                int covered = 0;
                for (const auto p : ink)
                    if (channelDistance (shot.getPixelAt (p.x, p.y), background.getPixelAt (p.x, p.y)) > 40)
                        ++covered;
                EXPECT_EQ (covered, 0) << "slider at y " << b.y << ": " << covered << " of " << ink.size()
                                       << " legend pixels covered";
            }
        }
    }
}

// Each button's lettering is compared with the word set in the plug-in's typeface both as written
// and in capitals, each at its best alignment and letter spacing: it must be closer to the word as
// written.
TEST (EditorArtwork, ModeButtonsCarryTheirWordsAsWritten)
{
    struct Button
    {
        const char* word;
        const char* data;
        int size;
    };
    using namespace EmbeddedResources;
    const Button buttons[] = {
        {"Short", Short_off_png, Short_off_pngSize}, {"Short", Short_on_png, Short_on_pngSize},
        {"Mid", Mid_off_png, Mid_off_pngSize},       {"Mid", Mid_on_png, Mid_on_pngSize},
        {"Long", Long_off_png, Long_off_pngSize},    {"Long", Long_on_png, Long_on_pngSize},
        {"Sync", Sync_off_png, Sync_off_pngSize},    {"Sync", Sync_on_png, Sync_on_pngSize},
    };
    const auto roboto = juce::Typeface::createSystemTypefaceFor (RobotoRegular_ttf, RobotoRegular_ttfSize);

    // Light pixels: the white lettering on the dark or red field.
    const auto lettering = [] (const juce::Image& image, int x, int y)
    { return image.getPixelAt (x, y).getBrightness() > 0.75f && image.getPixelAt (x, y).getSaturation() < 0.3f; };
    const auto set = [&] (const juce::String& word, int w, int h, float spacing)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (roboto).withHeight (11.5f).withExtraKerningFactor (spacing));
        g.drawText (word, juce::Rectangle<float> (0.0f, 0.0f, (float)w, (float)h), juce::Justification::centred, false);
        return image;
    };
    const auto differing = [&] (const juce::Image& a, const juce::Image& b, int dx, int dy)
    {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const bool inB = juce::isPositiveAndBelow (x - dx, b.getWidth()) &&
                                 juce::isPositiveAndBelow (y - dy, b.getHeight()) && lettering (b, x - dx, y - dy);
                n += lettering (a, x, y) != inB ? 1 : 0;
            }
        return n;
    };
    const auto closest = [&] (const juce::Image& image, const juce::String& word)
    {
        int best = image.getWidth() * image.getHeight();
        for (const float spacing : {0.0f, 0.05f, 0.1f, 0.15f})
        {
            const auto candidate = set (word, image.getWidth(), image.getHeight(), spacing);
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    best = std::min (best, differing (image, candidate, dx, dy));
        }
        return best;
    };

    for (const auto& button : buttons)
    {
        SCOPED_TRACE (button.word);
        const auto image = juce::ImageCache::getFromMemory (button.data, button.size);
        ASSERT_TRUE (image.isValid());
        const juce::String word (button.word);
        const int asWritten = closest (image, word);
        const int inCapitals = closest (image, word.toUpperCase());
        EXPECT_LT (asWritten, inCapitals);
    }
}
