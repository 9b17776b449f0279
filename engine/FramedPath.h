#pragma once

#include "Balance.h"
#include "Smoothing.h"
#include "StereoLanes.h"

// The framed path: what the plug-in's block path does around the echo (StereoDelayLine::Frame), done
// inside the engine's own loops, where the serial filter chain leaves the arithmetic units idle: the
// balance that mixes the host's input into the echo's input, and the output gain with the limit to
// +-1. The rest and gliding paths are templates on Io and call these helpers at the points where
// the block path would read its input and write its output, so each sample goes through the same
// operations in the same order as the balance, the engine and the gain-and-limit one after another
// (the block path's own loops), and the framed block is bit-identical to them. Io::echo is the
// engine alone.
namespace quillon::engine
{
enum class Io
{
    echo,
    stereoFrame,
    monoFrame
};

// The rest path (RestPath.cpp): every smoothed value of the block is at its target.
template <Io io>
void restBlock (StereoDelayLine& d, const float* const inputs[2], float* const outputs[2], int n, float balance,
                float outputGain) noexcept;

// The gliding path (GlidePath.cpp): at least one value still moves. frame is null for Io::echo.
template <Io io>
void glideBlocks (StereoDelayLine& d, const StereoDelayLine::Targets& t, const float* const inputs[2],
                  float* const outputs[2], int n, StereoDelayLine::Frame* frame) noexcept;

// The balance law's gains and the output gain, four consecutive samples per register.
struct FrameGains
{
    Floats a, c, gain;
};

// a = b <= 0.5 ? 2 b : 1, c = b <= 0.5 ? 1 : 2 (1 - b), both sides computed and selected.
QUILLON_ALWAYS_INLINE FrameGains frameGains (const LaneConstants& k, Floats balance, Floats gain) noexcept
{
    const Floats two = splat (2.0f);
    const Floats lower = lessOrEqual (balance, splat (0.5f));
    return { select (lower, mul (two, balance), k.one), select (lower, k.one, mul (two, sub (k.one, balance))),
             gain };
}

template <Io io>
QUILLON_ALWAYS_INLINE void loadInputs (const LaneConstants& k, const FrameGains& f, const float* inL, const float* inR,
                                       Floats& left, Floats& right) noexcept
{
    if constexpr (io == Io::echo)
    {
        left = load (inL);
        right = load (inR);
    }
    else if constexpr (io == Io::stereoFrame)
    {
        const Floats l = load (inL);
        const Floats r = load (inR);
        left = add (mul (f.c, l), mul (sub (k.one, f.a), r));
        right = add (mul (f.a, r), mul (sub (k.one, f.c), l));
    }
    else
    {
        const Floats x = load (inL);
        left = mul (f.c, x);
        right = mul (f.a, x);
    }
}

// limitTo (x * gain, 1), the block path's last step. x comes out of the engine's own limit (never
// NaN, at most 2) and the gain is finite (see processStereo), so the product is never NaN and the
// limit needs no NaN test.
QUILLON_ALWAYS_INLINE Floats gainAndLimit (Floats x, Floats gain) noexcept
{
    return minimum (maximum (mul (x, gain), splat (-1.0f)), splat (1.0f));
}

template <Io io>
QUILLON_ALWAYS_INLINE void storeOutputs (const FrameGains& f, Floats left, Floats right, float* outL,
                                         float* outR) noexcept
{
    if constexpr (io != Io::echo)
    {
        left = gainAndLimit (left, f.gain);
        right = gainAndLimit (right, f.gain);
    }
    store (outL, left);
    store (outR, right);
}

// A group's mixed outputs to the output: the engine's limit to +-2, then for a framed block the
// output gain and the limit to +-1. With an output gain of at least 0.5 the first limit changes
// nothing the second would not (whatever lies beyond +-2 ends at +-1 either way), so one limit does.
template <Io io, bool limitOnce>
QUILLON_ALWAYS_INLINE void storeMixes (const LaneConstants& k, const FrameGains& f, Floats left, Floats right,
                                       float* outL, float* outR) noexcept
{
    if constexpr (io != Io::echo && limitOnce)
    {
        const Floats low = splat (-1.0f);
        const Floats high = splat (1.0f);
        const Floats numberL = keepWhere (equal (left, left), left);
        const Floats numberR = keepWhere (equal (right, right), right);
        store (outL, minimum (maximum (mul (numberL, f.gain), low), high));
        store (outR, minimum (maximum (mul (numberR, f.gain), low), high));
    }
    else
        storeOutputs<io> (f, k.limit (left), k.limit (right), outL, outR);
}

// One sample with the frame: the balance law of this sample's balance, and its output gain.
template <Io io>
QUILLON_ALWAYS_INLINE void frameSample (const LaneConstants& k, const SampleSettings& s, StereoLoop& loop,
                                        const float* inL, const float* inR, float* outL, float* outR, float balance,
                                        float gain) noexcept
{
    if constexpr (io == Io::echo)
    {
        loop.sample (k, s, inL, inR, outL, outR);
    }
    else
    {
        const quillon::BalanceGains b = quillon::balanceGains (balance);
        float in[2], out[2];
        if constexpr (io == Io::stereoFrame)
        {
            in[0] = b.c * *inL + (1.0f - b.a) * *inR;
            in[1] = b.a * *inR + (1.0f - b.c) * *inL;
        }
        else
        {
            in[0] = b.c * *inL;
            in[1] = b.a * *inL;
        }
        loop.sample (k, s, in, in + 1, out, out + 1);
        *outL = limitTo (out[0] * gain, 1.0f);
        *outR = limitTo (out[1] * gain, 1.0f);
    }
}
} // namespace quillon::engine
