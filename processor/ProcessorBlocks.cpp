// Block processing: the host's block through the balance, the engine, the output gain and limit,
// and the oscilloscope's copy of the output.

#include "VovadarIzadAudioProcessor.h"

#include "Balance.h"
#include "Lanes.h"
#include "Smoothing.h"

#include <algorithm>
#include <cstring>

namespace params = quillon::parameters;

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

using quillon::BalanceGains;
using quillon::balanceGains;
using namespace quillon::lanes;

// balanceGains for four consecutive ramp values, both sides of the law computed and selected.
struct RampedGains
{
    explicit RampedGains (const float* balances) noexcept
    {
        const Floats b = load (balances);
        const Floats one = splat (1.0f);
        const Floats two = splat (2.0f);
        const Floats lower = lessOrEqual (b, splat (0.5f));
        a = select (lower, mul (two, b), one);
        c = select (lower, one, mul (two, sub (one, b)));
    }

    Floats a, c;
};

// One gain smoothing step; inside a ramp the value is never snapped to the target.
inline float gainStep (float current, float target) noexcept
{
    return static_cast<float> (static_cast<double> (current) * 0.995 + static_cast<double> (target) * 0.005);
}
} // namespace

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
            const Floats x = load (in + i);
            store (left + i, mul (g.c, x));
            store (right + i, mul (g.a, x));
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
        const Floats one = splat (1.0f);
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const RampedGains g (balances + i);
            const Floats l = load (inL + i);
            const Floats r = load (inR + i);
            store (left + i, add (mul (g.c, l), mul (sub (one, g.a), r)));
            store (right + i, add (mul (g.a, r), mul (sub (one, g.c), l)));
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
