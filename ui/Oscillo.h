#pragma once

#include "VovadarIzadAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The small oscilloscope: the start of the last output block, left channel in blue with the right
// in crimson over it, one-pixel bars from the centre line. Transparent: the background shows around
// the bars. The editor's timer sets `sampleCount` and repaints.
class Oscillo : public juce::Component
{
public:
    using Feed = std::array<VovadarIzadAudioProcessor::ScopeChannel, 2>;

    static constexpr juce::uint32 leftColourArgb = 0xff3e6484;
    static constexpr juce::uint32 rightColourArgb = 0xffe10035;

    Oscillo (const Feed* feed, int sampleCount);

    void paint (juce::Graphics&) override;
    void resized() override;

    const Feed* feed; // not owned; null draws nothing
    int sampleCount;  // valid samples at the start of each channel

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Oscillo)
};
