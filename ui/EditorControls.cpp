// The editor's reactions to the user: slider moves converted into parameter values for the host,
// drag gestures, the mode buttons, the panels and the background switch, and the host's question
// which parameter a control edits.

#include "VovadarIzadAudioProcessorEditor.h"

#include <algorithm>

namespace params = quillon::parameters;

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

struct NamedIndex
{
    const char* name;
    int index;
};

// Which parameter each control edits, in the order the learn target and the host's question are
// resolved.
constexpr NamedIndex controlParameters[] = {
    {"sliderLowPass", params::highCut},
    {"sliderDelayTime", params::delayTime},
    {"sliderDelayFeedback", params::delayFeedback},
    {"sliderPingPong", params::pingPong},
    {"sliderHighPass", params::lowCut},
    {"sliderDryWet", params::dryWet},
    {"sliderBalance", params::balance},
    {"sliderGain", params::gain},
    {"sliderMode", params::mode},
};
} // namespace

void VovadarIzadAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    const double value = slider->getValue();

    if (slider == sliderDelayTime.get())
    {
        // The knob holds the units of the mode it shows until the next tick has caught up with a
        // mode change (host automation of Mode during a drag): it is read in those units, with the
        // range it was given for them.
        double normalised = 0.0;
        if (shownMode >= params::shortMode && shownMode <= params::longMode)
        {
            const double low = slider->getMinimum(), high = slider->getMaximum();
            normalised = (value - low) / (high - low);
        }
        else if (shownMode == params::syncMode)
            normalised = value / 24.0;
        else
            return; // not a mode: the knob's value means nothing
        audioProcessor.setParameterNotifyingHost (params::delayTime,
                                                  static_cast<float> (std::clamp (normalised, 0.0, 1.0)));
        return;
    }

    // Every other control: normalised = (value + offset) / span.
    struct Conversion
    {
        const juce::Slider* slider;
        int index;
        double offset, span;
    };
    const Conversion conversions[] = {
        {sliderDelayFeedback.get(), params::delayFeedback, 0.0, 110.0},
        {sliderBalance.get(), params::balance, 0.0, 100.0},
        {sliderPingPong.get(), params::pingPong, 0.0, 100.0},
        {sliderHighPass.get(), params::lowCut, 0.0, 1.0},
        {sliderLowPass.get(), params::highCut, 0.0, 1.0},
        {sliderDryWet.get(), params::dryWet, 0.0, 100.0},
        {sliderGain.get(), params::gain, 90.0, 100.0},
        {sliderMode.get(), params::mode, 0.0, 1.0},
    };
    for (const auto& c : conversions)
        if (slider == c.slider)
            audioProcessor.setParameterNotifyingHost (c.index, static_cast<float> ((value + c.offset) / c.span));
}

int VovadarIzadAudioProcessorEditor::gestureIndex (const juce::Slider* slider) const
{
    // The Mode knob has no gesture: its changes reach the host as plain value changes.
    if (slider == sliderMode.get())
        return -1;
    for (const auto& control : controlParameters)
        if (slider->getName() == control.name)
            return control.index;
    return -1;
}

// The gesture goes through the parameter object, which is what JUCE's format wrappers listen to.
void VovadarIzadAudioProcessorEditor::sliderDragStarted (juce::Slider* slider)
{
    const int index = gestureIndex (slider);
    if (auto* parameter = audioProcessor.getParameters()[index])
        parameter->beginChangeGesture();
}

void VovadarIzadAudioProcessorEditor::sliderDragEnded (juce::Slider* slider)
{
    const int index = gestureIndex (slider);
    if (auto* parameter = audioProcessor.getParameters()[index])
        parameter->endChangeGesture();
}

int VovadarIzadAudioProcessorEditor::getControlParameterIndex (juce::Component& component)
{
    const auto& name = component.getName();
    for (const auto& control : controlParameters)
        if (name == control.name)
            return control.index;
    return -1;
}

//==============================================================================
// A mode click always means "this mode": it is sent unless the processor is in that mode already
// (the lit button cannot be switched off), whatever the toggle states say while the display has not
// caught up with a previous click, and the buttons show the processor's mode at once.
void VovadarIzadAudioProcessorEditor::selectMode (int mode, float value)
{
    if (audioProcessor.delayMode.load (relaxed) != mode)
        audioProcessor.setParameterNotifyingHost (params::mode, value);
    updateModeDisplay();
}

void VovadarIzadAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == buttonModeShort.get())
        selectMode (params::shortMode, 0.0f);
    else if (button == buttonModeMedium.get())
        selectMode (params::mediumMode, 0.33f);
    else if (button == buttonModeLong.get())
        selectMode (params::longMode, 0.66f);
    else if (button == buttonModeSync.get())
        selectMode (params::syncMode, 1.0f);
    else if (button == buttonAbout.get())
        aboutPanel->setVisible (!aboutPanel->isVisible());
    else if (button == buttonSwitchGUI.get())
    {
        // One past the last variant wraps to the first (written so that no value can overflow).
        backgroundIndex = backgroundIndex >= 1 ? 0 : backgroundIndex + 1;
        audioProcessor.guiIndex.store (backgroundIndex, relaxed);
        loadBackground();
        repaint();
    }
    else if (button == buttonEngrenage.get())
    {
        if (optionPanel->isVisible())
        {
            // Through the panel's own click handling, so learning ends exactly as the panel ends it.
            optionPanel->learnButton->setToggleState (false, juce::sendNotificationSync);
            optionPanel->setVisible (false);
        }
        else
            optionPanel->setVisible (true);
    }
}
