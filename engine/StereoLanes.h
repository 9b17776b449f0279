#pragma once

#include "DelayLaws.h"
#include "Lanes.h"

// The pieces the rest and gliding paths share: one stereo sample in the literal order with the two
// channels side by side in two lanes, and the rearrangements between a group of four samples per
// channel and four samples of both channels. Every lane operation acts on each lane exactly as the
// scalar operation of the per-sample order (same operands, same order, single precision), so the
// results are identical while the two channels cost one operation.

// GCC keeps the block loops' state in registers only with the small helpers inlined, and the rare
// paths out of line.
#if defined(__GNUC__)
#define QUILLON_ALWAYS_INLINE inline __attribute__ ((always_inline))
#define QUILLON_NOINLINE __attribute__ ((noinline))
#else
#define QUILLON_ALWAYS_INLINE inline
#define QUILLON_NOINLINE
#endif

namespace quillon::engine
{
using namespace quillon::lanes;

struct LaneConstants
{
    const Floats one = splat (1.0f);
    const Floats bound = splat (signalLimit);
    const Floats negativeBound = splat (-signalLimit);
    const Floats flushLevel = splat (quillon::filterdetail::flushLevel);

    // limitTo: NaN to 0 (the compare is false only for NaN), then max and min in its select order.
    inline Floats limit (Floats v) const noexcept
    {
        const Floats number = keepWhere (equal (v, v), v);
        return minimum (maximum (number, negativeBound), bound);
    }

    // All ones where |v| < level, the lanes a flush turns into 0.
    inline Floats flushMask (Floats v) const noexcept { return less (magnitude (v), flushLevel); }

    // |v| < level ? 0 : v
    inline Floats flush (Floats v) const noexcept { return zeroWhere (flushMask (v), v); }
};

// What one stereo sample needs besides the signal: either constant for a block (at rest) or one
// value per sample (gliding).
struct SampleSettings
{
    Floats cross, notCross, gain, frac, notFrac, dry, wet, highPass, lowPass, notLowPass;
    int whole;
};

// The state the per-sample loop carries, one lane per channel.
struct StereoLoop
{
    float* left;
    float* right;
    int length;
    int w, r;
    Floats feedback, highPassIn, highPassOut, lowPassState;

    // One sample in the literal order: write, read, filter, mix.
    inline void sample (const LaneConstants& k, const SampleSettings& s, const float* inL, const float* inR,
                        float* outL, float* outR) noexcept
    {
        if (++w == length)
            w = 0;

        const Floats in = pair (*inL, *inR);
        const Floats own = add (feedback, in);
        const Floats other = swapLowPair (own);
        const Floats crossed = add (mul (own, s.notCross), mul (other, s.cross));
        storePair (mul (k.limit (crossed), s.gain), left + w, right + w);

        r = w - s.whole;
        if (r < 0)
            r += length;
        const int before = r == 0 ? length - 1 : r - 1;
        const Floats echo =
            add (mul (s.notFrac, pair (left[r], right[r])), mul (s.frac, pair (left[before], right[before])));

        const Floats h = mul (add (sub (echo, highPassIn), highPassOut), s.highPass);
        highPassIn = echo;
        highPassOut = k.flush (h);
        const Floats l = add (mul (s.notLowPass, highPassOut), mul (s.lowPass, lowPassState));
        lowPassState = k.flush (l);
        feedback = lowPassState;

        storePair (k.limit (add (mul (s.dry, in), mul (s.wet, feedback))), outL, outR);
    }
};

inline StereoLoop loadLoop (StereoDelayLine& d) noexcept
{
    return { d.bufferLeft.data(),
             d.bufferRight.data(),
             d.bufferLength,
             d.writeIndex,
             d.readIndex,
             pair (d.feedbackLeft, d.feedbackRight),
             pair (d.highPassLeft.previousInput, d.highPassRight.previousInput),
             pair (d.highPassLeft.previousOutput, d.highPassRight.previousOutput),
             pair (d.lowPassLeft.state, d.lowPassRight.state) };
}

inline void storeLoop (StereoDelayLine& d, const StereoLoop& loop) noexcept
{
    float v[4][4];
    store (v[0], loop.feedback);
    store (v[1], loop.highPassIn);
    store (v[2], loop.highPassOut);
    store (v[3], loop.lowPassState);
    d.feedbackLeft = v[0][0];
    d.feedbackRight = v[0][1];
    d.highPassLeft.previousInput = v[1][0];
    d.highPassRight.previousInput = v[1][1];
    d.highPassLeft.previousOutput = v[2][0];
    d.highPassRight.previousOutput = v[2][1];
    d.lowPassLeft.state = v[3][0];
    d.lowPassRight.state = v[3][1];
    d.writeIndex = loop.w;
    d.readIndex = loop.r;
}

// Four samples of both channels, one pair [left right ..] per sample.
struct Pairs
{
    Floats p0, p1, p2, p3;
};

// [l0 l1 l2 l3], [r0 r1 r2 r3] to [l0 r0 ..], [l1 r1 ..], [l2 r2 ..], [l3 r3 ..]
inline Pairs toPairs (Floats left, Floats right) noexcept
{
    const Floats low = interleaveLow (left, right);
    const Floats high = interleaveHigh (left, right);
    return { low, highHalves (low, low), high, highHalves (high, high) };
}

// The other way round.
inline void fromPairs (Floats a, Floats b, Floats c, Floats d, Floats& left, Floats& right) noexcept
{
    const Floats ab = lowHalves (a, b);
    const Floats cd = lowHalves (c, d);
    left = evenLanes (ab, cd);
    right = oddLanes (ab, cd);
}

// Both channels' filters for one sample, in the literal order (low cut, then high cut).
QUILLON_ALWAYS_INLINE Floats filterPair (const LaneConstants& k, StereoLoop& loop, Floats echo, Floats highPass,
                                         Floats lowPass, Floats notLowPass) noexcept
{
    const Floats h = mul (add (sub (echo, loop.highPassIn), loop.highPassOut), highPass);
    loop.highPassIn = echo;
    loop.highPassOut = k.flush (h);
    const Floats l = add (mul (notLowPass, loop.highPassOut), mul (lowPass, loop.lowPassState));
    loop.lowPassState = k.flush (l);
    return loop.lowPassState;
}
} // namespace quillon::engine
