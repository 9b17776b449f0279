// The editor's refresh timer: the oscilloscope, the MIDI-learn target, the on-demand read-outs, and,
// whenever a parameter has changed, the controls moved to the processor's values and every read-out
// rewritten in its unit.

#include "VovadarIzadAudioProcessorEditor.h"

#include "ControlMenu.h"
#include "ReadoutText.h"
#include "SyncDivisions.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace params = quillon::parameters;
using quillon::readout::fixedDecimalText;
using quillon::readout::integerText;

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

void moveSlider (juce::Slider& slider, float value)
{
    // A value that is not a number would reach the knob's film-strip frame; the control stays put.
    if (std::isfinite (value))
        slider.setValue (static_cast<double> (value), juce::dontSendNotification);
}

// The part of 0..1 that the delay line uses of cross-feed and mix.
float limitedToUnit (float value)
{
    return std::clamp (value, 0.0f, 1.0f);
}
} // namespace

//==============================================================================
int VovadarIzadAudioProcessorEditor::learnTargetUnderMouse() const
{
    const std::pair<const juce::Slider*, int> targets[] = {
        {sliderLowPass.get(), params::highCut},
        {sliderDelayTime.get(), params::delayTime},
        {sliderDelayFeedback.get(), params::delayFeedback},
        {sliderPingPong.get(), params::pingPong},
        {sliderHighPass.get(), params::lowCut},
        {sliderDryWet.get(), params::dryWet},
        {sliderBalance.get(), params::balance},
        {sliderGain.get(), params::gain},
        {sliderMode.get(), params::mode},
    };
    for (const auto& [slider, index] : targets)
        if (slider->isMouseOverOrDragging())
            return index;
    return -1;
}

void VovadarIzadAudioProcessorEditor::timerCallback()
{
    oscillo->update (audioProcessor.scopeCount.load (relaxed));

    const bool learning = audioProcessor.midiLearnOn.load (relaxed);
    if (learning)
        audioProcessor.learnParam.store (controlMenu->learnTarget (learnTargetUnderMouse()), relaxed);

    const RangeHint* hint = nullptr;
    for (const auto& h : rangeHints)
    {
        if (h.button->isMouseOverOrDragging())
        {
            hint = &h;
            break;
        }
    }
    if (hint != nullptr)
    {
        labelTmin->setText (hint->low, juce::dontSendNotification);
        labelTmax->setText (hint->high, juce::dontSendNotification);
    }
    labelTmin->setVisible (hint != nullptr);
    labelTmax->setVisible (hint != nullptr);

    if (!learning)
    {
        const std::pair<juce::Label*, const juce::Slider*> readOuts[] = {
            {labelGainDb.get(), sliderGain.get()},       {labelBalance.get(), sliderBalance.get()},
            {labelPingPong.get(), sliderPingPong.get()}, {labelHighCut.get(), sliderLowPass.get()},
            {labelLowCut.get(), sliderHighPass.get()},   {labelOutput.get(), sliderDryWet.get()},
        };
        for (const auto& [label, slider] : readOuts)
            label->setVisible (slider->isMouseOverOrDragging());
    }

    // Cleared before the values are read: a change arriving during the refresh raises it again and
    // is shown on the next tick.
    const bool dirty = audioProcessor.uiDirty.exchange (false, relaxed);
    if (dirty || (shownMode == params::syncMode && syncTempoChanged()))
        refreshValues();

    paintPendingIfNoVBlank();
}

void VovadarIzadAudioProcessorEditor::paintPendingIfNoVBlank()
{
    if (std::exchange (vBlankSeen, false))
    {
        ticksWithoutVBlank = 0;
        return;
    }
    // A few ticks' grace: a window just shown, or moved to another display, gets its clock back.
    if (++ticksWithoutVBlank < 3)
        return;
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();
}

bool VovadarIzadAudioProcessorEditor::syncTempoChanged() const
{
    return audioProcessor.syncTempoBpm.load (relaxed) != shownSyncBpm ||
           audioProcessor.syncTempoDenominator.load (relaxed) != shownSyncDenominator;
}

// The Mode knob lies over the mode buttons while learning: it stands at the current mode, so that a
// drag there moves the mode from where it is. The stored value is kept where it selects the mode
// (a host may send any value within the mode's band), otherwise the mode's button value stands in.
void VovadarIzadAudioProcessorEditor::moveModeKnob()
{
    const float stored = audioProcessor.getParameter (params::mode);
    const int mode = audioProcessor.delayMode.load (relaxed);
    if (mode < params::shortMode || mode > params::syncMode)
        return;
    if (std::isfinite (stored) && quillon::roundHalfAwayFromZero (stored * 3.0f) == static_cast<float> (mode))
        moveSlider (*sliderMode, stored);
    else
        moveSlider (*sliderMode, params::modeButtonValues[mode]);
}

// The delay the echo runs at: the free modes' time limited as the delay line limits it; in Sync the
// division, or, where it is longer than the delay line holds at the host's tempo, the length the
// echo is held at instead (a division name with a mark would not fit the label).
juce::String VovadarIzadAudioProcessorEditor::delayTimeText (float seconds, float division) const
{
    const auto& line = audioProcessor.delayLine;
    const float sampleRate = audioProcessor.currentSampleRate.load (relaxed);

    if (shownMode == params::syncMode)
    {
        // A stored value outside 0..1 reads as the nearest division; one that is not a number as the
        // division the echo is using.
        const int index =
            std::isnan (division)
                ? audioProcessor.currentSyncDivision()
                : static_cast<int> (std::clamp (division, 0.0f, static_cast<float> (numSyncDivisions - 1)));

        // The request as the audio thread computes it at this tempo, before the delay line limits it.
        const double bpm = audioProcessor.syncTempoBpm.load (relaxed);
        const int denominator = audioProcessor.syncTempoDenominator.load (relaxed);
        if (bpm > 0.0 && denominator > 0 &&
            VovadarIzadAudioProcessor::syncDelaySamplesAt (index, bpm, denominator, sampleRate) >
                static_cast<float> (line.maxDelay))
            return fixedDecimalText (static_cast<double> (static_cast<float> (line.maxDelay) / sampleRate), 2) + " s";
        return SyncDivisionNames[index];
    }

    const float samples = seconds * sampleRate;
    if (samples > static_cast<float> (line.maxDelay))
        seconds = static_cast<float> (line.maxDelay) / sampleRate;
    else if (samples < static_cast<float> (line.minDelay))
        seconds = static_cast<float> (line.minDelay) / sampleRate;

    if (shownMode == params::shortMode)
        return integerText (seconds * 1000.0f) + " ms";
    return fixedDecimalText (static_cast<double> (seconds), 2) + " s";
}

void VovadarIzadAudioProcessorEditor::refreshValues()
{
    float p[params::count];
    for (int i = 0; i < params::count; ++i)
        p[i] = audioProcessor.getParameter (i);

    const int mode = audioProcessor.delayMode.load (relaxed);
    float t = 0.0f;
    switch (mode)
    {
    case params::shortMode:
        t = p[0] * 0.095f + 0.005f;
        break;
    case params::mediumMode:
        t = p[0] * 0.9f + 0.1f;
        break;
    case params::longMode:
        t = p[0] * 2.0f + 1.0f;
        break;
    case params::syncMode:
        t = 1.0f;
        break;
    default:
        break;
    }

    if (mode != shownMode)
        updateModeDisplay();

    const float division = quillon::roundHalfAwayFromZero (p[0] * 24.0f);
    if (shownMode >= params::shortMode && shownMode <= params::longMode)
        moveSlider (*sliderDelayTime, t);
    else if (shownMode == params::syncMode)
        moveSlider (*sliderDelayTime, division);
    moveSlider (*sliderDelayFeedback, p[1] * 110.0f);
    moveSlider (*sliderPingPong, p[4] * 100.0f);
    moveSlider (*sliderLowPass, p[5]);
    moveSlider (*sliderHighPass, p[6]);
    moveSlider (*sliderDryWet, p[7] * 100.0f);
    moveSlider (*sliderBalance, p[3] * 100.0f);
    moveSlider (*sliderGain, p[8] * 100.0f - 90.0f);
    moveModeKnob();

    const auto set = [] (juce::Label& label, const juce::String& text)
    { label.setText (text, juce::dontSendNotification); };

    shownSyncBpm = audioProcessor.syncTempoBpm.load (relaxed);
    shownSyncDenominator = audioProcessor.syncTempoDenominator.load (relaxed);
    if (shownMode >= params::shortMode && shownMode <= params::syncMode)
        set (*labelDelayTime, delayTimeText (t, division));

    set (*labelDelayFeedback, integerText (p[1] * 110.0f) + " %");
    set (*labelGainDb, integerText (p[8] * 100.0f - 90.0f) + " dB");
    set (*labelBalance, integerText (p[3] * 100.0f) + " %");
    set (*labelPingPong, integerText (limitedToUnit (p[4]) * 100.0f) + " %");

    // The low cut reads 0 to 500 Hz over the control's travel (0 where the filter sits at its 20 Hz
    // floor). Beyond the travel: below it the filter runs under its floor, which still reads 0;
    // above it the filter's own law, which meets the travel's 500 Hz at its end.
    const float sampleRate = audioProcessor.currentSampleRate.load (relaxed);
    const float lowCut = p[6] <= 1.0f ? std::max (p[6], 0.0f) * 500.0f : std::min (p[6] * 480.0f + 20.0f, sampleRate);
    set (*labelLowCut, integerText (lowCut) + " Hz");

    // The high-cut filter's own law, so the read-out shows the real cutoff; the filter holds it
    // between 0 and the sample rate.
    const float cutoff = std::clamp ((std::pow (11.0f, 1.0f - p[5]) - 1.0f) * 1950.0f + 500.0f, 0.0f, sampleRate);
    if (cutoff > 1000.0f)
        set (*labelHighCut, fixedDecimalText (static_cast<double> (cutoff / 1000.0f), 1) + " kHz");
    else
        set (*labelHighCut, integerText (cutoff) + " Hz");

    set (*labelOutput, integerText (limitedToUnit (p[7]) * 100.0f) + " %");
}
