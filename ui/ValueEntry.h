#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The field that "Type a value..." opens over a control. Return hands its text to the control;
// when the control refuses it, the field stays open, outlined in red, the text selected for another
// try. Escape or a click elsewhere in the window closes it with nothing changed; losing the keyboard
// focus does not (the window's focus comes and goes with menus and other windows): the field takes
// the keys again whenever its window has them.
class ValueEntry : public juce::TextEditor, private juce::FocusChangeListener
{
public:
    ValueEntry();
    ~ValueEntry() override;

    // Opens over `area` (in the coordinates of the parent it has been added to) with `text`
    // selected. `accept` is asked on Return and answers whether it took the text.
    void open (juce::Rectangle<int> area, const juce::String& text, std::function<bool (const juce::String&)> accept);
    void close();

    bool isOpen() const { return isVisible(); }
    bool showsRefusal() const { return refused; }

private:
    void submit();
    void showRefusal (bool);
    void globalFocusChanged (juce::Component*) override;

    // Closes the field on a press anywhere in its parent outside it.
    struct ClickOutside : juce::MouseListener
    {
        explicit ClickOutside (ValueEntry& e) : entry (e) {}
        void mouseDown (const juce::MouseEvent&) override;
        ValueEntry& entry;
    };

    std::function<bool (const juce::String&)> acceptText;
    bool refused = false;
    ClickOutside clickOutside{*this};
    juce::Component::SafePointer<juce::Component> listenedTo;
};
