#pragma once

#include "FuzzChecks.h"
#include "VovadarIzadAudioProcessor.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <utility>

// A processor that lives for the whole fuzzing process and is returned before every input to exactly
// what a newly constructed one is. Constructing one per input (two echo buffers of 480001 samples,
// allocated and cleared under ASan) took far longer than running the input itself.
//
// restart() copies every field of a pristine instance that nobody touches, and clears the part of
// the echo buffers written since the last restart. That part starts just after the pristine write
// position; an input writes fewer samples than the buffer holds (checked), so it never wraps.
class FreshProcessor
{
public:
    QUILLON_FUZZ_NO_COVERAGE VovadarIzadAudioProcessor& restart()
    {
        constexpr auto relaxed = std::memory_order_relaxed;
        auto copy = [] (auto& to, const auto& from) { to.store (from.load (relaxed), relaxed); };

        auto& p = instance;
        const auto& q = pristine;

        auto& d = p.delayLine;
        const auto& e = q.delayLine;
        const int written = d.writeIndex - e.writeIndex;
        QUILLON_FUZZ_CHECK (written >= 0 && written < e.bufferLength - 1);
        std::fill_n (d.bufferLeft.begin() + e.writeIndex, written + 1, 0.0f);
        std::fill_n (d.bufferRight.begin() + e.writeIndex, written + 1, 0.0f);

        d.minDelay = e.minDelay;
        d.maxDelay = e.maxDelay;
        copy (d.targetDelay, e.targetDelay);
        d.currentDelay = e.currentDelay;
        copy (d.targetFeedback, e.targetFeedback);
        d.currentFeedback = e.currentFeedback;
        d.feedbackLeft = e.feedbackLeft;
        d.feedbackRight = e.feedbackRight;
        d.writeIndex = e.writeIndex;
        d.readIndex = e.readIndex;
        d.bufferLength = e.bufferLength;
        copy (d.targetCross, e.targetCross);
        d.currentCross = e.currentCross;
        copy (d.targetMix, e.targetMix);
        d.currentMix = e.currentMix;
        for (auto [to, from] : {std::pair{&d.lowPassLeft, &e.lowPassLeft}, std::pair{&d.lowPassRight, &e.lowPassRight}})
        {
            to->state = from->state;
            copy (to->targetCoefficient, from->targetCoefficient);
            to->coefficient = from->coefficient;
        }
        for (auto [to, from] :
             {std::pair{&d.highPassLeft, &e.highPassLeft}, std::pair{&d.highPassRight, &e.highPassRight}})
        {
            to->previousInput = from->previousInput;
            to->previousOutput = from->previousOutput;
            copy (to->targetCoefficient, from->targetCoefficient);
            to->coefficient = from->coefficient;
        }

        for (size_t i = 0; i < p.paramValues.size(); ++i)
        {
            copy (p.paramValues[i], q.paramValues[i]);
            copy (p.ccForParam[i], q.ccForParam[i]);
        }
        copy (p.delayMode, q.delayMode);
        copy (p.timeRangeLow, q.timeRangeLow);
        copy (p.timeRangeHigh, q.timeRangeHigh);
        copy (p.currentSampleRate, q.currentSampleRate);
        copy (p.balanceTarget, q.balanceTarget);
        p.balanceSmoothed = q.balanceSmoothed;
        copy (p.syncDivisionIndex, q.syncDivisionIndex);
        p.positionInfo = q.positionInfo;
        copy (p.midiLearnOn, q.midiLearnOn);
        copy (p.learnParam, q.learnParam);
        copy (p.midiChannel, q.midiChannel);
        copy (p.uiDirty, q.uiDirty);
        copy (p.gainTarget, q.gainTarget);
        p.gainSmoothed = q.gainSmoothed;
        copy (p.scopeCount, q.scopeCount);
        copy (p.guiIndex, q.guiIndex);

        p.setPlayHead (nullptr);
        if (p.getBusesLayout() != q.getBusesLayout())
            p.setBusesLayout (q.getBusesLayout());
        p.setRateAndBufferSizeDetails (q.getSampleRate(), q.getBlockSize());
        return p;
    }

private:
    const VovadarIzadAudioProcessor pristine;
    VovadarIzadAudioProcessor instance;
};
