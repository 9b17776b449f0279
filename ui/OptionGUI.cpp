/*
 * Builds the options panel and ties its controls to the processor's atomics. User actions go out
 * directly: the channel list and the unlearn button store into the processor, and the learn toggle
 * is passed to the parent editor. The display comes back by polling: while the panel is visible, a
 * timer compares each parameter's controller with the one last written and rewrites the label
 * where they differ. That comparison runs over a table of rows, filled at the end of construction,
 * whose label pointers refer to children the panel owns.
 */
#include "OptionGUI.h"

#include "EditorLayout.h"
#include "VovadarIzadAudioProcessorEditor.h"

namespace
{
// Enough here because each atomic carries one self-contained value and no other data is published
// through it.
constexpr auto relaxed = std::memory_order_relaxed;

constexpr juce::uint32 labelText = 0xfffcfcfc;
constexpr juce::uint32 buttonFill = 0xff000000;
constexpr juce::uint32 buttonText = 0xffffffff;
// Alpha 0xd4 is 212 of 255, about 83 % black, so the editor stays faintly visible behind the
// panel.
constexpr juce::uint32 shade = 0xd4000000;

// JUCE's stock look-and-feels square off the corners at a connected edge, so marking all four
// gives a plain rectangle.
constexpr int allEdges = juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight | juce::Button::ConnectedOnTop |
                         juce::Button::ConnectedOnBottom;

void place (juce::Component& c, EditorLayout::Bounds b)
{
    c.setBounds (b.x, b.y, b.w, b.h);
}
} // namespace

OptionGUI::OptionGUI (VovadarIzadAudioProcessor* p)
{
    presetList = std::make_unique<juce::ComboBox> ("presetList");
    addAndMakeVisible (*presetList);
    presetList->setEditableText (false);
    presetList->setJustificationType (juce::Justification::centredLeft);
    presetList->setTextWhenNothingSelected ({});
    presetList->setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
    presetList->addListener (this);

    addLabel (labelMidiChannel, "midiChannel", "MIDI Channel", 13.0f);
    addLabel (labelDelayTime, "labelDelayTime", "Time: N/A", 12.0f);
    addLabel (labelPingPong, "labelPingPong", "L/R Cross: N/A", 12.0f);
    addLabel (labelGain, "labelGain", "Gain: N/A", 12.0f);
    addLabel (labelHighPass, "labelHighPass", "Low cut: N/A", 12.0f);
    addButton (unlearnButton, "unlearnButton", "Unlearn All");
    addLabel (labelDryWet, "labelDryWet", "Output: N/A", 12.0f);
    addLabel (labelDelayFeedback, "labelDelayFeedback", "Feedback: N/A", 12.0f);
    addLabel (labelLowPass, "labelLowPass", "High cut: N/A", 12.0f);
    addLabel (labelBalance, "labelBalance", "Input Balance: N/A", 12.0f);
    addButton (learnButton, "learnButton", "MIDI learn");
    addLabel (labelMode, "labelMode", "Mode: N/A", 12.0f);

    // Must follow the creation of every child: the size change calls resized(), which dereferences
    // them all.
    setSize (panelWidth, panelHeight);
    processor = p;
    // A click flips the toggle before the listener is told, so buttonClicked reads the new state.
    learnButton->setClickingTogglesState (true);

    // ComboBox reserves ID 0 for "nothing selected", so IDs run one ahead of the index. The index
    // is the stored channel value: "All" is 0, and channel 10 has ID 11 but index 10.
    presetList->addItem ("All", 1);
    for (int channel = 1; channel <= VovadarIzadAudioProcessor::numMidiChannels; ++channel)
        presetList->addItem (juce::String (channel), channel + 1);

    // A channel setting outside the list (a damaged state) selects nothing and is kept until the
    // user picks an item.
    const int channel = processor->midiChannel.load (relaxed);
    if (channel >= 0 && channel <= VovadarIzadAudioProcessor::numMidiChannels)
        presetList->setSelectedItemIndex (channel, juce::sendNotificationAsync);

    // The order in which the read-outs are rewritten.
    readOuts = {{
        {labelLowPass.get(), 5, "High Cut: CC ", "High Cut: N/A "},
        {labelDelayTime.get(), 0, "Time: CC ", "Time: N/A "},
        {labelDelayFeedback.get(), 1, "Feedback: CC ", "Feedback: N/A "},
        {labelPingPong.get(), 4, "L/R Cross: CC ", "L/R Cross: N/A "},
        {labelGain.get(), 8, "Gain: CC ", "Gain: N/A "},
        {labelHighPass.get(), 6, "Low Cut: CC ", "Low Cut: N/A "},
        {labelDryWet.get(), 7, "Output: CC ", "Output: N/A "},
        {labelBalance.get(), 3, "Input Balance: CC ", "Input Balance: N/A "},
        {labelMode.get(), 2, "Mode: CC ", "Mode: N/A "},
    }};

    // The timer runs while the panel is shown (visibilityChanged): hidden, its read-outs are seen by
    // no one, and a 20 ms timer would wake the message thread fifty times a second for nothing.
}

OptionGUI::~OptionGUI()
{
    // Children go in creation order, where member destruction alone would reverse it. The label
    // pointers in readOuts dangle from here on, so no tick may follow.
    presetList = nullptr;
    labelMidiChannel = nullptr;
    labelDelayTime = nullptr;
    labelPingPong = nullptr;
    labelGain = nullptr;
    labelHighPass = nullptr;
    unlearnButton = nullptr;
    labelDryWet = nullptr;
    labelDelayFeedback = nullptr;
    labelLowPass = nullptr;
    labelBalance = nullptr;
    learnButton = nullptr;
    labelMode = nullptr;
}

// The text passes through TRANS and stands only until the first tick rewrites it; the "MIDI
// Channel" label has no row in readOuts and keeps its text.
void OptionGUI::addLabel (std::unique_ptr<juce::Label>& label, const char* name, const char* text, float fontHeight)
{
    label = std::make_unique<juce::Label> (name, TRANS (text));
    addAndMakeVisible (*label);
    label->setFont (juce::Font (fontHeight, juce::Font::plain));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (labelText));
    label->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
}

void OptionGUI::addButton (std::unique_ptr<juce::TextButton>& button, const char* name, const char* text)
{
    button = std::make_unique<juce::TextButton> (name);
    addAndMakeVisible (*button);
    button->setButtonText (TRANS (text));
    button->setConnectedEdges (allEdges);
    // Fill and text colours are the same on and off, so they don't show whether learning is
    // active.
    button->setColour (juce::TextButton::buttonColourId, juce::Colour (buttonFill));
    button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (buttonFill));
    button->setColour (juce::TextButton::textColourOffId, juce::Colour (buttonText));
    button->setColour (juce::TextButton::textColourOnId, juce::Colour (buttonText));
    button->addListener (this);
}

void OptionGUI::paint (juce::Graphics& g)
{
    // Larger than the panel on purpose: the clip keeps it to the panel's own area.
    g.setColour (juce::Colour (shade));
    // Reaches from (-59, -31) to (557, 190), well past the 320 x 82 panel on every side.
    g.fillRect (-59, -31, 616, 221);
}

// Positions are fixed constants relative to the panel's corner and don't depend on its current
// size.
void OptionGUI::resized()
{
    namespace layout = EditorLayout::OptionPanel;
    place (*presetList, layout::presetList);
    place (*labelMidiChannel, layout::midiChannel);
    place (*labelDelayTime, layout::labelDelayTime);
    place (*labelPingPong, layout::labelPingPong);
    place (*labelGain, layout::labelGain);
    place (*labelHighPass, layout::labelHighPass);
    place (*unlearnButton, layout::unlearnButton);
    place (*labelDryWet, layout::labelDryWet);
    place (*labelDelayFeedback, layout::labelDelayFeedback);
    place (*labelLowPass, layout::labelLowPass);
    place (*labelBalance, layout::labelBalance);
    place (*learnButton, layout::learnButton);
    place (*labelMode, layout::labelMode);
}

void OptionGUI::visibilityChanged()
{
    if (isVisible())
    {
        timerCallback(); // up to date before the panel's first paint
        startTimer (refreshIntervalMs);
    }
    else
        stopTimer();
}

// A read-out is rewritten only when its controller changed, so an idle tick builds no text.
void OptionGUI::timerCallback()
{
    for (auto& row : readOuts)
    {
        // Holds the controller number bound to this parameter, or -1 for none.
        const int controller = processor->ccForParam[static_cast<size_t> (row.parameter)].load (relaxed);
        // The flag is needed because shownController also starts at -1: without it an unbound row
        // would match at once and keep the constructor's "Low cut: N/A" instead of "Low Cut: N/A
        // ".
        if (row.shown && controller == row.shownController)
            continue;
        // Controller 74 on parameter 5 gives "High Cut: CC 74".
        row.label->setText (controller == -1 ? row.unboundText : row.boundPrefix + juce::String (controller),
                            juce::dontSendNotification);
        row.shown = true;
        row.shownController = controller;
    }
}

void OptionGUI::comboBoxChanged (juce::ComboBox* box)
{
    if (box != presetList.get())
        return;
    // The index is -1 when nothing is selected; the stored channel is then left alone.
    const int index = box->getSelectedItemIndex();
    if (index >= 0)
        processor->midiChannel.store (index, relaxed);
}

void OptionGUI::buttonClicked (juce::Button* button)
{
    if (button == unlearnButton.get())
    {
        // Only the bindings are cleared here; the labels follow on the next timer tick. Each store
        // is atomic by itself, not the loop as a whole.
        for (auto& controller : processor->ccForParam)
            controller.store (-1, relaxed);
    }
    else if (button == learnButton.get())
    {
        // Takes effect only while the panel is a direct child of the editor; under any other
        // parent the cast gives null and the click changes nothing but the toggle.
        if (auto* editor = dynamic_cast<VovadarIzadAudioProcessorEditor*> (getParentComponent()))
            editor->setMidiLearn (learnButton->getToggleState());
    }
}
