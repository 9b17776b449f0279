#pragma once

#include "EditorScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's default look: Roboto for the default face, flat black combo boxes, hairline linear
// sliders with a ring thumb, and the red marks that show the MIDI-learn target under the mouse.
// Holds no images (each paint asks the image cache), so nothing it draws can outlive the editor.
class AltLookAndFeel : public juce::LookAndFeel_V3
{
public:
    static constexpr juce::uint32 learnHighlightArgb = 0xffff0000;
    static const juce::Colour learnHighlightColour;

    // Knob film strips: square frames stacked top to bottom, minimum first.
    static constexpr int knobFrameCount = 127;
    static constexpr int knobFrameSize = 70;

    static constexpr float buttonFontHeight = 13.0f;
    static constexpr float sliderTextBoxFontHeight = 11.0f;

    AltLookAndFeel();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // True while MIDI learn is on (the slider's "midiLearnOn" property; missing counts as off), the
    // pointer is over the slider or dragging it, and the slider is enabled.
    static bool isLearnTarget (juce::Slider&);

    // The film-strip frame shown for a slider proportion: out-of-range values and NaN give the
    // nearest end frame, so the source rectangle never leaves the strip.
    static int filmStripFrame (float sliderPosProportional) noexcept;

protected:
    // An L-shaped red mark at each corner of (0, 0)-(right, height), arms `arm` pixels long, drawn
    // only when the slider is the learn target.
    static void drawLearnCorners (juce::Graphics&, juce::Slider&, float right, float height, float arm);

    // One film-strip frame stretched over (0, 0, width, height); from the knob's 2x art where the
    // screen has the pixels for it.
    static void drawFilmStripFrame (juce::Graphics&, EditorScale::Knob, int width, int height,
                                    float sliderPosProportional);

    static void drawButtonShape (juce::Graphics&, const juce::Path& outline, juce::Colour baseColour, float height);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AltLookAndFeel)
};
