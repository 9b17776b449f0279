#include "VovadarIzadAudioProcessorEditor.h"

#include "EditorArt.h"
#include "EditorLayout.h"
#include "EmbeddedResources.h"
#include "StateDocument.h"
#include "SyncDivisions.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace params = quillon::parameters;

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

constexpr int allEdges = juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight | juce::Button::ConnectedOnTop |
                         juce::Button::ConnectedOnBottom;

const juce::Identifier& midiLearnProperty()
{
    static const juce::Identifier name ("midiLearnOn");
    return name;
}

void place (juce::Component& c, EditorLayout::Bounds b)
{
    c.setBounds (b.x, b.y, b.w, b.h);
}

juce::Image imageFrom (const void* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// A float truncated toward zero, written in decimal. NaN reads 0 and values beyond the int range
// saturate, so no text depends on an undefined conversion.
juce::String integerText (float value)
{
    return juce::String (quillon::state::truncateToInt (value));
}

// Fixed decimals, rounded half up on the magnitude: |value| x 10^decimals + 0.5, truncated, then
// split into whole and fraction digits.
juce::String fixedDecimalText (double value, int decimals)
{
    juce::int64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    constexpr double largest = 1.0e17;
    double magnitude = std::abs (value) * static_cast<double> (scale) + 0.5;
    if (!(magnitude < largest))
        magnitude = std::isnan (magnitude) ? 0.0 : largest;
    const auto digits = static_cast<juce::int64> (magnitude);

    juce::String text (value < 0.0 ? "-" : "");
    text << juce::String (digits / scale);
    if (decimals > 0)
        text << "." << juce::String (digits % scale).paddedLeft ('0', decimals);
    return text;
}

void moveSlider (juce::Slider& slider, float value)
{
    // A value that is not a number would reach the knob's film-strip frame; the control stays put.
    if (std::isfinite (value))
        slider.setValue (static_cast<double> (value), juce::dontSendNotification);
}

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

//==============================================================================
VovadarIzadAudioProcessorEditor::VovadarIzadAudioProcessorEditor (VovadarIzadAudioProcessor& p)
    : juce::AudioProcessorEditor (p), audioProcessor (p)
{
    using Slider = juce::Slider;
    namespace colours = EditorLayout::Colours;

    sliderDelayTime = makeSlider ("sliderDelayTime", 0.0, 1.0, 0.0, Slider::RotaryVerticalDrag, colours::knobTrack);
    sliderDelayFeedback =
        makeSlider ("sliderDelayFeedback", 0.0, 110.0, 1.0, Slider::RotaryVerticalDrag, colours::knobTrack);

    oscillo = std::make_unique<Oscillo> (&audioProcessor.scopeFeed, audioProcessor.scopeCount.load (relaxed));
    oscillo->setName ("oscillo");
    addAndMakeVisible (*oscillo);

    buttonModeShort = makeImageButton ("buttonModeShort");
    buttonModeMedium = makeImageButton ("buttonModeMedium");
    buttonModeLong = makeImageButton ("buttonModeLong");
    buttonModeSync = makeImageButton ("buttonModeSync");

    labelTmin = makeLabel ("labelTmin", "1/128", 13.0f, colours::readoutText);
    labelTmin->setColour (juce::Label::outlineColourId, juce::Colour (colours::rangeLabelOutline));
    labelTmax = makeLabel ("labelTmax", "100 ms", 13.0f, colours::readoutText);
    labelTmax->setColour (juce::Label::outlineColourId, juce::Colour (colours::rangeLabelOutline));

    buttonAbout = std::make_unique<juce::TextButton> ("new button");
    addAndMakeVisible (*buttonAbout);
    buttonAbout->setButtonText ({});
    buttonAbout->setConnectedEdges (allEdges);
    buttonAbout->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00bbbbffu));
    buttonAbout->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x48e8e8e8u));
    buttonAbout->addListener (this);

    labelDelayTime = makeLabel ("labelDelayTime", "100 ms", 13.0f, colours::readoutText);
    labelDelayTime->setColour (juce::Label::backgroundColourId, juce::Colour (colours::delayTimeLabelBackground));
    labelDelayFeedback = makeLabel ("labelDelayFeedback", "100 %", 13.0f, colours::readoutText);
    labelDelayFeedback->setColour (juce::Label::backgroundColourId,
                                   juce::Colour (colours::delayFeedbackLabelBackground));
    labelBalance = makeLabel ("labelBalance", "100 %", 12.0f, colours::balanceText);
    labelPingPong = makeLabel ("labelPingPong", "100 %", 12.0f, colours::balanceText);
    labelLowCut = makeLabel ("labelLowCut", "500 Hz", 12.0f, colours::filterText);
    labelHighCut = makeLabel ("labelHighCut", "20.0 kHz", 12.0f, colours::filterText);
    labelOutput = makeLabel ("labelOutput", "100 %", 12.0f, colours::outputText);
    labelGainDb = makeLabel ("labelGainDb", "-90 dB", 12.0f, colours::gainText);

    buttonSwitchGUI = std::make_unique<juce::TextButton> ("buttonSwitchGUI");
    addAndMakeVisible (*buttonSwitchGUI);
    buttonSwitchGUI->setConnectedEdges (allEdges);
    buttonSwitchGUI->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00bbbbffu));
    buttonSwitchGUI->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x004444ffu));
    buttonSwitchGUI->setColour (juce::TextButton::textColourOnId, juce::Colour (0x00000000u));
    buttonSwitchGUI->setColour (juce::TextButton::textColourOffId, juce::Colour (0x00000000u));
    buttonSwitchGUI->addListener (this);

    buttonEngrenage = makeImageButton ("buttonEngrenage");
    const auto gear = imageFrom (EditorArt::gearIcon_png, EditorArt::gearIcon_pngSize);
    const juce::Colour clear (0x00000000u);
    buttonEngrenage->setImages (false, true, true, gear, 0.85f, clear, gear, 1.0f, clear, gear, 1.0f, clear, 0.0f);

    sliderBalance = makeSlider ("sliderBalance", 0.0, 100.0, 1.0, Slider::LinearHorizontal, colours::balanceTrack);
    sliderPingPong = makeSlider ("sliderPingPong", 0.0, 100.0, 1.0, Slider::LinearHorizontal, colours::balanceTrack);
    sliderHighPass = makeSlider ("sliderHighPass", 0.0, 1.0, 0.0, Slider::LinearHorizontal, colours::filterTrack);
    sliderLowPass = makeSlider ("sliderLowPass", 0.0, 1.0, 0.0, Slider::LinearHorizontal, colours::filterTrack);
    sliderDryWet = makeSlider ("sliderDryWet", 0.0, 100.0, 1.0, Slider::LinearHorizontal, colours::outputTrack);
    sliderGain = makeSlider ("sliderGain", -90.0, 10.0, 1.0, Slider::LinearVertical, colours::gainTrack);
    sliderGain->setTextBoxStyle (Slider::TextBoxBelow, true, 80, 20);
    sliderGain->setSkewFactor (3.0);
    // The value box is there but its text is transparent: the read-out label shows the value.
    sliderGain->setColour (Slider::textBoxTextColourId, juce::Colour (0x0000fff5u));
    sliderMode = makeSlider ("sliderMode", 0.0, 1.0, 0.01, Slider::RotaryVerticalDrag, colours::knobTrack);

    // Step 3 onwards of the construction.
    loadBackground();
    buttonEngrenage->setClickingTogglesState (true);
    for (auto* button : {buttonModeShort.get(), buttonModeMedium.get(), buttonModeLong.get(), buttonModeSync.get()})
        button->setClickingTogglesState (true);

    setSize (EditorLayout::editorWidth, EditorLayout::editorHeight);
    updateModeDisplay();
    audioProcessor.uiDirty.store (true, relaxed);
    startTimer (refreshIntervalMs);

    juce::LookAndFeel::setDefaultLookAndFeel (&altLookAndFeel.get());
    sliderDryWet->setLookAndFeel (&transparentLookAndFeel);
    sliderGain->setLookAndFeel (&transparentLookAndFeel);
    buttonAbout->setLookAndFeel (&transparentLookAndFeel);
    buttonSwitchGUI->setLookAndFeel (&transparentLookAndFeel);
    sliderDelayTime->setLookAndFeel (&delayTimeLookAndFeel);
    sliderDelayFeedback->setLookAndFeel (&delayFeedbackLookAndFeel);
    // The children were laid out by whatever look was the default when they were made: in the first
    // window of a process that is JUCE's own, whose wider slider-thumb margin would shift every
    // linear slider's travel off the tracks painted in the background. Lay them out again now.
    sendLookAndFeelChange();

    optionPanel = std::make_unique<OptionGUI> (&audioProcessor);
    addChildComponent (*optionPanel);
    optionPanel->setTopLeftPosition (EditorLayout::optionPanel.x, EditorLayout::optionPanel.y);

    aboutPanel = std::make_unique<WelcomeGUI>();
    addChildComponent (*aboutPanel);

    struct ModeImages
    {
        juce::ImageButton* button;
        const char* off;
        int offSize;
        const char* on;
        int onSize;
    };
    using namespace EmbeddedResources;
    const ModeImages modeImages[] = {
        {buttonModeShort.get(), Short_off_png, Short_off_pngSize, Short_on_png, Short_on_pngSize},
        {buttonModeMedium.get(), Mid_off_png, Mid_off_pngSize, Mid_on_png, Mid_on_pngSize},
        {buttonModeLong.get(), Long_off_png, Long_off_pngSize, Long_on_png, Long_on_pngSize},
        {buttonModeSync.get(), Sync_off_png, Sync_off_pngSize, Sync_on_png, Sync_on_pngSize},
    };
    for (const auto& m : modeImages)
    {
        const auto off = imageFrom (m.off, m.offSize);
        const auto on = imageFrom (m.on, m.onSize);
        m.button->setImages (false, true, true, off, 1.0f, clear, off, 1.0f, clear, on, 1.0f, clear, 0.0f);
    }

    sliderMode->setVisible (false);

    backgroundIndex = audioProcessor.guiIndex.load (relaxed);
    loadBackground();

    sliderBalance->setDoubleClickReturnValue (true, 50.0);
    sliderPingPong->setDoubleClickReturnValue (true, 50.0);
    sliderDryWet->setDoubleClickReturnValue (true, 50.0);
    sliderLowPass->setDoubleClickReturnValue (true, 0.0);
    sliderHighPass->setDoubleClickReturnValue (true, 0.0);
    sliderGain->setDoubleClickReturnValue (true, 0.0);

    rangeHints = {{
        {buttonModeShort.get(), "5 ms", "100 ms"},
        {buttonModeMedium.get(), "0.1 s", "1 s"},
        {buttonModeLong.get(), "1 s", "3 s"},
        {buttonModeSync.get(), SyncDivisionNames[0], SyncDivisionNames[numSyncDivisions - 1]},
    }};

    // Last, so that the strips' background decoding overlaps everything above; the first paint
    // then finds them in the image cache.
    knobStrips->makeReady();
}

VovadarIzadAudioProcessorEditor::~VovadarIzadAudioProcessorEditor()
{
    setMidiLearn (false);

    sliderDelayTime = nullptr;
    sliderDelayFeedback = nullptr;
    oscillo = nullptr;
    buttonModeShort = nullptr;
    buttonModeMedium = nullptr;
    buttonModeLong = nullptr;
    buttonModeSync = nullptr;
    labelTmin = nullptr;
    labelTmax = nullptr;
    buttonAbout = nullptr;
    labelDelayTime = nullptr;
    labelDelayFeedback = nullptr;
    labelBalance = nullptr;
    labelPingPong = nullptr;
    labelLowCut = nullptr;
    labelHighCut = nullptr;
    labelOutput = nullptr;
    labelGainDb = nullptr;
    buttonSwitchGUI = nullptr;
    buttonEngrenage = nullptr;
    sliderBalance = nullptr;
    sliderPingPong = nullptr;
    sliderHighPass = nullptr;
    sliderLowPass = nullptr;
    sliderDryWet = nullptr;
    sliderGain = nullptr;
    sliderMode = nullptr;

    backgroundImage = juce::Image();
}

//==============================================================================
std::unique_ptr<juce::Slider> VovadarIzadAudioProcessorEditor::makeSlider (const char* name, double min, double max,
                                                                           double interval,
                                                                           juce::Slider::SliderStyle style,
                                                                           juce::uint32 trackColour)
{
    using Slider = juce::Slider;
    auto slider = std::make_unique<Slider> (name);
    addAndMakeVisible (*slider);
    slider->setRange (min, max, interval);
    slider->setSliderStyle (style);
    slider->setTextBoxStyle (Slider::NoTextBox, false, 80, 20);
    slider->setColour (Slider::backgroundColourId, juce::Colour (0x00ffffffu));
    slider->setColour (Slider::thumbColourId, juce::Colour (EditorLayout::Colours::sliderThumb));
    slider->setColour (Slider::trackColourId, juce::Colour (trackColour));
    slider->setColour (Slider::rotarySliderFillColourId, juce::Colour (0xffffffffu));
    slider->setColour (Slider::rotarySliderOutlineColourId, juce::Colour (EditorLayout::Colours::rotaryOutline));
    slider->setColour (Slider::textBoxTextColourId, juce::Colour (0xffffffffu));
    slider->setColour (Slider::textBoxBackgroundColourId, juce::Colour (0x00000000u));
    slider->setColour (Slider::textBoxHighlightColourId, juce::Colour (0x3affffffu));
    slider->setColour (Slider::textBoxOutlineColourId, juce::Colour (0x00000000u));
    slider->addListener (this);
    return slider;
}

std::unique_ptr<juce::Label> VovadarIzadAudioProcessorEditor::makeLabel (const char* name, const char* text,
                                                                         float fontHeight, juce::uint32 textColour)
{
    auto label = std::make_unique<juce::Label> (name, text);
    addAndMakeVisible (*label);
    label->setFont (juce::Font (fontHeight, juce::Font::plain));
    label->setJustificationType (juce::Justification::centred);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (textColour));
    label->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000u));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000u));
    return label;
}

std::unique_ptr<juce::ImageButton> VovadarIzadAudioProcessorEditor::makeImageButton (const char* name)
{
    auto button = std::make_unique<juce::ImageButton> (name);
    addAndMakeVisible (*button);
    button->setConnectedEdges (allEdges);
    button->addListener (this);
    return button;
}

//==============================================================================
void VovadarIzadAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.drawImage (backgroundImage, 0, 0, EditorLayout::editorWidth, EditorLayout::editorHeight, 0, 0,
                 backgroundImage.getWidth(), backgroundImage.getHeight());
}

void VovadarIzadAudioProcessorEditor::resized()
{
    place (*sliderDelayTime, EditorLayout::sliderDelayTime);
    place (*sliderDelayFeedback, EditorLayout::sliderDelayFeedback);
    place (*oscillo, EditorLayout::oscillo);
    place (*buttonModeShort, EditorLayout::buttonModeShort);
    place (*buttonModeMedium, EditorLayout::buttonModeMedium);
    place (*buttonModeLong, EditorLayout::buttonModeLong);
    place (*buttonModeSync, EditorLayout::buttonModeSync);
    place (*labelTmin, EditorLayout::labelTmin);
    place (*labelTmax, EditorLayout::labelTmax);
    place (*buttonAbout, EditorLayout::buttonAbout);
    place (*labelDelayTime, EditorLayout::labelDelayTime);
    place (*labelDelayFeedback, EditorLayout::labelDelayFeedback);
    place (*labelBalance, EditorLayout::labelBalance);
    place (*labelPingPong, EditorLayout::labelPingPong);
    place (*labelLowCut, EditorLayout::labelLowCut);
    place (*labelHighCut, EditorLayout::labelHighCut);
    place (*labelOutput, EditorLayout::labelOutput);
    place (*labelGainDb, EditorLayout::labelGainDb);
    place (*buttonSwitchGUI, EditorLayout::buttonSwitchGUI);
    place (*buttonEngrenage, EditorLayout::buttonEngrenage);
    place (*sliderBalance, EditorLayout::sliderBalance);
    place (*sliderPingPong, EditorLayout::sliderPingPong);
    place (*sliderHighPass, EditorLayout::sliderHighPass);
    place (*sliderLowPass, EditorLayout::sliderLowPass);
    place (*sliderDryWet, EditorLayout::sliderDryWet);
    place (*sliderGain, EditorLayout::sliderGain);
    place (*sliderMode, EditorLayout::sliderMode);
}

void VovadarIzadAudioProcessorEditor::loadBackground()
{
    // Anything but 1 shows the photograph, so a damaged setting still paints a background.
    backgroundImage = backgroundIndex == 1
                          ? imageFrom (EmbeddedResources::Fond_InterfaceQuillon_epuree_jpg,
                                       EmbeddedResources::Fond_InterfaceQuillon_epuree_jpgSize)
                          : imageFrom (EditorArt::backgroundPhoto_jpg, EditorArt::backgroundPhoto_jpgSize);
}

//==============================================================================
void VovadarIzadAudioProcessorEditor::updateModeDisplay()
{
    shownMode = audioProcessor.delayMode.load (relaxed);

    juce::ImageButton* const modeButtons[] = {buttonModeShort.get(), buttonModeMedium.get(), buttonModeLong.get(),
                                              buttonModeSync.get()};
    for (auto* button : modeButtons)
        button->setToggleState (false, juce::dontSendNotification);

    switch (shownMode)
    {
    case params::shortMode:
    case params::mediumMode:
    case params::longMode:
        modeButtons[shownMode]->setToggleState (true, juce::dontSendNotification);
        sliderDelayTime->setRange (static_cast<double> (audioProcessor.timeRangeLow.load (relaxed)),
                                   static_cast<double> (audioProcessor.timeRangeHigh.load (relaxed)), 0.001);
        break;
    case params::syncMode:
        buttonModeSync->setToggleState (true, juce::dontSendNotification);
        sliderDelayTime->setRange (0.0, static_cast<double> (numSyncDivisions - 1), 1.0);
        break;
    default:
        // Not a mode: nothing is lit and the knob keeps its range.
        break;
    }
}

void VovadarIzadAudioProcessorEditor::setMidiLearn (bool on)
{
    if (!on)
        audioProcessor.learnParam.store (-1, relaxed);
    audioProcessor.midiLearnOn.store (on, relaxed);

    for (auto* slider :
         {sliderLowPass.get(), sliderDelayTime.get(), sliderDelayFeedback.get(), sliderPingPong.get(),
          sliderHighPass.get(), sliderDryWet.get(), sliderBalance.get(), sliderGain.get(), sliderMode.get()})
        slider->getProperties().set (midiLearnProperty(), on);

    sliderMode->setVisible (on);
}

//==============================================================================
int VovadarIzadAudioProcessorEditor::learnTargetUnderMouse() const
{
    const std::pair<const juce::Slider*, int> targets[] = {
        {sliderLowPass.get(), params::highCut},
        {sliderDelayTime.get(), params::delayTime},
        {sliderDelayFeedback.get(), params::delayFeedback},
        {sliderPingPong.get(), params::pingPong},
        {sliderHighPass.get(), params::lowCut},
        {sliderDryWet.get(), params::dryWet},
        {sliderBalance.get(), params::balance},
        {sliderGain.get(), params::gain},
        {sliderMode.get(), params::mode},
    };
    for (const auto& [slider, index] : targets)
        if (slider->isMouseOverOrDragging())
            return index;
    return -1;
}

void VovadarIzadAudioProcessorEditor::timerCallback()
{
    oscillo->update (audioProcessor.scopeCount.load (relaxed));

    const bool learning = audioProcessor.midiLearnOn.load (relaxed);
    if (learning)
        audioProcessor.learnParam.store (learnTargetUnderMouse(), relaxed);

    const RangeHint* hint = nullptr;
    for (const auto& h : rangeHints)
    {
        if (h.button->isMouseOverOrDragging())
        {
            hint = &h;
            break;
        }
    }
    if (hint != nullptr)
    {
        labelTmin->setText (hint->low, juce::dontSendNotification);
        labelTmax->setText (hint->high, juce::dontSendNotification);
    }
    labelTmin->setVisible (hint != nullptr);
    labelTmax->setVisible (hint != nullptr);

    if (!learning)
    {
        const std::pair<juce::Label*, const juce::Slider*> readOuts[] = {
            {labelGainDb.get(), sliderGain.get()},       {labelBalance.get(), sliderBalance.get()},
            {labelPingPong.get(), sliderPingPong.get()}, {labelHighCut.get(), sliderLowPass.get()},
            {labelLowCut.get(), sliderHighPass.get()},   {labelOutput.get(), sliderDryWet.get()},
        };
        for (const auto& [label, slider] : readOuts)
            label->setVisible (slider->isMouseOverOrDragging());
    }

    // Cleared before the values are read: a change arriving during the refresh raises it again and
    // is shown on the next tick.
    if (audioProcessor.uiDirty.exchange (false, relaxed))
        refreshValues();

    paintPendingIfNoVBlank();
}

void VovadarIzadAudioProcessorEditor::paintPendingIfNoVBlank()
{
    if (std::exchange (vBlankSeen, false))
    {
        ticksWithoutVBlank = 0;
        return;
    }
    // A few ticks' grace: a window just shown, or moved to another display, gets its clock back.
    if (++ticksWithoutVBlank < 3)
        return;
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();
}

void VovadarIzadAudioProcessorEditor::refreshValues()
{
    float p[params::count];
    for (int i = 0; i < params::count; ++i)
        p[i] = audioProcessor.getParameter (i);

    const int mode = audioProcessor.delayMode.load (relaxed);
    float t = 0.0f;
    switch (mode)
    {
    case params::shortMode:
        t = p[0] * 0.095f + 0.005f;
        break;
    case params::mediumMode:
        t = p[0] * 0.9f + 0.1f;
        break;
    case params::longMode:
        t = p[0] * 2.0f + 1.0f;
        break;
    case params::syncMode:
        t = 1.0f;
        break;
    default:
        break;
    }

    if (mode != shownMode)
        updateModeDisplay();

    const float division = quillon::roundHalfAwayFromZero (p[0] * 24.0f);
    if (shownMode >= params::shortMode && shownMode <= params::longMode)
        moveSlider (*sliderDelayTime, t);
    else if (shownMode == params::syncMode)
        moveSlider (*sliderDelayTime, division);
    moveSlider (*sliderDelayFeedback, p[1] * 110.0f);
    moveSlider (*sliderPingPong, p[4] * 100.0f);
    moveSlider (*sliderLowPass, p[5]);
    moveSlider (*sliderHighPass, p[6]);
    moveSlider (*sliderDryWet, p[7] * 100.0f);
    moveSlider (*sliderBalance, p[3] * 100.0f);
    moveSlider (*sliderGain, p[8] * 100.0f - 90.0f);

    const auto set = [] (juce::Label& label, const juce::String& text)
    { label.setText (text, juce::dontSendNotification); };

    if (shownMode == params::shortMode)
        set (*labelDelayTime, integerText (t * 1000.0f) + " ms");
    else if (shownMode == params::mediumMode || shownMode == params::longMode)
        set (*labelDelayTime, fixedDecimalText (static_cast<double> (t), 2) + " s");
    else if (shownMode == params::syncMode)
    {
        // A stored value outside 0..1 reads as the nearest division; one that is not a number as the
        // division the echo is using.
        const int index =
            std::isnan (division)
                ? audioProcessor.currentSyncDivision()
                : static_cast<int> (std::clamp (division, 0.0f, static_cast<float> (numSyncDivisions - 1)));
        set (*labelDelayTime, SyncDivisionNames[index]);
    }

    set (*labelDelayFeedback, integerText (p[1] * 110.0f) + " %");
    set (*labelGainDb, integerText (p[8] * 100.0f - 90.0f) + " dB");
    set (*labelBalance, integerText (p[3] * 100.0f) + " %");
    set (*labelPingPong, integerText (p[4] * 100.0f) + " %");
    set (*labelLowCut, integerText (p[6] * 500.0f) + " Hz");

    // The high-cut filter's own law, so the read-out shows the real cutoff.
    const float cutoff = (std::pow (11.0f, 1.0f - p[5]) - 1.0f) * 1950.0f + 500.0f;
    if (cutoff > 1000.0f)
        set (*labelHighCut, fixedDecimalText (static_cast<double> (cutoff / 1000.0f), 1) + " kHz");
    else
        set (*labelHighCut, integerText (cutoff) + " Hz");

    set (*labelOutput, integerText (p[7] * 100.0f) + " %");
}

//==============================================================================
void VovadarIzadAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    const double value = slider->getValue();

    if (slider == sliderDelayTime.get())
    {
        const int mode = audioProcessor.delayMode.load (relaxed);
        double normalised = 0.0;
        if (mode >= params::shortMode && mode <= params::longMode)
        {
            const auto low = static_cast<double> (audioProcessor.timeRangeLow.load (relaxed));
            const auto high = static_cast<double> (audioProcessor.timeRangeHigh.load (relaxed));
            normalised = (value - low) / (high - low);
        }
        else if (mode == params::syncMode)
            normalised = value / 24.0;
        else
            return; // not a mode: the knob's value means nothing
        audioProcessor.setParameterNotifyingHost (params::delayTime, static_cast<float> (normalised));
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
void VovadarIzadAudioProcessorEditor::sendModeValue (juce::Button* button, float value)
{
    if (button->getToggleState())
        audioProcessor.setParameterNotifyingHost (params::mode, value);
    else
        button->setToggleState (true, juce::dontSendNotification); // the lit mode cannot be switched off
}

void VovadarIzadAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == buttonModeShort.get())
        sendModeValue (button, 0.0f);
    else if (button == buttonModeMedium.get())
        sendModeValue (button, 0.33f);
    else if (button == buttonModeLong.get())
        sendModeValue (button, 0.66f);
    else if (button == buttonModeSync.get())
        sendModeValue (button, 1.0f);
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
