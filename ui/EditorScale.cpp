/*
 * Each draw call checks the scale of its graphics context and takes either the caller's 1x image
 * or artwork of twice the size. The 2x path goes through a HighResolutionArt object shared by the
 * process, whose slots are each decoded on first request and then handed out by reference. A
 * background thread started by prefetch can fill some slots early, and painting meets it through
 * the same once-flags. Destinations stay in logical pixels on both paths, so just the source
 * rectangle changes between them.
 */
#include "EditorScale.h"

#include "Art2x.h"
#include "EmbeddedResources.h"
#include "KnobStrips.h"

#include <system_error>

namespace EditorScale
{
namespace
{
constexpr int artScale = 2;

// A borrowed view of encoded bytes; nothing here frees them.
struct Data
{
    const char* data;
    int size;
};

// Picture::count is no picture and falls through to the null, empty result.
Data dataOf (Picture p)
{
    using namespace Art2x;
    switch (p)
    {
    case Picture::backgroundPhoto: return {backgroundPhoto_2x_jpg, backgroundPhoto_2x_jpgSize};
    case Picture::backgroundFlat: return {Fond_InterfaceQuillon_epuree_2x_jpg, Fond_InterfaceQuillon_epuree_2x_jpgSize};
    case Picture::sliderThumb: return {Bouton_slider_2x_png, Bouton_slider_2x_pngSize};
    case Picture::gearIcon: return {gearIcon_2x_png, gearIcon_2x_pngSize};
    case Picture::shortOff: return {Short_off_2x_png, Short_off_2x_pngSize};
    case Picture::shortOn: return {Short_on_2x_png, Short_on_2x_pngSize};
    case Picture::midOff: return {Mid_off_2x_png, Mid_off_2x_pngSize};
    case Picture::midOn: return {Mid_on_2x_png, Mid_on_2x_pngSize};
    case Picture::longOff: return {Long_off_2x_png, Long_off_2x_pngSize};
    case Picture::longOn: return {Long_on_2x_png, Long_on_2x_pngSize};
    case Picture::syncOff: return {Sync_off_2x_png, Sync_off_2x_pngSize};
    case Picture::syncOn: return {Sync_on_2x_png, Sync_on_2x_pngSize};
    case Picture::aboutCard: return {aboutCard_2x_png, aboutCard_2x_pngSize};
    case Picture::count: break;
    }
    return {nullptr, 0};
}

// Builds the resource name from the knob and the part number, so a part of 3 for the delay time
// gives bouton_Time_2x_tile3_png. The tile names must keep this pattern, because the lookup
// happens at run time and the compiler can't check it.
Data knobPartData (Knob knob, int part)
{
    const auto name = juce::String (knob == Knob::delayTime ? "bouton_Time" : "bouton_Fdback") + "_2x_tile" +
                      juce::String (juce::jlimit (0, HighResolutionArt::knobParts - 1, part)) + "_png";
    int size = 0;
    const auto* data = Art2x::getNamedResource (name.toRawUTF8(), size);
    return {data, size};
}

juce::Image decode (Data d)
{
    // The RGBA pictures straight into the image (KnobStrips' decoder), the rest by JUCE's loaders.
    auto image = KnobStrips::decodeRgbaPng (d.data, d.size);
    if (!image.isValid())
        image = juce::ImageFileFormat::loadFrom (d.data, (size_t)d.size);
    return image;
}

// Drawing from 2x art at any scale but exactly 2 resamples it: with the best filter JUCE has.
struct HighQualityResampling
{
    // Must be a named local that outlives the draw call, since the quality drops back when it is
    // destroyed. It goes back to medium, JUCE's default, and not to whatever was set before.
    explicit HighQualityResampling (juce::Graphics& gr) : g (gr)
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    }
    ~HighQualityResampling() { g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality); }

    juce::Graphics& g;
};
} // namespace

bool isHighResolution (const juce::Graphics& g)
{
    // The small margin keeps a scale of 1 that picked up rounding error on the 1x path, while 1.25
    // goes to the 2x art.
    return g.getInternalContext().getPhysicalPixelScaleFactor() > 1.001f;
}

//==============================================================================
HighResolutionArt::~HighResolutionArt()
{
    // The thread writes into this object's slots, so it has to end before they are destroyed.
    // Destroying a std::thread that is still joinable would also terminate the process.
    if (prefetcher.joinable())
        prefetcher.join();
}

const juce::Image& HighResolutionArt::decodePicture (Picture p)
{
    auto& slot = pictures[(size_t)p];
    // The first caller decodes, and another thread asking for the same slot blocks here until the
    // image is complete. A decode that yields an invalid image still uses up the flag, so it is
    // not tried again.
    std::call_once (slot.once,
                    [&]
                    {
                        slot.image = decode (dataOf (p));
                        // Relaxed is enough for a plain count; call_once is what makes the image
                        // visible to other threads.
                        decoded.fetch_add (1, std::memory_order_relaxed);
                    });
    return slot.image;
}

const juce::Image& HighResolutionArt::decodeKnobPart (Knob knob, int part)
{
    // The part is used as an index unchecked, so callers clamp it to 0..15 first.
    auto& slot = knobParts2x[knob == Knob::delayTime ? 0 : 1][(size_t)part];
    std::call_once (slot.once,
                    [&]
                    {
                        slot.image = decode (knobPartData (knob, part));
                        decoded.fetch_add (1, std::memory_order_relaxed);
                    });
    return slot.image;
}

const juce::Image& HighResolutionArt::picture (Picture p)
{
    return decodePicture (p);
}

const juce::Image& HighResolutionArt::knobPart (Knob knob, int frame, int& topRowInPart)
{
    // Frame 19 gives part 2 and, as the third frame in it, top row (19 - 16) * 140 = 420. Frames 0
    // to 127 map inside the sixteen parts.
    const auto part = juce::jlimit (0, knobParts - 1, frame / knobFramesPerPart);
    topRowInPart = (frame - part * knobFramesPerPart) * knobFrameSize2x;
    return decodeKnobPart (knob, part);
}

void HighResolutionArt::prefetch (Picture background, int delayTimeFrame, int delayFeedbackFrame)
{
    if (prefetching.load())
        return;
    // A finished thread stays joinable, and assigning over it would terminate the process. The
    // wait is short, as clearing the flag is the thread's last step.
    if (prefetcher.joinable())
        prefetcher.join();

    const auto partOf = [] (int frame) { return juce::jlimit (0, knobParts - 1, frame / knobFramesPerPart); };
    // Raised before the thread starts: set afterwards, it could overwrite the thread's own false
    // and block every later prefetch.
    prefetching = true;
    try
    {
        prefetcher = std::thread (
            [this, background, time = partOf (delayTimeFrame), feedback = partOf (delayFeedbackFrame)]
            {
                // The knobs first: the message thread, if it gets to painting before this is done,
                // takes the background itself, and the two share the work.
                decodeKnobPart (Knob::delayTime, time);
                decodeKnobPart (Knob::delayFeedback, feedback);
                decodePicture (background);
                prefetching = false;
            });
    }
    catch (const std::system_error&)
    {
        prefetching = false; // no thread to be had: the first paint decodes them
    }
}

//==============================================================================
void drawPicture (juce::Graphics& g, Picture picture, const juce::Image& image1x, juce::Rectangle<int> destination,
                  juce::Rectangle<int> source1x)
{
    if (!isHighResolution (g))
    {
        g.drawImage (image1x, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                     source1x.getX(), source1x.getY(), source1x.getWidth(), source1x.getHeight());
        return;
    }

    juce::SharedResourcePointer<HighResolutionArt> art;
    const auto& image = art->picture (picture);
    // Scales position and size alike: a source of (10, 20, 30, 40) becomes (20, 40, 60, 80).
    const auto source = source1x * artScale;
    HighQualityResampling quality (g);
    g.drawImage (image, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 source.getX(), source.getY(), source.getWidth(), source.getHeight());
}

void drawKnobFrame (juce::Graphics& g, Knob knob, int frame, int width, int height)
{
    constexpr int frameSize = HighResolutionArt::knobFrameSize2x / artScale;

    if (!isHighResolution (g))
    {
        const auto strip1x = knob == Knob::delayTime
                                 ? juce::ImageCache::getFromMemory (EmbeddedResources::bouton_Time_png,
                                                                    EmbeddedResources::bouton_Time_pngSize)
                                 : juce::ImageCache::getFromMemory (EmbeddedResources::bouton_Fdback_png,
                                                                    EmbeddedResources::bouton_Fdback_pngSize);
        // Frames are stacked downwards, 70 pixels each, so frame 3 starts at row 210.
        g.drawImage (strip1x, 0, 0, width, height, 0, frame * frameSize, frameSize, frameSize);
        return;
    }

    int top = 0;
    juce::SharedResourcePointer<HighResolutionArt> art;
    const auto& part = art->knobPart (knob, frame, top);
    HighQualityResampling quality (g);
    g.drawImage (part, 0, 0, width, height, 0, top, HighResolutionArt::knobFrameSize2x,
                 HighResolutionArt::knobFrameSize2x);
}

//==============================================================================
void ArtImageButton::setHighResolutionPictures (Picture normalAndOver, Picture down, float opacityNormal,
                                                float opacityOver, float opacityDown)
{
    hasPictures = true;
    normalPicture = normalAndOver;
    downPicture = down;
    opacities[0] = opacityNormal;
    opacities[1] = opacityOver;
    opacities[2] = opacityDown;
}

void ArtImageButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    const auto layoutImage = getNormalImage();

    if (!hasPictures || !isHighResolution (g) || !layoutImage.isValid())
    {
        juce::ImageButton::paintButton (g, isMouseOverButton, isButtonDown);
        return;
    }

    // A disabled button shows neither hover nor press, but its toggle state still selects the down
    // picture below.
    if (!isEnabled())
        isMouseOverButton = isButtonDown = false;

    // Where ImageButton puts its (1x) image when it scales it to fit, keeping its proportions.
    const auto iw = layoutImage.getWidth(), ih = layoutImage.getHeight();
    auto w = getWidth(), h = getHeight();
    // The tighter side decides the fit. A 100 x 50 image in a 53 x 18 button has ratio 0.5 against
    // 0.34, so the height stays 18, the width becomes 36 and x is 8.
    const auto imageRatio = (float)ih / (float)iw, boundsRatio = (float)h / (float)w;
    if (imageRatio > boundsRatio)
        w = juce::roundToInt ((float)h / imageRatio);
    else
        h = juce::roundToInt ((float)w * imageRatio);
    const auto x = (getWidth() - w) / 2, y = (getHeight() - h) / 2;

    const auto down = isButtonDown || getToggleState();
    juce::SharedResourcePointer<HighResolutionArt> art;
    // Copying a juce::Image shares its pixels, and gives drawImageButton the non-const pointer it
    // takes.
    auto image = art->picture (down ? downPicture : normalPicture);
    // Down or toggled wins over hover.
    const auto opacity = down ? opacities[2] : (isMouseOverButton ? opacities[1] : opacities[0]);

    HighQualityResampling quality (g);
    getLookAndFeel().drawImageButton (g, &image, x, y, w, h, juce::Colours::transparentBlack, opacity, *this);
}
} // namespace EditorScale
