// The parameters: what the host and the editor set, the laws that turn each value into the engine's
// targets, the host's notification, and the delay time's tempo sync.

#include "VovadarIzadAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace params = quillon::parameters;

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// Bounds for the results of the laws when a finite but absurd value (a damaged state, a host
// sending 1e30) would overflow them: far beyond every meaningful setting, small enough that no
// product in the block path can reach infinity (the engine limits the signal to +-2, and 2 x 1e30
// is still finite).
constexpr float largestFeedback = 1.0e30f;
constexpr float largestBalance = 1.0e6f;

// Infinity from an overflowing law becomes the largest float, which the engine then limits.
float saturated (float x) noexcept
{
    constexpr float largest = std::numeric_limits<float>::max();
    return x > largest ? largest : (x < -largest ? -largest : x);
}
} // namespace

int VovadarIzadAudioProcessor::getNumParameters()
{
    return numParameters;
}

const juce::String VovadarIzadAudioProcessor::getParameterName (int index)
{
    return params::isValidIndex (index) ? juce::String (params::names[index]) : juce::String();
}

float VovadarIzadAudioProcessor::getParameter (int index)
{
    return params::isValidIndex (index) ? paramValues[static_cast<size_t> (index)].load (relaxed) : 0.0f;
}

const juce::String VovadarIzadAudioProcessor::getParameterText (int index)
{
    return params::isValidIndex (index) ? params::valueText (paramValues[static_cast<size_t> (index)].load (relaxed))
                                        : juce::String();
}

float VovadarIzadAudioProcessor::getParameterDefaultValue (int index)
{
    return params::isValidIndex (index) ? params::defaults[index] : 0.0f;
}

void VovadarIzadAudioProcessor::setParameter (int index, float value)
{
    if (!params::isValidIndex (index))
        return;
    paramValues[static_cast<size_t> (index)].store (value, relaxed);
    applyParameterLaw (index, value);
    uiDirty.store (true, relaxed);
}

void VovadarIzadAudioProcessor::setParameterNotifyingHost (int index, float value)
{
    setParameter (index, value);
    notifyHost (index, value);
}

void VovadarIzadAudioProcessor::notifyHost (int index, float value)
{
    // Nothing while this thread applies a saved state: the host asked for the load and reads the
    // values back itself, and a notice would reach VST2 and VST3 hosts as automation, written into
    // the user's project. Other threads (a bound controller on the audio thread) still notify.
    if (params::isValidIndex (index) && stateLoadingThread.load (relaxed) != std::this_thread::get_id())
        sendParamChangeMessageToListeners (index, value);
}

// A value that is not finite is stored but changes nothing downstream: every engine target keeps its
// last finite value, so no NaN or infinity can reach the audio. Mode is the exception only in that it
// still re-applies DelayTime (which, being stored, follows the same rule).
void VovadarIzadAudioProcessor::applyParameterLaw (int index, float value)
{
    if (index == params::mode)
    {
        setMode (value);
        return;
    }
    if (!std::isfinite (value))
        return;

    const float sampleRate = currentSampleRate.load (relaxed);
    switch (index)
    {
    case params::delayTime:
        setDelayTimeTarget (value);
        break;
    case params::delayFeedback:
        delayLine.setFeedback (std::clamp (value * 110.0f / 100.0f, -largestFeedback, largestFeedback));
        break;
    case params::balance:
        balanceTarget.store (std::clamp (value, -largestBalance, largestBalance), relaxed);
        break;
    case params::pingPong:
        delayLine.setCross (value);
        break;
    case params::highCut:
    {
        const float cutoff = (std::pow (11.0f, 1.0f - value) - 1.0f) * 1950.0f + 500.0f;
        delayLine.setLowPassFrequency (saturated (saturated (cutoff) / sampleRate));
        break;
    }
    case params::lowCut:
    {
        const float cutoff = value * 480.0f + 20.0f;
        delayLine.setHighPassFrequency (saturated (saturated (cutoff) / sampleRate));
        break;
    }
    case params::dryWet:
        delayLine.setMix (value);
        break;
    case params::gain:
    {
        const float decibels = value * 100.0f - 90.0f;
        const float linear = decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
        gainTarget.store (saturated (linear), relaxed);
        break;
    }
    default:
        break;
    }
}

void VovadarIzadAudioProcessor::setDelayTimeTarget (float value)
{
    if (delayMode.load (relaxed) == params::syncMode)
    {
        // The division index stays within the tables whatever the value (a state or host may send
        // values outside 0..1); the delay itself follows the tempo at every block.
        const float scaled = std::clamp (value * 24.0f, 0.0f, static_cast<float> (numSyncDivisions - 1));
        syncDivisionIndex.store (static_cast<int32_t> (quillon::roundHalfAwayFromZero (scaled)), relaxed);
        return;
    }
    const float low = timeRangeLow.load (relaxed);
    const float high = timeRangeHigh.load (relaxed);
    delayLine.setDelay (saturated ((low + (high - low) * value) * currentSampleRate.load (relaxed)));
}

void VovadarIzadAudioProcessor::setMode (float value)
{
    // Compared as floats, so NaN and values far outside 0..1 simply match no mode.
    const float m = quillon::roundHalfAwayFromZero (value * 3.0f);
    auto select = [this] (int mode, float low, float high)
    {
        timeRangeLow.store (low, relaxed);
        timeRangeHigh.store (high, relaxed);
        delayMode.store (mode, relaxed);
    };
    if (m == 0.0f)
        select (params::shortMode, 0.005f, 0.1f);
    else if (m == 1.0f)
        select (params::mediumMode, 0.1f, 1.0f);
    else if (m == 2.0f)
        select (params::longMode, 1.0f, 3.0f);
    else if (m == 3.0f)
        delayMode.store (params::syncMode, relaxed);

    // The DelayTime control keeps its position and is reinterpreted in the new range (or as a
    // division); the host hears of it because the meaning of its value changed.
    const float time = paramValues[params::delayTime].load (relaxed);
    setParameter (params::delayTime, time);
    notifyHost (params::delayTime, time);
}

//==============================================================================
int VovadarIzadAudioProcessor::currentSyncDivision() const noexcept
{
    return std::clamp (static_cast<int> (syncDivisionIndex.load (relaxed)), 0, numSyncDivisions - 1);
}

// A host that reports a tempo but no time signature counts in quarter notes.
static int denominatorOf (const juce::AudioPlayHead::PositionInfo& info) noexcept
{
    const auto signature = info.getTimeSignature();
    return signature.hasValue() ? signature->denominator : 4;
}

bool VovadarIzadAudioProcessor::hasUsableTempo (const juce::AudioPlayHead::PositionInfo& info) noexcept
{
    const auto bpm = info.getBpm();
    return bpm.hasValue() && *bpm > 0.0 && std::isfinite (*bpm) && denominatorOf (info) > 0;
}

float VovadarIzadAudioProcessor::syncDelaySamples() const noexcept
{
    return syncDelaySamplesAt (currentSyncDivision(), positionInfo.getBpm().orFallback (0.0),
                               denominatorOf (positionInfo), currentSampleRate.load (relaxed));
}

float VovadarIzadAudioProcessor::syncDelaySamplesAt (int division, double bpm, int denominator,
                                                     float sampleRate) noexcept
{
    const float wholeNotes = SyncDivisionLengths[division] * 60.0f;
    const double samples =
        static_cast<double> (wholeNotes) / bpm * static_cast<double> (denominator) * static_cast<double> (sampleRate);
    constexpr double largest = static_cast<double> (std::numeric_limits<float>::max());
    return static_cast<float> (std::clamp (samples, -largest, largest));
}

// Without a play head, a position, a positive tempo or with a denominator of 0 or less the previous
// delay target is kept: the echo holds its last tempo instead of jumping to a guessed one.
void VovadarIzadAudioProcessor::updateSyncDelay()
{
    auto* head = getPlayHead();
    if (head == nullptr)
        return;
    const auto position = head->getPosition();
    if (!position.hasValue())
        return;
    positionInfo = *position;
    if (hasUsableTempo (positionInfo))
    {
        syncTempoBpm.store (*positionInfo.getBpm(), relaxed);
        syncTempoDenominator.store (denominatorOf (positionInfo), relaxed);
        delayLine.setDelay (syncDelaySamples());
    }
}
