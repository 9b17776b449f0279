#include "ValueEntry.h"

#include "EditorLayout.h"

ValueEntry::ValueEntry() : juce::TextEditor ("valueEntry")
{
    setMultiLine (false);
    setReturnKeyStartsNewLine (false);
    setJustification (juce::Justification::centred);
    setFont (juce::Font (13.0f, juce::Font::plain));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xf0101418u));
    setColour (juce::TextEditor::textColourId, juce::Colour (EditorLayout::Colours::readoutText));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0x60ffffffu));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (EditorLayout::Colours::readoutText));
    setColour (juce::CaretComponent::caretColourId, juce::Colour (EditorLayout::Colours::readoutText));
    showRefusal (false);

    onReturnKey = [this] { submit(); };
    onEscapeKey = [this] { close(); };
}

ValueEntry::~ValueEntry()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    if (listenedTo != nullptr)
        listenedTo->removeMouseListener (&clickOutside);
}

// The keys typed into the window belong to the open field. A window that gets the system's focus
// back hands it to the component that had it when the window lost it, which may not be the field
// (JUCE moves it without telling the field, as when a popup menu closes): focus that goes to
// another component of the window without a click (clicks close the field) comes back.
void ValueEntry::globalFocusChanged (juce::Component* focused)
{
    if (isOpen() && focused != nullptr && focused != this && getTopLevelComponent()->isParentOf (focused))
        grabKeyboardFocus();
}

void ValueEntry::ClickOutside::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent != &entry && !entry.isParentOf (e.eventComponent))
        entry.close();
}

void ValueEntry::open (juce::Rectangle<int> area, const juce::String& text,
                       std::function<bool (const juce::String&)> accept)
{
    acceptText = std::move (accept);
    showRefusal (false);
    setBounds (area);
    setText (text, false);
    setVisible (true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    if (listenedTo == nullptr)
    {
        listenedTo = getParentComponent();
        if (listenedTo != nullptr)
            listenedTo->addMouseListener (&clickOutside, true);
    }
    toFront (true);
    grabKeyboardFocus();
    selectAll();
}

void ValueEntry::close()
{
    if (!isVisible())
        return;
    acceptText = nullptr;
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    if (listenedTo != nullptr)
        listenedTo->removeMouseListener (&clickOutside);
    listenedTo = nullptr;
    setVisible (false);
    // Only while open is the field one of its parent's children.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
}

void ValueEntry::submit()
{
    if (acceptText != nullptr && acceptText (getText()))
    {
        close();
        return;
    }
    showRefusal (true);
    selectAll();
}

void ValueEntry::showRefusal (bool on)
{
    refused = on;
    const juce::Colour outline (on ? EditorLayout::Colours::learnHighlight : 0xff808080u);
    setColour (juce::TextEditor::outlineColourId, outline);
    setColour (juce::TextEditor::focusedOutlineColourId, outline);
    repaint();
}
