#include "ControlMenu.h"

#include "ControlSlider.h"
#include "Parameters.h"
#include "ValueParser.h"
#include "VovadarIzadAudioProcessorEditor.h"

#include <algorithm>

namespace params = quillon::parameters;

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// The names the options panel uses for the parameters, in parameter order.
constexpr const char* controlNames[params::count] = {"Time",     "Feedback", "Mode",   "Input Balance", "L/R Cross",
                                                     "High Cut", "Low Cut",  "Output", "Gain"};

constexpr const char* modeNames[] = {"Short", "Medium", "Long", "Sync"};

const juce::Identifier& armedProperty()
{
    static const juce::Identifier name ("midiLearnArmed");
    return name;
}
} // namespace

// A tooltip window of its own, on the desktop (so the editor's children stay what they are), that
// asks the control menu for each tip: it names only this editor's controls. No tip follows a press
// until the pointer has moved on: a control just dragged or clicked is left as the hand left it.
class ControlMenu::Tooltips : public juce::TooltipWindow
{
public:
    explicit Tooltips (ControlMenu& o) : juce::TooltipWindow (nullptr, tooltipDelayMs), owner (o) {}

    juce::String getTipFor (juce::Component& c) override
    {
        if (lastMove <= juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime())
            return {};
        return owner.tooltipFor (c);
    }

    // Heard for every component, as the tooltip window listens to the whole desktop.
    void mouseMove (const juce::MouseEvent& e) override { lastMove = e.eventTime; }

private:
    ControlMenu& owner;
    juce::Time lastMove;
};

//==============================================================================
ControlMenu::ControlMenu (VovadarIzadAudioProcessorEditor& e) : editor (e)
{
    for (int parameter = 0; parameter < params::count; ++parameter)
    {
        if (auto* slider = dynamic_cast<ControlSlider*> (sliderFor (parameter)))
        {
            slider->onMenuRequest = [this] (ControlSlider& s) { showMenu (s); };
            slider->onWheelStep = [this] (ControlSlider& s, double target)
            {
                const int index = parameterOf (s);
                if (index >= 0 && target != s.getValue())
                    withGesture (index, [&] { s.setValue (target, juce::sendNotificationSync); });
            };
        }
    }
    for (auto* b : {editor.buttonModeShort.get(), editor.buttonModeMedium.get(), editor.buttonModeLong.get(),
                    editor.buttonModeSync.get()})
    {
        if (auto* button = dynamic_cast<ControlButton*> (b))
        {
            button->onMenuRequest = [this] (ControlButton& c) { showMenu (c); };
            button->onWheelStep = [this] (ControlButton&, int direction) { stepMode (direction); };
        }
    }
    tooltips = std::make_unique<Tooltips> (*this);
}

ControlMenu::~ControlMenu()
{
    valueEntry.close();
}

juce::Slider* ControlMenu::sliderFor (int parameter) const
{
    juce::Slider* const sliders[params::count] = {
        editor.sliderDelayTime.get(), editor.sliderDelayFeedback.get(), editor.sliderMode.get(),
        editor.sliderBalance.get(),   editor.sliderPingPong.get(),      editor.sliderLowPass.get(),
        editor.sliderHighPass.get(),  editor.sliderDryWet.get(),        editor.sliderGain.get(),
    };
    return params::isValidIndex (parameter) ? sliders[parameter] : nullptr;
}

int ControlMenu::parameterOf (juce::Component& c) const
{
    for (int parameter = 0; parameter < params::count; ++parameter)
        if (&c == sliderFor (parameter))
            return parameter;
    for (auto* button : {editor.buttonModeShort.get(), editor.buttonModeMedium.get(), editor.buttonModeLong.get(),
                         editor.buttonModeSync.get()})
        if (&c == button)
            return params::mode;
    return -1;
}

// One change, one gesture: what a host's undo and automation record as one step. The gesture goes
// through the parameter object, as the editor's drags do.
void ControlMenu::withGesture (int parameter, const std::function<void()>& change)
{
    auto* p = editor.audioProcessor.getParameters()[parameter];
    if (p != nullptr)
        p->beginChangeGesture();
    change();
    if (p != nullptr)
        p->endChangeGesture();
}

void ControlMenu::setNotifying (int parameter, float value)
{
    editor.audioProcessor.setParameterNotifyingHost (parameter, value);
    if (parameter == params::mode)
        editor.updateModeDisplay(); // the buttons show the new mode at once, as after a click
}

//==============================================================================
void ControlMenu::showMenu (juce::Component& component)
{
    const int parameter = parameterOf (component);
    if (parameter < 0)
        return;
    valueEntry.close();

    juce::PopupMenu menu;
    menu.addItem (typeValueItem, TRANS ("Type a value..."));
    menu.addItem (resetItem, TRANS ("Reset to default"));
    menu.addItem (learnItem, TRANS ("MIDI learn"));

    // Placed from the control's own screen area, so it lands beside the control at any scale.
    juce::Component::SafePointer<VovadarIzadAudioProcessorEditor> safeEditor (&editor);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&component),
                        [safeEditor, parameter] (int result)
                        {
                            if (safeEditor != nullptr && safeEditor->controlMenu != nullptr)
                                safeEditor->controlMenu->performItem (result, parameter);
                        });
}

void ControlMenu::performItem (int itemId, int parameter)
{
    switch (itemId)
    {
    case typeValueItem:
        openValueEntry (parameter);
        break;
    case resetItem:
        resetToDefault (parameter);
        break;
    case learnItem:
        armLearn (parameter);
        break;
    default:
        break; // dismissed
    }
}

//==============================================================================
void ControlMenu::openValueEntry (int parameter)
{
    auto* slider = sliderFor (parameter);
    if (slider == nullptr)
        return;
    entryParameter = parameter;

    // Over the control, inside the editor: in the editor's own coordinates, so a scaled editor
    // scales the field with it.
    const auto control = editor.getLocalArea (slider->getParentComponent(), slider->getBounds());
    const auto area =
        juce::Rectangle<int> (72, 22).withCentre (control.getCentre()).constrainedWithin (editor.getLocalBounds());
    if (valueEntry.getParentComponent() != &editor)
        editor.addChildComponent (valueEntry);
    valueEntry.open (area, readoutFor (parameter),
                     [this, parameter] (const juce::String& text) { return applyText (parameter, text); });
}

bool ControlMenu::applyText (int parameter, const juce::String& text)
{
    auto& processor = editor.audioProcessor;
    quillon::valueentry::Context context;
    context.delayMode = processor.delayMode.load (relaxed);
    context.timeRangeLow = processor.timeRangeLow.load (relaxed);
    context.timeRangeHigh = processor.timeRangeHigh.load (relaxed);
    context.readoutUnit = quillon::valueentry::unitOf (readoutFor (parameter));

    const auto value = quillon::valueentry::parse (parameter, text, context);
    if (!value)
        return false;
    withGesture (parameter, [&] { setNotifying (parameter, *value); });
    return true;
}

void ControlMenu::resetToDefault (int parameter)
{
    auto* slider = sliderFor (parameter);
    if (slider != nullptr && slider->isDoubleClickReturnEnabled())
    {
        // Exactly what a double-click sends: the slider's return value through the editor's own
        // conversion (sent even where the slider shows that value already, so a parameter a hair
        // off it lands on it).
        withGesture (parameter,
                     [&]
                     {
                         slider->setValue (slider->getDoubleClickReturnValue(), juce::dontSendNotification);
                         editor.sliderValueChanged (slider);
                     });
        return;
    }
    // The knobs have no double-click value: their parameter's default stands in (the time knob's
    // start, 55 % feedback, Medium).
    if (params::isValidIndex (parameter))
        withGesture (parameter, [&] { setNotifying (parameter, params::defaults[parameter]); });
}

void ControlMenu::stepMode (int direction)
{
    const int mode = editor.audioProcessor.delayMode.load (relaxed);
    if (mode < params::shortMode || mode > params::syncMode)
        return;
    const int next =
        std::clamp (mode + direction, static_cast<int> (params::shortMode), static_cast<int> (params::syncMode));
    if (next != mode)
        withGesture (params::mode, [&] { setNotifying (params::mode, params::modeButtonValues[next]); });
}

//==============================================================================
void ControlMenu::armLearn (int parameter)
{
    if (!params::isValidIndex (parameter))
        return;
    auto& processor = editor.audioProcessor;
    if (!processor.midiLearnOn.load (relaxed))
    {
        // As the user turns learning on: the options panel open, its learn toggle on.
        editor.buttonEngrenage->setToggleState (true, juce::dontSendNotification);
        editor.optionPanel->setVisible (true);
        editor.optionPanel->learnButton->setToggleState (true, juce::sendNotificationSync);
    }
    armedParameter = parameter;
    markArmed (parameter);
    processor.learnParam.store (parameter, relaxed);
}

int ControlMenu::learnTarget (int underPointer)
{
    if (underPointer < 0)
        return armedParameter;
    if (armedParameter >= 0 && underPointer != armedParameter)
        forgetLearnTarget();
    return underPointer;
}

void ControlMenu::forgetLearnTarget()
{
    armedParameter = -1;
    markArmed (-1);
}

void ControlMenu::markArmed (int parameter)
{
    for (int i = 0; i < params::count; ++i)
    {
        auto* slider = sliderFor (i);
        if (slider == nullptr)
            continue;
        const bool armed = i == parameter;
        if (static_cast<bool> (slider->getProperties().getWithDefault (armedProperty(), false)) != armed)
        {
            slider->getProperties().set (armedProperty(), armed);
            slider->repaint();
        }
    }
}

//==============================================================================
juce::String ControlMenu::readoutFor (int parameter) const
{
    switch (parameter)
    {
    case params::delayTime:
        return editor.labelDelayTime->getText();
    case params::delayFeedback:
        return editor.labelDelayFeedback->getText();
    case params::mode:
    {
        const int mode = editor.audioProcessor.delayMode.load (relaxed);
        return mode >= params::shortMode && mode <= params::syncMode ? modeNames[mode] : "";
    }
    case params::balance:
        return editor.labelBalance->getText();
    case params::pingPong:
        return editor.labelPingPong->getText();
    case params::highCut:
        return editor.labelHighCut->getText();
    case params::lowCut:
        return editor.labelLowCut->getText();
    case params::dryWet:
        return editor.labelOutput->getText();
    case params::gain:
        return editor.labelGainDb->getText();
    default:
        return {};
    }
}

juce::String ControlMenu::tooltipFor (juce::Component& c) const
{
    const int parameter = parameterOf (c);
    if (parameter < 0 || !c.isShowing())
        return {};
    return juce::String (controlNames[parameter]) + ": " + readoutFor (parameter);
}
