#pragma once

#include <cmath>
#include <cstring>

#include "Lanes.h"

// One-pole smoothing of a float towards a target. The step is taken in double and stored as float,
// so a glide comes to rest where one more step no longer changes the stored value; only when the
// difference has fallen to the threshold does the value become the target exactly.
namespace quillon
{
struct SmoothingStep
{
    double keep;      // weight of the current value
    double take;      // weight of the target
    float threshold;  // at or below this difference the target is copied
};

constexpr SmoothingStep slowStep { 0.99998, 0.00002, 1.0e-7f };  // delay time
constexpr SmoothingStep fastStep { 0.995, 0.005, 1.0e-6f };      // gains, mix, cross-feed, balance

inline float smooth (float current, float target, const SmoothingStep& s) noexcept
{
    if (std::fabs (current - target) > s.threshold)
        return static_cast<float> (static_cast<double> (current) * s.keep + static_cast<double> (target) * s.take);
    return target;
}

// True when the two floats have the same bits (so +0 and -0 differ, and a NaN equals itself).
inline bool sameBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// Limits a signal to +-bound. A NaN comes out as 0: it must neither settle in the feedback loop nor
// reach the output as a full-scale click. Written as selects so that block loops vectorise it.
inline float limitTo (float x, float bound) noexcept
{
    const float number = x == x ? x : 0.0f;
    const float lowered = number > -bound ? number : -bound;
    return lowered < bound ? lowered : bound;
}

// data[i] = limitTo (data[i] * gain, bound) for a whole block, four samples per lane operation with
// the same arithmetic (the compiler turns limitTo's selects into a long blend sequence).
inline void scaleAndLimit (float* data, int n, float gain, float bound) noexcept
{
    using namespace lanes;
    const Floats g = splat (gain);
    const Floats high = splat (bound);
    const Floats low = splat (-bound);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const Floats x = mul (load (data + i), g);
        const Floats number = keepWhere (equal (x, x), x);
        store (data + i, minimum (maximum (number, low), high));
    }
    for (; i < n; ++i)
        data[i] = limitTo (data[i] * gain, bound);
}

// The same with a gain per sample: data[i] = limitTo (data[i] * gains[i], bound).
inline void scaleAndLimit (float* data, const float* gains, int n, float bound) noexcept
{
    using namespace lanes;
    const Floats high = splat (bound);
    const Floats low = splat (-bound);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const Floats x = mul (load (data + i), load (gains + i));
        const Floats number = keepWhere (equal (x, x), x);
        store (data + i, minimum (maximum (number, low), high));
    }
    for (; i < n; ++i)
        data[i] = limitTo (data[i] * gains[i], bound);
}
} // namespace quillon
