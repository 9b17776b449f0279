#pragma once

#include "AltLookAndFeel.h"

// For invisible click areas laid over the background art (buttons draw no background) and for the
// dry/wet and gain sliders, whose value box ignores the mouse wheel.
class AltLookAndFeel_transparentButton : public AltLookAndFeel
{
public:
    // A slider's value box that lets the wheel do nothing rather than edit the value.
    class SliderLabelComp : public juce::Label
    {
    public:
        SliderLabelComp() : juce::Label ({}, {}) {}

        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    };

    AltLookAndFeel_transparentButton() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AltLookAndFeel_transparentButton)
};
