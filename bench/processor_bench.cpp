// The whole block path (MIDI, balance, delay engine, gain, limit, oscilloscope copy) on 512-sample
// stereo blocks at 48 kHz: at rest, and with every parameter automated every block in Sync mode
// while the host's tempo moves.

#include "BenchCounters.h"
#include "VovadarIzadAudioProcessor.h"

#include <algorithm>
#include <memory>
#include <random>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

// A playing transport in 4/4 whose tempo the fixture moves.
struct MovingTempo final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        info.setIsPlaying (true);
        info.setTimeInSamples (position);
        return info;
    }

    double bpm = 120.0;
    juce::int64 position = 0;
};

enum class Start
{
    settled,
    automated,
    fresh  // as a host starts it: default settings, nothing processed yet
};

struct Fixture
{
    explicit Fixture (Start start) : automated (start == Start::automated), input (2, blockSize), buffer (2, blockSize)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        processor.setBusesLayout (layout);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        std::mt19937 rng (1);
        std::uniform_real_distribution<float> u (-0.5f, 0.5f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (ch, i, u (rng));
        if (start == Start::fresh)
            return;

        processor.setParameter (0, 0.5f);
        processor.setParameter (1, 0.5f);
        processor.setParameter (4, 0.3f);
        processor.setParameter (5, 0.3f);
        processor.setParameter (6, 0.1f);
        processor.setParameter (3, 0.4f);
        processor.setParameter (8, 0.85f);

        if (automated)
        {
            processor.setPlayHead (&tempo);
            processor.setParameter (2, 1.0f);  // Sync
        }

        // Let every smoothed value come to rest (the delay glide takes a few hundred thousand samples).
        if (!automated)
            for (int i = 0; i < 2000; ++i)
                process();
    }

    void process()
    {
        if (automated)
        {
            flip = !flip;
            processor.setParameter (0, flip ? 0.45f : 0.5f);
            processor.setParameter (1, flip ? 0.5f : 0.6f);
            processor.setParameter (3, flip ? 0.4f : 0.6f);
            processor.setParameter (4, flip ? 0.2f : 0.4f);
            processor.setParameter (5, flip ? 0.3f : 0.35f);
            processor.setParameter (6, flip ? 0.1f : 0.15f);
            processor.setParameter (7, flip ? 0.4f : 0.6f);
            processor.setParameter (8, flip ? 0.85f : 0.88f);
            tempo.bpm = flip ? 118.0 : 122.5;
            tempo.position += blockSize;
        }
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input, ch, 0, blockSize);
        processor.processBlock (buffer, midi);
    }

    bool automated;
    MovingTempo tempo;
    VovadarIzadAudioProcessor processor;
    juce::AudioBuffer<float> input, buffer;
    juce::MidiBuffer midi;
    bool flip = false;
};

void processBlockBench (benchmark::State& state, Start start)
{
    Fixture f (start);
    FrameTimer timer (state);
    for (auto _ : state)
    {
        f.process();
        benchmark::DoNotOptimize (f.buffer.getReadPointer (0));
        timer.lap();
    }
    timer.setCounters (state, blockSize, sampleRate);
}

// Start-up: the first block of a new instance, and its first second (94 blocks, the delay gliding
// from its start at 10 samples towards the default 0.1 s), timed apart from constructing it.
void startBench (benchmark::State& state, int blocks)
{
    double seconds = 0.0, best = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto f = std::make_unique<Fixture> (Start::fresh);
        state.ResumeTiming();
        const double begin = threadCpuSeconds();
        for (int b = 0; b < blocks; ++b)
            f->process();
        const double taken = threadCpuSeconds() - begin;
        seconds += taken;
        best = best == 0.0 ? taken : std::min (best, taken);
        benchmark::DoNotOptimize (f->buffer.getReadPointer (0));
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    // Here the best is the fastest single instance.
    setFrameCounters (state, static_cast<double> (state.iterations()) * blocks * blockSize, seconds, sampleRate,
                      best / (blocks * blockSize));
}
} // namespace

BENCHMARK_CAPTURE (processBlockBench, rest, Start::settled)->Name ("processBlock/rest");
BENCHMARK_CAPTURE (processBlockBench, automated, Start::automated)->Name ("processBlock/automated");
BENCHMARK_CAPTURE (startBench, first, 1)->Name ("processBlock/first")->Iterations (200);
BENCHMARK_CAPTURE (startBench, firstSecond, 94)->Name ("processBlock/firstSecond")->Iterations (20);
