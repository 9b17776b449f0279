#pragma once

#include "StereoDelayLine.h"

// What every path of the engine shares besides the signal: the limit inside the loop, the mix law,
// and the targets a block reads.
namespace quillon::engine
{
// Every buffer write and every output is limited to +-2.
constexpr float signalLimit = 2.0f;

struct MixGains
{
    float dry, wet;
};

// At 0.5 both at full level; towards 0 the echo fades, towards 1 the dry signal does.
inline MixGains mixGains (float mix) noexcept
{
    if (mix <= 0.5f)
        return { 1.0f, 2.0f * mix };
    return { 2.0f * (1.0f - mix), 1.0f };
}
} // namespace quillon::engine

// Each target is read once per block: a change made between blocks gives the same output either
// way, and a block sees one consistent value even while another thread is writing.
struct StereoDelayLine::Targets
{
    float delay, feedback, cross, mix;
    float lowPassLeft, lowPassRight, highPassLeft, highPassRight;
};
