#pragma once

#include "VovadarIzadAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

// The small oscilloscope: the start of the last output block, left channel in blue with the right
// in crimson over it, one-pixel bars from the centre line. Transparent: the background shows around
// the bars. The editor's timer hands it the sample count through `update`, which repaints.
class Oscillo : public juce::Component
{
public:
    using Feed = std::array<VovadarIzadAudioProcessor::ScopeChannel, 2>;

    static constexpr juce::uint32 leftColourArgb = 0xff3e6484;
    static constexpr juce::uint32 rightColourArgb = 0xffe10035;

    Oscillo (const Feed* feed, int sampleCount);

    void paint (juce::Graphics&) override;
    void resized() override;

    // The editor's tick: takes the sample count and repaints, unless the bars would come out exactly
    // as they were last painted (silence, or audio stopped), when there is nothing to redraw.
    void update (int newSampleCount);

    const Feed* feed; // not owned; null draws nothing
    int sampleCount;  // valid samples at the start of each channel

private:
    // Where the bar of each column ends, left channel's columns then right's; the centre line for a
    // column that draws nothing. A column's bar is wholly given by this one number.
    void findBarEnds (std::vector<float>& ends) const;

    std::vector<float> paintedEnds, currentEnds; // sized by resized(), so no tick or paint allocates
    bool painted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Oscillo)
};
