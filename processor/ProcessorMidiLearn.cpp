// MIDI learn: a controller moves the parameter it was learnt for, and while learning is armed the
// next controller is bound to the armed parameter.

#include "VovadarIzadAudioProcessor.h"

#include <cmath>

namespace params = quillon::parameters;

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
} // namespace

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
