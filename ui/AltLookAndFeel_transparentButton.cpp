/*
 * Changes how buttons, rotary sliders and slider value boxes look. Button backgrounds paint
 * nothing, and a rotary slider gets a strip frame without learn corners. The value box is a
 * SliderLabelComp that takes its colours from the slider it is made for.
 */
#include "AltLookAndFeel_transparentButton.h"

void AltLookAndFeel_transparentButton::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool,
                                                             bool)
{
}

void AltLookAndFeel_transparentButton::drawRotarySlider (juce::Graphics& g, int, int, int width, int height,
                                                         float sliderPosProportional, float, float, juce::Slider&)
{
    drawFilmStripFrame (g, EditorScale::Knob::delayFeedback, width, height, sliderPosProportional);
}

juce::Label* AltLookAndFeel_transparentButton::createSliderTextBox (juce::Slider& slider)
{
    // Ownership passes to the slider that asked for the box, so nothing here deletes it.
    auto* label = new SliderLabelComp();

    label->setFont (juce::Font (sliderTextBoxFontHeight, juce::Font::plain));
    label->setJustificationType (juce::Justification::centred);
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);

    const auto style = slider.getSliderStyle();
    // In the bar styles the box lies over the bar itself, so its background must be transparent or
    // it would hide the bar.
    const bool bar = style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical;

    label->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::Label::backgroundColourId,
                      bar ? juce::Colours::transparentBlack
                          : slider.findColour (juce::Slider::textBoxBackgroundColourId));
    label->setColour (juce::Label::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    // While text is being edited over a bar, the background is 70 % opaque so the digits stay
    // readable; other styles use full opacity.
    label->setColour (juce::TextEditor::backgroundColourId,
                      slider.findColour (juce::Slider::textBoxBackgroundColourId).withAlpha (bar ? 0.7f : 1.0f));
    label->setColour (juce::TextEditor::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    label->setColour (juce::TextEditor::highlightColourId, slider.findColour (juce::Slider::textBoxHighlightColourId));

    return label;
}
