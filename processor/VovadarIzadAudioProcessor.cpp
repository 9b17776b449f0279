#include "VovadarIzadAudioProcessor.h"

#include "../ui/VovadarIzadAudioProcessorEditor.h"

#include "Balance.h"
#include "Smoothing.h"
#include "StateDocument.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace params = quillon::parameters;

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// The instance constructed last on each thread, for lastConstructedOnThisThread.
thread_local VovadarIzadAudioProcessor* constructedLast = nullptr;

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

using quillon::BalanceGains;
using quillon::balanceGains;

// balanceGains for four consecutive ramp values, both sides of the law computed and selected.
struct RampedGains
{
    explicit RampedGains (const float* balances) noexcept
    {
        const __m128 b = _mm_loadu_ps (balances);
        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 two = _mm_set1_ps (2.0f);
        const __m128 lower = _mm_cmple_ps (b, _mm_set1_ps (0.5f));
        a = _mm_or_ps (_mm_and_ps (lower, _mm_mul_ps (two, b)), _mm_andnot_ps (lower, one));
        c = _mm_or_ps (_mm_and_ps (lower, one), _mm_andnot_ps (lower, _mm_mul_ps (two, _mm_sub_ps (one, b))));
    }

    __m128 a, c;
};

// One gain smoothing step; inside a ramp the value is never snapped to the target.
inline float gainStep (float current, float target) noexcept
{
    return static_cast<float> (static_cast<double> (current) * 0.995 + static_cast<double> (target) * 0.005);
}
} // namespace

//==============================================================================
// What hosts see of one parameter: the processor's value, name, default and text. Changes from the
// host go through the processor's setParameter like every other change.
class VovadarIzadAudioProcessor::HostParameter final : public juce::AudioProcessorParameterWithID
{
public:
    // The ID is the parameter's name: stable, and a valid name where a format needs one (LV2 writes
    // it into its manifest; a bare index such as "0" would be mangled there and all nine collide).
    HostParameter (VovadarIzadAudioProcessor& p, int i)
        : AudioProcessorParameterWithID (juce::ParameterID{params::names[i]}, params::names[i]), owner (p), index (i)
    {
    }

    float getValue() const override { return owner.paramValues[static_cast<size_t> (index)].load (relaxed); }
    void setValue (float newValue) override { owner.setParameter (index, newValue); }
    float getDefaultValue() const override { return params::defaults[index]; }
    juce::String getText (float value, int maximumStringLength) const override
    {
        return params::valueText (value).substring (0, maximumStringLength);
    }
    float getValueForText (const juce::String& text) const override { return quillon::state::parseReal (text); }

private:
    VovadarIzadAudioProcessor& owner;
    const int index;
};

//==============================================================================
// The stereo buses are on from the start. JUCE's default buses are off until a host enables them,
// which its LV2 wrapper turns into audio ports marked connectionOptional: a host may then leave
// them unconnected, and the wrapper reads the unconnected inputs through null pointers.
VovadarIzadAudioProcessor::VovadarIzadAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    for (int i = 0; i < numParameters; ++i)
    {
        paramValues[static_cast<size_t> (i)].store (params::defaults[i], relaxed);
        ccForParam[static_cast<size_t> (i)].store (-1, relaxed);
    }

    for (auto& channel : inputBuffers)
        channel.assign (static_cast<size_t> (maxBlockSize), 0.0f);
    balanceRamp.assign (static_cast<size_t> (maxBlockSize), 0.0f);
    gainRamp.assign (static_cast<size_t> (maxBlockSize), 0.0f);
    scopeCount.store (scopeSize, relaxed);

    for (int i = 0; i < numParameters; ++i)
        addParameter (new HostParameter (*this, i));

    // Only inside a plug-in front (or the Standalone), where a window may open: a processor made by
    // a tool or a test has no use for the pictures.
    if (wrapperType != wrapperType_Undefined)
        knobStrips = std::make_unique<juce::SharedResourcePointer<KnobStrips>>();

    constructedLast = this;
}

VovadarIzadAudioProcessor* VovadarIzadAudioProcessor::lastConstructedOnThisThread() noexcept
{
    return constructedLast;
}

VovadarIzadAudioProcessor::~VovadarIzadAudioProcessor()
{
    if (constructedLast == this)
        constructedLast = nullptr;
}

//==============================================================================
const juce::String VovadarIzadAudioProcessor::getName() const
{
    return JucePlugin_Name;
}

void VovadarIzadAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // A rate that is not a positive finite number cannot time anything; the previous one stays.
    if (std::isfinite (sampleRate) && sampleRate > 0.0 &&
        sampleRate <= static_cast<double> (std::numeric_limits<float>::max()))
        currentSampleRate.store (static_cast<float> (sampleRate), relaxed);

    // The laws that depend on the rate, recomputed from the stored values; the echo, the filter
    // states and the smoothed values carry on.
    for (int index : {params::delayTime, params::delayFeedback, params::highCut, params::lowCut})
        setParameter (index, paramValues[static_cast<size_t> (index)].load (relaxed));
}

void VovadarIzadAudioProcessor::releaseResources() {}

bool VovadarIzadAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const int ins = layouts.getMainInputChannels();
    const int outs = layouts.getMainOutputChannels();
    return (ins == 2 && outs == 2) || (ins == 1 && outs == 2) || (ins == 1 && outs == 1);
}

const juce::String VovadarIzadAudioProcessor::getInputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

const juce::String VovadarIzadAudioProcessor::getOutputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

bool VovadarIzadAudioProcessor::isInputChannelStereoPair (int) const
{
    return true;
}

bool VovadarIzadAudioProcessor::isOutputChannelStereoPair (int) const
{
    return true;
}

double VovadarIzadAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool VovadarIzadAudioProcessor::acceptsMidi() const
{
    return true;
}

bool VovadarIzadAudioProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* VovadarIzadAudioProcessor::createEditor()
{
    return new VovadarIzadAudioProcessorEditor (*this);
}

bool VovadarIzadAudioProcessor::hasEditor() const
{
    return true;
}

//==============================================================================
int VovadarIzadAudioProcessor::getNumPrograms()
{
    return 1;
}

int VovadarIzadAudioProcessor::getCurrentProgram()
{
    return 0;
}

void VovadarIzadAudioProcessor::setCurrentProgram (int) {}

const juce::String VovadarIzadAudioProcessor::getProgramName (int index)
{
    return index == 0 ? "default" : "other";
}

void VovadarIzadAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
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
    const float wholeNotes = SyncDivisionLengths[currentSyncDivision()] * 60.0f;
    const double bpm = positionInfo.getBpm().orFallback (0.0);
    const double denominator = static_cast<double> (denominatorOf (positionInfo));
    const double samples =
        static_cast<double> (wholeNotes) / bpm * denominator * static_cast<double> (currentSampleRate.load (relaxed));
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

//==============================================================================
void VovadarIzadAudioProcessor::handleMidi (const juce::MidiBuffer& midiMessages)
{
    for (const auto metadata : midiMessages)
    {
        const juce::uint8* data = metadata.data;
        if (metadata.numBytes < 3 || (data[0] & 0xf0) != 0xb0)
            continue;

        const int filter = midiChannel.load (relaxed);
        const int channel = (data[0] & 0x0f) + 1;
        if (filter != 0 && filter != channel)
            continue;

        // Data bytes are 7-bit; the mask keeps a malformed message within 0..127.
        const int cc = data[1] & 0x7f;
        const float value = static_cast<float> (data[2] & 0x7f) / 127.0f;

        for (int i = 0; i < numParameters; ++i)
        {
            if (ccForParam[static_cast<size_t> (i)].load (relaxed) != cc)
                continue;
            // Gain follows the square root so that the controller's travel feels even in decibels.
            const float v = i == params::gain ? std::sqrt (value) : value;
            setParameterNotifyingHost (i, v);
        }

        const int armed = learnParam.load (relaxed);
        if (midiLearnOn.load (relaxed) && params::isValidIndex (armed))
        {
            ccForParam[static_cast<size_t> (armed)].store (cc, relaxed);
            setParameterNotifyingHost (armed, value);
        }
    }
}

//==============================================================================
void VovadarIzadAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const int n = std::min (buffer.getNumSamples(), maxBlockSize);

    handleMidi (midiMessages);

    if (delayMode.load (relaxed) == params::syncMode)
        updateSyncDelay();

    const int channels = buffer.getNumChannels();
    const bool monoOutput = getTotalNumOutputChannels() == 1 || channels < 2;
    if (n == 0 || channels != 2 || monoOutput || !processFramed (buffer, n))
    {
        const Ramps ramps = stepRamps (n, n > 0 && channels > 0 && !monoOutput);
        if (n > 0 && channels > 0)
        {
            if (monoOutput)
                processMonoOutput (buffer, n);
            else if (getTotalNumInputChannels() < 2)
                processMonoInput (buffer, n, ramps.balance);
            else
                processStereoInput (buffer, n, ramps.balance);
        }
        applyGainAndLimit (buffer, n, ramps.gain);
    }
    midiMessages.clear();
    feedScope (buffer, n);
}

// Where the output gain starts a block: a gain within 1e-6 of its target snaps to it (only ever
// between blocks), and it moves in the block only if one more step changes the stored float.
VovadarIzadAudioProcessor::GainStart VovadarIzadAudioProcessor::gainStart (float target) const noexcept
{
    const bool ramps = std::fabs (gainSmoothed - target) > 1.0e-6f;
    const float value = ramps ? gainSmoothed : target;
    return {value, ramps && !quillon::sameBits (gainStep (value, target), value)};
}

// Two output channels: the delay line does balance, echo, output gain and limit in one pass over
// the buffer, with the same smoothing and the same arithmetic as the separate stages below (the
// balance and output gain steps sit beside the engine's own, where they cost least). The gain snaps
// to its target only here, between blocks. False, with nothing done, where the engine needs the
// separate stages.
bool VovadarIzadAudioProcessor::processFramed (juce::AudioBuffer<float>& buffer, int n)
{
    const float gain = gainTarget.load (relaxed);
    const GainStart start = gainStart (gain);

    StereoDelayLine::Frame frame;
    frame.monoInput = getTotalNumInputChannels() < 2;
    frame.balance = balanceSmoothed;
    frame.balanceTarget = balanceTarget.load (relaxed);
    frame.gain = start.value;
    frame.gainTarget = gain;
    frame.gainMoves = start.moves;

    const float* ins[2] = {buffer.getReadPointer (0), buffer.getReadPointer (1)};
    float* outs[2] = {buffer.getWritePointer (0), buffer.getWritePointer (1)};
    if (!delayLine.processStereo (ins, outs, n, frame))
        return false;
    balanceSmoothed = frame.balance;
    gainSmoothed = frame.gain;
    return true;
}

// Balance (when the block uses it) and output gain are smoothed per sample, each a serial
// recurrence. Their values for the block are stepped here, side by side in one loop when both
// move, so that the two cost the time of one, and the block loops then only read them. A value
// that one more step would not change is constant for the block and is not stepped. The gain's
// ramp is chosen at the block start and never snaps inside the block.
VovadarIzadAudioProcessor::Ramps VovadarIzadAudioProcessor::stepRamps (int n, bool balanceUsed)
{
    const float balance = balanceTarget.load (relaxed);
    const float gain = gainTarget.load (relaxed);

    const bool balanceMoves =
        balanceUsed && !quillon::sameBits (quillon::smooth (balanceSmoothed, balance, quillon::fastStep), balanceSmoothed);
    const GainStart start = gainStart (gain);
    gainSmoothed = start.value;
    const bool gainMoves = start.moves;

    float b = balanceSmoothed;
    float g = gainSmoothed;
    float* const balances = balanceRamp.data();
    float* const gains = gainRamp.data();
    if (balanceMoves && gainMoves)
    {
        for (int i = 0; i < n; ++i)
        {
            balances[i] = b = quillon::smooth (b, balance, quillon::fastStep);
            gains[i] = g = gainStep (g, gain);
        }
    }
    else if (balanceMoves)
    {
        for (int i = 0; i < n; ++i)
            balances[i] = b = quillon::smooth (b, balance, quillon::fastStep);
    }
    else if (gainMoves)
    {
        for (int i = 0; i < n; ++i)
            gains[i] = g = gainStep (g, gain);
    }
    balanceSmoothed = b;
    gainSmoothed = g;
    return {balanceMoves, gainMoves};
}

void VovadarIzadAudioProcessor::processMonoOutput (juce::AudioBuffer<float>& buffer, int n)
{
    float* channel = buffer.getWritePointer (0);
    delayLine.processMono (channel, channel, n);
}

// The balance is smoothed per sample (its values for the block come from stepRamps); when one more
// step would not change it, it is constant for the block and the gains are hoisted out of the loop.
void VovadarIzadAudioProcessor::processMonoInput (juce::AudioBuffer<float>& buffer, int n, bool balanceMoves)
{
    const float* in = buffer.getReadPointer (0);
    float* left = inputBuffers[0].data();
    float* right = inputBuffers[1].data();

    if (!balanceMoves)
    {
        const BalanceGains g = balanceGains (balanceSmoothed);
        for (int i = 0; i < n; ++i)
        {
            left[i] = g.c * in[i];
            right[i] = g.a * in[i];
        }
    }
    else
    {
        const float* balances = balanceRamp.data();
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const RampedGains g (balances + i);
            const __m128 x = _mm_loadu_ps (in + i);
            _mm_storeu_ps (left + i, _mm_mul_ps (g.c, x));
            _mm_storeu_ps (right + i, _mm_mul_ps (g.a, x));
        }
        for (; i < n; ++i)
        {
            const BalanceGains g = balanceGains (balances[i]);
            left[i] = g.c * in[i];
            right[i] = g.a * in[i];
        }
    }

    const float* ins[2] = {left, right};
    float* outs[2] = {buffer.getWritePointer (0), buffer.getWritePointer (1)};
    delayLine.processStereo (ins, outs, n);
}

void VovadarIzadAudioProcessor::processStereoInput (juce::AudioBuffer<float>& buffer, int n, bool balanceMoves)
{
    const float* inL = buffer.getReadPointer (0);
    const float* inR = buffer.getReadPointer (1);
    float* left = inputBuffers[0].data();
    float* right = inputBuffers[1].data();

    if (!balanceMoves)
    {
        const BalanceGains g = balanceGains (balanceSmoothed);
        const float oneMinusA = 1.0f - g.a;
        const float oneMinusC = 1.0f - g.c;
        for (int i = 0; i < n; ++i)
        {
            left[i] = g.c * inL[i] + oneMinusA * inR[i];
            right[i] = g.a * inR[i] + oneMinusC * inL[i];
        }
    }
    else
    {
        const float* balances = balanceRamp.data();
        const __m128 one = _mm_set1_ps (1.0f);
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const RampedGains g (balances + i);
            const __m128 l = _mm_loadu_ps (inL + i);
            const __m128 r = _mm_loadu_ps (inR + i);
            _mm_storeu_ps (left + i, _mm_add_ps (_mm_mul_ps (g.c, l), _mm_mul_ps (_mm_sub_ps (one, g.a), r)));
            _mm_storeu_ps (right + i, _mm_add_ps (_mm_mul_ps (g.a, r), _mm_mul_ps (_mm_sub_ps (one, g.c), l)));
        }
        for (; i < n; ++i)
        {
            const BalanceGains g = balanceGains (balances[i]);
            left[i] = g.c * inL[i] + (1.0f - g.a) * inR[i];
            right[i] = g.a * inR[i] + (1.0f - g.c) * inL[i];
        }
    }

    const float* ins[2] = {left, right};
    float* outs[2] = {buffer.getWritePointer (0), buffer.getWritePointer (1)};
    delayLine.processStereo (ins, outs, n);
}

// Output gain (constant, or the block's ramp from stepRamps) and the limit to +-1 over every
// channel of the buffer, extra channels included.
void VovadarIzadAudioProcessor::applyGainAndLimit (juce::AudioBuffer<float>& buffer, int n, bool gainMoves)
{
    const int channels = buffer.getNumChannels();
    float* const* data = buffer.getArrayOfWritePointers();
    for (int ch = 0; ch < channels; ++ch)
    {
        if (gainMoves)
            quillon::scaleAndLimit (data[ch], gainRamp.data(), n, 1.0f);
        else
            quillon::scaleAndLimit (data[ch], n, gainSmoothed, 1.0f);
    }
}

void VovadarIzadAudioProcessor::feedScope (const juce::AudioBuffer<float>& buffer, int n)
{
    const int channels = buffer.getNumChannels();
    const int count = channels > 0 ? std::min (n, scopeSize) : 0;

    if (channels > 0)
        scopeFeed[0].write (buffer.getReadPointer (0), count);
    // The right feed only when the output is stereo; a mono output leaves it as it was.
    if (channels > 1 && getTotalNumOutputChannels() == 2)
        scopeFeed[1].write (buffer.getReadPointer (1), count);
    scopeCount.store (count, relaxed);
}

VovadarIzadAudioProcessor::ScopeChannel::ScopeChannel() noexcept
{
    for (auto& pair : pairs)
        pair.store (0, relaxed);
}

// A pair holds two consecutive samples in memory order: each pair is copied with one 64-bit load
// and store.
void VovadarIzadAudioProcessor::ScopeChannel::write (const float* samples, int count) noexcept
{
    const int whole = std::min (count, scopeSize) / 2;
    auto copy = [this, samples] (int k)
    {
        uint64_t pair;
        std::memcpy (&pair, samples + 2 * k, sizeof (pair));
        pairs[static_cast<size_t> (k)].store (pair, relaxed);
    };
    int k = 0;
    for (; k + 4 <= whole; k += 4)
    {
        copy (k);
        copy (k + 1);
        copy (k + 2);
        copy (k + 3);
    }
    for (; k < whole; ++k)
        copy (k);
    // An odd count shares its last pair with the previous block's next sample, which stays: only
    // `count` samples are replaced (one writer, so the read-modify-write needs no loop).
    if (count < scopeSize && (count & 1) != 0)
    {
        auto& pair = pairs[static_cast<size_t> (whole)];
        uint64_t bits = pair.load (relaxed);
        std::memcpy (&bits, samples + count - 1, sizeof (float));
        pair.store (bits, relaxed);
    }
}

float VovadarIzadAudioProcessor::ScopeChannel::operator[] (int index) const noexcept
{
    const int i = std::clamp (index, 0, scopeSize - 1);
    const uint64_t pair = pairs[static_cast<size_t> (i / 2)].load (relaxed);
    float two[2];
    std::memcpy (two, &pair, sizeof (two));
    return two[i & 1];
}

//==============================================================================
void VovadarIzadAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    using quillon::state::Kind;
    juce::XmlElement root ("Root");
    for (const auto& row : quillon::state::rows)
    {
        juce::String text;
        switch (row.kind)
        {
        case Kind::parameter:
            text = params::valueText (paramValues[static_cast<size_t> (row.index)].load (relaxed));
            break;
        case Kind::controller:
            text = juce::String (ccForParam[static_cast<size_t> (row.index)].load (relaxed));
            break;
        case Kind::midiChannel:
            text = juce::String (midiChannel.load (relaxed));
            break;
        case Kind::guiIndex:
            text = juce::String (guiIndex.load (relaxed));
            break;
        }
        root.createNewChildElement (row.tag)->addTextElement (text);
    }
    quillon::state::writeEnvelope (root, destData);
}

// Every recognised child of the root is applied in document order (the last of duplicates wins);
// nothing is reset first, and unknown children are ignored. An unreadable block (text that is not
// UTF-8 included) changes nothing; processing instructions are skipped (readableBlock).
void VovadarIzadAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    using quillon::state::Kind;
    if (!quillon::state::textIsValidUtf8 (data, sizeInBytes))
        return;
    const auto block = quillon::state::readableBlock (data, sizeInBytes);
    const auto document = getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    if (document == nullptr)
        return;

    stateLoadingThread.store (std::this_thread::get_id(), relaxed);

    for (const auto* child : document->getChildIterator())
    {
        const auto* row = quillon::state::findRow (child->getTagName());
        if (row == nullptr)
            continue;
        const juce::String text = child->getAllSubText();
        switch (row->kind)
        {
        case Kind::parameter:
            setParameter (row->index, quillon::state::parseReal (text));
            break;
        case Kind::controller:
            ccForParam[static_cast<size_t> (row->index)].store (quillon::state::parseInteger (text), relaxed);
            break;
        case Kind::midiChannel:
            midiChannel.store (quillon::state::parseInteger (text), relaxed);
            break;
        case Kind::guiIndex:
            guiIndex.store (quillon::state::truncateToInt (quillon::state::parseReal (text)), relaxed);
            break;
        }
    }
    stateLoadingThread.store (std::thread::id(), relaxed);
    uiDirty.store (true, relaxed);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VovadarIzadAudioProcessor();
}
