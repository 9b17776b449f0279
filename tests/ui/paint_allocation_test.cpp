// The oscilloscope's repaint allocates nothing (no paths, no buffers), and a knob's repaint takes its
// film strip from the image cache without decoding it again. JUCE's drawImage allocates a few objects
// of its own, up to a copy of the 70 x 70 frame, so for the knob the bytes are counted: a decoded
// strip is 2.5 MB. Heap allocations are counted by a replaced operator new and by wrapping the C
// allocator (the linker's --wrap, so that JUCE's code is counted too), armed only around the paint.

#include "UiTestSupport.h"

#include "AltLookAndFeelDelayTime.h"
#include "Oscillo.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

// The replaced operator new takes its memory from malloc and operator delete returns it with free;
// GCC cannot see that pairing once delete is inlined, and warns.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace
{
std::atomic<bool> armed{false};
std::atomic<long> allocations{0};
std::atomic<long> bytes{0};

void count (size_t n)
{
    if (armed.load (std::memory_order_relaxed))
    {
        allocations.fetch_add (1, std::memory_order_relaxed);
        bytes.fetch_add ((long)n, std::memory_order_relaxed);
    }
}

struct Counted
{
    long allocations, bytes;
};

Counted countDuring (const std::function<void()>& work)
{
    allocations = 0;
    bytes = 0;
    armed = true;
    work();
    armed = false;
    return {allocations.load(), bytes.load()};
}

long allocationsDuring (const std::function<void()>& work)
{
    return countDuring (work).allocations;
}
} // namespace

extern "C"
{
    void* __real_malloc (size_t);
    void* __real_calloc (size_t, size_t);
    void* __real_realloc (void*, size_t);

    void* __wrap_malloc (size_t n)
    {
        count (n);
        return __real_malloc (n);
    }
    void* __wrap_calloc (size_t n, size_t size)
    {
        count (n * size);
        return __real_calloc (n, size);
    }
    void* __wrap_realloc (void* p, size_t n)
    {
        count (n);
        return __real_realloc (p, n);
    }
}

void* operator new (size_t n)
{
    count (n);
    if (void* p = std::malloc (n > 0 ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (size_t n)
{
    return operator new (n);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, size_t) noexcept
{
    std::free (p);
}

TEST (PaintAllocations, CountingSeesAnAllocation)
{
    EXPECT_GT (allocationsDuring ([] { juce::Path().addEllipse (0.0f, 0.0f, 10.0f, 10.0f); }), 0);
    char last = 1;
    const auto counted = countDuring (
        [&last]
        {
            juce::MemoryBlock block (100000, true);
            last = static_cast<const char*> (block.getData())[99999];
        });
    EXPECT_EQ (last, 0);
    EXPECT_GT (counted.allocations, 0);
    EXPECT_GE (counted.bytes, 100000);
}

TEST (PaintAllocations, OscilloscopeRepaintAllocatesNothing)
{
    Oscillo::Feed feed;
    std::array<float, VovadarIzadAudioProcessor::scopeSize> left{}, right{};
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 0.9f * std::sin (0.07f * (float)i);
        right[i] = -0.6f * std::sin (0.05f * (float)i);
    }
    feed[0].write (left.data(), (int)left.size());
    feed[1].write (right.data(), (int)right.size());

    Oscillo view (&feed, VovadarIzadAudioProcessor::scopeSize);
    view.setSize (236, 83);
    juce::Image image (juce::Image::ARGB, 236, 83, true, juce::SoftwareImageType());
    juce::Graphics g (image);

    EXPECT_EQ (allocationsDuring ([&] { view.paint (g); }), 0);
    EXPECT_TRUE (uitest::anyPaintIn (image, image.getBounds()));
}

TEST (PaintAllocations, KnobRepaintTakesTheStripFromTheCache)
{
    AltLookAndFeelDelayTime look;
    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setSize (70, 70);
    juce::Image image (juce::Image::ARGB, 70, 70, true, juce::SoftwareImageType());
    juce::Graphics g (image);

    const auto paint = [&] (float proportion)
    { look.drawRotarySlider (g, 0, 0, 70, 70, proportion, 0.0f, 1.0f, knob); };
    paint (0.1f); // the first paint decodes the strip into the cache

    const auto repaint = countDuring ([&] { paint (0.7f); });
    EXPECT_LT (repaint.bytes, 2 * 70 * 70 * 4) << repaint.allocations << " allocations";

    // The cache lets go of images nobody else holds. The look is still alive and the strip is decoded
    // again: the look keeps no reference of its own (nothing of it can dangle when an editor closes),
    // and the counting sees a decode when there is one.
    juce::ImageCache::releaseUnusedImages();
    const auto decode = countDuring ([&] { paint (0.3f); });
    EXPECT_GT (decode.bytes, 70 * 8890 * 4);
}
