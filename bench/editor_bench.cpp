// The editor's costs on the message thread: opening it (construction and the first paint into an
// image, with the image cache empty and warm) and one tick of its 50 ms refresh, with and without a
// parameter change to show. Heap allocations are counted on the calling thread.

#include "VovadarIzadAudioProcessor.h"
#include "VovadarIzadAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>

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

std::unique_ptr<VovadarIzadAudioProcessor> makeProcessor()
{
    auto p = std::make_unique<VovadarIzadAudioProcessor>();
    p->setRateAndBufferSizeDetails (48000.0, 512);
    p->prepareToPlay (48000.0, 512);
    return p;
}

void paintInto (juce::Image& image, juce::Component& c)
{
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
}

void openEditor (benchmark::State& state, bool emptyCache)
{
    auto processor = makeProcessor();
    juce::Image image (juce::Image::ARGB, 620, 305, true);
    for (auto _ : state)
    {
        if (emptyCache)
        {
            state.PauseTiming();
            juce::ImageCache::releaseUnusedImages();
            state.ResumeTiming();
        }
        auto editor = std::make_unique<VovadarIzadAudioProcessorEditor> (*processor);
        editor->timerCallback();
        paintInto (image, *editor);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}

// Construction, first refresh and first paint, with every picture decoded again.
void BM_EditorOpen_cold (benchmark::State& state)
{
    openEditor (state, true);
}

// The same with the pictures still in the image cache (a window reopened).
void BM_EditorOpen_warm (benchmark::State& state)
{
    openEditor (state, false);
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

BENCHMARK (BM_EditorOpen_cold)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (BM_EditorOpen_warm)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RefreshTick_dirty)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RefreshTick_idle)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
