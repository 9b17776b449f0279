#pragma once

#include "AltLookAndFeel.h"
#include "AltLookAndFeelDelayFeedback.h"
#include "AltLookAndFeelDelayTime.h"
#include "AltLookAndFeel_transparentButton.h"
#include "EditorScale.h"
#include "KnobStrips.h"
#include "OptionGUI.h"
#include "Oscillo.h"
#include "VovadarIzadAudioProcessor.h"
#include "WelcomeGUI.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class ControlMenu;

// The plug-in's window: a fixed 620 x 305 picture carrying the controls of the nine parameters, the
// value read-outs, the mode buttons, the oscilloscope and the two panels. It listens to nothing on
// the processor: a 50 ms timer polls the processor's fields and moves the controls.
class VovadarIzadAudioProcessorEditor : public juce::AudioProcessorEditor,
                                        public juce::Timer,
                                        public juce::Slider::Listener,
                                        public juce::Button::Listener
{
public:
    static constexpr int refreshIntervalMs = 50;

    explicit VovadarIzadAudioProcessorEditor (VovadarIzadAudioProcessor&);
    ~VovadarIzadAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    int getControlParameterIndex (juce::Component&) override;

    // A right-click on the background (no control, no panel) opens the background menu.
    void mouseDown (const juce::MouseEvent&) override;
    // The background menu (BackgroundMenu.cpp): the zoom steps, the current one ticked, and the
    // factory presets by category.
    juce::PopupMenu createBackgroundMenu();

    // The user's zoom in percent (EditorZoom.cpp): the editor is 620 x 305 times it, its children
    // scaled with it. The host's own scale comes on top (AudioProcessorEditor::setScaleFactor).
    float getZoom() const noexcept { return zoom; }
    int getZoomPercent() const noexcept;
    // Resizes the editor to a zoom (limited to 100 .. 200 %); with `remember`, also for the windows
    // opened after this one.
    void setZoomPercent (int percent, bool remember);
    // The host's scale (JUCE's wrappers call it): applied as JUCE applies it; above 1 the 2x art
    // starts decoding before the first paint.
    void setScaleFactor (float newScale) override;

    void timerCallback() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    void buttonClicked (juce::Button*) override;

    // Shows the processor's delay mode: lights its button and gives the delay-time knob its range.
    void updateModeDisplay();
    // MIDI learn on or off, for the processor and for the controls' learn highlight.
    void setMidiLearn (bool on);

    VovadarIzadAudioProcessor& audioProcessor;

    std::unique_ptr<OptionGUI> optionPanel;
    std::unique_ptr<WelcomeGUI> aboutPanel;

    // Every open editor, of every instance in the process, shares one default look: closing one
    // window must not take the look (and its typeface) away from the others. It is released with the
    // last editor.
    juce::SharedResourcePointer<AltLookAndFeel> altLookAndFeel;
    // The knob film strips, decoded (if the processor has not had them decoded already) while the
    // editor is being built, and kept while the editor lives.
    juce::SharedResourcePointer<KnobStrips> knobStrips;
    // The 2x pictures, decoded only when a window is drawn at more than 100 %, kept while the editor
    // lives.
    juce::SharedResourcePointer<EditorScale::HighResolutionArt> highResolutionArt;
    AltLookAndFeelDelayTime delayTimeLookAndFeel;
    AltLookAndFeelDelayFeedback delayFeedbackLookAndFeel;
    AltLookAndFeel_transparentButton transparentLookAndFeel;

    int shownMode = -1;
    int backgroundIndex = 0;

    // Children in creation (stacking) order; deleted in the same order.
    std::unique_ptr<juce::Slider> sliderDelayTime;
    std::unique_ptr<juce::Slider> sliderDelayFeedback;
    std::unique_ptr<Oscillo> oscillo;
    std::unique_ptr<juce::ImageButton> buttonModeShort;
    std::unique_ptr<juce::ImageButton> buttonModeMedium;
    std::unique_ptr<juce::ImageButton> buttonModeLong;
    std::unique_ptr<juce::ImageButton> buttonModeSync;
    std::unique_ptr<juce::Label> labelTmin;
    std::unique_ptr<juce::Label> labelTmax;
    std::unique_ptr<juce::TextButton> buttonAbout;
    std::unique_ptr<juce::Label> labelDelayTime;
    std::unique_ptr<juce::Label> labelDelayFeedback;
    std::unique_ptr<juce::Label> labelBalance;
    std::unique_ptr<juce::Label> labelPingPong;
    std::unique_ptr<juce::Label> labelLowCut;
    std::unique_ptr<juce::Label> labelHighCut;
    std::unique_ptr<juce::Label> labelOutput;
    std::unique_ptr<juce::Label> labelGainDb;
    std::unique_ptr<juce::TextButton> buttonSwitchGUI;
    std::unique_ptr<juce::ImageButton> buttonEngrenage;
    std::unique_ptr<juce::Slider> sliderBalance;
    std::unique_ptr<juce::Slider> sliderPingPong;
    std::unique_ptr<juce::Slider> sliderHighPass;
    std::unique_ptr<juce::Slider> sliderLowPass;
    std::unique_ptr<juce::Slider> sliderDryWet;
    std::unique_ptr<juce::Slider> sliderGain;
    std::unique_ptr<juce::Slider> sliderMode;

    juce::Image backgroundImage;

    // The controls' right-click menu, typed values, wheel steps and tooltips.
    std::unique_ptr<ControlMenu> controlMenu;

private:
    struct RangeHint
    {
        juce::ImageButton* button = nullptr;
        juce::String low, high;
    };

    void loadBackground();
    void refreshValues();
    void moveModeKnob();
    juce::String delayTimeText (float seconds, float division) const;
    bool syncTempoChanged() const;
    int learnTargetUnderMouse() const;
    int gestureIndex (const juce::Slider*) const;
    void selectMode (int mode, float value);

    std::unique_ptr<juce::Slider> makeSlider (const char* name, double min, double max, double interval,
                                              juce::Slider::SliderStyle, juce::uint32 trackColour);
    std::unique_ptr<juce::Label> makeLabel (const char* name, const char* text, float fontHeight,
                                            juce::uint32 textColour);
    std::unique_ptr<juce::ImageButton> makeImageButton (const char* name);

    // EditorZoom.cpp: the constructor's part (resizing limits and the remembered zoom), and the
    // scaling of the children after a resize.
    void setUpZoom();
    void scaleChildrenToZoom();
    void prefetchHighResolutionArt();
    float zoom = 1.0f;

    // The texts of the mode-range hint, built once so that hovering builds no strings.
    std::array<RangeHint, 4> rangeHints;

    // The host tempo the Sync read-out was last written for: a tempo change can make a division
    // longer than the delay line without any parameter changing.
    double shownSyncBpm = 0.0;
    int shownSyncDenominator = 0;

    // JUCE 7 hands a window's pending repaints to the system on the display's vertical blank. Where
    // none ever comes (Wine without a display output for DXGI), the window would keep its first
    // paint; then the refresh tick hands them over itself.
    void paintPendingIfNoVBlank();
    juce::VBlankAttachment vBlankWatch{this, [this] { vBlankSeen = true; }};
    bool vBlankSeen = false;
    int ticksWithoutVBlank = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VovadarIzadAudioProcessorEditor)
};
