#pragma once

#include "FramedPath.h"
#include "StereoLanes.h"

// The gliding path's smoothed values (see GlidePath.cpp), stepped in lanes.
namespace quillon::engine
{
// The smoothing recurrences of the gliding path, stepped side by side, two to a register:
//   settings [cross, gain] and [delay, mix], and for a framed block [balance, output gain]: value *
//   keep + target * take in double, stored as float;
//   tone [high-pass L, high-pass R] and [low-pass L, low-pass R]: value + (target - value) * 0.005 in
//   double, stored as float (the filter pairs' layout).
// Each lane does exactly the scalar operations of the per-sample order, and a register holds just
// the lanes one double register converts, so no shuffle sits in the serial chains. A lane whose value
// equals its target steps with weights that give it back unchanged (keep 1 and share -0, or rate
// -0), so resting and moving lanes share one formula and no selection sits in the chains either. A
// moving lane reaching its threshold is copied to its target instead: the fast steps only check that
// no moving lane did so in the group, and a group in which one did is stepped again exactly. The
// output gain never snaps inside a block: it steps whenever the frame says it moves.
struct Smoothed
{
    Floats settingsLow, settingsHigh, toneLow, toneHigh, frame; // two lanes each (the upper two unused)
};

struct SmootherWeights
{
    Floats settingsTarget, settingsThreshold, toneTarget, toneThreshold, frameTarget, frameThreshold;
    Floats toneTargetLow, toneTargetHigh;
    Floats frameAlways; // lanes that step whatever their distance (the output gain)
    Doubles keepLow, keepHigh, shareLow, shareHigh, rateLow, rateHigh, frameKeep, frameShare; // in use
    Doubles fullKeepLow, fullKeepHigh, fullShareLow, fullShareHigh, fullRate, fullFrameKeep, fullFrameShare;
    Floats delayLowest, delayHighest; // the delay limits in its lane of [delay, mix]; infinities elsewhere
    // Lane bits of values that differ from their targets (settings and tone in the four-lane order);
    // for the frame, the balance when it differs and the output gain when it moves.
    int movingSettings, movingTone, movingFrame;
    bool gainMoves;
};

QUILLON_ALWAYS_INLINE Floats settingsOf (const Smoothed& v) noexcept
{
    return lowHalves (v.settingsLow, v.settingsHigh);
}

QUILLON_ALWAYS_INLINE Floats toneOf (const Smoothed& v) noexcept
{
    return lowHalves (v.toneLow, v.toneHigh);
}

// Lane bits of a and b whose bits differ.
inline int differing (Floats a, Floats b) noexcept
{
    return laneBits (sameBits (a, b)) ^ 15;
}

// Whether each moving lane is still beyond its threshold, the per-sample order's condition for
// taking a step.
template <Io io> QUILLON_ALWAYS_INLINE bool movingLanesBeyond (const SmootherWeights& z, const Smoothed& v) noexcept
{
    const int s =
        laneBits (greater (magnitude (sub (settingsOf (v), z.settingsTarget)), z.settingsThreshold));
    const int c = laneBits (greater (magnitude (sub (z.toneTarget, toneOf (v))), z.toneThreshold));
    bool beyond = (s & z.movingSettings) == z.movingSettings && (c & z.movingTone) == z.movingTone;
    if constexpr (io != Io::echo)
    {
        const int f = laneBits (either (
            greater (magnitude (sub (v.frame, z.frameTarget)), z.frameThreshold), z.frameAlways));
        beyond = beyond && (f & z.movingFrame) == z.movingFrame;
    }
    return beyond;
}

// std::clamp (delay, lowest, highest) on the delay lane, with std::clamp's comparisons.
template <bool clampDelay>
QUILLON_ALWAYS_INLINE Floats limitDelay (const SmootherWeights& z, Floats delayAndMix) noexcept
{
    if constexpr (clampDelay)
        return minimum (z.delayHighest, maximum (z.delayLowest, delayAndMix));
    else
        return delayAndMix;
}

QUILLON_ALWAYS_INLINE Floats settingsFormula (Floats v, Doubles keep, Doubles share) noexcept
{
    return narrow (add (mul (widen (v), keep), share));
}

QUILLON_ALWAYS_INLINE Floats toneFormula (Floats v, Floats difference, Doubles rate) noexcept
{
    return narrow (add (widen (v), mul (widen (difference), rate)));
}

// One step with the weights in use.
template <bool clampDelay, Io io> QUILLON_ALWAYS_INLINE void step (const SmootherWeights& z, Smoothed& v) noexcept
{
    v.settingsLow = settingsFormula (v.settingsLow, z.keepLow, z.shareLow);
    v.settingsHigh = limitDelay<clampDelay> (z, settingsFormula (v.settingsHigh, z.keepHigh, z.shareHigh));
    v.toneLow = toneFormula (v.toneLow, sub (z.toneTargetLow, v.toneLow), z.rateLow);
    v.toneHigh = toneFormula (v.toneHigh, sub (z.toneTargetHigh, v.toneHigh), z.rateHigh);
    if constexpr (io != Io::echo)
        v.frame = settingsFormula (v.frame, z.frameKeep, z.frameShare);
}

// Resting pair (value equal to target, or an output gain that does not move) get the weights that
// keep them unchanged.
inline void chooseWeights (SmootherWeights& z, const Smoothed& v) noexcept
{
    z.movingSettings = differing (settingsOf (v), z.settingsTarget);
    z.movingTone = differing (toneOf (v), z.toneTarget);
    z.movingFrame = (differing (v.frame, z.frameTarget) & 1) | (z.gainMoves ? 2 : 0);
    const Doubles one = splatDouble (1.0);
    const Doubles negativeZero = splatDouble (-0.0);
    auto pick = [] (int bits, int lane, Doubles moving, Doubles resting)
    {
        const Doubles low = (bits >> lane) & 1 ? moving : resting;
        const Doubles high = (bits >> (lane + 1)) & 1 ? moving : resting;
        return joinDoubles (low, high);
    };
    z.keepLow = pick (z.movingSettings, 0, z.fullKeepLow, one);
    z.keepHigh = pick (z.movingSettings, 2, z.fullKeepHigh, one);
    z.shareLow = pick (z.movingSettings, 0, z.fullShareLow, negativeZero);
    z.shareHigh = pick (z.movingSettings, 2, z.fullShareHigh, negativeZero);
    z.rateLow = pick (z.movingTone, 0, z.fullRate, negativeZero);
    z.rateHigh = pick (z.movingTone, 2, z.fullRate, negativeZero);
    z.frameKeep = pick (z.movingFrame, 0, z.fullFrameKeep, one);
    z.frameShare = pick (z.movingFrame, 0, z.fullFrameShare, negativeZero);
}

// One step exactly as the per-sample order: each lane beyond its threshold takes the step, the
// others become their targets.
template <bool clampDelay, Io io> inline void exactStep (SmootherWeights& z, Smoothed& v) noexcept
{
    const Floats settings = settingsOf (v);
    const Floats beyondS = greater (magnitude (sub (settings, z.settingsTarget)), z.settingsThreshold);
    const Floats steppedS = lowHalves (settingsFormula (v.settingsLow, z.fullKeepLow, z.fullShareLow),
                                           settingsFormula (v.settingsHigh, z.fullKeepHigh, z.fullShareHigh));
    const Floats s = select (beyondS, steppedS, z.settingsTarget);
    v.settingsLow = s;
    v.settingsHigh = limitDelay<clampDelay> (z, highHalves (s, s));

    const Floats tone = toneOf (v);
    const Floats difference = sub (z.toneTarget, tone);
    const Floats beyondC = greater (magnitude (difference), z.toneThreshold);
    const Floats steppedC =
        lowHalves (toneFormula (tone, difference, z.fullRate),
                       toneFormula (highHalves (tone, tone), highHalves (difference, difference), z.fullRate));
    const Floats c = select (beyondC, steppedC, z.toneTarget);
    v.toneLow = c;
    v.toneHigh = highHalves (c, c);

    if constexpr (io != Io::echo)
    {
        // The weights in use: a resting balance equals its target, and a still output gain keeps its value.
        const Floats beyondF =
            either (greater (magnitude (sub (v.frame, z.frameTarget)), z.frameThreshold), z.frameAlways);
        v.frame = select (beyondF, settingsFormula (v.frame, z.frameKeep, z.frameShare), z.frameTarget);
    }

    if (differing (settingsOf (v), z.settingsTarget) != z.movingSettings ||
        differing (toneOf (v), z.toneTarget) != z.movingTone ||
        (io != Io::echo && (differing (v.frame, z.frameTarget) & 1) != (z.movingFrame & 1)))
        chooseWeights (z, v);
}

} // namespace quillon::engine
