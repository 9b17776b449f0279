// The engine's setters, the targets a block reads, and the choice of path for each block (see the
// header). The per-sample order itself is in ReferenceOrder.cpp.

#include "StereoDelayLine.h"

#include "DelayLaws.h"
#include "FramedPath.h"
#include "Smoothing.h"

#include <algorithm>
#include <cmath>

using quillon::fastStep;
using quillon::sameBits;
using quillon::slowStep;
using quillon::smooth;
using quillon::engine::Io;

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

// The whole part of the delay is taken by truncation, and the read position wraps once; both hold
// for delay limits of 0 up to the buffer length. For other limits the literal loop runs.
bool StereoDelayLine::glideFitsTheBuffer() const noexcept
{
    return minDelay >= 0 && minDelay <= maxDelay && maxDelay < bufferLength;
}

bool StereoDelayLine::targetsFinite (const Targets& t) noexcept
{
    // The gliding lanes rely on finite targets (a resting lane's weights give it back unchanged only
    // then); the setters never store anything else.
    for (float v :
         {t.delay, t.feedback, t.cross, t.mix, t.lowPassLeft, t.lowPassRight, t.highPassLeft, t.highPassRight})
        if (!std::isfinite (v))
            return false;
    return true;
}

bool StereoDelayLine::processStereo (const float* const inputs[2], float* const outputs[2], int n,
                                     Frame& frame) noexcept
{
    if (n <= 0)
        return true;
    const Targets t = readTargets();
    // A finite gain and target keep every gain of the block finite (each step is a weighted mean).
    if (!glideFitsTheBuffer() || !targetsFinite (t) || !std::isfinite (frame.balanceTarget) ||
        !std::isfinite (frame.gain) || !std::isfinite (frame.gainTarget))
        return false;
    const bool frameAtRest =
        !frame.gainMoves && sameBits (smooth (frame.balance, frame.balanceTarget, fastStep), frame.balance);
    if (frameAtRest && stereoAtRest (t))
    {
        if (frame.monoInput)
            quillon::engine::restBlock<Io::monoFrame> (*this, inputs, outputs, n, frame.balance, frame.gain);
        else
            quillon::engine::restBlock<Io::stereoFrame> (*this, inputs, outputs, n, frame.balance, frame.gain);
    }
    else if (frame.monoInput)
        quillon::engine::glideBlocks<Io::monoFrame> (*this, t, inputs, outputs, n, &frame);
    else
        quillon::engine::glideBlocks<Io::stereoFrame> (*this, t, inputs, outputs, n, &frame);
    return true;
}

void StereoDelayLine::processStereo (const float* const inputs[2], float* const outputs[2], int n) noexcept
{
    if (n <= 0)
        return;
    const Targets t = readTargets();
    if (!glideFitsTheBuffer())
        processStereoPlain (inputs, outputs, n);
    else if (stereoAtRest (t))
        stereoAtRestBlock (inputs, outputs, n);
    else
        stereoGlideBlock (t, inputs, outputs, n);
}

void StereoDelayLine::processMono (const float* input, float* output, int n) noexcept
{
    if (n <= 0)
        return;
    const Targets t = readTargets();
    if (monoAtRest (t))
        monoAtRestBlock (input, output, n);
    else if (glideFitsTheBuffer())
        monoGlideBlock (t, input, output, n);
    else
        processMonoPlain (input, output, n);
}
