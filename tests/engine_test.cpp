// The delay engine: echo timing and level, cross-feed, mix, limits, glides, tone filters, and the
// fast block path against the literal per-sample order.

#include "AllocationCounter.h"
#include "Smoothing.h"
#include "StereoDelayLine.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace
{
// A delay line with every smoothed value already at its target.
void settle (StereoDelayLine& d, float delay, float feedback, float cross, float mix)
{
    d.setDelay (delay);
    d.setFeedback (feedback);
    d.setCross (cross);
    d.setMix (mix);
    d.currentDelay = d.targetDelay.load();
    d.currentFeedback = d.targetFeedback.load();
    d.currentCross = d.targetCross.load();
    d.currentMix = d.targetMix.load();
}

// Filters that pass the echo unchanged: high-pass coefficient 1 (x - x' + y' from rest is x), low-pass 0.
void transparentFilters (StereoDelayLine& d)
{
    for (auto* hp : { &d.highPassLeft, &d.highPassRight })
    {
        hp->targetCoefficient = 1.0f;
        hp->coefficient = 1.0f;
    }
    for (auto* lp : { &d.lowPassLeft, &d.lowPassRight })
    {
        lp->targetCoefficient = 0.0f;
        lp->coefficient = 0.0f;
    }
}

struct Stereo
{
    explicit Stereo (int n) : left (static_cast<size_t> (n)), right (static_cast<size_t> (n)) {}
    std::vector<float> left, right;
    int size() const { return static_cast<int> (left.size()); }
};

Stereo run (StereoDelayLine& d, const Stereo& in)
{
    Stereo out (in.size());
    const float* ins[2] = { in.left.data(), in.right.data() };
    float* outs[2] = { out.left.data(), out.right.data() };
    d.processStereo (ins, outs, in.size());
    return out;
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}
} // namespace

TEST (DelayLine, ImpulseRepeatsAtDThenEveryDPlusOneHalvingEachTime)
{
    StereoDelayLine d;
    settle (d, 100.0f, 0.5f, 0.0f, 1.0f);
    transparentFilters (d);

    Stereo in (1000);
    in.left[0] = 1.0f;
    const Stereo out = run (d, in);

    // The feedback written at a sample is the echo filtered at the previous one, so the first echo
    // comes D samples after the impulse and each further repeat D + 1 samples after the one before.
    std::vector<float> expected (1000, 0.0f);
    float level = 0.5f;
    for (int at = 100; at < 1000; at += 101, level *= 0.5f)
        expected[static_cast<size_t> (at)] = level;

    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_EQ (out.left[static_cast<size_t> (i)], expected[static_cast<size_t> (i)]) << "sample " << i;
        ASSERT_EQ (out.right[static_cast<size_t> (i)], 0.0f) << "sample " << i;
    }
}

TEST (DelayLine, FullCrossFeedAlternatesTheRepeats)
{
    StereoDelayLine d;
    settle (d, 100.0f, 0.5f, 1.0f, 1.0f);
    transparentFilters (d);

    Stereo in (400);
    in.left[0] = 1.0f;
    const Stereo out = run (d, in);

    for (int i = 0; i < 400; ++i)
    {
        const auto k = static_cast<size_t> (i);
        EXPECT_EQ (out.right[k], i == 100 ? 0.5f : (i == 302 ? 0.125f : 0.0f)) << "sample " << i;
        EXPECT_EQ (out.left[k], i == 201 ? 0.25f : 0.0f) << "sample " << i;
    }
}

TEST (DelayLine, MixGivesDryAndWetGains)
{
    struct Case
    {
        float mix, dry, wet;
    };
    for (const Case c : { Case { 0.0f, 1.0f, 0.0f }, Case { 0.25f, 1.0f, 0.5f }, Case { 0.5f, 1.0f, 1.0f },
                          Case { 0.75f, 0.5f, 1.0f }, Case { 1.0f, 0.0f, 1.0f } })
    {
        StereoDelayLine d;
        settle (d, 50.0f, 0.5f, 0.0f, c.mix);
        transparentFilters (d);
        Stereo in (60);
        in.left[0] = 0.75f;
        in.right[0] = -0.5f;
        const Stereo out = run (d, in);
        EXPECT_EQ (out.left[0], c.dry * 0.75f) << "mix " << c.mix;
        EXPECT_EQ (out.right[0], c.dry * -0.5f) << "mix " << c.mix;
        EXPECT_EQ (out.left[50], c.wet * 0.375f) << "mix " << c.mix;
        EXPECT_EQ (out.right[50], c.wet * -0.25f) << "mix " << c.mix;
    }
}

TEST (DelayLine, SettersLimitTheirTargets)
{
    struct Case
    {
        float request, stored;
    };
    StereoDelayLine d;
    for (const Case c : { Case { 5.0f, 10.0f }, Case { 1.0e6f, 480000.0f }, Case { 300.5f, 300.5f }, Case { -3.0f, 10.0f } })
    {
        d.setDelay (c.request);
        EXPECT_EQ (d.targetDelay.load(), c.stored);
    }
    d.setCross (1.5f);
    EXPECT_EQ (d.targetCross.load(), 1.0f);
    d.setCross (-0.5f);
    EXPECT_EQ (d.targetCross.load(), 0.0f);
    d.setMix (2.0f);
    EXPECT_EQ (d.targetMix.load(), 1.0f);
    d.setFeedback (1.1f);
    EXPECT_EQ (d.targetFeedback.load(), 1.1f);  // the gain is not limited; the signal is
}

TEST (DelayLine, WriteIsLimitedBeforeTheFeedbackGain)
{
    StereoDelayLine d;
    settle (d, 100.0f, 1.0f, 0.0f, 0.0f);
    Stereo in (1);
    in.left[0] = 3.0f;
    in.right[0] = -3.0f;
    const Stereo out = run (d, in);
    EXPECT_EQ (d.bufferLeft[static_cast<size_t> (d.writeIndex)], 2.0f);
    EXPECT_EQ (d.bufferRight[static_cast<size_t> (d.writeIndex)], -2.0f);
    EXPECT_EQ (out.left[0], 2.0f);
    EXPECT_EQ (out.right[0], -2.0f);

    // Feedback above unity stays bounded by 2 x gain.
    StereoDelayLine loud;
    settle (loud, 10.0f, 1.1f, 0.0f, 1.0f);
    transparentFilters (loud);
    Stereo burst (20000);
    for (auto& s : burst.left)
        s = 1.0f;
    run (loud, burst);
    for (float s : loud.bufferLeft)
        ASSERT_LE (std::fabs (s), 2.0f * 1.1f);
}

TEST (DelayLine, DelayGlideRestsShortOfItsTargetAndNeverSnaps)
{
    struct Case
    {
        float target, restBelow;  // ulp / 2 / 0.00002: where one step no longer moves the float
        int samples;
    };
    for (const Case c : { Case { 48000.0f, 97.65625f, 1'500'000 }, Case { 480000.0f, 781.25f, 2'000'000 } })
    {
        StereoDelayLine d;
        d.setDelay (c.target);
        Stereo silence (c.samples);
        run (d, silence);
        EXPECT_EQ (d.currentDelay, c.target - c.restBelow) << "target " << c.target;

        // The difference stays above the threshold: the step is still taken, and changes nothing.
        const float before = d.currentDelay;
        run (d, Stereo (4096));
        EXPECT_EQ (d.currentDelay, before);
        EXPECT_GT (c.target - d.currentDelay, 1.0e-7f);
    }
}

TEST (DelayLine, GlideTimeConstants)
{
    StereoDelayLine d;
    d.setFeedback (0.5f);
    d.setDelay (10010.0f);
    run (d, Stereo (200));
    // After one time constant (200 samples for the fast step, 50000 for the delay) the value has
    // covered 1 - 0.995^200 (about 63 %) of the distance.
    EXPECT_NEAR (d.currentFeedback, 0.5 * (1.0 - std::pow (0.995, 200)), 1.0e-5);
    run (d, Stereo (49800));
    EXPECT_NEAR (d.currentDelay, 10.0 + 10000.0 * (1.0 - std::pow (0.99998, 50000)), 0.05);
}

TEST (ToneFilters, CoefficientLawAtTheControlEnds)
{
    struct Case
    {
        float hz;
    };
    const float rate = 44100.0f;
    for (const Case c : { Case { 20000.0f }, Case { 20.0f }, Case { 500.0f }, Case { 5017.0f } })
    {
        StereoDelayLine d;
        d.setLowPassFrequency (c.hz / rate);
        d.setHighPassFrequency (c.hz / rate);
        const double expected = std::exp (-2.0 * M_PI * static_cast<double> (c.hz) / static_cast<double> (rate));
        EXPECT_NEAR (d.lowPassLeft.targetCoefficient.load(), expected, 2.0e-7) << c.hz;
        EXPECT_NEAR (d.lowPassRight.targetCoefficient.load(), expected, 2.0e-7) << c.hz;
        EXPECT_NEAR (d.highPassLeft.targetCoefficient.load(), expected, 2.0e-7) << c.hz;
        EXPECT_NEAR (d.highPassRight.targetCoefficient.load(), expected, 2.0e-7) << c.hz;
    }

    StereoDelayLine d;
    EXPECT_NEAR (0.0579f, (d.setLowPassFrequency (20000.0f / rate), d.lowPassLeft.targetCoefficient.load()), 1e-4);
    d.setHighPassFrequency (0.0f);
    EXPECT_EQ (d.highPassLeft.targetCoefficient.load(), 1.0f);
    d.setHighPassFrequency (-0.3f);
    EXPECT_EQ (d.highPassLeft.targetCoefficient.load(), 1.0f);
    d.setLowPassFrequency (7.0f);
    EXPECT_NEAR (d.lowPassLeft.targetCoefficient.load(), std::exp (-2.0 * M_PI), 1e-7);
}

TEST (ToneFilters, HighPassOfAStepDecaysByItsCoefficientThenFlushesToZero)
{
    OnePoleHighPass hp;
    hp.targetCoefficient = 0.9f;
    float expected = 1.0f;
    bool flushed = false;
    for (int i = 0; i < 200; ++i)
    {
        const float y = hp.process (1.0f);
        expected *= 0.9f;
        if (flushed || std::fabs (expected) < 0.00001f)
        {
            flushed = true;
            expected = 0.0f;
        }
        ASSERT_EQ (y, expected) << "sample " << i;
    }
    EXPECT_TRUE (flushed);

    // Coefficient 1 passes the input unchanged while nothing is flushed.
    OnePoleHighPass open;
    open.targetCoefficient = 1.0f;
    open.coefficient = 1.0f;
    for (float x : { 0.3f, -0.7f, 0.25f, 1.0f })
        EXPECT_EQ (open.process (x), x);
}

TEST (ToneFilters, LowPassFlushesTinyOutputsAndRestartsFromZero)
{
    OnePoleLowPass lp;
    lp.targetCoefficient = 0.0f;
    lp.coefficient = 0.0f;
    EXPECT_EQ (lp.process (0.000009f), 0.0f);
    EXPECT_EQ (lp.state, 0.0f);

    OnePoleLowPass smooth;
    smooth.targetCoefficient = 0.5f;
    smooth.coefficient = 0.5f;
    EXPECT_EQ (smooth.process (1.0f), 0.5f);
    EXPECT_EQ (smooth.process (0.0f), 0.25f);
}

TEST (ToneFilters, CoefficientGlidesAndComesToRest)
{
    OnePoleLowPass lp;  // coefficient 0.1
    lp.targetCoefficient = 0.9f;
    lp.process (0.0f);
    EXPECT_NEAR (lp.coefficient, 0.1 + 0.8 * 0.005, 1e-7);

    for (int i = 0; i < 20000; ++i)
        lp.process (0.0f);
    // Rest where 0.005 of the difference is below half a unit in the last place (2^-25 near 0.9).
    const double restGap = 0.9 - static_cast<double> (lp.coefficient);
    EXPECT_GT (restGap, 1.0e-6);
    EXPECT_LT (restGap, 0.5 * std::ldexp (1.0, -24) / 0.005 + std::ldexp (1.0, -24));
    const float rest = lp.coefficient;
    lp.process (0.0f);
    EXPECT_EQ (lp.coefficient, rest);

    OnePoleHighPass hp;
    hp.targetCoefficient = 0.5f;
    hp.coefficient = 0.5f;
    hp.targetCoefficient = 0.0f;
    for (int i = 0; i < 20000; ++i)
        hp.process (0.0f);
    EXPECT_EQ (hp.coefficient, 0.0f);
}

TEST (DelayLine, SilenceStaysExactlySilentAndEchoesDieToExactZero)
{
    StereoDelayLine d;
    d.setDelay (2000.0f);
    d.setFeedback (0.9f);
    d.setCross (0.3f);
    d.setMix (0.7f);
    d.setLowPassFrequency (5000.0f / 48000.0f);
    d.setHighPassFrequency (200.0f / 48000.0f);
    const Stereo silent = run (d, Stereo (20000));
    for (int i = 0; i < silent.size(); ++i)
        ASSERT_TRUE (silent.left[static_cast<size_t> (i)] == 0.0f && silent.right[static_cast<size_t> (i)] == 0.0f);

    Stereo in (1);
    in.left[0] = 1.0f;
    run (d, in);
    run (d, Stereo (400000));
    const Stereo tail = run (d, Stereo (4096));
    for (int i = 0; i < tail.size(); ++i)
        ASSERT_TRUE (tail.left[static_cast<size_t> (i)] == 0.0f && tail.right[static_cast<size_t> (i)] == 0.0f);
    EXPECT_EQ (d.feedbackLeft, 0.0f);
    EXPECT_EQ (d.feedbackRight, 0.0f);
}

TEST (DelayLine, MonoContinuesTheLeftEchoAndLeavesTheRightAlone)
{
    StereoDelayLine d;
    settle (d, 100.0f, 0.5f, 0.0f, 1.0f);
    transparentFilters (d);

    Stereo in (150);
    in.left[0] = 1.0f;
    in.right[0] = 1.0f;
    run (d, in);  // first echo at 100, the second due at 201

    const std::vector<float> rightBuffer = d.bufferRight;
    const float feedbackRight = d.feedbackRight;
    const float hpIn = d.highPassRight.previousInput, hpOut = d.highPassRight.previousOutput;
    const float lpState = d.lowPassRight.state;
    const float cross = d.currentCross;

    std::vector<float> mono (100, 0.0f);
    d.processMono (mono.data(), mono.data(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (mono[static_cast<size_t> (i)], 150 + i == 201 ? 0.25f : 0.0f) << "sample " << 150 + i;

    EXPECT_EQ (d.bufferRight, rightBuffer);
    EXPECT_EQ (d.feedbackRight, feedbackRight);
    EXPECT_EQ (d.highPassRight.previousInput, hpIn);
    EXPECT_EQ (d.highPassRight.previousOutput, hpOut);
    EXPECT_EQ (d.lowPassRight.state, lpState);
    EXPECT_EQ (d.currentCross, cross);
}

TEST (DelayLine, NonFiniteRequestsAreIgnored)
{
    const float bad[] = { NAN, INFINITY, -INFINITY };
    StereoDelayLine d;
    d.setDelay (1234.0f);
    d.setFeedback (0.7f);
    d.setCross (0.4f);
    d.setMix (0.6f);
    d.setLowPassFrequency (0.1f);
    d.setHighPassFrequency (0.01f);
    const float lp = d.lowPassLeft.targetCoefficient, hp = d.highPassLeft.targetCoefficient;

    for (float v : bad)
    {
        d.setDelay (v);
        d.setFeedback (v);
        d.setCross (v);
        d.setMix (v);
        d.setLowPassFrequency (v);
        d.setHighPassFrequency (v);
        EXPECT_EQ (d.targetDelay.load(), 1234.0f);
        EXPECT_EQ (d.targetFeedback.load(), 0.7f);
        EXPECT_EQ (d.targetCross.load(), 0.4f);
        EXPECT_EQ (d.targetMix.load(), 0.6f);
        EXPECT_EQ (d.lowPassLeft.targetCoefficient.load(), lp);
        EXPECT_EQ (d.highPassRight.targetCoefficient.load(), hp);
    }

    Stereo noise (20000);
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    for (int i = 0; i < noise.size(); ++i)
        noise.left[static_cast<size_t> (i)] = noise.right[static_cast<size_t> (i)] = u (rng);
    const Stereo out = run (d, noise);
    for (int i = 0; i < out.size(); ++i)
        ASSERT_TRUE (std::isfinite (out.left[static_cast<size_t> (i)]) && std::isfinite (out.right[static_cast<size_t> (i)]));
}

TEST (DelayLine, NanInputNeverSettlesInTheLoop)
{
    StereoDelayLine d;
    settle (d, 10.0f, 0.5f, 0.0f, 1.0f);
    Stereo in (1);
    in.left[0] = NAN;
    in.right[0] = NAN;
    run (d, in);
    run (d, Stereo (100000));
    const Stereo out = run (d, Stereo (1000));
    for (int i = 0; i < out.size(); ++i)
        ASSERT_TRUE (std::isfinite (out.left[static_cast<size_t> (i)]) && std::isfinite (out.right[static_cast<size_t> (i)]));
    for (float s : d.bufferLeft)
        ASSERT_FALSE (std::isnan (s));
}

// The block path takes shortcuts while the smoothed values rest; the result must be the literal
// per-sample order, bit for bit, through glides, rests, extreme settings, odd block lengths,
// The limit passes every finite value inside the bound unchanged (sign of zero included), holds
// everything beyond it at the bound, and turns a NaN into silence rather than a full-scale click.
TEST (SignalLimit, HoldsTheBoundAndSilencesNan)
{
    struct Case
    {
        float in, bound, expected;
    };
    const Case cases[] = {
        { 0.25f, 1.0f, 0.25f },   { -0.75f, 1.0f, -0.75f }, { 1.0f, 1.0f, 1.0f },     { -1.0f, 1.0f, -1.0f },
        { 1.5f, 1.0f, 1.0f },     { -3.0f, 1.0f, -1.0f },   { 1.9f, 2.0f, 1.9f },     { 2.5f, 2.0f, 2.0f },
        { -1e30f, 2.0f, -2.0f },  { INFINITY, 1.0f, 1.0f }, { -INFINITY, 2.0f, -2.0f }, { 0.0f, 2.0f, 0.0f },
        { -0.0f, 2.0f, -0.0f },   { 1e-40f, 1.0f, 1e-40f }, { NAN, 1.0f, 0.0f },      { -NAN, 2.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (sameBits (quillon::limitTo (c.in, c.bound), c.expected))
            << c.in << " limited to " << c.bound << " gives " << quillon::limitTo (c.in, c.bound);
}

// One NaN sample on the left: its own output sample is silent instead of -2, nothing reaches the
// other channel through the cross-feed, and no impulse circulates in the loop. Every path alike.
TEST (DelayLine, NanInputIsSilenceAtTheWriteAndTheOutput)
{
    enum class Path
    {
        stereo,
        stereoPlain,
        mono,
        monoPlain
    };
    for (const bool gliding : { false, true })
    {
        for (const Path path : { Path::stereo, Path::stereoPlain, Path::mono, Path::monoPlain })
        {
            StereoDelayLine d;
            settle (d, 10.0f, 0.5f, 0.3f, 0.5f);
            transparentFilters (d);
            if (gliding)
            {
                d.setDelay (12.0f);
                d.setFeedback (0.9f);
                d.setCross (0.6f);
                d.setMix (0.4f);
            }
            Stereo in (64), out (64);
            in.left[0] = NAN;
            const float* ins[2] = { in.left.data(), in.right.data() };
            float* outs[2] = { out.left.data(), out.right.data() };
            switch (path)
            {
                case Path::stereo: d.processStereo (ins, outs, 64); break;
                case Path::stereoPlain: d.processStereoPlain (ins, outs, 64); break;
                case Path::mono: d.processMono (ins[0], outs[0], 64); break;
                case Path::monoPlain: d.processMonoPlain (ins[0], outs[0], 64); break;
            }
            const bool stereo = path == Path::stereo || path == Path::stereoPlain;
            for (int i = 0; i < 64; ++i)
            {
                const auto k = static_cast<size_t> (i);
                ASSERT_TRUE (sameBits (out.left[k], 0.0f))
                    << "gliding " << gliding << " path " << int (path) << " sample " << i << ": " << out.left[k];
                if (stereo)
                {
                    ASSERT_TRUE (sameBits (out.right[k], 0.0f))
                        << "gliding " << gliding << " path " << int (path) << " sample " << i;
                }
            }
            for (size_t i = 0; i < d.bufferLeft.size(); ++i)
                ASSERT_TRUE (sameBits (d.bufferLeft[i], 0.0f) && sameBits (d.bufferRight[i], 0.0f))
                    << "buffer index " << i;
        }
    }
}

// buffer wrap-around and switches between stereo and mono.
TEST (DelayLine, FastPathMatchesThePlainOrderBitForBit)
{
    StereoDelayLine fast, plain;
    std::mt19937 rng (2024);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::uniform_int_distribution<int> blockLength (1, 700);

    auto setBoth = [&] (auto setter, float v)
    {
        (fast.*setter) (v);
        (plain.*setter) (v);
    };

    std::vector<float> inL (700), inR (700), outFastL (700), outFastR (700), outPlainL (700), outPlainR (700);
    long long compared = 0;
    for (int block = 0; block < 6000; ++block)
    {
        // Targets change rarely, so most blocks run at rest once the glides have finished.
        if (block % 500 == 0)
        {
            const int scene = block / 500;
            setBoth (&StereoDelayLine::setDelay, scene % 4 == 3 ? 480000.0f : 10.0f + unit (rng) * 3000.0f);
            setBoth (&StereoDelayLine::setFeedback, scene % 3 == 0 ? 1.1f : unit (rng));
            setBoth (&StereoDelayLine::setCross, scene % 2 == 0 ? 1.0f : unit (rng));
            setBoth (&StereoDelayLine::setMix, unit (rng));
            setBoth (&StereoDelayLine::setLowPassFrequency, unit (rng) * 0.5f);
            setBoth (&StereoDelayLine::setHighPassFrequency, unit (rng) * 0.01f);
        }
        if (block % 500 == 250)
        {
            // Jump the glides onto their targets (a settled state), so the fast path runs a lot.
            for (auto* d : { &fast, &plain })
                settle (*d, d->targetDelay, d->targetFeedback, d->targetCross, d->targetMix);
        }

        const int n = blockLength (rng);
        const bool quiet = (block / 37) % 3 == 0;
        for (int i = 0; i < n; ++i)
        {
            inL[static_cast<size_t> (i)] = quiet ? 0.0f : (unit (rng) * 2.0f - 1.0f) * 1.5f;
            inR[static_cast<size_t> (i)] = quiet ? 0.0f : (unit (rng) * 2.0f - 1.0f) * 1.5f;
        }

        if (block % 11 == 5)
        {
            fast.processMono (inL.data(), outFastL.data(), n);
            plain.processMonoPlain (inL.data(), outPlainL.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (sameBits (outFastL[static_cast<size_t> (i)], outPlainL[static_cast<size_t> (i)]))
                    << "mono block " << block << " sample " << i;
        }
        else
        {
            const float* ins[2] = { inL.data(), inR.data() };
            float* fastOuts[2] = { outFastL.data(), outFastR.data() };
            float* plainOuts[2] = { outPlainL.data(), outPlainR.data() };
            fast.processStereo (ins, fastOuts, n);
            plain.processStereoPlain (ins, plainOuts, n);
            for (int i = 0; i < n; ++i)
            {
                const auto k = static_cast<size_t> (i);
                ASSERT_TRUE (sameBits (outFastL[k], outPlainL[k]) && sameBits (outFastR[k], outPlainR[k]))
                    << "block " << block << " sample " << i;
            }
        }
        compared += n;
    }

    EXPECT_EQ (fast.writeIndex, plain.writeIndex);
    EXPECT_EQ (fast.readIndex, plain.readIndex);
    EXPECT_TRUE (sameBits (fast.currentDelay, plain.currentDelay));
    EXPECT_TRUE (sameBits (fast.feedbackLeft, plain.feedbackLeft));
    EXPECT_TRUE (sameBits (fast.lowPassRight.state, plain.lowPassRight.state));
    EXPECT_TRUE (std::memcmp (fast.bufferLeft.data(), plain.bufferLeft.data(), fast.bufferLeft.size() * sizeof (float)) == 0);
    EXPECT_TRUE (std::memcmp (fast.bufferRight.data(), plain.bufferRight.data(), fast.bufferRight.size() * sizeof (float)) == 0);
    EXPECT_GT (compared, 480001);  // the write position has wrapped at least once
}

// The same with the targets moving from block to block, so that every smoothed value glides and
// each sample reads at its own position: delays from 0 samples to the whole buffer, both tone
// filters set apart per channel, delay limits moved under a gliding delay, stereo and mono, runs
// long enough to wrap the buffer twice, some settled stretches, and NaN, infinite and silent input.
TEST (DelayLine, GlidingBlocksMatchThePlainOrderBitForBit)
{
    struct Scene
    {
        const char* name;
        int minDelay;
        float shortest, longest;  // range of the delay targets
        bool ownTonePerChannel, movingLimits, mono;
    };
    const Scene scenes[] = {
        { "delays of 0 to 12 samples", 0, 0.0f, 12.0f, false, false, false },
        { "delays of 10 to 5000 samples", 10, 10.0f, 5000.0f, false, false, false },
        { "the longest delays", 10, 479990.0f, 480000.0f, false, false, false },
        { "each channel its own tone", 10, 20.0f, 3000.0f, true, false, false },
        { "limits moved under the delay", 10, 10.0f, 3000.0f, false, true, false },
        { "mono", 0, 0.0f, 3000.0f, true, false, true },
    };

    for (const Scene& scene : scenes)
    {
        SCOPED_TRACE (scene.name);
        StereoDelayLine fast, plain;
        std::mt19937 rng (77);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        std::uniform_int_distribution<int> blockLength (1, 700);
        for (auto* d : { &fast, &plain })
        {
            d->minDelay = scene.minDelay;
            d->currentDelay = scene.longest;
        }

        std::vector<float> inL (700), inR (700), outFastL (700), outFastR (700), outPlainL (700), outPlainR (700);
        long long compared = 0;
        int block = 0;
        while (compared < 1000000)
        {
            const bool settled = block % 200 >= 199 || block % 200 < 10;
            if (!settled && unit (rng) < 0.8f)
            {
                float delay = scene.shortest + unit (rng) * (scene.longest - scene.shortest);
                if (unit (rng) < 0.3f)
                    delay = std::floor (delay);
                const float feedback = unit (rng) * 1.1f, cross = unit (rng), mix = unit (rng);
                const float lowPass = unit (rng) * 0.5f, highPass = unit (rng) * 0.01f;
                const float lowPassRight = unit (rng), highPassRight = unit (rng);
                for (auto* d : { &fast, &plain })
                {
                    d->setDelay (delay);
                    d->setFeedback (feedback);
                    d->setCross (cross);
                    d->setMix (mix);
                    d->setLowPassFrequency (lowPass);
                    d->setHighPassFrequency (highPass);
                    if (scene.ownTonePerChannel && block % 3 != 0)
                    {
                        d->lowPassRight.targetCoefficient = lowPassRight;
                        d->highPassRight.targetCoefficient = 0.99f + 0.01f * highPassRight;
                    }
                }
            }
            if (scene.movingLimits && block % 50 == 0)
            {
                // The gliding delay is now outside the limits (or its target is), so each step is clamped.
                const bool narrow = (block / 50) % 2 == 1;
                for (auto* d : { &fast, &plain })
                {
                    d->minDelay = narrow ? 1500 : 10;
                    d->maxDelay = narrow ? 2000 : 480000;
                }
            }
            if (block % 200 == 199)
            {
                // A settled stretch; with the shortest and the longest delays each whole delay near the
                // ends in turn (0 to 12 samples, the buffer length less 1 to 8).
                const int turn = block / 200;
                float delay = fast.targetDelay;
                if (scene.minDelay == 0)
                    delay = static_cast<float> (turn % 13);
                else if (scene.shortest > 400000.0f)
                    delay = scene.longest - static_cast<float> (turn % 8);
                for (auto* d : { &fast, &plain })
                {
                    settle (*d, delay, d->targetFeedback, d->targetCross, d->targetMix);
                    for (auto* f : { &d->lowPassLeft, &d->lowPassRight })
                        f->coefficient = f->targetCoefficient.load();
                    for (auto* f : { &d->highPassLeft, &d->highPassRight })
                        f->coefficient = f->targetCoefficient.load();
                }
            }

            const int n = blockLength (rng);
            const bool quiet = (block / 23) % 4 == 0;
            for (int i = 0; i < n; ++i)
            {
                const auto k = static_cast<size_t> (i);
                inL[k] = quiet ? 0.0f : (unit (rng) * 2.0f - 1.0f) * 1.5f;
                inR[k] = quiet ? 0.0f : (unit (rng) * 2.0f - 1.0f) * 1.5f;
                const float odd = unit (rng);
                if (odd < 0.0002f)
                    inL[k] = NAN;
                else if (odd < 0.0004f)
                    inR[k] = -INFINITY;
            }

            if (scene.mono)
            {
                fast.processMono (inL.data(), outFastL.data(), n);
                plain.processMonoPlain (inL.data(), outPlainL.data(), n);
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (sameBits (outFastL[static_cast<size_t> (i)], outPlainL[static_cast<size_t> (i)]))
                        << "mono block " << block << " sample " << i;
            }
            else
            {
                const float* ins[2] = { inL.data(), inR.data() };
                float* fastOuts[2] = { outFastL.data(), outFastR.data() };
                float* plainOuts[2] = { outPlainL.data(), outPlainR.data() };
                fast.processStereo (ins, fastOuts, n);
                plain.processStereoPlain (ins, plainOuts, n);
                for (int i = 0; i < n; ++i)
                {
                    const auto k = static_cast<size_t> (i);
                    ASSERT_TRUE (sameBits (outFastL[k], outPlainL[k]) && sameBits (outFastR[k], outPlainR[k]))
                        << "block " << block << " sample " << i << ": " << outFastL[k] << " " << outPlainL[k] << ", "
                        << outFastR[k] << " " << outPlainR[k];
                }
            }
            compared += n;
            ++block;
        }

        EXPECT_EQ (fast.writeIndex, plain.writeIndex);
        EXPECT_EQ (fast.readIndex, plain.readIndex);
        for (auto [a, b] : {std::pair{fast.currentDelay, plain.currentDelay},
                            {fast.currentFeedback, plain.currentFeedback},
                            {fast.currentCross, plain.currentCross},
                            {fast.currentMix, plain.currentMix},
                            {fast.feedbackLeft, plain.feedbackLeft},
                            {fast.feedbackRight, plain.feedbackRight},
                            {fast.highPassLeft.coefficient, plain.highPassLeft.coefficient},
                            {fast.highPassRight.coefficient, plain.highPassRight.coefficient},
                            {fast.lowPassLeft.coefficient, plain.lowPassLeft.coefficient},
                            {fast.lowPassRight.coefficient, plain.lowPassRight.coefficient},
                            {fast.highPassRight.previousInput, plain.highPassRight.previousInput},
                            {fast.highPassRight.previousOutput, plain.highPassRight.previousOutput},
                            {fast.lowPassLeft.state, plain.lowPassLeft.state}})
            EXPECT_TRUE (sameBits (a, b)) << a << " " << b;
        EXPECT_TRUE (std::memcmp (fast.bufferLeft.data(), plain.bufferLeft.data(),
                                  fast.bufferLeft.size() * sizeof (float)) == 0);
        EXPECT_TRUE (std::memcmp (fast.bufferRight.data(), plain.bufferRight.data(),
                                  fast.bufferRight.size() * sizeof (float)) == 0);
    }
}

// Values coming to rest one at a time: each case starts settled, moves some values to new targets
// and runs until they have come to rest. The fast values get targets near 0, where their last steps
// fall within the threshold, so that they snap onto their targets (inside blocks, at every position
// in them); the delay's steps stop short of its target. The others rest exactly on theirs. One case
// moves values back to where they stand every few blocks, so that a value switches between resting
// and moving; one narrows the delay limits under the gliding delay.
TEST (DelayLine, ValuesComingToRestMatchThePlainOrderBitForBit)
{
    enum Moves
    {
        delay = 1,
        feedback = 2,
        cross = 4,
        mix = 8,
        lowPass = 16,
        highPass = 32,
        rightTone = 64,
        retarget = 128, // new targets every few blocks, some equal to the current values
        narrowLimits = 256
    };
    const struct
    {
        const char* name;
        int moves;
    } cases[] = {
        {"feedback alone", feedback},
        {"mix alone", mix},
        {"cross-feed alone", cross},
        {"low-pass alone", lowPass},
        {"the right channel's high-pass alone", rightTone},
        {"every fast value, delay resting", feedback | cross | mix | lowPass | highPass},
        {"delay alone", delay},
        {"delay clamped by narrowed limits, feedback moving", delay | feedback | narrowLimits},
        {"everything, retargeted", delay | feedback | cross | mix | lowPass | highPass | rightTone | retarget},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StereoDelayLine fast, plain;
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        std::uniform_int_distribution<int> blockLength (1, 700);
        for (auto* d : {&fast, &plain})
        {
            settle (*d, 3000.0f, 0.7f, 0.3f, 0.6f);
            d->setLowPassFrequency (0.2f);
            d->setHighPassFrequency (0.001f);
            for (auto* f : {&d->lowPassLeft, &d->lowPassRight})
                f->coefficient = f->targetCoefficient.load();
            for (auto* f : {&d->highPassLeft, &d->highPassRight})
                f->coefficient = f->targetCoefficient.load();
        }

        auto moveTargets = [&] (bool toCurrent)
        {
            const float u = unit (rng);
            for (auto* d : {&fast, &plain})
            {
                if (c.moves & delay)
                    d->setDelay (toCurrent ? d->currentDelay : 2990.0f + 20.0f * u);
                if (c.moves & feedback)
                    d->setFeedback (toCurrent ? d->currentFeedback : 0.01f + 0.05f * u);
                if (c.moves & cross)
                    d->setCross (toCurrent ? d->currentCross : 0.06f * u);
                if (c.moves & mix)
                    d->setMix (toCurrent ? d->currentMix : 0.06f * u);
                if (c.moves & lowPass)
                    d->setLowPassFrequency (0.45f + 0.05f * u);
                if (c.moves & highPass)
                    d->setHighPassFrequency (0.45f + 0.05f * u);
                if (c.moves & rightTone)
                    d->highPassRight.targetCoefficient = toCurrent ? d->highPassRight.coefficient : 0.02f + 0.04f * u;
                if (c.moves & narrowLimits)
                {
                    d->setDelay (5000.0f);
                    d->minDelay = 100;
                    d->maxDelay = 3005;
                }
            }
        };
        moveTargets (false);

        std::vector<float> inL (700), inR (700), outFastL (700), outFastR (700), outPlainL (700), outPlainR (700);
        for (int compared = 0, block = 0; compared < 200000; ++block)
        {
            if ((c.moves & retarget) && block % 7 == 6)
                moveTargets (block % 21 == 20);
            const int n = blockLength (rng);
            for (int i = 0; i < n; ++i)
            {
                inL[static_cast<size_t> (i)] = unit (rng) * 2.0f - 1.0f;
                inR[static_cast<size_t> (i)] = unit (rng) * 2.0f - 1.0f;
            }
            const float* ins[2] = {inL.data(), inR.data()};
            float* fastOuts[2] = {outFastL.data(), outFastR.data()};
            float* plainOuts[2] = {outPlainL.data(), outPlainR.data()};
            fast.processStereo (ins, fastOuts, n);
            plain.processStereoPlain (ins, plainOuts, n);
            for (int i = 0; i < n; ++i)
            {
                const auto k = static_cast<size_t> (i);
                ASSERT_TRUE (sameBits (outFastL[k], outPlainL[k]) && sameBits (outFastR[k], outPlainR[k]))
                    << "block " << block << " sample " << i;
            }
            compared += n;
        }

        for (auto [a, b] : {std::pair{fast.currentDelay, plain.currentDelay},
                            {fast.currentFeedback, plain.currentFeedback},
                            {fast.currentCross, plain.currentCross},
                            {fast.currentMix, plain.currentMix},
                            {fast.highPassLeft.coefficient, plain.highPassLeft.coefficient},
                            {fast.highPassRight.coefficient, plain.highPassRight.coefficient},
                            {fast.lowPassLeft.coefficient, plain.lowPassLeft.coefficient},
                            {fast.lowPassRight.coefficient, plain.lowPassRight.coefficient},
                            {fast.lowPassRight.state, plain.lowPassRight.state}})
            EXPECT_TRUE (sameBits (a, b)) << a << " " << b;
        EXPECT_EQ (fast.readIndex, plain.readIndex);
        if (!(c.moves & retarget))
        {
            // The fast values have snapped onto their targets.
            EXPECT_EQ (fast.currentFeedback, fast.targetFeedback.load());
            EXPECT_EQ (fast.currentCross, fast.targetCross.load());
            EXPECT_EQ (fast.currentMix, fast.targetMix.load());
            EXPECT_EQ (fast.lowPassLeft.coefficient, fast.lowPassLeft.targetCoefficient.load());
            EXPECT_EQ (fast.highPassRight.coefficient, fast.highPassRight.targetCoefficient.load());
        }
    }
}

// The framed block (balance in, output gain and limit out, done inside the engine's loops) against
// the literal order: the balance smoothed sample by sample and applied, the plain per-sample echo,
// then the output gain (stepped only while it moves, never snapped inside a block) and the limit.
// In place, as the plug-in calls it: the outputs are the inputs' channels. NaN and infinite input now
// and then.
TEST (DelayLine, FramedBlocksMatchTheLiteralOrderBitForBit)
{
    const struct
    {
        const char* name;
        bool monoInput, echoMoves, balanceMoves, gainMoves;
    } cases[] = {
        {"all at rest", false, false, false, false},
        {"balance moving", false, false, true, false},
        {"output gain moving", false, false, false, true},
        {"everything moving", false, true, true, true},
        {"echo and balance moving", false, true, true, false},
        {"echo and gain moving", false, true, false, true},
        {"echo moving, frame at rest", false, true, false, false},
        {"mono input, all at rest", true, false, false, false},
        {"mono input, everything moving", true, true, true, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StereoDelayLine framed, plain;
        std::mt19937 rng (11);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        std::uniform_int_distribution<int> blockLength (1, 700);
        for (auto* d : {&framed, &plain})
            settle (*d, 2500.0f, 0.8f, 0.4f, 0.6f);
        StereoDelayLine::Frame frame;
        frame.monoInput = c.monoInput;
        frame.balance = frame.balanceTarget = 0.3f;
        frame.gain = frame.gainTarget = 0.7f;
        float balance = frame.balance, gain = frame.gain;

        std::vector<float> inL (700), inR (700), bufL (700), bufR (700), mixL (700), mixR (700), outL (700), outR (700);
        for (int compared = 0, block = 0; compared < 150000; ++block)
        {
            if (block % 40 == 0)
            {
                if (c.echoMoves)
                {
                    const float delay = 100.0f + 4000.0f * unit (rng), feedback = unit (rng),
                                lowPass = 0.5f * unit (rng);
                    for (auto* d : {&framed, &plain})
                    {
                        d->setDelay (delay);
                        d->setFeedback (feedback);
                        d->setLowPassFrequency (lowPass);
                    }
                }
                if (c.balanceMoves)
                    frame.balanceTarget = unit (rng) * (block % 80 == 40 ? 0.05f : 1.0f);
                if (c.gainMoves)
                    frame.gainTarget = 1.2f * unit (rng);
            }
            // The plug-in's rule for the gain: it snaps only between blocks, and moves while a step
            // still changes it.
            if (!(std::fabs (frame.gain - frame.gainTarget) > 1.0e-6f))
                frame.gain = frame.gainTarget;
            const auto gainStep = [&] (float g) {
                return static_cast<float> (static_cast<double> (g) * 0.995 +
                                           static_cast<double> (frame.gainTarget) * 0.005);
            };
            frame.gainMoves = !sameBits (gainStep (frame.gain), frame.gain);
            gain = frame.gain;

            const int n = blockLength (rng);
            for (int i = 0; i < n; ++i)
            {
                const auto k = static_cast<size_t> (i);
                inL[k] = unit (rng) * 2.4f - 1.2f;
                inR[k] = unit (rng) * 2.4f - 1.2f;
                const float odd = unit (rng);
                if (odd < 0.0005f)
                    inL[k] = NAN;
                else if (odd < 0.001f)
                    inR[k] = -INFINITY;
                bufL[k] = inL[k];
                bufR[k] = inR[k];
            }

            const float* framedIns[2] = {bufL.data(), bufR.data()};
            float* framedOuts[2] = {bufL.data(), bufR.data()};
            ASSERT_TRUE (framed.processStereo (framedIns, framedOuts, n, frame));

            for (int i = 0; i < n; ++i)
            {
                const auto k = static_cast<size_t> (i);
                balance = quillon::smooth (balance, frame.balanceTarget, quillon::fastStep);
                const float a = balance <= 0.5f ? 2.0f * balance : 1.0f;
                const float cc = balance <= 0.5f ? 1.0f : 2.0f * (1.0f - balance);
                mixL[k] = c.monoInput ? cc * inL[k] : cc * inL[k] + (1.0f - a) * inR[k];
                mixR[k] = c.monoInput ? a * inL[k] : a * inR[k] + (1.0f - cc) * inL[k];
            }
            const float* plainIns[2] = {mixL.data(), mixR.data()};
            float* plainOuts[2] = {outL.data(), outR.data()};
            plain.processStereoPlain (plainIns, plainOuts, n);
            for (int i = 0; i < n; ++i)
            {
                const auto k = static_cast<size_t> (i);
                if (frame.gainMoves)
                    gain = gainStep (gain);
                const float expectedL = quillon::limitTo (outL[k] * gain, 1.0f);
                const float expectedR = quillon::limitTo (outR[k] * gain, 1.0f);
                ASSERT_TRUE (sameBits (bufL[k], expectedL) && sameBits (bufR[k], expectedR))
                    << "block " << block << " sample " << i << ": " << bufL[k] << " " << expectedL << ", " << bufR[k]
                    << " " << expectedR;
            }
            ASSERT_TRUE (sameBits (frame.balance, balance) && sameBits (frame.gain, gain)) << "block " << block;
            compared += n;
        }
    }
}

// The tone filters' flushes at rest, right at their edges: echoes of single pulses stepped ulp by ulp
// across the level where the high-cut filter's output (left) and the low-cut filter's output
// (right) flushes to zero, for coefficients across the controls' range and beyond it, with the
// host's usual floating-point mode (flush to zero, denormals as zero) and without.
TEST (DelayLine, FlushEdgesAtRestMatchThePlainOrderBitForBit)
{
    const struct
    {
        float highPass, lowPass;
    } cases[] = {
        {1.0f, 0.0f},  {0.999f, 0.1f},      {0.99738f, 0.5f}, {0.9f, 0.9f},         {0.5f, 1.0f},
        {0.1f, 0.01f}, {0.0018674f, 0.99f}, {0.0f, 0.0f},     {1.0e-30f, 1.0e-30f}, {1.0e-40f, 0.3f},
        {-0.0f, 0.5f}, {0.5f, -0.0f},       {1.5f, 0.5f},     {0.5f, -0.25f},
    };
    constexpr int steps = 81;  // pulses, one ulp apart, centred on the edge
    constexpr int spacing = 3; // each pulse's filters are back at 0 before the next
    constexpr int n = steps * spacing;
    constexpr int delay = 1000; // longer than the block: only the prepared echoes are read

    // The pulse whose high-cut output |v c| is the flush level, and the one whose low-cut output is.
    auto edge = [] (double product) { return product > 0.0 ? static_cast<float> (1.0e-5 / product) : 1.0f; };

    const unsigned int savedMode = _mm_getcsr();
    for (const unsigned int mode : {savedMode & ~0x8040u, savedMode | 0x8040u})
    {
        _mm_setcsr (mode);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::Message() << "high-pass " << c.highPass << ", low-pass " << c.lowPass
                                               << (mode & 0x8040u ? ", FTZ and DAZ" : ""));
            StereoDelayLine fast, plain;
            const double hp = c.highPass, lp = c.lowPass;
            const float highEdge = edge (std::fabs (hp));
            const float lowEdge = edge (std::fabs (hp * (1.0 - lp)));
            for (auto* d : {&fast, &plain})
            {
                settle (*d, static_cast<float> (delay), 0.0f, 0.0f, 0.5f);
                for (auto* f : {&d->highPassLeft, &d->highPassRight})
                    f->targetCoefficient = f->coefficient = c.highPass;
                for (auto* f : {&d->lowPassLeft, &d->lowPassRight})
                    f->targetCoefficient = f->coefficient = c.lowPass;
                d->writeIndex = 4321;
                // The echoes the block reads: a pulse every third sample, alternating in sign.
                for (int k = 0; k < steps; ++k)
                {
                    const auto at = static_cast<size_t> (d->writeIndex + 1 - delay + k * spacing);
                    const float sign = k % 2 == 0 ? 1.0f : -1.0f;
                    float left = highEdge, right = lowEdge;
                    for (int u = k; u < steps / 2; ++u)
                    {
                        left = std::nextafter (left, 0.0f);
                        right = std::nextafter (right, 0.0f);
                    }
                    for (int u = steps / 2; u < k; ++u)
                    {
                        left = std::nextafter (left, INFINITY);
                        right = std::nextafter (right, INFINITY);
                    }
                    d->bufferLeft[at] = sign * left;
                    d->bufferRight[at] = sign * right;
                }
            }

            std::vector<float> silence (n, 0.0f), fastL (n), fastR (n), plainL (n), plainR (n);
            const float* ins[2] = {silence.data(), silence.data()};
            float* fastOuts[2] = {fastL.data(), fastR.data()};
            float* plainOuts[2] = {plainL.data(), plainR.data()};
            fast.processStereo (ins, fastOuts, n);
            plain.processStereoPlain (ins, plainOuts, n);
            int flushedHigh = 0, flushedLow = 0;
            for (size_t i = 0; i < n; ++i)
            {
                ASSERT_TRUE (sameBits (fastL[i], plainL[i]) && sameBits (fastR[i], plainR[i]))
                    << "sample " << i << ": " << fastL[i] << " " << plainL[i] << ", " << fastR[i] << " " << plainR[i];
                if (i % spacing == 0)
                {
                    // The law: the high-cut output of the left pulse, the low-cut output of the right one.
                    const float pulse = plain.bufferLeft[static_cast<size_t> (4321 + 1 - delay) + i];
                    flushedHigh += std::fabs (pulse * c.highPass) < 1.0e-5f ? 1 : 0;
                    flushedLow += plainR[i] == 0.0f ? 1 : 0;
                }
            }
            for (auto [a, b] : {std::pair{fast.highPassLeft.previousOutput, plain.highPassLeft.previousOutput},
                                {fast.highPassRight.previousOutput, plain.highPassRight.previousOutput},
                                {fast.highPassLeft.previousInput, plain.highPassLeft.previousInput},
                                {fast.lowPassLeft.state, plain.lowPassLeft.state},
                                {fast.lowPassRight.state, plain.lowPassRight.state},
                                {fast.feedbackRight, plain.feedbackRight}})
                EXPECT_TRUE (sameBits (a, b)) << a << " " << b;
            // Within the controls' range, about half the pulses fall below each edge.
            if (c.highPass > 1.0e-3f && c.highPass <= 1.0f && c.lowPass >= 0.0f && c.lowPass < 1.0f)
            {
                for (const int flushed : {flushedHigh, flushedLow})
                {
                    EXPECT_GT (flushed, steps / 4);
                    EXPECT_LT (flushed, steps * 3 / 4);
                }
            }
        }
    }
    _mm_setcsr (savedMode);
}

TEST (DelayLine, ProcessingAllocatesNothing)
{
    {
        AllocationCounter probe;  // the counter itself sees allocations
        std::vector<float> scratch (1000, 1.0f);
        EXPECT_EQ (probe.count(), 1);
        EXPECT_EQ (scratch[999], 1.0f);
    }

    StereoDelayLine d;
    Stereo in (4096), out (4096);
    in.left[0] = 1.0f;
    const float* ins[2] = { in.left.data(), in.right.data() };
    float* outs[2] = { out.left.data(), out.right.data() };

    AllocationCounter counter;
    d.setDelay (480000.0f);
    d.setFeedback (1.1f);
    d.setCross (0.5f);
    d.setLowPassFrequency (0.1f);
    d.setHighPassFrequency (0.001f);
    for (int block = 0; block < 64; ++block)
    {
        d.processStereo (ins, outs, 4096);
        d.processMono (in.left.data(), out.left.data(), 4096);
        d.processStereoPlain (ins, outs, 333);
    }
    EXPECT_EQ (counter.count(), 0);
}
