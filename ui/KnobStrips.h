#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <mutex>
#include <thread>

// The two knob film strips (70 x 8890 pixels each), decoded ahead of the window that shows them.
// Decoding them is nearly all of what opening the editor costs, and JUCE's image cache lets an
// image go a few seconds after its last user, so every window opened after a pause would pay it
// again. One instance per process (shared through juce::SharedResourcePointer) starts decoding both
// on a thread of its own when it is made, keeps them, and hands them to the image cache, where the
// knobs' look-and-feels fetch them on every paint, for as long as it lives.
//
// The strips are decoded row by row straight into the image, to the same pixels as JUCE's PNG
// loader gives, which first fills a buffer of the whole image's size: half the memory touched, and
// that (fresh pages) is much of the cost.
class KnobStrips
{
public:
    KnobStrips();
    ~KnobStrips();

    // Message thread. Returns once both strips are in the image cache: decodes here whichever one
    // the background thread has not begun, and waits for the one it is decoding.
    void makeReady();

    // The key under which ImageCache::getFromMemory files the image of an embedded resource: the
    // address of its data.
    static juce::int64 cacheKey (const void* data) noexcept;

    // An 8-bit RGBA, non-interlaced PNG decoded to premultiplied ARGB, pixel for pixel what JUCE's
    // loader makes of it; an invalid image for any other PNG, or for damaged data.
    static juce::Image decodeRgbaPng (const void* data, int size);

private:
    struct Strip
    {
        const void* data;
        int size;
        juce::Image image;
        std::once_flag decoded;
    };

    static void decode (Strip&);

    std::array<Strip, 2> strips;
    std::thread decoder;

    JUCE_DECLARE_NON_COPYABLE (KnobStrips)
};
