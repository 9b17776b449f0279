#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <mutex>
#include <thread>

// How big the editor is drawn, and the pictures it is drawn with.
//
// Two factors make the window bigger than 620 x 305: the host's (a VST3 host's content scale, an LV2
// host's ui:scaleFactor, the monitor's DPI on Windows: JUCE applies it to the editor as a whole) and
// the user's zoom (the background menu, or the host's window corner), which the editor applies to
// its own children. Whatever their product, each picture is taken from the 2x artwork whenever a
// logical pixel covers more than one pixel of the screen, and from the 1x artwork otherwise: at
// 100 % the window is drawn exactly as it always was.
namespace EditorScale
{
// The zoom steps of the background menu, in percent.
constexpr std::array<int, 5> zoomSteps{{100, 125, 150, 175, 200}};
constexpr int minimumZoom = 100;
constexpr int maximumZoom = 200;

// True when the context draws a logical pixel over more than one screen pixel.
bool isHighResolution (const juce::Graphics&);

// The pictures that exist at twice their size.
enum class Picture
{
    backgroundPhoto,
    backgroundFlat,
    sliderThumb,
    gearIcon,
    shortOff,
    shortOn,
    midOff,
    midOn,
    longOff,
    longOn,
    syncOff,
    syncOn,
    aboutCard,
    count
};

enum class Knob
{
    delayTime,
    delayFeedback
};

// Draws `picture` (whose 1x image is `image1x`) into `destination`, with the 1x image's pixels
// `source1x` as the source: from the 2x art when the context is high resolution, else exactly as
// Graphics::drawImage draws the 1x image.
void drawPicture (juce::Graphics&, Picture, const juce::Image& image1x, juce::Rectangle<int> destination,
                  juce::Rectangle<int> source1x);

// One film-strip frame of a knob stretched over (0, 0, width, height): from the 2x strip's parts when
// the context is high resolution, else from the 1x strip (through the image cache) as before. The 1x
// strip is not even asked for in the first case.
void drawKnobFrame (juce::Graphics&, Knob, int frame, int width, int height);

// The decoded 2x pictures of the process. Nothing is decoded until a high-resolution paint asks
// for a picture; once decoded, a picture is kept for as long as any editor holds this (each editor
// has a juce::SharedResourcePointer to it), so zooming or dragging a knob later decodes nothing
// again. Message thread, but for the decoding that prefetch hands to a thread of its own.
class HighResolutionArt
{
public:
    HighResolutionArt() = default;
    ~HighResolutionArt();

    const juce::Image& picture (Picture);
    // The part of a knob's 2x strip that holds `frame`, and the frame's top row in that part.
    const juce::Image& knobPart (Knob, int frame, int& topRowInPart);

    // For a window that will be drawn at more than 100 %, known before its first paint: decodes its
    // background and the knob parts of these frames on a thread of its own while the window is being
    // built. A paint that needs one of them meanwhile waits for it. Does nothing while an earlier
    // prefetch is still running.
    void prefetch (Picture background, int delayTimeFrame, int delayFeedbackFrame);

    // How many 2x images have been decoded so far (for the tests and the benchmark).
    int decodedCount() const noexcept { return decoded.load (std::memory_order_relaxed); }

    static constexpr int knobFramesPerPart = 8;
    static constexpr int knobParts = 16;
    static constexpr int knobFrameSize2x = 140;

private:
    struct Slot
    {
        juce::Image image;
        std::once_flag once;
    };

    const juce::Image& decodePicture (Picture);
    const juce::Image& decodeKnobPart (Knob, int part);

    std::array<Slot, (size_t)Picture::count> pictures;
    std::array<std::array<Slot, knobParts>, 2> knobParts2x;
    std::atomic<int> decoded{0};
    std::thread prefetcher;
    std::atomic<bool> prefetching{false};

    JUCE_DECLARE_NON_COPYABLE (HighResolutionArt)
};

// An image button that draws its pictures from the 2x art where the screen has the pixels for it.
// The 1x images given to setImages stay its images (and decide its layout); the 2x ones replace them
// only while drawing.
class ArtImageButton : public juce::ImageButton
{
public:
    using juce::ImageButton::ImageButton;

    // Which 2x pictures stand for the normal (and mouse-over) and the down image, and the opacities
    // given to setImages for the normal, over and down states.
    void setHighResolutionPictures (Picture normalAndOver, Picture down, float opacityNormal, float opacityOver,
                                    float opacityDown);

    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

private:
    bool hasPictures = false;
    Picture normalPicture = Picture::gearIcon, downPicture = Picture::gearIcon;
    float opacities[3] = {1.0f, 1.0f, 1.0f};
};
} // namespace EditorScale
