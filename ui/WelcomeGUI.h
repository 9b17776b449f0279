#pragma once

#include "AltLookAndFeel_transparentButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The about panel: the card with name, version and a link to the maker's site, laid over the whole
// editor. A click anywhere but on the link lands on the invisible close button and hides the panel.
class WelcomeGUI : public juce::Component, public juce::Button::Listener
{
public:
    WelcomeGUI();
    ~WelcomeGUI() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    // Declared first so that it outlives the close button that draws with it.
    AltLookAndFeel_transparentButton panelLookAndFeel;
    juce::Label labelTitle;
    juce::TextButton closeButton;
    juce::HyperlinkButton linkButton;
    juce::Image cardImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WelcomeGUI)
};
