// The knob film strips decoded ahead of the editor: the same pixels as JUCE's own PNG loader, found
// by the look-and-feels in the image cache, kept there while someone holds them, and started only
// for processors made by a plug-in front.
#include "UiTestSupport.h"

#include "AboutArt.h"
#include "EditorArt.h"
#include "EmbeddedResources.h"
#include "KnobStrips.h"
#include "VovadarIzadAudioProcessor.h"

#include <memory>

namespace
{
struct Png
{
    const char* name;
    const char* data;
    int size;
};

// Every RGBA PNG the plug-in carries: the strips, and the small pictures whose translucent edges
// exercise the premultiplication.
const Png rgbaPngs[] = {
    {"bouton_Time.png", EmbeddedResources::bouton_Time_png, EmbeddedResources::bouton_Time_pngSize},
    {"bouton_Fdback.png", EmbeddedResources::bouton_Fdback_png, EmbeddedResources::bouton_Fdback_pngSize},
    {"Bouton_slider.png", EmbeddedResources::Bouton_slider_png, EmbeddedResources::Bouton_slider_pngSize},
    {"gearIcon.png", EditorArt::gearIcon_png, EditorArt::gearIcon_pngSize},
    {"aboutCard.png", AboutArt::aboutCard_png, AboutArt::aboutCard_pngSize},
};

juce::Image decodedByJuce (const void* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
}

TEST (KnobStrips, DecodeEveryRgbaPngToThePixelsOfJucesLoader)
{
    for (const auto& png : rgbaPngs)
    {
        SCOPED_TRACE (png.name);
        const auto expected = decodedByJuce (png.data, png.size);
        const auto decoded = KnobStrips::decodeRgbaPng (png.data, png.size);
        ASSERT_TRUE (expected.isValid());
        ASSERT_TRUE (decoded.isValid());
        EXPECT_EQ (decoded.getFormat(), expected.getFormat());
        ASSERT_EQ (decoded.getBounds(), expected.getBounds());
        EXPECT_EQ (uitest::countDifferentPixels (decoded, expected), 0);

        // Translucent pixels are among them, so the premultiplication was compared too.
        bool translucent = false;
        for (int y = 0; y < expected.getHeight() && !translucent; ++y)
            for (int x = 0; x < expected.getWidth() && !translucent; ++x)
            {
                const auto alpha = expected.getPixelAt (x, y).getAlpha();
                translucent = alpha > 0 && alpha < 255;
            }
        EXPECT_TRUE (translucent);
    }
}

TEST (KnobStrips, LeaveOtherAndDamagedPngsToJuce)
{
    // A palette PNG is not theirs to decode.
    EXPECT_FALSE (KnobStrips::decodeRgbaPng (EmbeddedResources::Long_on_png, EmbeddedResources::Long_on_pngSize)
                      .isValid());

    // Cut short anywhere (in the header, in the pixel data, before the end chunk): nothing, and no crash.
    const auto size = EmbeddedResources::bouton_Time_pngSize;
    for (const int cut : {20, 40, size / 3, size - 20})
        EXPECT_FALSE (KnobStrips::decodeRgbaPng (EmbeddedResources::bouton_Time_png, cut).isValid()) << cut;

    // A byte of the compressed pixels changed: the checksum no longer matches.
    juce::MemoryBlock damaged (EmbeddedResources::bouton_Time_png, static_cast<size_t> (size));
    static_cast<char*> (damaged.getData())[size / 2] ^= 0x5a;
    EXPECT_FALSE (KnobStrips::decodeRgbaPng (damaged.getData(), size).isValid());

    EXPECT_FALSE (KnobStrips::decodeRgbaPng (nullptr, 100).isValid());
}

struct StripResource
{
    const char* data;
    int size;
};

const StripResource strips[] = {
    {EmbeddedResources::bouton_Time_png, EmbeddedResources::bouton_Time_pngSize},
    {EmbeddedResources::bouton_Fdback_png, EmbeddedResources::bouton_Fdback_pngSize},
};

juce::Image cachedStrip (const StripResource& s)
{
    return juce::ImageCache::getFromHashCode (KnobStrips::cacheKey (s.data));
}

TEST (KnobStrips, AreWhatTheImageCacheGivesTheKnobsAndStayWhileHeld)
{
    juce::ImageCache::releaseUnusedImages();
    for (const auto& s : strips)
        ASSERT_FALSE (cachedStrip (s).isValid()) << "another test holds a strip";

    {
        juce::SharedResourcePointer<KnobStrips> holder;
        holder->makeReady();

        for (const auto& s : strips)
        {
            const auto held = cachedStrip (s);
            ASSERT_TRUE (held.isValid());
            // The look-and-feels ask for the strip by its data: they get the held picture, not a
            // second decoding (which is what a change in how JUCE keys its cache would give).
            EXPECT_EQ (juce::ImageCache::getFromMemory (s.data, s.size).getPixelData(), held.getPixelData());
            EXPECT_EQ (uitest::countDifferentPixels (held, decodedByJuce (s.data, s.size)), 0);
        }

        // What the cache lets go after a few unused seconds, it keeps while the strips are held.
        juce::ImageCache::releaseUnusedImages();
        for (const auto& s : strips)
            EXPECT_TRUE (cachedStrip (s).isValid());
    }

    juce::ImageCache::releaseUnusedImages();
    for (const auto& s : strips)
        EXPECT_FALSE (cachedStrip (s).isValid()) << "still held after the last holder went";
}

TEST (KnobStrips, TakeTheStripAKnobAlreadyDecoded)
{
    juce::ImageCache::releaseUnusedImages();
    const auto painted = juce::ImageCache::getFromMemory (strips[0].data, strips[0].size);

    juce::SharedResourcePointer<KnobStrips> holder;
    holder->makeReady();
    EXPECT_EQ (cachedStrip (strips[0]).getPixelData(), painted.getPixelData());
}

TEST (KnobStrips, AreDecodedForProcessorsOfPluginFrontsOnly)
{
    const juce::SharedResourcePointer<KnobStrips> probe;
    ASSERT_EQ (probe.getReferenceCount(), 1);

    // Made by a tool or a test: no window will open, nothing is decoded for it.
    {
        VovadarIzadAudioProcessor processor;
        EXPECT_EQ (probe.getReferenceCount(), 1);
    }

    // Made by a plug-in front: it holds the strips from the start.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<VovadarIzadAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_EQ (probe.getReferenceCount(), 2);
    processor.reset();
    EXPECT_EQ (probe.getReferenceCount(), 1);
}

} // namespace
