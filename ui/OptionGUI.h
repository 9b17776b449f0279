#pragma once

#include "VovadarIzadAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// The options panel laid over the editor: MIDI learn on and off, Unlearn All, the MIDI channel and
// which controller drives each parameter. It keeps no settings of its own: every action goes to the
// processor's MIDI-learn fields or to the editor, and a 20 ms timer rewrites the read-outs while the
// panel is shown.
class OptionGUI : public juce::Component,
                  public juce::Timer,
                  public juce::ComboBox::Listener,
                  public juce::Button::Listener
{
public:
    static constexpr int panelWidth = 320;
    static constexpr int panelHeight = 82;
    static constexpr int refreshIntervalMs = 20;

    explicit OptionGUI (VovadarIzadAudioProcessor* processor);
    ~OptionGUI() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void timerCallback() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    // Children in creation (and deletion) order; the editor reaches the learn button to end learning
    // when it hides the panel.
    std::unique_ptr<juce::ComboBox> presetList;
    std::unique_ptr<juce::Label> labelMidiChannel;
    std::unique_ptr<juce::Label> labelDelayTime;
    std::unique_ptr<juce::Label> labelPingPong;
    std::unique_ptr<juce::Label> labelGain;
    std::unique_ptr<juce::Label> labelHighPass;
    std::unique_ptr<juce::TextButton> unlearnButton;
    std::unique_ptr<juce::Label> labelDryWet;
    std::unique_ptr<juce::Label> labelDelayFeedback;
    std::unique_ptr<juce::Label> labelLowPass;
    std::unique_ptr<juce::Label> labelBalance;
    std::unique_ptr<juce::TextButton> learnButton;
    std::unique_ptr<juce::Label> labelMode;

private:
    struct ReadOut
    {
        juce::Label* label = nullptr;
        int parameter = 0;
        juce::String boundPrefix;
        juce::String unboundText;
        bool shown = false; // false until the first tick writes it
        int shownController = -1;
    };

    void addLabel (std::unique_ptr<juce::Label>& label, const char* name, const char* text, float fontHeight);
    void addButton (std::unique_ptr<juce::TextButton>& button, const char* name, const char* text);

    VovadarIzadAudioProcessor* processor;
    std::array<ReadOut, VovadarIzadAudioProcessor::numParameters> readOuts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionGUI)
};
