/*
 * Stands in for the host around one processor: it prepares the processor, feeds it blocks in
 * place, supplies a tempo and records parameter callbacks. A test takes a processor from
 * makeProcessor, attaches a FixedPlayHead or HostRecorder if it needs one, sets parameters, then
 * calls run. The processor keeps its smoothing and delay state between calls, so successive runs
 * continue one stream. Play heads and recorders belong to the test and must outlive their
 * attachment.
 */
#pragma once

#include "VovadarIzadAudioProcessor.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

// Small helpers shared by the processor tests: a prepared processor in a chosen channel layout,
// a play head with a chosen tempo, a listener that records host notifications, and a state envelope
// built by hand (tag, little-endian byte count, text, zero byte).
namespace testing_support
{
inline std::unique_ptr<VovadarIzadAudioProcessor> makeProcessor (int ins = 2, int outs = 2, double rate = 48000.0,
                                                                 int block = 512)
{
    auto p = std::make_unique<VovadarIzadAudioProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (ins == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (outs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    p->setBusesLayout (layout);
    // This call stores the rate and block size that getSampleRate and getBlockSize report;
    // prepareToPlay only receives them as arguments, so both calls are needed.
    p->setRateAndBufferSizeDetails (rate, block);
    p->prepareToPlay (rate, block);
    return p;
}

struct FixedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        // Counted before the availability check, so a query that gets no position still counts.
        ++queries;
        if (!available)
            return {};
        return info;
    }

    void set (double bpm, int numerator, int denominator)
    {
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature{numerator, denominator});
    }

    PositionInfo info;
    bool available = true;
    mutable int queries = 0;
};

struct Notification
{
    int index;
    float value;
};

struct HostRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        calls.push_back ({index, value});
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<Notification> calls;
};

inline juce::MemoryBlock envelope (const std::string& text, juce::uint32 tag = 0x21324356)
{
    juce::MemoryBlock block;
    auto put32 = [&block] (juce::uint32 v)
    {
        for (int i = 0; i < 4; ++i)
        {
            // Shifting fixes the byte order on any machine: 0x21324356 is stored as 56 43 32 21.
            const auto byte = static_cast<char> ((v >> (8 * i)) & 0xffu);
            block.append (&byte, 1);
        }
    };
    put32 (tag);
    // The count leaves out the closing zero byte: 10 characters give 4 + 4 + 10 + 1 = 19 bytes.
    put32 (static_cast<juce::uint32> (text.size()));
    block.append (text.data(), text.size());
    const char zero = 0;
    block.append (&zero, 1);
    return block;
}

inline void load (VovadarIzadAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

inline bool sameBits (float a, float b)
{
    // Stricter than ==: 0.0 and -0.0 differ, while NaNs with equal bits match.
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// Processes `blocks` blocks of the given constant input (all channels) and returns the last output.
inline juce::AudioBuffer<float> run (VovadarIzadAudioProcessor& p, int channels, int blocks, float input = 0.0f,
                                     int blockSize = 512)
{
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        // processBlock writes its output over the input, so the buffer is refilled for each block.
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), input, blockSize);
        p.processBlock (buffer, midi);
    }
    return buffer;
}
} // namespace testing_support
