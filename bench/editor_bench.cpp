// The editor's costs on the message thread: opening it (construction and the first paint into an
// image) in the situations a user meets, one tick of its 50 ms refresh, with and without a parameter
// change to show, and the decoding of each picture, which is what a cold opening spends its time on.
// Heap allocations are counted on the calling thread.
//
// Opening is timed in wall-clock time (the Time column): the knob film strips are decoded on a
// thread of their own, so the message thread's CPU time alone would leave part of the wait out.

#include "AboutArt.h"
#include "Art2x.h"
#include "EditorArt.h"
#include "EmbeddedResources.h"
#include "VovadarIzadAudioProcessor.h"
#include "VovadarIzadAudioProcessorEditor.h"
#include "ZoomSettings.h"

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

enum class Scale
{
    normal,    // 100 %
    userZoom,  // the user's zoom 200 % (remembered): the window is made at 1240 x 610
    hostScale2 // made at 100 %, then the host's scale of 2 (AudioProcessorEditor::setScaleFactor)
};

void openEditor (benchmark::State& state, Before before, Scale scale = Scale::normal)
{
    const auto factor = scale == Scale::normal ? 1 : 2;
    juce::Image image (juce::Image::ARGB, 620 * factor, 305 * factor, true);
    const auto settings = ZoomSettings::defaultFile();
    if (scale == Scale::userZoom)
        ZoomSettings::write (200, settings);
    else
        settings.deleteFile();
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
        if (scale == Scale::hostScale2)
            editor->setScaleFactor (2.0f);
        editor->timerCallback();
        if (scale == Scale::hostScale2)
        {
            // As the window's peer paints a component that the host scaled by 2.
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            editor->paintEntireComponent (g, true);
        }
        else
        {
            paintInto (image, *editor);
        }

        state.PauseTiming();
        editor.reset();
        if (before == Before::nothing || before == Before::pluginJustLoaded)
            processor.reset(); // with the last holder gone, the strips are decoded afresh next time
        state.ResumeTiming();
    }
    settings.deleteFile();
}

// A window opened at the remembered zoom of 200 %, in the same situations: the 2x pictures it shows
// are decoded by its first paint, unless a window that was open a moment ago left them decoded.
void BM_EditorOpen200_cold (benchmark::State& state)
{
    openEditor (state, Before::nothing, Scale::userZoom);
}

void BM_EditorOpen200_loaded (benchmark::State& state)
{
    openEditor (state, Before::pluginLoaded, Scale::userZoom);
}

// At 100 % in a host that then scales it by 2: the constructor prepares the 1x knobs as for any
// window at 100 %, then the first paint decodes the 2x pictures.
void BM_EditorOpenHostScale2_cold (benchmark::State& state)
{
    openEditor (state, Before::nothing, Scale::hostScale2);
}

void BM_EditorOpenHostScale2_loaded (benchmark::State& state)
{
    openEditor (state, Before::pluginLoaded, Scale::hostScale2);
}

// Reopened at once at 200 % while another window of the plug-in stays open (the 2x pictures are
// kept by the open one).
void BM_EditorOpen200_warm (benchmark::State& state)
{
    auto processor = makeProcessor (true);
    const auto settings = ZoomSettings::defaultFile();
    ZoomSettings::write (200, settings);
    VovadarIzadAudioProcessorEditor other (*processor);
    juce::Image image (juce::Image::ARGB, 1240, 610, true);
    paintInto (image, other);
    for (auto _ : state)
    {
        auto editor = std::make_unique<VovadarIzadAudioProcessorEditor> (*processor);
        editor->timerCallback();
        paintInto (image, *editor);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
    settings.deleteFile();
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
BENCHMARK (BM_EditorOpen200_cold)->Unit (benchmark::kMillisecond)->Iterations (20)->UseRealTime();
BENCHMARK (BM_EditorOpen200_loaded)->Unit (benchmark::kMillisecond)->Iterations (20)->UseRealTime();
BENCHMARK (BM_EditorOpen200_warm)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_EditorOpenHostScale2_cold)->Unit (benchmark::kMillisecond)->Iterations (20)->UseRealTime();
BENCHMARK (BM_EditorOpenHostScale2_loaded)->Unit (benchmark::kMillisecond)->Iterations (20)->UseRealTime();
BENCHMARK (BM_RefreshTick_dirty)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RefreshTick_idle)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // No X display is opened (the name has no colon): painting into an image needs none, and a
    // display that went away during the run would end it.
    setenv ("DISPLAY", "no-display", 1);
    // The remembered zoom is read from a folder of the benchmark's own, never the user's.
    const juce::TemporaryFile settingsFolder;
    setenv ("XDG_CONFIG_HOME", settingsFolder.getFile().getFullPathName().toRawUTF8(), 1);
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

        // The largest 2x pictures, as a window at more than 100 % decodes them: a background, and
        // one part (16 frames) of a knob strip.
        const Picture twice[] = {
            {"backgroundPhoto_2x_jpg", Art2x::backgroundPhoto_2x_jpg, Art2x::backgroundPhoto_2x_jpgSize},
            {"bouton_Time_2x_tile3_png", Art2x::bouton_Time_2x_tile3_png, Art2x::bouton_Time_2x_tile3_pngSize},
        };
        benchmark::RegisterBenchmark ("BM_DecodeImage/backgroundPhoto_2x_jpg", decodeImage, twice[0].data,
                                      twice[0].size)
            ->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark ("BM_DecodeStrip/bouton_Time_2x_tile3_png", decodeStrip, twice[1].data,
                                      twice[1].size)
            ->Unit (benchmark::kMillisecond);
    }
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    settingsFolder.getFile().deleteRecursively();
    return 0;
}
