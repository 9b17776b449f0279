#pragma once

#include "Validator.h"

#include <functional>
#include <vector>

// What the validator's checks share: the host's settings, audio rendered through an instance, and the
// message loop.
namespace validation
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

using Channels = std::vector<std::vector<float>>;

// Feeds `input` (one vector per input channel) through the instance block by block and returns one
// vector per output channel. Blocks for which `bypassed` answers true go to processBlockBypassed
// with the host's bypass switch on; `midi` fills each block's MIDI.
Channels render (juce::AudioPluginInstance& instance, const Channels& input, int numOutputs,
                 const std::function<bool (int)>& bypassed = {},
                 const std::function<void (int, juce::MidiBuffer&)>& midi = {});

Channels silence (int numChannels, int length);

void pumpMessages (int milliseconds);
} // namespace validation
