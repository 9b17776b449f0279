// The editor's costs on the message thread: opening it (construction and the first paint into an
// image) in the situations a user meets, one tick of its 50 ms refresh, with and without a parameter
// change to show, and the decoding of each picture, which is what a cold opening spends its time on.
// Heap allocations are counted on the calling thread.
//
// Opening is timed in wall-clock time (the Time column): the knob film strips are decoded on a
// thread of their own, so the message thread's CPU time alone would leave part of the wait out.

#include "AboutArt.h"
#include "EditorArt.h"
#include "EmbeddedResources.h"
#include "VovadarIzadAudioProcessor.h"
#include "VovadarIzadAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace
{
thread_local bool countAllocations = false;
thread_local long allocationCount = 0;

void* allocate (std::size_t size)
{
    if (countAllocations)
        ++allocationCount;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

struct AllocationScope
{
    AllocationScope()
    {
        allocationCount = 0;
        countAllocations = true;
    }
    ~AllocationScope() { countAllocations = false; }
};

// A processor as a plug-in front makes it (which starts decoding the knob pictures), or as a tool
// or test does.
std::unique_ptr<VovadarIzadAudioProcessor> makeProcessor (bool inPluginFront = false)
{
    if (inPluginFront)
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto p = std::make_unique<VovadarIzadAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    p->setRateAndBufferSizeDetails (48000.0, 512);
    p->prepareToPlay (48000.0, 512);
    return p;
}

void paintInto (juce::Image& image, juce::Component& c)
{
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
}

enum class Before
{
    nothing,          // no plug-in loaded: nothing decoded
    pluginJustLoaded, // the processor made by a plug-in front a moment ago
    pluginLoaded,     // the processor made a while ago: the strips decoded in the background since
    windowOpen        // a window reopened at once: every picture still in the image cache
};

void openEditor (benchmark::State& state, Before before)
{
    juce::Image image (juce::Image::ARGB, 620, 305, true);
    std::unique_ptr<VovadarIzadAudioProcessor> processor;
    if (before == Before::windowOpen || before == Before::pluginLoaded)
        processor = makeProcessor (before == Before::pluginLoaded);

    for (auto _ : state)
    {
        state.PauseTiming();
        if (before == Before::nothing || before == Before::pluginJustLoaded)
            processor = makeProcessor (before == Before::pluginJustLoaded);
        if (before != Before::windowOpen)
            juce::ImageCache::releaseUnusedImages(); // whatever no one holds, as after a pause
        if (before == Before::pluginLoaded)
            juce::SharedResourcePointer<KnobStrips>()->makeReady(); // the background decoding done
        state.ResumeTiming();

        auto editor = std::make_unique<VovadarIzadAudioProcessorEditor> (*processor);
        editor->timerCallback();
        paintInto (image, *editor);

        state.PauseTiming();
        editor.reset();
        if (before == Before::nothing || before == Before::pluginJustLoaded)
            processor.reset(); // with the last holder gone, the strips are decoded afresh next time
        state.ResumeTiming();
    }
}

// No plug-in front made the processor (nothing decoded ahead): the window decodes every picture,
// the knob strips shared between the message thread and the strips' own thread.
void BM_EditorOpen_cold (benchmark::State& state)
{
    openEditor (state, Before::nothing);
}

// The window opened the moment the plug-in is created: the strips' decoding has just begun.
void BM_EditorOpen_justLoaded (benchmark::State& state)
{
    openEditor (state, Before::pluginJustLoaded);
}

// The usual case: the plug-in loaded a while before its window is opened (the strips decoded and
// kept since; the backgrounds and buttons let go by the image cache and decoded again).
void BM_EditorOpen_loaded (benchmark::State& state)
{
    openEditor (state, Before::pluginLoaded);
}

// A window reopened at once, every picture still in the image cache.
void BM_EditorOpen_warm (benchmark::State& state)
{
    openEditor (state, Before::windowOpen);
}

// One tick that finds a changed parameter: every control moved, every read-out rewritten.
void BM_RefreshTick_dirty (benchmark::State& state)
{
    auto processor = makeProcessor();
    VovadarIzadAudioProcessorEditor editor (*processor);
    editor.timerCallback();
    long allocations = 0;
    int n = 0;
    for (auto _ : state)
    {
        // A different value each time, so that every read-out text really changes.
        const float v = static_cast<float> (n++ % 100) * 0.01f;
        for (int i : {0, 1, 3, 4, 5, 6, 7, 8})
            processor->setParameter (i, v);
        AllocationScope scope;
        editor.timerCallback();
        allocations += allocationCount;
    }
    state.counters["allocs_per_tick"] = static_cast<double> (allocations) / static_cast<double> (state.iterations());
}

// One tick with nothing changed: the oscilloscope repaint and the pointer checks.
void BM_RefreshTick_idle (benchmark::State& state)
{
    auto processor = makeProcessor();
    VovadarIzadAudioProcessorEditor editor (*processor);
    editor.timerCallback();
    editor.timerCallback();
    long allocations = 0;
    for (auto _ : state)
    {
        AllocationScope scope;
        editor.timerCallback();
        allocations += allocationCount;
    }
    state.counters["allocs_per_tick"] = static_cast<double> (allocations) / static_cast<double> (state.iterations());
}
// One picture decoded as the image cache decodes it on a miss: where a cold opening's time goes.
void decodeImage (benchmark::State& state, const void* data, int size)
{
    for (auto _ : state)
    {
        auto image = juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
        benchmark::DoNotOptimize (image);
    }
}
void decodeStrip (benchmark::State& state, const void* data, int size)
{
    for (auto _ : state)
    {
        auto image = KnobStrips::decodeRgbaPng (data, size);
        benchmark::DoNotOptimize (image);
    }
}
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}

void* operator new[] (std::size_t size)
{
    return allocate (size);
}

void operator delete (void* p) noexcept
{
    std::free (p);
}

void operator delete[] (void* p) noexcept
{
    std::free (p);
}

void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}

BENCHMARK (BM_EditorOpen_cold)->Unit (benchmark::kMillisecond)->Iterations (20)->UseRealTime();
BENCHMARK (BM_EditorOpen_justLoaded)->Unit (benchmark::kMillisecond)->Iterations (20)->UseRealTime();
BENCHMARK (BM_EditorOpen_loaded)->Unit (benchmark::kMillisecond)->Iterations (50)->UseRealTime();
BENCHMARK (BM_EditorOpen_warm)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_RefreshTick_dirty)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RefreshTick_idle)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // No X display is opened (the name has no colon): painting into an image needs none, and a
    // display that went away during the run would end it.
    setenv ("DISPLAY", "no-display", 1);
    juce::ScopedJuceInitialiser_GUI gui;
    {
        using namespace EmbeddedResources;
        struct Picture
        {
            const char* name;
            const void* data;
            int size;
        };
        const Picture pictures[] = {
            {"bouton_Time_png", bouton_Time_png, bouton_Time_pngSize},
            {"bouton_Fdback_png", bouton_Fdback_png, bouton_Fdback_pngSize},
            {"backgroundPhoto_jpg", EditorArt::backgroundPhoto_jpg, EditorArt::backgroundPhoto_jpgSize},
            {"Fond_InterfaceQuillon_epuree_jpg", Fond_InterfaceQuillon_epuree_jpg,
             Fond_InterfaceQuillon_epuree_jpgSize},
            {"aboutCard_png", AboutArt::aboutCard_png, AboutArt::aboutCard_pngSize},
        };
        for (const auto& p : pictures)
            benchmark::RegisterBenchmark ((std::string ("BM_DecodeImage/") + p.name).c_str(), decodeImage, p.data,
                                          p.size)
                ->Unit (benchmark::kMillisecond);

        // The strips as KnobStrips decodes them (row by row into the image), against JUCE's loader above.
        for (const auto& p : {pictures[0], pictures[1]})
            benchmark::RegisterBenchmark ((std::string ("BM_DecodeStrip/") + p.name).c_str(), decodeStrip, p.data,
                                          p.size)
                ->Unit (benchmark::kMillisecond);
    }
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
