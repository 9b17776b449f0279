#pragma once

#include "AltLookAndFeel.h"

// The delay-time knob: the crimson film strip with the learn marks.
class AltLookAndFeelDelayTime : public AltLookAndFeel
{
public:
    AltLookAndFeelDelayTime() = default;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AltLookAndFeelDelayTime)
};
