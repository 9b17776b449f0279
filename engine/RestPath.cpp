// The rest path: the blocks in which no smoothed value moves (every step would leave it unchanged,
// the usual state while nobody turns a knob). The values are then constants of the block, and the
// loop is reorganised around the one serial chain left, the two filters in the feedback loop:
// - both channels run side by side in two lanes (StereoLanes.h);
// - reading, interpolating, writing and mixing take four consecutive samples of a channel at once,
//   in groups whose reads never meet their own writes (a delay of 4 samples up to the buffer length
//   less 5), so moving the writes after the reads changes no value read;
// - with a delay of 8 or more the groups are pipelined: a group's reads and filters run before the
//   previous group's writes and outputs, which still meet none of its reads;
// - with coefficients from 0 to 1 (what the tone controls give) the filters' flush tests are moved
//   beside their multiplications, with bounds that flush exactly the same values.
// Each sample still sees the same operands in the same order as in ReferenceOrder.cpp, so the output
// is identical bit for bit; everything else (a wrapping position, a short delay, a block's tail) runs
// one sample at a time in the literal order.

#include "StereoDelayLine.h"

#include "FramedPath.h"
#include "Smoothing.h"
#include "StereoLanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using quillon::fastStep;
using quillon::limitTo;
using quillon::sameBits;
using quillon::smooth;
using quillon::engine::Io;
using quillon::engine::MixGains;
using quillon::engine::mixGains;
using quillon::engine::signalLimit;
using quillon::filterdetail::smoothCoefficient;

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

ChannelFilters loadFilters (const OnePoleHighPass& hp, const OnePoleLowPass& lp) noexcept
{
    return { hp.previousInput, hp.previousOutput, hp.coefficient, lp.state, lp.coefficient, 1.0f - lp.coefficient };
}

void storeFilters (const ChannelFilters& f, OnePoleHighPass& hp, OnePoleLowPass& lp) noexcept
{
    hp.previousInput = f.hpIn;
    hp.previousOutput = f.hpOut;
    lp.state = f.lpState;
}
} // namespace

void StereoDelayLine::monoAtRestBlock (const float* input, float* output, int n) noexcept
{
    float* const left = bufferLeft.data();
    const float gain = currentFeedback;
    const int whole = static_cast<int> (std::floor (currentDelay));
    const float frac = currentDelay - static_cast<float> (whole);
    const float oneMinusFrac = 1.0f - frac;
    const MixGains g = mixGains (currentMix);

    ChannelFilters fl = loadFilters (highPassLeft, lowPassLeft);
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

    storeFilters (fl, highPassLeft, lowPassLeft);
    feedbackLeft = fb;
}

namespace quillon::engine
{
namespace
{
// Four samples of both channels at a time. Reading, interpolating, writing and mixing work on four
// consecutive samples of one channel per register; only the two filters are serial, and they run
// one sample at a time with the channels side by side. The writes of the four samples happen after
// their reads, which is the per-sample order as long as no read of the group meets a write of the
// group: a delay of at least 4 samples, and at most the buffer length less 5 (the sample before
// the read position then lies behind the group's writes too).
struct GroupSettings
{
    Floats cross, notCross, gain, frac, notFrac, dry, wet;
};


// At rest the filter coefficients are fixed for the block, and both serial chains can be shortened
// with the same results (by about a fifth). The high-cut filter's flush test
// |s c| < level is made on s itself, against the bound below which the rounded product flushes
// (found for the block's coefficient), so that it runs beside the multiplication instead of after
// it. The low-cut filter carries c y, the product its next step adds, flushed together with y (c y
// of a flushed y is +0 for coefficients from 0 to 1), so that the multiplication runs beside the
// flush test too.
struct RestTone
{
    Floats highPass, highPassBound, lowPass, notLowPass;
};

inline float nextUp (float t) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &t, sizeof (bits));
    ++bits;
    std::memcpy (&t, &bits, sizeof (bits));
    return t;
}

inline float nextDown (float t) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &t, sizeof (bits));
    --bits;
    std::memcpy (&t, &bits, sizeof (bits));
    return t;
}

// The least t >= 0 with !(|t c| < level), for 0 <= c <= 1: the rounded product grows with t, so
// |s c| < level exactly when |s| < t (NaN compares false both ways). Worked out in the block's own
// floating-point mode.
float flushBound (float c) noexcept
{
    const float level = quillon::filterdetail::flushLevel;
    const float inf = std::numeric_limits<float>::infinity();
    if (c == 0.0f)
        return inf; // every finite product is 0; inf * 0 is NaN
    auto flushed = [c, level] (float t) { return std::fabs (t * c) < level; };
    const double guess = static_cast<double> (level) / static_cast<double> (c);
    float t = guess < static_cast<double> (std::numeric_limits<float>::max()) ? static_cast<float> (guess) : inf;
    while (flushed (t))
        t = nextUp (t);
    while (t > 0.0f && !flushed (nextDown (t)))
        t = nextDown (t);
    return t;
}

inline bool unitCoefficient (float c) noexcept
{
    return c >= 0.0f && c <= 1.0f && !std::signbit (c);
}

QUILLON_ALWAYS_INLINE Floats restFilterPair (const LaneConstants& k, const RestTone& t, StereoLoop& loop,
                                             Floats& lowPassProduct, Floats echo) noexcept
{
    const Floats s = add (sub (echo, loop.highPassIn), loop.highPassOut);
    loop.highPassIn = echo;
    const Floats small = less (magnitude (s), t.highPassBound);
    loop.highPassOut = zeroWhere (small, mul (s, t.highPass));
    const Floats l = add (mul (t.notLowPass, loop.highPassOut), lowPassProduct);
    const Floats flushed = k.flushMask (l);
    lowPassProduct = zeroWhere (flushed, mul (t.lowPass, l));
    loop.lowPassState = zeroWhere (flushed, l);
    return loop.lowPassState;
}

// The group's echoes, read and interpolated, as pairs.
QUILLON_ALWAYS_INLINE Pairs readEchoes (const GroupSettings& g, const float* readL, const float* readR) noexcept
{
    const Floats echoL =
        add (mul (g.notFrac, load (readL)), mul (g.frac, load (readL - 1)));
    const Floats echoR =
        add (mul (g.notFrac, load (readR)), mul (g.frac, load (readR - 1)));
    return toPairs (echoL, echoR);
}

// A group's echoes after the filters, with the feedback before them, for the group's second half.
struct Filtered
{
    Floats last, f0, f1, f2, f3;
};

// The first half of a group: read and interpolate the echoes, run the filters. restTone: the
// shortened chains (coefficients from 0 to 1), with lowPassProduct carried; otherwise the literal ones.
template <bool restTone>
QUILLON_ALWAYS_INLINE Filtered echoAndFilter (const LaneConstants& k, const GroupSettings& g, const RestTone& t,
                                              StereoLoop& loop, Floats& lowPassProduct, const float* readL,
                                              const float* readR) noexcept
{
    const Pairs echo = readEchoes (g, readL, readR);
    Filtered r;
    r.last = loop.feedback;
    if constexpr (restTone)
    {
        r.f0 = restFilterPair (k, t, loop, lowPassProduct, echo.p0);
        r.f1 = restFilterPair (k, t, loop, lowPassProduct, echo.p1);
        r.f2 = restFilterPair (k, t, loop, lowPassProduct, echo.p2);
        r.f3 = restFilterPair (k, t, loop, lowPassProduct, echo.p3);
    }
    else
    {
        r.f0 = filterPair (k, loop, echo.p0, t.highPass, t.lowPass, t.notLowPass);
        r.f1 = filterPair (k, loop, echo.p1, t.highPass, t.lowPass, t.notLowPass);
        r.f2 = filterPair (k, loop, echo.p2, t.highPass, t.lowPass, t.notLowPass);
        r.f3 = filterPair (k, loop, echo.p3, t.highPass, t.lowPass, t.notLowPass);
    }
    loop.feedback = r.f3;
    return r;
}

// The second half: write the buffer (input plus the previous sample's feedback, crossed, limited,
// scaled) and mix the output (before its limit). fbL and fbR are the group's feedback, previousL and
// previousR the feedback one sample earlier.
QUILLON_ALWAYS_INLINE void writeBack (const LaneConstants& k, const GroupSettings& g, Floats fbL, Floats fbR,
                                      Floats previousL, Floats previousR, float* writeL, float* writeR, Floats inLeft,
                                      Floats inRight, Floats& outLeft, Floats& outRight) noexcept
{
    const Floats ownL = add (previousL, inLeft);
    const Floats ownR = add (inRight, previousR);
    store (
        writeL, mul (k.limit (add (mul (ownL, g.notCross), mul (ownR, g.cross))), g.gain));
    store (
        writeR, mul (k.limit (add (mul (ownR, g.notCross), mul (ownL, g.cross))), g.gain));
    outLeft = add (mul (g.dry, inLeft), mul (g.wet, fbL));
    outRight = add (mul (g.dry, inRight), mul (g.wet, fbR));
}

// The two filters of both channels in one register, the low-cut filter two samples behind the
// high-cut one: lanes [high-cut L, R | low-cut L, R]. One step forms x = a + z with a = [echo
// difference | (1 - c) y of the high-cut output two samples back] and z = [last high-cut output |
// c y of the low-cut filter's last output], multiplies by [high-cut c | low-cut c] and flushes: z is
// then [this high-cut output | the next c y], and x flushed is [.. | the low-cut output].
struct PackedTone
{
    Floats coefficients, bounds, notLowPass; // notLowPass in the low lanes
};

struct PackedState
{
    Floats z1, z2, highPassIn; // z of the last two steps
};

QUILLON_ALWAYS_INLINE Floats packedStep (const PackedTone& t, PackedState& p,
                                         Floats echo) noexcept
{
    const Floats difference = sub (echo, p.highPassIn);
    p.highPassIn = echo;
    const Floats a = lowHalves (difference, mul (p.z2, t.notLowPass));
    const Floats x = add (a, p.z1);
    const Floats small = less (magnitude (x), t.bounds);
    p.z2 = p.z1;
    p.z1 = zeroWhere (small, mul (x, t.coefficients));
    return zeroWhere (small, x);
}

// Four steps' results: in the high lanes the low-cut outputs of the two samples before the group and
// of its first two.
struct Steps
{
    Floats p0, p1, p2, p3;
};

// [.. a2 a3], [.. b2 b3], .. to [a2 b2 c2 d2], [a3 b3 c3 d3]
inline void fromHighPairs (Floats a, Floats b, Floats c, Floats d, Floats& left, Floats& right) noexcept
{
    const Floats ab = highHalves (a, b);
    const Floats cd = highHalves (c, d);
    left = evenLanes (ab, cd);
    right = oddLanes (ab, cd);
}

// A group's second half with the frame: its input, buffer writes and output.
template <Io io, bool limitOnce>
QUILLON_ALWAYS_INLINE void finishGroup (const LaneConstants& k, const GroupSettings& g, const FrameGains& f, Floats fbL,
                                        Floats fbR, Floats previousL, Floats previousR, const float* inL,
                                        const float* inR, float* writeL, float* writeR, float* outL,
                                        float* outR) noexcept
{
    Floats inLeft, inRight, outLeft, outRight;
    loadInputs<io> (k, f, inL, inR, inLeft, inRight);
    writeBack (k, g, fbL, fbR, previousL, previousR, writeL, writeR, inLeft, inRight, outLeft, outRight);
    storeMixes<io, limitOnce> (k, f, outLeft, outRight, outL, outR);
}

template <Io io, bool limitOnce>
QUILLON_ALWAYS_INLINE void finishGroup (const LaneConstants& k, const GroupSettings& g, const FrameGains& f,
                                        const Filtered& r, const float* inL, const float* inR, float* writeL,
                                        float* writeR, float* outL, float* outR) noexcept
{
    Floats fbL, fbR, previousL, previousR;
    fromPairs (r.f0, r.f1, r.f2, r.f3, fbL, fbR);
    fromPairs (r.last, r.f0, r.f1, r.f2, previousL, previousR);
    finishGroup<io, limitOnce> (k, g, f, fbL, fbR, previousL, previousR, inL, inR, writeL, writeR, outL, outR);
}

// The group before's second half from packed steps: its outputs come from its own last three steps
// and this group's first two.
template <Io io, bool limitOnce>
QUILLON_ALWAYS_INLINE void finishGroup (const LaneConstants& k, const GroupSettings& g, const FrameGains& f,
                                        const Steps& before, Floats p0, Floats p1, const float* inL, const float* inR,
                                        float* writeL, float* writeR, float* outL, float* outR) noexcept
{
    Floats fbL, fbR, previousL, previousR;
    fromHighPairs (before.p2, before.p3, p0, p1, fbL, fbR);
    fromHighPairs (before.p1, before.p2, before.p3, p0, previousL, previousR);
    finishGroup<io, limitOnce> (k, g, f, fbL, fbR, previousL, previousR, inL, inR, writeL, writeR, outL, outR);
}

// A run of len samples (a multiple of 4, at least 4) in pipelined groups, with the literal filters.
template <Io io, bool limitOnce>
QUILLON_ALWAYS_INLINE void pipelinedGroups (const LaneConstants& k, const GroupSettings& g, const FrameGains& f,
                                            const RestTone& tone, StereoLoop& loop, const float* readL,
                                            const float* readR, float* writeL, float* writeR, const float* inL,
                                            const float* inR, float* outL, float* outR, int len) noexcept
{
    Floats unused = zeros();
    Filtered previous = echoAndFilter<false> (k, g, tone, loop, unused, readL, readR);
    int j = 4;
    for (; j < len; j += 4)
    {
        const Filtered current = echoAndFilter<false> (k, g, tone, loop, unused, readL + j, readR + j);
        finishGroup<io, limitOnce> (k, g, f, previous, inL + j - 4, inR + j - 4, writeL + j - 4, writeR + j - 4,
                                    outL + j - 4, outR + j - 4);
        previous = current;
    }
    finishGroup<io, limitOnce> (k, g, f, previous, inL + j - 4, inR + j - 4, writeL + j - 4, writeR + j - 4,
                                outL + j - 4, outR + j - 4);
}

// The same with the packed filters (coefficients from 0 to 1). The low-cut lanes run two samples
// behind, so a group's outputs are complete after the next group's first two steps, and two more
// steps of the low-cut lanes end the run.
template <Io io, bool limitOnce>
QUILLON_ALWAYS_INLINE void packedGroups (const LaneConstants& k, const GroupSettings& g, const FrameGains& f,
                                         const RestTone& tone, StereoLoop& loop, const float* readL, const float* readR,
                                         float* writeL, float* writeR, const float* inL, const float* inR, float* outL,
                                         float* outR, int len) noexcept
{
    const PackedTone packed{lowHalves (tone.highPass, tone.lowPass),
                            lowHalves (tone.highPassBound, k.flushLevel), tone.notLowPass};

    // Two steps from the loop's state (the low-cut lanes are not in use yet), then c y of the last
    // low-cut output comes into z for the low-cut lanes' first step.
    PackedState p{lowHalves (loop.highPassOut, zeros()), zeros(), loop.highPassIn};
    Steps before;
    before.p1 = lowHalves (loop.lowPassState, loop.lowPassState);
    {
        const Pairs e = readEchoes (g, readL, readR);
        before.p0 = packedStep (packed, p, e.p0);
        packedStep (packed, p, e.p1);
        p.z1 = lowHalves (p.z1, mul (tone.lowPass, loop.lowPassState));
        before.p2 = packedStep (packed, p, e.p2);
        before.p3 = packedStep (packed, p, e.p3);
    }
    int j = 4;
    for (; j < len; j += 4)
    {
        const Pairs e = readEchoes (g, readL + j, readR + j);
        Steps now;
        now.p0 = packedStep (packed, p, e.p0);
        now.p1 = packedStep (packed, p, e.p1);
        now.p2 = packedStep (packed, p, e.p2);
        now.p3 = packedStep (packed, p, e.p3);
        finishGroup<io, limitOnce> (k, g, f, before, now.p0, now.p1, inL + j - 4, inR + j - 4, writeL + j - 4,
                                    writeR + j - 4, outL + j - 4, outR + j - 4);
        before = now;
    }

    // The low-cut lanes' last two steps; the high-cut lanes' state is kept from before them.
    const Floats highPassOut = p.z1;
    const Floats highPassIn = p.highPassIn;
    const Floats last0 = packedStep (packed, p, highPassIn);
    const Floats last1 = packedStep (packed, p, highPassIn);
    finishGroup<io, limitOnce> (k, g, f, before, last0, last1, inL + j - 4, inR + j - 4, writeL + j - 4, writeR + j - 4,
                                outL + j - 4, outR + j - 4);
    loop.highPassIn = highPassIn;
    loop.highPassOut = highPassOut;
    loop.lowPassState = highHalves (last1, last1);
    loop.feedback = loop.lowPassState;
}

// Where the delay is at least 8 samples, the groups are pipelined: a group's echoes are read and
// filtered before the previous group's buffer writes and outputs, which need the filters' last
// results. Its reads then come before the previous group's writes, which keeps the per-sample order
// as long as they never meet (a delay of 8 or more). In the loop's order each group's serial filter
// chain is followed by work that does not wait for it, so the two overlap. With coefficients from 0
// to 1 the filters run packed (packedGroups), else in the literal order (pipelinedGroups); shorter
// delays take the groups one after another.
template <Io io, bool restTone, bool limitOnce>
void restBlockWith (StereoDelayLine& d, const float* const inputs[2], float* const outputs[2], int n, float balance,
                    float outputGain) noexcept
{
    const LaneConstants k;
    StereoLoop loop = loadLoop (d);

    const int whole = static_cast<int> (d.currentDelay);
    const float frac = d.currentDelay - static_cast<float> (whole);
    const MixGains mg = mixGains (d.currentMix);
    const Floats lowPass = pair (d.lowPassLeft.coefficient, d.lowPassRight.coefficient);
    const SampleSettings s{splat (d.currentCross),
                           splat (1.0f - d.currentCross),
                           splat (d.currentFeedback),
                           splat (frac),
                           splat (1.0f - frac),
                           splat (mg.dry),
                           splat (mg.wet),
                           pair (d.highPassLeft.coefficient, d.highPassRight.coefficient),
                           lowPass,
                           sub (k.one, lowPass),
                           whole};
    const GroupSettings g { s.cross, s.notCross, s.gain, s.frac, s.notFrac, s.dry, s.wet };
    const quillon::BalanceGains b = quillon::balanceGains (balance);
    const FrameGains f{splat (b.a), splat (b.c), splat (outputGain)};
    RestTone tone{s.highPass, zeros(), s.lowPass, s.notLowPass};
    if constexpr (restTone)
        tone.highPassBound = pair (flushBound (d.highPassLeft.coefficient), flushBound (d.highPassRight.coefficient));

    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    const int length = d.bufferLength;
    const bool groups = whole >= 4 && whole <= length - 5;
    const bool pipelined = whole >= 8 && whole <= length - 5;

    int i = 0;
    while (i < n)
    {
        const int w = loop.w + 1 == length ? 0 : loop.w + 1;
        int r = w - whole;
        if (r < 0)
            r += length;

        // Groups of four where neither position wraps; the rest one sample at a time.
        const int len = std::min ({ n - i, length - w, length - r }) & ~3;
        if (!groups || r == 0 || len == 0)
        {
            frameSample<io> (k, s, loop, inL + i, inR + i, outL + i, outR + i, balance, outputGain);
            ++i;
            continue;
        }

        const float* readL = loop.left + r;
        const float* readR = loop.right + r;
        float* writeL = loop.left + w;
        float* writeR = loop.right + w;
        if (pipelined)
        {
            if constexpr (restTone)
                packedGroups<io, limitOnce> (k, g, f, tone, loop, readL, readR, writeL, writeR, inL + i, inR + i,
                                             outL + i, outR + i, len);
            else
                pipelinedGroups<io, limitOnce> (k, g, f, tone, loop, readL, readR, writeL, writeR, inL + i, inR + i,
                                                outL + i, outR + i, len);
        }
        else
        {
            Floats lowPassProduct = mul (tone.lowPass, loop.lowPassState);
            for (int j = 0; j < len; j += 4)
                finishGroup<io, limitOnce> (
                    k, g, f, echoAndFilter<restTone> (k, g, tone, loop, lowPassProduct, readL + j, readR + j),
                    inL + i + j, inR + i + j, writeL + j, writeR + j, outL + i + j, outR + i + j);
        }
        loop.w = w + len - 1;
        loop.r = r + len - 1;
        i += len;
    }

    storeLoop (d, loop);
}
} // namespace

// The shortened filter chains need coefficients from 0 to 1, as the tone controls give.
template <Io io>
void restBlock (StereoDelayLine& d, const float* const inputs[2], float* const outputs[2], int n, float balance,
                float outputGain) noexcept
{
    const bool unit = unitCoefficient (d.highPassLeft.coefficient) && unitCoefficient (d.highPassRight.coefficient) &&
                      unitCoefficient (d.lowPassLeft.coefficient) && unitCoefficient (d.lowPassRight.coefficient);
    if constexpr (io != Io::echo)
    {
        if (outputGain >= 0.5f)
        {
            if (unit)
                restBlockWith<io, true, true> (d, inputs, outputs, n, balance, outputGain);
            else
                restBlockWith<io, false, true> (d, inputs, outputs, n, balance, outputGain);
            return;
        }
    }
    if (unit)
        restBlockWith<io, true, false> (d, inputs, outputs, n, balance, outputGain);
    else
        restBlockWith<io, false, false> (d, inputs, outputs, n, balance, outputGain);
}

template void restBlock<Io::stereoFrame> (StereoDelayLine&, const float* const[2], float* const[2], int, float,
                                          float) noexcept;
template void restBlock<Io::monoFrame> (StereoDelayLine&, const float* const[2], float* const[2], int, float,
                                        float) noexcept;
} // namespace quillon::engine

void StereoDelayLine::stereoAtRestBlock (const float* const inputs[2], float* const outputs[2], int n) noexcept
{
    quillon::engine::restBlock<Io::echo> (*this, inputs, outputs, n, 0.5f, 1.0f);
}
