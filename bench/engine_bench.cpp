// The delay engine on 512-sample blocks at 48 kHz: at rest, with every target gliding, and in silence.

#include "BenchCounters.h"
#include "StereoDelayLine.h"

#include <random>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

// Silence differs from rest only in its input, zeros instead of noise; glide gets the noise but
// skips the settling and moves its targets before every block.
enum class Scenario
{
    rest,
    glide,
    silence
};

struct Fixture
{
    explicit Fixture (Scenario s) : scenario (s), left (blockSize), right (blockSize)
    {
        // The delay is set in samples: 0.5 s at 48 kHz is 24000.
        line.setDelay (static_cast<float> (0.5 * sampleRate));
        line.setFeedback (0.55f);
        line.setCross (0.3f);
        line.setMix (0.5f);
        // Cutoffs are given as a fraction of the sample rate, so 5000 Hz becomes about 0.104.
        line.setLowPassFrequency (5000.0f / 48000.0f);
        line.setHighPassFrequency (100.0f / 48000.0f);
        if (scenario != Scenario::silence)
        {
            // A fixed seed gives every run the same noise, and the one block is replayed on each
            // call. For silence the vectors keep the zeros they were constructed with.
            std::mt19937 rng (1);
            std::uniform_real_distribution<float> u (-0.5f, 0.5f);
            for (int i = 0; i < blockSize; ++i)
            {
                left[static_cast<size_t> (i)] = u (rng);
                right[static_cast<size_t> (i)] = u (rng);
            }
        }
        // Let every smoothed value come to rest (the delay glide takes a few hundred thousand samples).
        if (scenario != Scenario::glide)
            for (int i = 0; i < 2000; ++i)
                stereo();
    }

    // Also run by the constructor to settle the line, so the mono benchmarks start from a state
    // that stereo blocks left.
    void stereo()
    {
        if (scenario == Scenario::glide)
            moveTargets();
        const float* ins[2] = { left.data(), right.data() };
        float* outs[2] = { out[0], out[1] };
        line.processStereo (ins, outs, blockSize);
    }

    // Reads only the left input and writes only out[0].
    void mono()
    {
        if (scenario == Scenario::glide)
            moveTargets();
        line.processMono (left.data(), out[0], blockSize);
    }

    // Alternate the targets every block so that no smoothed value ever rests.
    void moveTargets()
    {
        // The first call makes flip true and picks 20000; the next block goes back to 24000, long
        // before a glide of that length could finish in 512 samples.
        flip = !flip;
        line.setDelay (flip ? 20000.0f : 24000.0f);
        line.setFeedback (flip ? 0.5f : 0.6f);
        line.setCross (flip ? 0.2f : 0.4f);
        line.setMix (flip ? 0.4f : 0.6f);
        line.setLowPassFrequency (flip ? 0.1f : 0.12f);
        line.setHighPassFrequency (flip ? 0.002f : 0.003f);
    }

    Scenario scenario;
    StereoDelayLine line;
    std::vector<float> left, right;
    float out[2][blockSize] {};
    bool flip = false;
};

void stereoBench (benchmark::State& state, Scenario s)
{
    // Built before the timer, whose clock starts in its constructor, so the 2000 settling blocks
    // stay out of the figures.
    Fixture f (s);
    FrameTimer timer (state);
    for (auto _ : state)
    {
        f.stereo();
        // Keeps the compiler from discarding the output as unused.
        benchmark::DoNotOptimize (f.out);
        timer.lap();
    }
    timer.setCounters (state, blockSize, sampleRate);
}

void monoBench (benchmark::State& state, Scenario s)
{
    Fixture f (s);
    FrameTimer timer (state);
    for (auto _ : state)
    {
        f.mono();
        benchmark::DoNotOptimize (f.out);
        timer.lap();
    }
    // A mono sample counts as one frame, so a block is 512 frames here too.
    timer.setCounters (state, blockSize, sampleRate);
}
} // namespace

BENCHMARK_CAPTURE (stereoBench, rest, Scenario::rest)->Name ("processStereo/rest");
BENCHMARK_CAPTURE (stereoBench, glide, Scenario::glide)->Name ("processStereo/glide");
BENCHMARK_CAPTURE (stereoBench, silence, Scenario::silence)->Name ("processStereo/silence");
BENCHMARK_CAPTURE (monoBench, rest, Scenario::rest)->Name ("processMono/rest");
BENCHMARK_CAPTURE (monoBench, glide, Scenario::glide)->Name ("processMono/glide");
BENCHMARK_CAPTURE (monoBench, silence, Scenario::silence)->Name ("processMono/silence");
