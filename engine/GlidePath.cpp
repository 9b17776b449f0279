// The gliding path: the blocks in which at least one smoothed value still moves (a knob being
// turned, the delay gliding to a new time). Every value is stepped each sample exactly as in
// ReferenceOrder.cpp; what changes is where the values live:
// - mono: the literal loop with every smoothed value, filter state and index held in locals for the
//   block. Written through the member fields, each step would wait for a store and a reload (the
//   buffer writes may alias them), and floor would be a library call per sample;
// - stereo: the recurrences step side by side in lanes (GlideSmoothers.h), four samples ahead, and
//   the four samples then run as the rest path's groups with each sample's own settings and read
//   position. Where a moving value reaches its threshold within the four steps, they are taken again
//   exactly one by one; a position that wraps or a delay too short or too long for a group runs one
//   sample at a time.
// Each lane performs the scalar operations of the per-sample order on the same operands, so the
// output is identical bit for bit.

#include "StereoDelayLine.h"

#include "FramedPath.h"
#include "GlideSmoothers.h"
#include "Smoothing.h"
#include "StereoLanes.h"

#include <algorithm>
#include <cmath>
#include <limits>

using quillon::fastStep;
using quillon::limitTo;
using quillon::slowStep;
using quillon::engine::Io;
using quillon::engine::MixGains;
using quillon::engine::mixGains;
using quillon::engine::signalLimit;

namespace
{
// One smoothing recurrence; the target's share of the step is the same product every sample.
struct Glide
{
    Glide (float current, float t, const quillon::SmoothingStep& s)
        : value (current), target (t), targetShare (static_cast<double> (t) * s.take), keep (s.keep),
          threshold (s.threshold)
    {
    }

    inline float step() noexcept
    {
        if (std::fabs (value - target) > threshold)
            value = static_cast<float> (static_cast<double> (value) * keep + targetShare);
        else
            value = target;
        return value;
    }

    float value;
    float target;
    double targetShare;
    double keep;
    float threshold;
};

// The tone filters' coefficient recurrence (see smoothCoefficient); |c - t| and |t - c| are equal.
struct CoefficientGlide
{
    inline float step() noexcept
    {
        const float difference = target - value;
        if (std::fabs (difference) > 1.0e-6f)
            value = static_cast<float> (static_cast<double> (value) + static_cast<double> (difference) * 0.005);
        else
            value = target;
        return value;
    }

    float value;
    float target;
};

// The two filters of one channel with gliding coefficients.
struct GlidingFilters
{
    float hpIn, hpOut, lpState;
    CoefficientGlide hpC, lpC;

    inline float run (float x) noexcept
    {
        const float hc = hpC.step();
        const float lc = lpC.step();
        const float h = (x - hpIn + hpOut) * hc;
        hpIn = x;
        hpOut = std::fabs (h) < 0.00001f ? 0.0f : h;
        const float l = (1.0f - lc) * hpOut + lc * lpState;
        lpState = std::fabs (l) < 0.00001f ? 0.0f : l;
        return lpState;
    }
};

GlidingFilters loadGliding (const OnePoleHighPass& hp, const OnePoleLowPass& lp, float hpTarget,
                            float lpTarget) noexcept
{
    return {hp.previousInput, hp.previousOutput, lp.state, {hp.coefficient, hpTarget}, {lp.coefficient, lpTarget}};
}

void storeFilters (const GlidingFilters& f, OnePoleHighPass& hp, OnePoleLowPass& lp) noexcept
{
    hp.previousInput = f.hpIn;
    hp.previousOutput = f.hpOut;
    hp.coefficient = f.hpC.value;
    lp.state = f.lpState;
    lp.coefficient = f.lpC.value;
}
} // namespace

namespace quillon::engine
{
namespace
{
struct GlideSteps
{
    Smoothed v0, v1, v2, v3;
};

// Copies a step's values to memory and keeps the originals in registers: the next step must not
// wait for a store and a reload of its input. (The empty asm tells GCC the register values changed
// after the copy, so it cannot read them back from it.)
template <Io io> QUILLON_ALWAYS_INLINE void keep (Smoothed& copy, Smoothed& v) noexcept
{
    store (reinterpret_cast<float*> (&copy.settingsLow), v.settingsLow);
    store (reinterpret_cast<float*> (&copy.settingsHigh), v.settingsHigh);
    store (reinterpret_cast<float*> (&copy.toneLow), v.toneLow);
    store (reinterpret_cast<float*> (&copy.toneHigh), v.toneHigh);
    if constexpr (io != Io::echo)
        store (reinterpret_cast<float*> (&copy.frame), v.frame);
#if QUILLON_SSE2_LANES && defined(__GNUC__)
    __asm__("" : "+x"(v.settingsLow), "+x"(v.settingsHigh), "+x"(v.toneLow), "+x"(v.toneHigh));
    if constexpr (io != Io::echo)
        __asm__("" : "+x"(v.frame));
#endif
}

// A moving value reached its threshold in the group: step the group again exactly.
template <bool clampDelay, Io io>
QUILLON_NOINLINE void exactSteps (SmootherWeights& z, Smoothed& v, GlideSteps& g) noexcept
{
    exactStep<clampDelay, io> (z, v);
    g.v0 = v;
    exactStep<clampDelay, io> (z, v);
    g.v1 = v;
    exactStep<clampDelay, io> (z, v);
    g.v2 = v;
    exactStep<clampDelay, io> (z, v);
    g.v3 = v;
}

// One sample the plain way (a position wraps, or the delay is too short or too long for groups).
template <bool clampDelay, Io io>
QUILLON_NOINLINE void glideSample (const LaneConstants& k, SmootherWeights& z, Smoothed& v, StereoLoop& loop,
                                   const float* inL, const float* inR, float* outL, float* outR) noexcept
{
    exactStep<clampDelay, io> (z, v);
    alignas (16) float s[4], f[4];
    store (s, settingsOf (v));
    store (f, v.frame);
    const int whole = static_cast<int> (s[2]);
    const float frac = s[2] - static_cast<float> (whole);
    const MixGains g = mixGains (s[3]);
    const Floats x = splat (s[0]);
    const Floats fr = splat (frac);
    const SampleSettings settings{x,
                                  sub (k.one, x),
                                  splat (s[1]),
                                  fr,
                                  sub (k.one, fr),
                                  splat (g.dry),
                                  splat (g.wet),
                                  v.toneLow,
                                  v.toneHigh,
                                  sub (k.one, v.toneHigh),
                                  whole};
    frameSample<io> (k, settings, loop, inL, inR, outL, outR, f[0], f[1]);
}

// Four gliding samples, as the groups at rest, with each sample's own settings and read position.
template <Io io>
QUILLON_ALWAYS_INLINE void glideGroup (const LaneConstants& k, const GlideSteps& g, StereoLoop& loop, int w,
                                       const float* inL, const float* inR, float* outL, float* outR) noexcept
{
    // Sample by sample to setting by setting.
    const Floats xg01 = interleaveLow (g.v0.settingsLow, g.v1.settingsLow);
    const Floats xg23 = interleaveLow (g.v2.settingsLow, g.v3.settingsLow);
    const Floats dm01 = interleaveLow (g.v0.settingsHigh, g.v1.settingsHigh);
    const Floats dm23 = interleaveLow (g.v2.settingsHigh, g.v3.settingsHigh);
    const Floats cross = lowHalves (xg01, xg23);
    const Floats gain = highHalves (xg01, xg23);
    const Floats delay = lowHalves (dm01, dm23);
    const Floats mix = highHalves (dm01, dm23);

    FrameGains f{};
    if constexpr (io != Io::echo)
    {
        const Floats bg01 = interleaveLow (g.v0.frame, g.v1.frame);
        const Floats bg23 = interleaveLow (g.v2.frame, g.v3.frame);
        f = frameGains (k, lowHalves (bg01, bg23), highHalves (bg01, bg23));
    }
    Floats inLeft, inRight;
    loadInputs<io> (k, f, inL, inR, inLeft, inRight);

    // The whole delays are at least 4 here, so truncation is the floor.
    const Ints whole = truncate (delay);
    const Floats frac = sub (delay, toFloats (whole));
    const Floats notFrac = sub (k.one, frac);

    const int length = loop.length;
    const float* const left = loop.left;
    const float* const rightBuffer = loop.right;
    Floats atL, beforeL, atR, beforeR;
    int r = w - firstInt (whole);
    r += r < 0 ? length : 0;
    const bool oneWhole = allEqual (whole);
    if (oneWhole && r >= 1 && r + 3 < length)
    {
        // One whole delay for the group: the read positions follow each other.
        atL = load (left + r);
        beforeL = load (left + r - 1);
        atR = load (rightBuffer + r);
        beforeR = load (rightBuffer + r - 1);
        loop.r = r + 3;
    }
    else
    {
        alignas (16) int wholes[4];
        store (wholes, whole);
        int at[4], before[4];
        for (int q = 0; q < 4; ++q)
        {
            int p = w + q - wholes[q];
            p += p < 0 ? length : 0;
            at[q] = p;
            before[q] = p == 0 ? length - 1 : p - 1;
        }
        atL = make (left[at[0]], left[at[1]], left[at[2]], left[at[3]]);
        beforeL = make (left[before[0]], left[before[1]], left[before[2]], left[before[3]]);
        atR = make (rightBuffer[at[0]], rightBuffer[at[1]], rightBuffer[at[2]], rightBuffer[at[3]]);
        beforeR = make (rightBuffer[before[0]], rightBuffer[before[1]], rightBuffer[before[2]],
                               rightBuffer[before[3]]);
        loop.r = at[3];
    }
    const Floats echoL = add (mul (notFrac, atL), mul (frac, beforeL));
    const Floats echoR = add (mul (notFrac, atR), mul (frac, beforeR));
    const Pairs echo = toPairs (echoL, echoR);

    const Floats last = loop.feedback;
    const Floats f0 = filterPair (k, loop, echo.p0, g.v0.toneLow, g.v0.toneHigh, sub (k.one, g.v0.toneHigh));
    const Floats f1 = filterPair (k, loop, echo.p1, g.v1.toneLow, g.v1.toneHigh, sub (k.one, g.v1.toneHigh));
    const Floats f2 = filterPair (k, loop, echo.p2, g.v2.toneLow, g.v2.toneHigh, sub (k.one, g.v2.toneHigh));
    const Floats f3 = filterPair (k, loop, echo.p3, g.v3.toneLow, g.v3.toneHigh, sub (k.one, g.v3.toneHigh));
    loop.feedback = f3;

    Floats fbL, fbR, previousL, previousR;
    fromPairs (f0, f1, f2, f3, fbL, fbR);
    fromPairs (last, f0, f1, f2, previousL, previousR);

    const Floats notCross = sub (k.one, cross);
    const Floats ownL = add (previousL, inLeft);
    const Floats ownR = add (inRight, previousR);
    store (loop.left + w,
                   mul (k.limit (add (mul (ownL, notCross), mul (ownR, cross))), gain));
    store (loop.right + w,
                   mul (k.limit (add (mul (ownR, notCross), mul (ownL, cross))), gain));

    // The mix law, both sides computed and selected: mix <= 0.5 ? (1, 2 mix) : (2 (1 - mix), 1).
    const Floats lower = lessOrEqual (mix, splat (0.5f));
    const Floats two = splat (2.0f);
    const Floats dry = select (lower, k.one, mul (two, sub (k.one, mix)));
    const Floats wet = select (lower, mul (two, mix), k.one);
    storeOutputs<io> (f, k.limit (add (mul (dry, inLeft), mul (wet, fbL))),
                      k.limit (add (mul (dry, inRight), mul (wet, fbR))), outL, outR);
}

// The block's loop. The smoothed values and the loop state live in locals (registers); the rare
// paths get copies, so that nothing here has its address taken.
template <bool clampDelay, Io io>
void glideBlock (const LaneConstants& k, SmootherWeights& weights, Smoothed& smoothedIo, StereoLoop& loopIo,
                 bool groupsFit, const float* const inputs[2], float* const outputs[2], int n) noexcept
{
    Smoothed v = smoothedIo;
    StereoLoop loop = loopIo;
    const int length = loop.length;
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    int i = 0;
    while (i < n)
    {
        const int w = loop.w + 1 == length ? 0 : loop.w + 1;
        if (groupsFit && i + 4 <= n && w + 4 <= length)
        {
            // Groups need a whole delay of 4 to the buffer length less 5 samples and writes that do
            // not wrap within the group.
            GlideSteps g;
            bool beyond = true;
            const Smoothed before = v;
            // Without the clamp each value moves towards its target, so a value still beyond its
            // threshold before the last step was beyond it before every step.
            if constexpr (clampDelay)
                beyond = movingLanesBeyond<io> (weights, v);
            step<clampDelay, io> (weights, v);
            keep<io> (g.v0, v);
            if constexpr (clampDelay)
                beyond &= movingLanesBeyond<io> (weights, v);
            step<clampDelay, io> (weights, v);
            keep<io> (g.v1, v);
            if constexpr (clampDelay)
                beyond &= movingLanesBeyond<io> (weights, v);
            step<clampDelay, io> (weights, v);
            keep<io> (g.v2, v);
            beyond &= movingLanesBeyond<io> (weights, v);
            step<clampDelay, io> (weights, v);
            keep<io> (g.v3, v);
            if (!beyond)
            {
                Smoothed redo = before;
                GlideSteps exact;
                exactSteps<clampDelay, io> (weights, redo, exact);
                g = exact;
                v = redo;
            }
            glideGroup<io> (k, g, loop, w, inL + i, inR + i, outL + i, outR + i);
            loop.w = w + 3;
            i += 4;
            continue;
        }
        Smoothed s = v;
        StereoLoop l = loop;
        glideSample<clampDelay, io> (k, weights, s, l, inL + i, inR + i, outL + i, outR + i);
        v = s;
        loop = l;
        ++i;
    }
    smoothedIo = v;
    loopIo = loop;
}

} // namespace

template <Io io>
void glideBlocks (StereoDelayLine& d, const StereoDelayLine::Targets& t, const float* const inputs[2],
                  float* const outputs[2], int n, StereoDelayLine::Frame* frame) noexcept
{
    const float lowest = static_cast<float> (d.minDelay);
    const float highest = static_cast<float> (d.maxDelay);
    const bool clampDelay =
        !(d.currentDelay >= lowest && d.currentDelay <= highest && t.delay >= lowest && t.delay <= highest);

    const float inf = std::numeric_limits<float>::infinity();
    SmootherWeights z;
    z.settingsTarget = make (t.cross, t.feedback, t.delay, t.mix);
    z.settingsThreshold = make (fastStep.threshold, fastStep.threshold, slowStep.threshold, fastStep.threshold);
    z.toneTarget = make (t.highPassLeft, t.highPassRight, t.lowPassLeft, t.lowPassRight);
    z.toneThreshold = splat (1.0e-6f);
    z.toneTargetLow = z.toneTarget;
    z.toneTargetHigh = highHalves (z.toneTarget, z.toneTarget);
    z.fullKeepLow = doubles (fastStep.keep, fastStep.keep);
    z.fullKeepHigh = doubles (slowStep.keep, fastStep.keep);
    z.fullShareLow =
        doubles (static_cast<double> (t.cross) * fastStep.take, static_cast<double> (t.feedback) * fastStep.take);
    z.fullShareHigh =
        doubles (static_cast<double> (t.delay) * slowStep.take, static_cast<double> (t.mix) * fastStep.take);
    z.fullRate = splatDouble (0.005);
    z.delayLowest = make (lowest, -inf, -inf, -inf);
    z.delayHighest = make (highest, inf, inf, inf);

    // The frame: the balance smoothed as the engine's own values, the output gain stepped without a
    // threshold (0.995 and 0.005 are fastStep's weights).
    const StereoDelayLine::Frame still;
    const StereoDelayLine::Frame& fr = frame != nullptr ? *frame : still;
    z.gainMoves = fr.gainMoves;
    z.frameTarget = make (fr.balanceTarget, fr.gainTarget, 0.0f, 0.0f);
    z.frameThreshold = make (fastStep.threshold, 0.0f, 0.0f, 0.0f);
    z.frameAlways = laneMask (false, true, false, false);
    z.fullFrameKeep = splatDouble (fastStep.keep);
    z.fullFrameShare = doubles (static_cast<double> (fr.balanceTarget) * fastStep.take,
                                    static_cast<double> (fr.gainTarget) * fastStep.take);

    Smoothed v{make (d.currentCross, d.currentFeedback, 0.0f, 0.0f),
               make (d.currentDelay, d.currentMix, 0.0f, 0.0f),
               make (d.highPassLeft.coefficient, d.highPassRight.coefficient, 0.0f, 0.0f),
               make (d.lowPassLeft.coefficient, d.lowPassRight.coefficient, 0.0f, 0.0f),
               make (fr.balance, fr.gain, 0.0f, 0.0f)};
    chooseWeights (z, v);

    // Every delay of the block lies between the clamped current delay and the clamped target (each
    // step is a weighted mean of the two, rounded to the nearer float, then clamped).
    const float first = std::clamp (std::min (d.currentDelay, t.delay), lowest, highest);
    const float last = std::clamp (std::max (d.currentDelay, t.delay), lowest, highest);
    const bool groupsFit = static_cast<int> (first) >= 4 && static_cast<int> (last) <= d.bufferLength - 5;

    const LaneConstants k;
    StereoLoop loop = loadLoop (d);
    if (clampDelay)
        glideBlock<true, io> (k, z, v, loop, groupsFit, inputs, outputs, n);
    else
        glideBlock<false, io> (k, z, v, loop, groupsFit, inputs, outputs, n);
    storeLoop (d, loop);

    alignas (16) float s[4], c[4], f[4];
    store (s, settingsOf (v));
    store (c, toneOf (v));
    store (f, v.frame);
    d.currentCross = s[0];
    d.currentFeedback = s[1];
    d.currentDelay = s[2];
    d.currentMix = s[3];
    d.highPassLeft.coefficient = c[0];
    d.highPassRight.coefficient = c[1];
    d.lowPassLeft.coefficient = c[2];
    d.lowPassRight.coefficient = c[3];
    if (frame != nullptr)
    {
        frame->balance = f[0];
        frame->gain = f[1];
    }
}

template void glideBlocks<Io::stereoFrame> (StereoDelayLine&, const StereoDelayLine::Targets&, const float* const[2],
                                            float* const[2], int, StereoDelayLine::Frame*) noexcept;
template void glideBlocks<Io::monoFrame> (StereoDelayLine&, const StereoDelayLine::Targets&, const float* const[2],
                                          float* const[2], int, StereoDelayLine::Frame*) noexcept;
} // namespace quillon::engine

void StereoDelayLine::stereoGlideBlock (const Targets& t, const float* const inputs[2], float* const outputs[2],
                                        int n) noexcept
{
    if (!targetsFinite (t))
        return processStereoPlain (inputs, outputs, n);
    quillon::engine::glideBlocks<Io::echo> (*this, t, inputs, outputs, n, nullptr);
}

void StereoDelayLine::monoGlideBlock (const Targets& t, const float* input, float* output, int n) noexcept
{
    float* const left = bufferLeft.data();
    const int length = bufferLength;
    const float lowest = static_cast<float> (minDelay);
    const float highest = static_cast<float> (maxDelay);

    Glide gain (currentFeedback, t.feedback, fastStep);
    Glide delay (currentDelay, t.delay, slowStep);
    Glide mix (currentMix, t.mix, fastStep);
    GlidingFilters fl = loadGliding (highPassLeft, lowPassLeft, t.highPassLeft, t.lowPassLeft);
    float fb = feedbackLeft;
    int w = writeIndex;
    int r = readIndex;

    for (int i = 0; i < n; ++i)
    {
        const float in = input[i];
        if (++w == length)
            w = 0;
        const float g = gain.step();
        left[w] = limitTo (fb + in, signalLimit) * g;

        const float d = std::clamp (delay.step(), lowest, highest);
        delay.value = d;
        const int whole = static_cast<int> (d);
        r = w - whole;
        if (r < 0)
            r += length;
        const float frac = d - static_cast<float> (whole);
        const int before = r == 0 ? length - 1 : r - 1;
        fb = fl.run ((1.0f - frac) * left[r] + frac * left[before]);

        const MixGains m = mixGains (mix.step());
        output[i] = limitTo (m.dry * in + m.wet * fb, signalLimit);
    }

    currentFeedback = gain.value;
    currentDelay = delay.value;
    currentMix = mix.value;
    storeFilters (fl, highPassLeft, lowPassLeft);
    feedbackLeft = fb;
    writeIndex = w;
    readIndex = r;
}
