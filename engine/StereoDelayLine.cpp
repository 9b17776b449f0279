#include "StereoDelayLine.h"

#include "Smoothing.h"

#include <algorithm>
#include <cmath>

using quillon::fastStep;
using quillon::limitTo;
using quillon::sameBits;
using quillon::slowStep;
using quillon::smooth;
using quillon::filterdetail::smoothCoefficient;

namespace
{
constexpr float signalLimit = 2.0f;
constexpr int chunkSize = 64;

struct MixGains
{
    float dry, wet;
};

MixGains mixGains (float mix) noexcept
{
    if (mix <= 0.5f)
        return { 1.0f, 2.0f * mix };
    return { 2.0f * (1.0f - mix), 1.0f };
}
} // namespace

// Each target is read once per block: a change made between blocks gives the same output either
// way, and a block sees one consistent value even while another thread is writing.
struct StereoDelayLine::Targets
{
    float delay, feedback, cross, mix;
    float lowPassLeft, lowPassRight, highPassLeft, highPassRight;
};

StereoDelayLine::StereoDelayLine()
    : bufferLeft (static_cast<size_t> (bufferLength), 0.0f), bufferRight (static_cast<size_t> (bufferLength), 0.0f)
{
}

void StereoDelayLine::setDelay (float samples) noexcept
{
    // A non-finite request is ignored: the target keeps its last finite value.
    if (!std::isfinite (samples))
        return;
    const float limited = std::clamp (samples, static_cast<float> (minDelay), static_cast<float> (maxDelay));
    targetDelay.store (limited, std::memory_order_relaxed);
}

void StereoDelayLine::setFeedback (float gain) noexcept
{
    if (std::isfinite (gain))
        targetFeedback.store (gain, std::memory_order_relaxed);
}

void StereoDelayLine::setCross (float amount) noexcept
{
    if (std::isfinite (amount))
        targetCross.store (std::clamp (amount, 0.0f, 1.0f), std::memory_order_relaxed);
}

void StereoDelayLine::setMix (float mix) noexcept
{
    if (std::isfinite (mix))
        targetMix.store (std::clamp (mix, 0.0f, 1.0f), std::memory_order_relaxed);
}

void StereoDelayLine::setLowPassFrequency (float f) noexcept
{
    if (!std::isfinite (f))
        return;
    const float c = quillon::filterdetail::coefficientForFrequency (f);
    lowPassLeft.targetCoefficient.store (c, std::memory_order_relaxed);
    lowPassRight.targetCoefficient.store (c, std::memory_order_relaxed);
}

void StereoDelayLine::setHighPassFrequency (float f) noexcept
{
    if (!std::isfinite (f))
        return;
    const float c = quillon::filterdetail::coefficientForFrequency (f);
    highPassLeft.targetCoefficient.store (c, std::memory_order_relaxed);
    highPassRight.targetCoefficient.store (c, std::memory_order_relaxed);
}

StereoDelayLine::Targets StereoDelayLine::readTargets() const noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    return { targetDelay.load (relaxed),
             targetFeedback.load (relaxed),
             targetCross.load (relaxed),
             targetMix.load (relaxed),
             lowPassLeft.targetCoefficient.load (relaxed),
             lowPassRight.targetCoefficient.load (relaxed),
             highPassLeft.targetCoefficient.load (relaxed),
             highPassRight.targetCoefficient.load (relaxed) };
}

float StereoDelayLine::stepDelay (float current, float target) const noexcept
{
    return std::clamp (smooth (current, target, slowStep), static_cast<float> (minDelay),
                       static_cast<float> (maxDelay));
}

//==============================================================================
// The literal per-sample order. Everything the fast paths do must match it bit for bit.

void StereoDelayLine::processStereoPlain (const float* const inputs[2], float* const outputs[2], int n) noexcept
{
    const Targets t = readTargets();
    float* const left = bufferLeft.data();
    float* const right = bufferRight.data();

    for (int i = 0; i < n; ++i)
    {
        const float inL = inputs[0][i];
        const float inR = inputs[1][i];

        currentCross = smooth (currentCross, t.cross, fastStep);

        if (++writeIndex == bufferLength)
            writeIndex = 0;

        currentFeedback = smooth (currentFeedback, t.feedback, fastStep);

        const float x = currentCross;
        const float ownLeft = feedbackLeft + inL;
        const float ownRight = inR + feedbackRight;
        left[writeIndex] = limitTo (ownLeft * (1.0f - x) + ownRight * x, signalLimit) * currentFeedback;
        right[writeIndex] = limitTo (ownRight * (1.0f - x) + ownLeft * x, signalLimit) * currentFeedback;

        currentDelay = stepDelay (currentDelay, t.delay);

        const int whole = static_cast<int> (std::floor (currentDelay));
        readIndex = writeIndex - whole;
        while (readIndex < 0)
            readIndex += bufferLength;
        const float frac = currentDelay - static_cast<float> (whole);
        const int before = readIndex == 0 ? bufferLength - 1 : readIndex - 1;

        const float echoLeft = (1.0f - frac) * left[readIndex] + frac * left[before];
        const float echoRight = (1.0f - frac) * right[readIndex] + frac * right[before];

        highPassLeft.coefficient = smoothCoefficient (highPassLeft.coefficient, t.highPassLeft);
        lowPassLeft.coefficient = smoothCoefficient (lowPassLeft.coefficient, t.lowPassLeft);
        feedbackLeft = lowPassLeft.run (highPassLeft.run (echoLeft, highPassLeft.coefficient), lowPassLeft.coefficient);

        highPassRight.coefficient = smoothCoefficient (highPassRight.coefficient, t.highPassRight);
        lowPassRight.coefficient = smoothCoefficient (lowPassRight.coefficient, t.lowPassRight);
        feedbackRight =
            lowPassRight.run (highPassRight.run (echoRight, highPassRight.coefficient), lowPassRight.coefficient);

        currentMix = smooth (currentMix, t.mix, fastStep);
        const MixGains g = mixGains (currentMix);

        outputs[0][i] = limitTo (g.dry * inL + g.wet * feedbackLeft, signalLimit);
        outputs[1][i] = limitTo (g.dry * inR + g.wet * feedbackRight, signalLimit);
    }
}

void StereoDelayLine::processMonoPlain (const float* input, float* output, int n) noexcept
{
    const Targets t = readTargets();
    float* const left = bufferLeft.data();

    for (int i = 0; i < n; ++i)
    {
        const float in = input[i];

        if (++writeIndex == bufferLength)
            writeIndex = 0;

        currentFeedback = smooth (currentFeedback, t.feedback, fastStep);
        left[writeIndex] = limitTo (feedbackLeft + in, signalLimit) * currentFeedback;

        currentDelay = stepDelay (currentDelay, t.delay);
        const int whole = static_cast<int> (std::floor (currentDelay));
        readIndex = writeIndex - whole;
        while (readIndex < 0)
            readIndex += bufferLength;
        const float frac = currentDelay - static_cast<float> (whole);
        const int before = readIndex == 0 ? bufferLength - 1 : readIndex - 1;
        const float echo = (1.0f - frac) * left[readIndex] + frac * left[before];

        highPassLeft.coefficient = smoothCoefficient (highPassLeft.coefficient, t.highPassLeft);
        lowPassLeft.coefficient = smoothCoefficient (lowPassLeft.coefficient, t.lowPassLeft);
        feedbackLeft = lowPassLeft.run (highPassLeft.run (echo, highPassLeft.coefficient), lowPassLeft.coefficient);

        currentMix = smooth (currentMix, t.mix, fastStep);
        const MixGains g = mixGains (currentMix);
        output[i] = limitTo (g.dry * in + g.wet * feedbackLeft, signalLimit);
    }
}

//==============================================================================
// At rest: every smoothing step of the block would leave its value unchanged (it was copied to the
// target, or one more step no longer moves the stored float). Since the targets are fixed for the
// block, the values then stay constant for the whole block and the loop can hoist them.

bool StereoDelayLine::monoAtRest (const Targets& t) const noexcept
{
    return sameBits (smooth (currentFeedback, t.feedback, fastStep), currentFeedback)
           && sameBits (stepDelay (currentDelay, t.delay), currentDelay)
           && sameBits (smooth (currentMix, t.mix, fastStep), currentMix)
           && sameBits (smoothCoefficient (highPassLeft.coefficient, t.highPassLeft), highPassLeft.coefficient)
           && sameBits (smoothCoefficient (lowPassLeft.coefficient, t.lowPassLeft), lowPassLeft.coefficient);
}

bool StereoDelayLine::stereoAtRest (const Targets& t) const noexcept
{
    return monoAtRest (t) && sameBits (smooth (currentCross, t.cross, fastStep), currentCross)
           && sameBits (smoothCoefficient (highPassRight.coefficient, t.highPassRight), highPassRight.coefficient)
           && sameBits (smoothCoefficient (lowPassRight.coefficient, t.lowPassRight), lowPassRight.coefficient);
}

namespace
{
// The two filters of one channel with their states held in registers for a block.
struct ChannelFilters
{
    float hpIn, hpOut, hpC, lpState, lpC, lpOneMinusC;

    inline float run (float x) noexcept
    {
        const float h = (x - hpIn + hpOut) * hpC;
        hpIn = x;
        hpOut = std::fabs (h) < 0.00001f ? 0.0f : h;
        const float l = lpOneMinusC * hpOut + lpC * lpState;
        lpState = std::fabs (l) < 0.00001f ? 0.0f : l;
        return lpState;
    }
};

ChannelFilters load (const OnePoleHighPass& hp, const OnePoleLowPass& lp) noexcept
{
    return { hp.previousInput, hp.previousOutput, hp.coefficient, lp.state, lp.coefficient, 1.0f - lp.coefficient };
}

void store (const ChannelFilters& f, OnePoleHighPass& hp, OnePoleLowPass& lp) noexcept
{
    hp.previousInput = f.hpIn;
    hp.previousOutput = f.hpOut;
    lp.state = f.lpState;
}
} // namespace

void StereoDelayLine::stereoAtRestBlock (const float* const inputs[2], float* const outputs[2], int n) noexcept
{
    float* const left = bufferLeft.data();
    float* const right = bufferRight.data();

    const float x = currentCross;
    const float oneMinusX = 1.0f - x;
    const float gain = currentFeedback;
    const int whole = static_cast<int> (std::floor (currentDelay));
    const float frac = currentDelay - static_cast<float> (whole);
    const float oneMinusFrac = 1.0f - frac;
    const MixGains g = mixGains (currentMix);

    ChannelFilters fl = load (highPassLeft, lowPassLeft);
    ChannelFilters fr = load (highPassRight, lowPassRight);

    // The echo read at a sample was written at least `whole` samples earlier, so up to `whole`
    // samples can be processed as a chunk: read and interpolate them all, run the two filter
    // recurrences (the only serial work), then write and mix them all. The first and last phases
    // vectorise; the arithmetic of each sample is exactly that of the per-sample order. At the
    // longest delays the read position meets the write position and the chunk shrinks to 1.
    const int maxChunk = std::min ({ chunkSize, whole, bufferLength - 1 - whole });

    float echoL[chunkSize], echoR[chunkSize];
    float fbL[chunkSize + 1], fbR[chunkSize + 1];
    fbL[0] = feedbackLeft;
    fbR[0] = feedbackRight;

    int i = 0;
    while (i < n)
    {
        const int w = writeIndex + 1 == bufferLength ? 0 : writeIndex + 1;
        int r = w - whole;
        if (r < 0)
            r += bufferLength;

        if (maxChunk < 1 || r == 0)
        {
            // One sample in the literal order: the write may be the sample read, or the sample
            // before the read position is at the far end of the buffer.
            const int before = r == 0 ? bufferLength - 1 : r - 1;
            const float inL = inputs[0][i];
            const float inR = inputs[1][i];
            const float ownLeft = fbL[0] + inL;
            const float ownRight = inR + fbR[0];
            left[w] = limitTo (ownLeft * oneMinusX + ownRight * x, signalLimit) * gain;
            right[w] = limitTo (ownRight * oneMinusX + ownLeft * x, signalLimit) * gain;
            fbL[0] = fl.run (oneMinusFrac * left[r] + frac * left[before]);
            fbR[0] = fr.run (oneMinusFrac * right[r] + frac * right[before]);
            outputs[0][i] = limitTo (g.dry * inL + g.wet * fbL[0], signalLimit);
            outputs[1][i] = limitTo (g.dry * inR + g.wet * fbR[0], signalLimit);
            writeIndex = w;
            readIndex = r;
            ++i;
            continue;
        }

        const int len = std::min ({ n - i, maxChunk, bufferLength - w, bufferLength - r });

        const float* readL = left + r;
        const float* readR = right + r;
        for (int k = 0; k < len; ++k)
        {
            echoL[k] = oneMinusFrac * readL[k] + frac * readL[k - 1];
            echoR[k] = oneMinusFrac * readR[k] + frac * readR[k - 1];
        }

        for (int k = 0; k < len; ++k)
        {
            fbL[k + 1] = fl.run (echoL[k]);
            fbR[k + 1] = fr.run (echoR[k]);
        }

        const float* inL = inputs[0] + i;
        const float* inR = inputs[1] + i;
        float* writeL = left + w;
        float* writeR = right + w;
        for (int k = 0; k < len; ++k)
        {
            const float ownLeft = fbL[k] + inL[k];
            const float ownRight = inR[k] + fbR[k];
            writeL[k] = limitTo (ownLeft * oneMinusX + ownRight * x, signalLimit) * gain;
            writeR[k] = limitTo (ownRight * oneMinusX + ownLeft * x, signalLimit) * gain;
        }

        float* outL = outputs[0] + i;
        float* outR = outputs[1] + i;
        for (int k = 0; k < len; ++k)
        {
            const float l = inL[k];
            const float rr = inR[k];
            outL[k] = limitTo (g.dry * l + g.wet * fbL[k + 1], signalLimit);
            outR[k] = limitTo (g.dry * rr + g.wet * fbR[k + 1], signalLimit);
        }

        fbL[0] = fbL[len];
        fbR[0] = fbR[len];
        writeIndex = w + len - 1;
        readIndex = r + len - 1;
        i += len;
    }

    store (fl, highPassLeft, lowPassLeft);
    store (fr, highPassRight, lowPassRight);
    feedbackLeft = fbL[0];
    feedbackRight = fbR[0];
}

void StereoDelayLine::monoAtRestBlock (const float* input, float* output, int n) noexcept
{
    float* const left = bufferLeft.data();
    const float gain = currentFeedback;
    const int whole = static_cast<int> (std::floor (currentDelay));
    const float frac = currentDelay - static_cast<float> (whole);
    const float oneMinusFrac = 1.0f - frac;
    const MixGains g = mixGains (currentMix);

    ChannelFilters fl = load (highPassLeft, lowPassLeft);
    float fb = feedbackLeft;

    int i = 0;
    while (i < n)
    {
        int w = writeIndex + 1 == bufferLength ? 0 : writeIndex + 1;
        int r = w - whole;
        if (r < 0)
            r += bufferLength;
        const int run = std::min (n - i, std::min (bufferLength - w, bufferLength - r));

        for (int k = 0; k < run; ++k, ++i, ++w, ++r)
        {
            const int before = r == 0 ? bufferLength - 1 : r - 1;
            const float in = input[i];
            left[w] = limitTo (fb + in, signalLimit) * gain;
            fb = fl.run (oneMinusFrac * left[r] + frac * left[before]);
            output[i] = limitTo (g.dry * in + g.wet * fb, signalLimit);
        }
        writeIndex = w - 1;
        readIndex = r - 1;
    }

    store (fl, highPassLeft, lowPassLeft);
    feedbackLeft = fb;
}

void StereoDelayLine::processStereo (const float* const inputs[2], float* const outputs[2], int n) noexcept
{
    if (n <= 0)
        return;
    if (stereoAtRest (readTargets()))
        stereoAtRestBlock (inputs, outputs, n);
    else
        processStereoPlain (inputs, outputs, n);
}

void StereoDelayLine::processMono (const float* input, float* output, int n) noexcept
{
    if (n <= 0)
        return;
    if (monoAtRest (readTargets()))
        monoAtRestBlock (input, output, n);
    else
        processMonoPlain (input, output, n);
}
