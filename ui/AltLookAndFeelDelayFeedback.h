#pragma once

#include "AltLookAndFeel.h"

// The feedback knob: the dark-teal film strip with the learn marks.
class AltLookAndFeelDelayFeedback : public AltLookAndFeel
{
public:
    AltLookAndFeelDelayFeedback() = default;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AltLookAndFeelDelayFeedback)
};
