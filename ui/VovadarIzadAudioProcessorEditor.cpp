// The editor: construction, layout, the mode display and MIDI-learn switching. The refresh timer and
// read-outs are in EditorRefresh.cpp, the reactions to the user in EditorControls.cpp.

#include "VovadarIzadAudioProcessorEditor.h"

#include "ControlMenu.h"
#include "ControlSlider.h"
#include "EditorArt.h"
#include "EditorLayout.h"
#include "EmbeddedResources.h"
#include "SyncDivisions.h"

namespace params = quillon::parameters;

namespace
{
// Builds the plug-in window, places its children and keeps the mode display in step with the
// processor. The constructor makes the controls through three factories, which register the editor
// as listener on sliders and buttons, then sizes the window, which runs resized, and only
// afterwards adds the panels, pictures and menu. Processor fields are read and written as relaxed
// atomics, each standing by itself. The mode, the background index and the zoom decide what is
// lit, painted and scaled. The destructor switches MIDI learn off while the sliders it touches
// still exist.
constexpr auto relaxed = std::memory_order_relaxed;

// JUCE's standard looks round a button's corners except where an edge counts as connected, so
// naming all four edges gives a plain rectangle.
constexpr int allEdges = juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight | juce::Button::ConnectedOnTop |
                         juce::Button::ConnectedOnBottom;

// The name is built on the first call, not while the library loads, and the same Identifier is
// handed out afterwards, so setting the property for nine sliders creates no strings.
const juce::Identifier& midiLearnProperty()
{
    static const juce::Identifier name ("midiLearnOn");
    return name;
}

// The layout constants are in the unzoomed 620 x 305 space. Zoom is applied separately, so a
// caller must not scale the bounds first.
void place (juce::Component& c, EditorLayout::Bounds b)
{
    c.setBounds (b.x, b.y, b.w, b.h);
}

// The cache recognises a picture by the address of its data, so asking again with the same array
// normally gives back the decoded image instead of decoding it a second time. Data that cannot be
// decoded gives a null image.
juce::Image imageFrom (const void* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

//==============================================================================
VovadarIzadAudioProcessorEditor::VovadarIzadAudioProcessorEditor (VovadarIzadAudioProcessor& p)
    : juce::AudioProcessorEditor (p), audioProcessor (p)
{
    using Slider = juce::Slider;
    namespace colours = EditorLayout::Colours;

    // This range is provisional: updateModeDisplay replaces it with seconds or with division
    // numbers before the constructor ends, unless the processor's mode is none of the four. An
    // interval of 0 means no snapping.
    sliderDelayTime = makeSlider ("sliderDelayTime", 0.0, 1.0, 0.0, Slider::RotaryVerticalDrag, colours::knobTrack);
    sliderDelayFeedback =
        makeSlider ("sliderDelayFeedback", 0.0, 110.0, 1.0, Slider::RotaryVerticalDrag, colours::knobTrack);

    // The scope is given the address of the processor's feed, but its count is a plain value read
    // once, at this moment.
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
    // A TextButton starts with its name as its text, so the text is emptied or the name would be
    // drawn on the window.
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
    // The colours begin with the alpha byte. Here it is 00 throughout, even for the text, so the
    // button shows nothing of its own and the picture beneath stays visible.
    buttonSwitchGUI->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00bbbbffu));
    buttonSwitchGUI->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x004444ffu));
    buttonSwitchGUI->setColour (juce::TextButton::textColourOnId, juce::Colour (0x00000000u));
    buttonSwitchGUI->setColour (juce::TextButton::textColourOffId, juce::Colour (0x00000000u));
    buttonSwitchGUI->addListener (this);

    buttonEngrenage = makeImageButton ("buttonEngrenage");
    const auto gear = imageFrom (EditorArt::gearIcon_png, EditorArt::gearIcon_pngSize);
    const juce::Colour clear (0x00000000u);
    // The gear rests at 0.85 opacity and goes to full when hovered or pressed. The clear overlays
    // add no tint, and the final 0.0 makes the whole rectangle clickable, transparent pixels
    // included.
    buttonEngrenage->setImages (false, true, true, gear, 0.85f, clear, gear, 1.0f, clear, gear, 1.0f, clear, 0.0f);
    // The cast is unchecked. It relies on makeImageButton creating a ControlButton that is also an
    // ArtImageButton, so changing the class made there affects this line and the mode pictures
    // below. The three opacities repeat those given to setImages, so that both resolutions look
    // alike.
    static_cast<EditorScale::ArtImageButton&> (*buttonEngrenage)
        .setHighResolutionPictures (EditorScale::Picture::gearIcon, EditorScale::Picture::gearIcon, 0.85f, 1.0f, 1.0f);

    sliderBalance = makeSlider ("sliderBalance", 0.0, 100.0, 1.0, Slider::LinearHorizontal, colours::balanceTrack);
    sliderPingPong = makeSlider ("sliderPingPong", 0.0, 100.0, 1.0, Slider::LinearHorizontal, colours::balanceTrack);
    sliderHighPass = makeSlider ("sliderHighPass", 0.0, 1.0, 0.0, Slider::LinearHorizontal, colours::filterTrack);
    sliderLowPass = makeSlider ("sliderLowPass", 0.0, 1.0, 0.0, Slider::LinearHorizontal, colours::filterTrack);
    sliderDryWet = makeSlider ("sliderDryWet", 0.0, 100.0, 1.0, Slider::LinearHorizontal, colours::outputTrack);
    sliderGain = makeSlider ("sliderGain", -90.0, 10.0, 1.0, Slider::LinearVertical, colours::gainTrack);
    // The read-only box takes 20 units from the slider's height, so the thumb's travel ends above
    // it. Removing the box would lengthen the travel and move each value to another height.
    sliderGain->setTextBoxStyle (Slider::TextBoxBelow, true, 80, 20);
    // A skew above 1 gives more of the travel to the top of the range. For example 0 dB is (0 +
    // 90) / 100 = 0.9 of the range and stands at 0.9 cubed, about 0.73 of the travel, leaving
    // roughly a quarter for the last 10 dB.
    sliderGain->setSkewFactor (3.0);
    // The value box is there but its text is transparent: the read-out label shows the value.
    sliderGain->setColour (Slider::textBoxTextColourId, juce::Colour (0x0000fff5u));
    // Made after the mode buttons, so it is stacked in front of them and takes their mouse clicks
    // whenever it is visible.
    sliderMode = makeSlider ("sliderMode", 0.0, 1.0, 0.01, Slider::RotaryVerticalDrag, colours::knobTrack);

    // Step 3 onwards of the construction.
    loadBackground();
    buttonEngrenage->setClickingTogglesState (true);
    for (auto* button : {buttonModeShort.get(), buttonModeMedium.get(), buttonModeLong.get(), buttonModeSync.get()})
        button->setClickingTogglesState (true);

    // resized uses the controls' pointers without checking them, so this has to stay after the
    // last makeSlider call. The two panels do not exist yet and resized does not place them.
    setUpZoom(); // sets the size, 620 x 305 times the remembered zoom (this calls resized)
    updateModeDisplay();
    audioProcessor.uiDirty.store (true, relaxed);
    // Timer callbacks arrive on the message thread, which is still busy with this constructor, so
    // the first tick comes after the pictures, range hints and menu below are set up.
    startTimer (refreshIntervalMs);

    // This changes the default for the whole process, not for this window alone. The looks set on
    // single controls below take precedence over it.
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

    // The panels are made after the default look is in place, so they start out with it.
    // addChildComponent leaves them hidden, and being added after the controls they cover them
    // once shown.
    optionPanel = std::make_unique<OptionGUI> (&audioProcessor);
    addChildComponent (*optionPanel);
    optionPanel->setTopLeftPosition (EditorLayout::optionPanel.x, EditorLayout::optionPanel.y);

    // It gets no position here, so it stays at the window's top left corner unless moved.
    aboutPanel = std::make_unique<WelcomeGUI>();
    addChildComponent (*aboutPanel);

    // One row ties a mode button to its normal and 2x pictures, off and on. The button pointer is
    // borrowed, and the table lives only until the constructor ends.
    struct ModeImages
    {
        juce::ImageButton* button;
        const char* off;
        int offSize;
        const char* on;
        int onSize;
        EditorScale::Picture off2x, on2x;
    };
    using namespace EmbeddedResources;
    using Picture = EditorScale::Picture;
    const ModeImages modeImages[] = {
        {buttonModeShort.get(), Short_off_png, Short_off_pngSize, Short_on_png, Short_on_pngSize, Picture::shortOff,
         Picture::shortOn},
        {buttonModeMedium.get(), Mid_off_png, Mid_off_pngSize, Mid_on_png, Mid_on_pngSize, Picture::midOff,
         Picture::midOn},
        {buttonModeLong.get(), Long_off_png, Long_off_pngSize, Long_on_png, Long_on_pngSize, Picture::longOff,
         Picture::longOn},
        {buttonModeSync.get(), Sync_off_png, Sync_off_pngSize, Sync_on_png, Sync_on_pngSize, Picture::syncOff,
         Picture::syncOn},
    };
    for (const auto& m : modeImages)
    {
        const auto off = imageFrom (m.off, m.offSize);
        const auto on = imageFrom (m.on, m.onSize);
        // JUCE shows an ImageButton's third picture both while it is pressed and while its toggle
        // state is on. Passing the lit picture there is what makes updateModeDisplay light a
        // button just by setting its state.
        m.button->setImages (false, true, true, off, 1.0f, clear, off, 1.0f, clear, on, 1.0f, clear, 0.0f);
        static_cast<EditorScale::ArtImageButton&> (*m.button).setHighResolutionPictures (m.off2x, m.on2x, 1.0f, 1.0f,
                                                                                         1.0f);
    }

    // makeSlider made it visible, and left so it would block the mode buttons beneath.
    // setMidiLearn shows it when learning starts.
    sliderMode->setVisible (false);

    // Only 0 and 1 are variants: anything else (a damaged state) counts as 0, so that the first
    // click of the name plate shows the other picture.
    backgroundIndex = audioProcessor.guiIndex.load (relaxed) == 1 ? 1 : 0;
    // The first call used the initial index 0. This one follows the processor's stored choice, so
    // it changes the picture only when that choice is 1.
    loadBackground();

    // Return values are in the slider's own units, not normalised: 50 is the middle of 0 to 100,
    // whereas 0 on the gain slider is 0 dB, well above its lower end at -90.
    sliderBalance->setDoubleClickReturnValue (true, 50.0);
    sliderPingPong->setDoubleClickReturnValue (true, 50.0);
    sliderDryWet->setDoubleClickReturnValue (true, 50.0);
    sliderLowPass->setDoubleClickReturnValue (true, 0.0);
    sliderHighPass->setDoubleClickReturnValue (true, 0.0);
    sliderGain->setDoubleClickReturnValue (true, 0.0);

    // The Sync texts come from the ends of the division table, so they follow it when it changes,
    // while the other three are fixed texts. The button pointers are borrowed from the members
    // above.
    rangeHints = {{
        {buttonModeShort.get(), "5 ms", "100 ms"},
        {buttonModeMedium.get(), "0.1 s", "1 s"},
        {buttonModeLong.get(), "1 s", "3 s"},
        {buttonModeSync.get(), SyncDivisionNames[0], SyncDivisionNames[numSyncDivisions - 1]},
    }};

    // The menu receives the editor once its controls and panels exist.
    controlMenu = std::make_unique<ControlMenu> (*this);

    // Last, so that the strips' background decoding overlaps everything above; the first paint
    // then finds them in the image cache. A zoomed window draws its knobs from the 2x art only.
    if (zoom == 1.0f)
        knobStrips->makeReady();
}

VovadarIzadAudioProcessorEditor::~VovadarIzadAudioProcessorEditor()
{
    // Must come first: it writes to the sliders and hides the mode knob through pointers that are
    // reset just below. It also keeps the processor from staying in learn mode with no window
    // open.
    setMidiLearn (false);

    // A JUCE parent does not own its children, and a deleted component removes itself from its
    // parent. Deleting them here also ends their use of the look-and-feel members, which are
    // destroyed later.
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
    // Callers see a plain Slider. The parent keeps only a pointer, which remains valid when the
    // unique_ptr is moved into its member, because the object itself stays where it is.
    auto slider = std::make_unique<ControlSlider> (name);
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
    // Added last, so that setting the range and style above cannot reach sliderValueChanged while
    // the member pointer is still empty.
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
    // Neither a single nor a double click turns the label into an editor, so its text changes only
    // from code.
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (textColour));
    label->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000u));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000u));
    return label;
}

std::unique_ptr<juce::ImageButton> VovadarIzadAudioProcessorEditor::makeImageButton (const char* name)
{
    // The button has no picture yet and draws nothing until the caller gives it some with
    // setImages.
    auto button = std::make_unique<ControlButton> (name);
    addAndMakeVisible (*button);
    button->setConnectedEdges (allEdges);
    button->addListener (this);
    return button;
}

//==============================================================================
void VovadarIzadAudioProcessorEditor::paint (juce::Graphics& g)
{
    // From here on the drawing uses unzoomed coordinates. At a zoom of 1.5 the 620 units of width
    // cover 930 on the window, and the size passed below stays the same.
    if (zoom != 1.0f)
        g.addTransform (juce::AffineTransform::scale (zoom));
    EditorScale::drawPicture (g,
                              backgroundIndex == 1 ? EditorScale::Picture::backgroundFlat
                                                   : EditorScale::Picture::backgroundPhoto,
                              backgroundImage, {EditorLayout::editorWidth, EditorLayout::editorHeight},
                              backgroundImage.getBounds());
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
    // Has to come last: the calls above have just put the children back to their 100 % bounds, so
    // scaling always starts from the layout constants and never from an already zoomed position.
    scaleChildrenToZoom();
}

// Set backgroundIndex before calling. Only the image member is replaced, and no repaint is
// requested, so a caller with a window already on screen has to ask for one.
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
    // Stored as read, even when it is not a valid mode.
    shownMode = audioProcessor.delayMode.load (relaxed);

    // The order must match the mode numbers, since the switch below uses the mode as an index: 0
    // Short, 1 Medium, 2 Long, 3 Sync.
    juce::ImageButton* const modeButtons[] = {buttonModeShort.get(), buttonModeMedium.get(), buttonModeLong.get(),
                                              buttonModeSync.get()};
    // All four go dark first, so at most one is lit afterwards. Without notification the changes
    // are display only and do not come back through buttonClicked as if the user had chosen a
    // mode.
    for (auto* button : modeButtons)
        button->setToggleState (false, juce::dontSendNotification);

    switch (shownMode)
    {
    case params::shortMode:
    case params::mediumMode:
    case params::longMode:
        modeButtons[shownMode]->setToggleState (true, juce::dontSendNotification);
        // In the free modes the knob's value is in seconds with 1 ms steps. setRange pulls a value
        // outside the new range to its nearest end without telling listeners: 2.5 s becomes 1 s
        // when the range turns into 0.1 to 1 s.
        sliderDelayTime->setRange (static_cast<double> (audioProcessor.timeRangeLow.load (relaxed)),
                                   static_cast<double> (audioProcessor.timeRangeHigh.load (relaxed)), 0.001);
        break;
    case params::syncMode:
        buttonModeSync->setToggleState (true, juce::dontSendNotification);
        // In Sync the value is a position in the division table, so it moves in whole steps and
        // ends at the count minus one.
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
    {
        // -1 stands for no parameter, so a target picked earlier is not still waiting when
        // learning is switched on again.
        audioProcessor.learnParam.store (-1, relaxed);
        // The menu is made near the end of the constructor, so it can be null before that. During
        // destruction it still exists, as members go after the destructor's body.
        if (controlMenu != nullptr)
            controlMenu->forgetLearnTarget();
    }
    // The stores are relaxed, so another thread must not rely on seeing the cleared target and
    // this flag change in a particular order.
    audioProcessor.midiLearnOn.store (on, relaxed);

    // The state is left in each slider's own properties, where drawing code can read it from the
    // component without knowing the editor. The mode buttons are not listed, because sliderMode
    // stands in for them while learning.
    for (auto* slider :
         {sliderLowPass.get(), sliderDelayTime.get(), sliderDelayFeedback.get(), sliderPingPong.get(),
          sliderHighPass.get(), sliderDryWet.get(), sliderBalance.get(), sliderGain.get(), sliderMode.get()})
        slider->getProperties().set (midiLearnProperty(), on);

    // The knob lies over the mode buttons from now on: it must stand at the current mode before
    // anyone can drag it.
    if (on)
        moveModeKnob();
    // Hiding the knob again uncovers the mode buttons, so they can be clicked once learning is
    // off.
    sliderMode->setVisible (on);
}
