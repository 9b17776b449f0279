/*
 * Draws single components in a fixed state over an opaque backdrop and compares each picture with
 * a stored PNG. A test sets up its component, turns it into an image with onBackdrop and passes
 * that to compareWithReference with the PNG's name. An environment variable decides whether that
 * helper compares or rewrites the PNG, so an updating run checks nothing about the drawing itself.
 */
#include "UiTestSupport.h"

#include "AltLookAndFeel.h"
#include "AltLookAndFeelDelayFeedback.h"
#include "AltLookAndFeelDelayTime.h"
#include "AltLookAndFeel_transparentButton.h"
#include "Oscillo.h"
#include "WelcomeGUI.h"

#include <cmath>
#include <cstdlib>

// One picture per component, as the editor shows it, compared with the committed reference with a
// small tolerance. QUILLON_UPDATE_UI_REFERENCES=1 (tests/ui/regenerate-references.sh) rewrites them.
namespace
{
const juce::Colour backdrop (0xff1c1f24); // stands in for the editor's background

// Only the exact value "1" switches to rewriting; an unset variable or any other text leaves the
// tests comparing.
bool updating()
{
    const char* value = std::getenv ("QUILLON_UPDATE_UI_REFERENCES");
    return value != nullptr && juce::String (value) == "1";
}

// The image takes the component's current size, so the size must be set before the call. The fill
// comes first, so transparent parts show the backdrop.
juce::Image onBackdrop (juce::Component& component)
{
    return uitest::render (component.getWidth(), component.getHeight(),
                           [&component] (juce::Graphics& g)
                           {
                               g.fillAll (backdrop);
                               component.paintEntireComponent (g, false);
                           });
}

// A failed ASSERT leaves only this helper, not the calling test, so the caller's clean-up after
// the call still runs.
void compareWithReference (const juce::Image& image, const char* name)
{
    const auto file = juce::File (QUILLON_UI_REFERENCE_DIR).getChildFile (name);

    if (updating())
    {
        // FileOutputStream appends to an existing file, so the old PNG has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        return;
    }

    // A missing file gives a null image, which passes through the conversion and is caught by the
    // next check.
    const auto reference = juce::ImageFileFormat::loadFrom (file).convertedToFormat (juce::Image::ARGB);
    ASSERT_TRUE (reference.isValid()) << "missing " << file.getFullPathName();
    ASSERT_EQ (reference.getBounds(), image.getBounds()) << name;

    // Rasterising and font hinting may move an edge by a step: allow a few levels, on a few pixels.
    const int pixels = image.getWidth() * image.getHeight();
    const int different = uitest::countDifferentPixels (image, reference, 6);
    // One pixel in 200 may differ, rounded down: 24 of the 4900 in a 70 x 70 knob. EXPECT rather
    // than ASSERT, so that the picture is still saved below.
    EXPECT_LE (different, pixels / 200) << name << ": " << different << " of " << pixels << " pixels differ";

    if (different > pixels / 200)
    {
        const auto failed = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
        failed.deleteFile();
        juce::FileOutputStream out (failed);
        juce::PNGImageFormat().writeImageToStream (image, out);
        ADD_FAILURE() << "this run's picture: " << failed.getFullPathName();
    }
}

} // namespace

TEST (ReferenceImages, DelayTimeKnobWhileLearning)
{
    // The knob only points to its look, so the look is declared first and outlives it.
    AltLookAndFeelDelayTime knobLook;
    uitest::HeadlessWindow window (120, 120);
    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&knobLook);
    knob.setRange (0.1, 1.0, 0.001);
    // A third of the travel: (0.4 - 0.1) / 0.9.
    knob.setValue (0.4);
    knob.setBounds (25, 25, 70, 70);
    knob.getProperties().set ("midiLearnOn", true);
    window.addAndMakeVisible (knob);
    // The centre of the knob's bounds, 25 + 70 / 2 in both directions.
    window.movePointerTo ({60, 60});

    compareWithReference (onBackdrop (knob), "knob_delay_time_learning.png");

    window.removeChildComponent (&knob);
    knob.setLookAndFeel (nullptr);
}

TEST (ReferenceImages, DelayFeedbackKnob)
{
    AltLookAndFeelDelayFeedback knobLook;
    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&knobLook);
    // The range precedes the value because setValue clamps to the range in force.
    knob.setRange (0.0, 110.0, 1.0);
    knob.setValue (82.0);
    knob.setSize (70, 70);

    compareWithReference (onBackdrop (knob), "knob_delay_feedback.png");
    knob.setLookAndFeel (nullptr);
}

TEST (ReferenceImages, HorizontalSlider)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange (0.0, 100.0, 1.0);
    slider.setValue (30.0);
    slider.setColour (juce::Slider::trackColourId, juce::Colour (0xfffff200));
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0x00ffffff));
    slider.setSize (142, 40);

    compareWithReference (onBackdrop (slider), "slider_horizontal.png");
}

TEST (ReferenceImages, GainSliderWithValueBox)
{
    AltLookAndFeel_transparentButton gainLook;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);
    slider.setLookAndFeel (&gainLook);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 80, 20);
    slider.setRange (-90.0, 10.0, 1.0);
    // The skew is an exponent on the proportion: -12 lies at 78 / 100 of the range, and 0.78 cubed
    // puts it about 47 % along the travel.
    slider.setSkewFactor (3.0);
    slider.setValue (-12.0);
    slider.setColour (juce::Slider::trackColourId, juce::Colour (0xff00fff5));
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0x00ffffff));
    // The editor hides this text; shown here so that the picture checks the box's font and place.
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff00fff5));
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000));
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    slider.setSize (37, 196);

    compareWithReference (onBackdrop (slider), "slider_gain.png");
    slider.setLookAndFeel (nullptr);
}

TEST (ReferenceImages, ComboBox)
{
    juce::ComboBox box;
    box.addItem ("All channels", 1);
    box.addItem ("Channel 1", 2);
    // Selects by item id, not by index; id 0 would mean no selection.
    box.setSelectedId (1, juce::dontSendNotification);
    box.setSize (120, 20);

    compareWithReference (onBackdrop (box), "combo_box.png");
}

TEST (ReferenceImages, ToggledOnTextButton)
{
    juce::TextButton button ("MIDI learn");
    // The look's own button colours are white, text included; a dark face makes the text readable.
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff3a3f47));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff3a3f47));
    button.setToggleState (true, juce::dontSendNotification);
    button.setSize (90, 24);

    compareWithReference (onBackdrop (button), "text_button_on.png");
}

TEST (ReferenceImages, Oscilloscope)
{
    Oscillo::Feed feed;
    std::array<float, VovadarIzadAudioProcessor::scopeSize> left{}, right{};
    for (size_t i = 0; i < left.size(); ++i)
    {
        // About three periods fit in the 512 samples; the right channel runs three times as fast
        // and lower, so the two traces stay distinguishable.
        const auto phase = juce::MathConstants<float>::twoPi * (float)i / 170.0f;
        left[i] = 0.9f * std::sin (phase);
        right[i] = 0.5f * std::sin (3.0f * phase + 1.0f);
    }
    feed[0].write (left.data(), (int)left.size());
    feed[1].write (right.data(), (int)right.size());

    // The view reads through this pointer when painted, so the feed must outlive it.
    Oscillo view (&feed, VovadarIzadAudioProcessor::scopeSize);
    view.setSize (236, 83);

    compareWithReference (onBackdrop (view), "oscillo.png");
}

TEST (ReferenceImages, AboutPanel)
{
    // No size is set here: the picture takes the one the panel has after construction.
    WelcomeGUI panel;
    compareWithReference (onBackdrop (panel), "about_panel.png");
}
