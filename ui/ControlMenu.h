#pragma once

#include "ValueEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class VovadarIzadAudioProcessorEditor;

// What a control does beyond its plain drag, for all nine parameters: the right-click menu ("Type a
// value...", "Reset to default", "MIDI learn"), the typed-value field, wheel steps and the tooltips.
// Every change it makes is one gesture (begin, the value through setParameter and the host
// notification, end), so a host records it as one step. Owned by the editor, which it reaches only
// through its public members.
class ControlMenu
{
public:
    enum ItemId
    {
        typeValueItem = 1,
        resetItem,
        learnItem
    };

    static constexpr int tooltipDelayMs = 700;

    explicit ControlMenu (VovadarIzadAudioProcessorEditor&);
    ~ControlMenu();

    // The menu of the control `component` stands for (a slider or a mode button), next to it.
    void showMenu (juce::Component& component);
    void performItem (int itemId, int parameter);

    // The field over the parameter's control, showing its read-out.
    void openValueEntry (int parameter);
    // Applies typed text to the parameter: false, and nothing changed, when the control refuses it.
    bool applyText (int parameter, const juce::String& text);
    void resetToDefault (int parameter);
    // Learn mode on (as the options panel turns it on) with this parameter armed, until the pointer
    // rests on another control or learning ends.
    void armLearn (int parameter);

    // The learn target for the editor's tick: the control under the pointer, else the one armed from
    // the menu.
    int learnTarget (int underPointer);
    void forgetLearnTarget();

    // "Feedback: 55 %": the control's name and its value as its read-out shows it; empty for
    // anything that is not a control.
    juce::String tooltipFor (juce::Component&) const;
    // The text the control's read-out shows for its parameter ("0.55 s", "1/8", "Medium").
    juce::String readoutFor (int parameter) const;

    ValueEntry& getValueEntry() { return valueEntry; }
    int getValueEntryParameter() const { return entryParameter; }
    juce::Slider* sliderFor (int parameter) const;

private:
    class Tooltips;

    int parameterOf (juce::Component&) const;
    void withGesture (int parameter, const std::function<void()>& change);
    void setNotifying (int parameter, float value);
    void stepMode (int direction);
    void markArmed (int parameter);

    VovadarIzadAudioProcessorEditor& editor;
    ValueEntry valueEntry;
    int entryParameter = -1;
    int armedParameter = -1;
    std::unique_ptr<Tooltips> tooltips;
};
