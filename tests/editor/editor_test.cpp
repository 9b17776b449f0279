// The editor as its user meets it: a real window on an X server of the test's own, pointer events
// delivered through the window's peer, the refresh timer's ticks, and a recorder listening where the
// format wrappers listen. Expected values are worked out from the value laws in each table.

#include "EditorHarness.h"

#include "AltLookAndFeel.h"
#include "EditorArt.h"
#include "EditorLayout.h"
#include "EmbeddedResources.h"
#include "SyncDivisions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>

using namespace editor_testing;
using Editor = VovadarIzadAudioProcessorEditor;

namespace
{
// The audio-thread test uses this order for its stop flag and block counter. Neither variable
// announces other data between the threads, and join() orders whatever the test reads after the
// loop, so nothing stronger is needed.
constexpr auto relaxed = std::memory_order_relaxed;

juce::Image snapshot (juce::Component& c)
{
    // Scale 1.0 makes one image pixel equal one component unit, so callers can pass layout
    // coordinates straight to getPixelAt. The component is painted into an image here, so it works
    // for editors that were never put on the desktop, as in the EditorLifetime tests.
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// Pixels whose channels differ by more than `tolerance`.
int differingPixels (const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    // Images of different size return one more than the pixel count of `a`. No real comparison can
    // reach that number, and it is above zero even for an empty `a`, so a size mismatch never
    // passes as "no difference".
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return a.getWidth() * a.getHeight() + 1;
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            // A pixel counts once, however many of its channels differ, and alpha is not compared.
            // With the default tolerance of 0 a single level in one channel is enough.
            if (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance ||
                std::abs (p.getBlue() - q.getBlue()) > tolerance)
                ++count;
        }
    return count;
}

juce::Image photoBackground()
{
    // ImageCache shares the decoded picture between calls, so asking for it again in each check
    // normally costs no new decoding.
    return juce::ImageCache::getFromMemory (EditorArt::backgroundPhoto_jpg, EditorArt::backgroundPhoto_jpgSize);
}

juce::Image flatBackground()
{
    return juce::ImageCache::getFromMemory (EmbeddedResources::Fond_InterfaceQuillon_epuree_jpg,
                                            EmbeddedResources::Fond_InterfaceQuillon_epuree_jpgSize);
}

// Points of the editor that no control covers once the first tick has hidden the on-demand read-outs.
const juce::Point<int> openBackground[] = {{250, 20}, {400, 45}, {240, 150}, {560, 110}, {230, 280}};

// Does the window show this picture wherever no control covers it?
bool showsBackground (juce::Component& editor, const juce::Image& picture)
{
    // The sample points are editor coordinates and are used unchanged on the picture, so the
    // artwork must be drawn at 1:1 from the top-left corner. Both panels must be hidden: the
    // options panel spans x 300 to 620 and y 30 to 112, which takes in the points (400, 45) and
    // (560, 110), and the about panel spans the whole window.
    const auto shot = snapshot (editor);
    for (auto p : openBackground)
    {
        const auto a = shot.getPixelAt (p.x, p.y), b = picture.getPixelAt (p.x, p.y);
        // A difference of up to 2 levels per channel still counts as the same picture. One point
        // that is 3 levels off in one channel is enough to answer no.
        if (std::abs (a.getRed() - b.getRed()) > 2 || std::abs (a.getGreen() - b.getGreen()) > 2 ||
            std::abs (a.getBlue() - b.getBlue()) > 2)
            return false;
    }
    return true;
}

juce::MidiBuffer controller (int channel, int number, int value)
{
    juce::MidiBuffer midi;
    // The event sits at sample 0, so a block of any length that has at least one sample contains
    // it.
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), 0);
    return midi;
}

void processOneBlock (VovadarIzadAudioProcessor& p, juce::MidiBuffer midi = {})
{
    // One block of stereo silence, run on the test's own thread: whatever the processor does with
    // the MIDI has been done when this returns. `midi` is taken by value because processBlock
    // needs a buffer it may change.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    p.processBlock (buffer, midi);
}

std::vector<HostEvent> eventsFor (const std::vector<HostEvent>& events, int index)
{
    // The copy keeps the order of arrival, so front() and back() of the result are the first and
    // last thing the host heard about this parameter. Being a copy, it also stays valid when the
    // recorder is cleared or destroyed.
    std::vector<HostEvent> out;
    for (const auto& e : events)
        if (e.index == index)
            out.push_back (e);
    return out;
}

int countKind (const std::vector<HostEvent>& events, HostEvent::Kind kind)
{
    // Counts over whatever parameters are in the list. Pass the result of eventsFor to count the
    // gestures of one parameter, or the raw log to show that no parameter sent any.
    return static_cast<int> (
        std::count_if (events.begin(), events.end(), [kind] (const auto& e) { return e.kind == kind; }));
}

// Mode values the mode buttons send, and the delay modes they select.
constexpr float shortValue = 0.0f, mediumValue = 0.33f, longValue = 0.66f, syncValue = 1.0f;

// Gives each test its own processor and an editor in a real window. The processor lives for the
// whole test while windows come and go through close(), open() and reopen(), which is how tests
// check what is stored in the processor and what dies with the window. Recording is off until
// record() is called, so set-up work does not appear in the logs.
class EditorWindow : public ::testing::Test
{
protected:
    void SetUp() override { open(); }

    void TearDown() override
    {
        // The window goes first, then the pointer is parked away from where the test left it.
        // Otherwise the next test's window could open under the pointer and start with a read-out
        // showing.
        close();
        juce::Desktop::setMousePosition ({1200, 1000});
    }

    void open()
    {
        // The steps depend on each other: the editor must be on the desktop before pointer events
        // can go through its peer, and the first tick brings the controls to the processor's state
        // and hides the on-demand read-outs. Tests rely on that tick having run, for example when
        // they sample the open background.
        editor.reset (dynamic_cast<Editor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        showOnDesktop (*editor);
        mouse = std::make_unique<Mouse> (*editor);
        tick();
    }

    void close()
    {
        // The recorder and the mouse go before the editor, so neither is left working with a
        // window that no longer exists. A test that closes or reopens the window must call
        // record() again before it looks at events.
        recorder.reset();
        mouse.reset();
        editor.reset();
    }

    void reopen()
    {
        close();
        open();
    }

    // Runs one refresh at a known moment instead of waiting for the editor's 50 ms timer. The real
    // timer fires only while the message loop runs, so between two calls of this the controls
    // stand still unless a test runs the loop.
    void tick() { editor->timerCallback(); }

    // Each call starts with empty logs. Changes made before it, such as a start value or a mode,
    // are deliberately left out of what the test then checks.
    void record() { recorder = std::make_unique<HostRecorder> (*processor); }

    void setMode (float modeValue)
    {
        // The tick is part of the change: the time knob gets the new mode's range only on a
        // refresh, and a value set before that would be limited to the old range. Call this before
        // record(), because a mode change also announces the delay time to the host.
        processor->setParameter (quillon::parameters::mode, modeValue);
        tick();
    }

    // A spot over the background, away from every control.
    void pointAtNothing() { mouse->moveTo ({250.0f, 20.0f}); }

    // Declared first, so it is destroyed last: members go in reverse order, and the editor, the
    // mouse and the recorder must not outlive the processor they work with. Keep it above them.
    std::unique_ptr<VovadarIzadAudioProcessor> processor = makeProcessor();
    std::unique_ptr<Editor> editor;
    std::unique_ptr<Mouse> mouse;
    std::unique_ptr<HostRecorder> recorder;
};
} // namespace

//==============================================================================
// Defined first so that it opens the process's first window, which is built while JUCE's own look
// is still the default. The linear sliders' travel must still run exactly along the tracks painted
// in the background: 9 pixels in from each end, and above the gain slider's 20-pixel value box.
TEST (EditorFirstWindow, SliderTravelLiesOnThePaintedTracks)
{
    // The editor is never put on the desktop here; slider geometry needs only its bounds and the
    // look in force. The processor is declared before the editor so that it outlives it.
    auto processor = makeProcessor();
    Editor editor (*processor);
    for (auto* s : {editor.sliderBalance.get(), editor.sliderPingPong.get(), editor.sliderHighPass.get(),
                    editor.sliderLowPass.get(), editor.sliderDryWet.get()})
    {
        SCOPED_TRACE (s->getName());
        // Positions are pixels within the slider. With a width of 142 and 9 pixels kept free at
        // each end, the thumb travels from 9 to 133, which is 124 pixels.
        EXPECT_FLOAT_EQ (s->getPositionOfValue (s->getMinimum()), 9.0f);
        EXPECT_FLOAT_EQ (s->getPositionOfValue (s->getMaximum()), 142.0f - 9.0f);
    }
    // On a vertical slider y grows downwards, so the maximum of +10 dB is at the top. The minimum
    // of -90 dB is at 196 - 20 - 9 = 167, which leaves 158 pixels of travel.
    EXPECT_FLOAT_EQ (editor.sliderGain->getPositionOfValue (10.0), 9.0f);
    EXPECT_FLOAT_EQ (editor.sliderGain->getPositionOfValue (-90.0), 196.0f - 20.0f - 9.0f);
}

//==============================================================================
// The geometry of the window, written out here rather than read from the layout header.
TEST_F (EditorWindow, ChildrenHaveTheirNamesBoundsAndStackingOrder)
{
    struct Row
    {
        const char* name;
        int x, y, w, h;
    };
    // A row's position is the child's index, and JUCE paints children in index order, so adding or
    // moving a control shifts the rows after it. "new button" has the bounds the layout header
    // calls buttonAbout. sliderMode comes last of the controls because it has to lie over the four
    // mode buttons and take their clicks while it is visible.
    const Row table[] = {
        {"sliderDelayTime", 446, 124, 70, 70},  {"sliderDelayFeedback", 295, 124, 70, 70},
        {"oscillo", 286, 224, 236, 83},         {"buttonModeShort", 569, 177, 53, 18},
        {"buttonModeMedium", 569, 197, 53, 18}, {"buttonModeLong", 569, 217, 53, 18},
        {"buttonModeSync", 569, 237, 53, 18},   {"labelTmin", 415, 199, 45, 18},
        {"labelTmax", 505, 199, 48, 18},        {"new button", 0, 0, 166, 30},
        {"labelDelayTime", 459, 199, 47, 18},   {"labelDelayFeedback", 307, 199, 47, 18},
        {"labelBalance", 154, 46, 37, 12},      {"labelPingPong", 154, 89, 37, 12},
        {"labelLowCut", 148, 148, 41, 12},      {"labelHighCut", 148, 192, 41, 12},
        {"labelOutput", 154, 250, 37, 12},      {"labelGainDb", 12, 59, 37, 12},
        {"buttonSwitchGUI", 322, 74, 166, 32},  {"buttonEngrenage", 593, 6, 18, 18},
        {"sliderBalance", 48, 47, 142, 40},     {"sliderPingPong", 48, 90, 142, 40},
        {"sliderHighPass", 48, 149, 142, 40},   {"sliderLowPass", 48, 193, 142, 40},
        {"sliderDryWet", 48, 251, 142, 40},     {"sliderGain", 12, 71, 37, 196},
        {"sliderMode", 566, 175, 54, 82},
    };

    EXPECT_EQ (editor->getWidth(), 620);
    EXPECT_EQ (editor->getHeight(), 305);
    // The 27 controls of the table and the two panels. This must be an ASSERT: getChildComponent
    // returns null for an index that does not exist, and the loop below uses the pointer without a
    // test.
    ASSERT_EQ (editor->getNumChildComponents(), 29);
    for (int i = 0; i < 27; ++i)
    {
        auto* child = editor->getChildComponent (i);
        SCOPED_TRACE (table[i].name);
        EXPECT_EQ (child->getName(), table[i].name);
        EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (table[i].x, table[i].y, table[i].w, table[i].h));
    }

    // The panels lie above every control; the about panel covers the whole window.
    EXPECT_EQ (editor->getChildComponent (27), editor->optionPanel.get());
    EXPECT_EQ (editor->optionPanel->getBounds(), juce::Rectangle<int> (300, 30, 320, 82));
    EXPECT_EQ (editor->getChildComponent (28), editor->aboutPanel.get());
    EXPECT_EQ (editor->aboutPanel->getBounds(), juce::Rectangle<int> (0, 0, 620, 305));
    EXPECT_FALSE (editor->optionPanel->isVisible());
    EXPECT_FALSE (editor->aboutPanel->isVisible());

    // These bounds are relative to the panel, so presetList at (11, 62) is at (311, 92) in the
    // window. Some labels reach past the panel's 320 x 82: labelBalance starts at y -4, and
    // labelDelayTime ends at x 342. Several names also occur among the editor's own children but
    // belong to other components.
    const Row panel[] = {
        {"presetList", 11, 62, 68, 16},    {"midiChannel", 8, 43, 74, 24},    {"labelDelayTime", 226, 17, 116, 24},
        {"labelPingPong", 94, 17, 82, 24}, {"labelGain", 184, 59, 82, 24},    {"labelHighPass", 94, 38, 82, 24},
        {"unlearnButton", 11, 25, 68, 17}, {"labelDryWet", 226, 38, 98, 24},  {"labelDelayFeedback", 226, -4, 102, 24},
        {"labelLowPass", 94, 59, 82, 24},  {"labelBalance", 94, -4, 114, 24}, {"learnButton", 11, 2, 68, 17},
        {"labelMode", 253, 59, 68, 24},
    };
    ASSERT_EQ (editor->optionPanel->getNumChildComponents(), 13);
    for (int i = 0; i < 13; ++i)
    {
        auto* child = editor->optionPanel->getChildComponent (i);
        SCOPED_TRACE (panel[i].name);
        EXPECT_EQ (child->getName(), panel[i].name);
        EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (panel[i].x, panel[i].y, panel[i].w, panel[i].h));
    }
}

// The art generator draws captions and tracks from the layout header: it must be the same table.
TEST (EditorLayoutTable, HeaderHoldsTheWindowGeometry)
{
    using B = EditorLayout::Bounds;
    // Together with the window test this ties three things: the window equals the literal numbers,
    // and the header equals the same numbers, so the window equals the header. A change of
    // geometry therefore has to be made in the header and in both tests.
    auto same = [] (B b, int x, int y, int w, int h) { return b.x == x && b.y == y && b.w == w && b.h == h; };
    EXPECT_EQ (EditorLayout::editorWidth, 620);
    EXPECT_EQ (EditorLayout::editorHeight, 305);
    EXPECT_TRUE (same (EditorLayout::sliderDelayTime, 446, 124, 70, 70));
    EXPECT_TRUE (same (EditorLayout::sliderDelayFeedback, 295, 124, 70, 70));
    EXPECT_TRUE (same (EditorLayout::oscillo, 286, 224, 236, 83));
    EXPECT_TRUE (same (EditorLayout::buttonModeShort, 569, 177, 53, 18));
    EXPECT_TRUE (same (EditorLayout::buttonModeMedium, 569, 197, 53, 18));
    EXPECT_TRUE (same (EditorLayout::buttonModeLong, 569, 217, 53, 18));
    EXPECT_TRUE (same (EditorLayout::buttonModeSync, 569, 237, 53, 18));
    EXPECT_TRUE (same (EditorLayout::labelTmin, 415, 199, 45, 18));
    EXPECT_TRUE (same (EditorLayout::labelTmax, 505, 199, 48, 18));
    EXPECT_TRUE (same (EditorLayout::buttonAbout, 0, 0, 166, 30));
    EXPECT_TRUE (same (EditorLayout::labelDelayTime, 459, 199, 47, 18));
    EXPECT_TRUE (same (EditorLayout::labelDelayFeedback, 307, 199, 47, 18));
    EXPECT_TRUE (same (EditorLayout::labelBalance, 154, 46, 37, 12));
    EXPECT_TRUE (same (EditorLayout::labelPingPong, 154, 89, 37, 12));
    EXPECT_TRUE (same (EditorLayout::labelLowCut, 148, 148, 41, 12));
    EXPECT_TRUE (same (EditorLayout::labelHighCut, 148, 192, 41, 12));
    EXPECT_TRUE (same (EditorLayout::labelOutput, 154, 250, 37, 12));
    EXPECT_TRUE (same (EditorLayout::labelGainDb, 12, 59, 37, 12));
    EXPECT_TRUE (same (EditorLayout::buttonSwitchGUI, 322, 74, 166, 32));
    EXPECT_TRUE (same (EditorLayout::buttonEngrenage, 593, 6, 18, 18));
    EXPECT_TRUE (same (EditorLayout::sliderBalance, 48, 47, 142, 40));
    EXPECT_TRUE (same (EditorLayout::sliderPingPong, 48, 90, 142, 40));
    EXPECT_TRUE (same (EditorLayout::sliderHighPass, 48, 149, 142, 40));
    EXPECT_TRUE (same (EditorLayout::sliderLowPass, 48, 193, 142, 40));
    EXPECT_TRUE (same (EditorLayout::sliderDryWet, 48, 251, 142, 40));
    EXPECT_TRUE (same (EditorLayout::sliderGain, 12, 71, 37, 196));
    EXPECT_TRUE (same (EditorLayout::sliderMode, 566, 175, 54, 82));
    EXPECT_TRUE (same (EditorLayout::optionPanel, 300, 30, 320, 82));
    EXPECT_TRUE (same (EditorLayout::aboutPanel, 0, 0, 620, 305));
}

//==============================================================================
TEST_F (EditorWindow, SlidersHaveTheirRangesStylesAndDoubleClickValues)
{
    using S = juce::Slider;
    // The time knob has no row because its range and interval depend on the delay mode; the mode
    // button test checks them.
    struct Row
    {
        S* slider;
        double min, max, interval;
        S::SliderStyle style;
        juce::uint32 track;
        double doubleClick; // NaN: none
    };
    // NaN marks "no double-click value" because 0 is a real one, used by both filters and the
    // gain. It must be tested with isnan, since NaN compares unequal even to itself.
    const double none = std::nan ("");
    // Feedback, balance, cross and output run in whole percent and the gain in whole decibels. The
    // two filter sliders carry the normalised value itself, and their interval of 0 means that
    // they do not snap.
    const Row table[] = {
        {editor->sliderDelayFeedback.get(), 0, 110, 1, S::RotaryVerticalDrag, 0xff00ff7c, none},
        {editor->sliderBalance.get(), 0, 100, 1, S::LinearHorizontal, 0xfffff200, 50},
        {editor->sliderPingPong.get(), 0, 100, 1, S::LinearHorizontal, 0xfffff200, 50},
        {editor->sliderHighPass.get(), 0, 1, 0, S::LinearHorizontal, 0xffff00a1, 0},
        {editor->sliderLowPass.get(), 0, 1, 0, S::LinearHorizontal, 0xffff00a1, 0},
        {editor->sliderDryWet.get(), 0, 100, 1, S::LinearHorizontal, 0xff00ff7c, 50},
        {editor->sliderGain.get(), -90, 10, 1, S::LinearVertical, 0xff00fff5, 0},
        {editor->sliderMode.get(), 0, 1, 0.01, S::RotaryVerticalDrag, 0xff00ff7c, none},
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.slider->getName());
        EXPECT_EQ (row.slider->getMinimum(), row.min);
        EXPECT_EQ (row.slider->getMaximum(), row.max);
        EXPECT_EQ (row.slider->getInterval(), row.interval);
        EXPECT_EQ (row.slider->getSliderStyle(), row.style);
        EXPECT_EQ (row.slider->findColour (S::trackColourId).getARGB(), row.track);
        // The return value is looked at only when the double-click is enabled; for the knobs the
        // test is merely that it is disabled.
        EXPECT_EQ (row.slider->isDoubleClickReturnEnabled(), !std::isnan (row.doubleClick));
        if (!std::isnan (row.doubleClick))
        {
            EXPECT_EQ (row.slider->getDoubleClickReturnValue(), row.doubleClick);
        }
        const bool gain = row.slider == editor->sliderGain.get();
        EXPECT_EQ (row.slider->getTextBoxPosition(), gain ? S::TextBoxBelow : S::NoTextBox);
    }
    // The gain box is there, read-only, with invisible text; the slider runs in decibels, skewed.
    EXPECT_TRUE (editor->sliderGain->isTextBoxEditable() == false);
    EXPECT_EQ (editor->sliderGain->findColour (S::textBoxTextColourId).getAlpha(), 0);
    // The skew bends only the travel: the position is the linear proportion raised to the power 3.
    // At 0 dB the proportion is (0 + 90) / 100 = 0.9, so the thumb stands at 0.9^3 = 0.729 of the
    // way up. The value sent to the host stays the linear 0.9.
    EXPECT_NEAR (editor->sliderGain->getSkewFactor(), 3.0, 1e-12);
    EXPECT_FALSE (editor->sliderMode->isVisible());
}

TEST_F (EditorWindow, LabelsHaveTheirFontsAndColours)
{
    struct Row
    {
        juce::Label* label;
        float height;
        juce::uint32 text;
    };
    // Colours are compared as whole ARGB values, alpha included. The two cut labels are slightly
    // translucent, with an alpha of 0xdc, or 220 of 255; the other text colours are opaque.
    const Row table[] = {
        {editor->labelTmin.get(), 13.0f, 0xffffffff},      {editor->labelTmax.get(), 13.0f, 0xffffffff},
        {editor->labelDelayTime.get(), 13.0f, 0xffffffff}, {editor->labelDelayFeedback.get(), 13.0f, 0xffffffff},
        {editor->labelBalance.get(), 12.0f, 0xfffff200},   {editor->labelPingPong.get(), 12.0f, 0xfffff200},
        {editor->labelLowCut.get(), 12.0f, 0xdcff00a1},    {editor->labelHighCut.get(), 12.0f, 0xdcff00a1},
        {editor->labelOutput.get(), 12.0f, 0xff00ff7c},    {editor->labelGainDb.get(), 12.0f, 0xff00fff5},
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.label->getName());
        EXPECT_EQ (row.label->getFont().getHeight(), row.height);
        EXPECT_FALSE (row.label->getFont().isBold());
        EXPECT_EQ (row.label->findColour (juce::Label::textColourId).getARGB(), row.text);
        EXPECT_EQ (row.label->getJustificationType(), juce::Justification::centred);
        EXPECT_FALSE (row.label->isEditableOnSingleClick());
        EXPECT_FALSE (row.label->isEditableOnDoubleClick());
    }
    // The two knob read-outs are filled boxes, while the range labels beside the time knob have
    // only an outline, in the same colour as the time read-out's fill.
    EXPECT_EQ (editor->labelDelayTime->findColour (juce::Label::backgroundColourId).getARGB(), 0xffe20036u);
    EXPECT_EQ (editor->labelDelayFeedback->findColour (juce::Label::backgroundColourId).getARGB(), 0xff124250u);
    EXPECT_EQ (editor->labelTmin->findColour (juce::Label::outlineColourId).getARGB(), 0xffe20036u);
    EXPECT_EQ (editor->labelTmax->findColour (juce::Label::outlineColourId).getARGB(), 0xffe20036u);
}

//==============================================================================
// Slider units into normalised parameter values, as the host hears them.
TEST_F (EditorWindow, SliderValuesReachTheHostAsNormalisedValues)
{
    namespace P = quillon::parameters;
    struct Row
    {
        const char* what;
        std::function<juce::Slider&()> slider;
        float mode; // NaN: leave the mode as it is
        double value;
        int index;
        double expected;
    };
    // Every mode value from 0 to 1 is meaningful, 0 being Short, so NaN stands for "do not touch
    // the mode". Such a row runs in whatever mode the rows before it left behind.
    const float keep = std::nanf ("");
    // The expected values undo each control's unit. Gain 0 dB is (0 + 90) / 100 = 0.9, and
    // feedback 55 is 55 / 110 = 0.5. Time is (t - low) / (high - low): in Short (0.043 - 0.005) /
    // 0.095 = 0.4, in Long (2.5 - 1) / 2 = 0.75. In Sync it is the division number over 24.
    const Row table[] = {
        {"gain -90 dB", [&]() -> juce::Slider& { return *editor->sliderGain; }, keep, -90, P::gain, 0.0},
        {"gain 0 dB", [&]() -> juce::Slider& { return *editor->sliderGain; }, keep, 0, P::gain, 0.9},
        {"gain +10 dB", [&]() -> juce::Slider& { return *editor->sliderGain; }, keep, 10, P::gain, 1.0},
        {"feedback 110 %", [&]() -> juce::Slider& { return *editor->sliderDelayFeedback; }, keep, 110, P::delayFeedback,
         1.0},
        {"feedback 55 %", [&]() -> juce::Slider& { return *editor->sliderDelayFeedback; }, keep, 55, P::delayFeedback,
         0.5},
        {"time 0.55 s, medium", [&]() -> juce::Slider& { return *editor->sliderDelayTime; }, mediumValue, 0.55,
         P::delayTime, 0.5},
        {"time 43 ms, short", [&]() -> juce::Slider& { return *editor->sliderDelayTime; }, shortValue, 0.043,
         P::delayTime, 0.4},
        {"time 2.5 s, long", [&]() -> juce::Slider& { return *editor->sliderDelayTime; }, longValue, 2.5, P::delayTime,
         0.75},
        {"division 12, sync", [&]() -> juce::Slider& { return *editor->sliderDelayTime; }, syncValue, 12, P::delayTime,
         0.5},
        {"division 24, sync", [&]() -> juce::Slider& { return *editor->sliderDelayTime; }, syncValue, 24, P::delayTime,
         1.0},
        {"balance 25 %", [&]() -> juce::Slider& { return *editor->sliderBalance; }, keep, 25, P::balance, 0.25},
        {"cross 70 %", [&]() -> juce::Slider& { return *editor->sliderPingPong; }, keep, 70, P::pingPong, 0.7},
        {"low cut 0.3", [&]() -> juce::Slider& { return *editor->sliderHighPass; }, keep, 0.3, P::lowCut, 0.3},
        {"high cut 0.8", [&]() -> juce::Slider& { return *editor->sliderLowPass; }, keep, 0.8, P::highCut, 0.8},
        {"dry/wet 40 %", [&]() -> juce::Slider& { return *editor->sliderDryWet; }, keep, 40, P::dryWet, 0.4},
        {"mode knob 0.66", [&]() -> juce::Slider& { return *editor->sliderMode; }, keep, 0.66, P::mode, 0.66},
    };
    // The order of the rows matters: a JUCE slider sends no notification when it is set to the
    // value it already has. Each row must therefore move its slider, as the feedback rows do by
    // going to 110 before 55.
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.what);
        if (!std::isnan (row.mode))
            setMode (row.mode);
        record();
        // As a drag or a click leaves it: the slider's own change notification.
        row.slider().setValue (row.value, juce::sendNotificationSync);

        // The last event about the parameter is what counts, as it is the value the host is left
        // with. The format wrappers' side and the parameter listeners' side must end on the same
        // event, and the processor must hold the same value.
        const auto wrapper = eventsFor (recorder->wrapperEvents, row.index);
        const auto parameter = eventsFor (recorder->parameterEvents, row.index);
        ASSERT_FALSE (wrapper.empty());
        ASSERT_FALSE (parameter.empty());
        EXPECT_NEAR (wrapper.back().v, row.expected, 1e-6);
        EXPECT_EQ (wrapper.back(), parameter.back());
        EXPECT_NEAR (processor->getParameter (row.index), row.expected, 1e-6);
        recorder.reset();
    }
}

// Parameter values into slider units: what the refresh shows after host automation.
TEST_F (EditorWindow, ParameterChangesMoveTheControlsOnTheNextTick)
{
    namespace P = quillon::parameters;
    struct Row
    {
        const char* what;
        std::function<juce::Slider&()> slider;
        float mode;
        int index;
        float value;
        double expected;
    };
    const float keep = std::nanf ("");
    // The same laws the other way round: 0.9 x 100 - 90 = 0 dB, 0.5 x 110 = 55 %, 1 + 2 x 0.25 =
    // 1.5 s in Long, 24 x 0.5 = division 12 in Sync.
    const Row table[] = {
        {"gain 0.9", [&]() -> juce::Slider& { return *editor->sliderGain; }, keep, P::gain, 0.9f, 0.0},
        {"gain 0", [&]() -> juce::Slider& { return *editor->sliderGain; }, keep, P::gain, 0.0f, -90.0},
        {"gain 1", [&]() -> juce::Slider& { return *editor->sliderGain; }, keep, P::gain, 1.0f, 10.0},
        {"feedback 0.5", [&]() -> juce::Slider& { return *editor->sliderDelayFeedback; }, keep, P::delayFeedback, 0.5f,
         55.0},
        {"time 0.5, medium", [&]() -> juce::Slider& { return *editor->sliderDelayTime; }, mediumValue, P::delayTime,
         0.5f, 0.55},
        {"time 1, short", [&]() -> juce::Slider& { return *editor->sliderDelayTime; }, shortValue, P::delayTime, 1.0f,
         0.1},
        {"time 0.25, long", [&]() -> juce::Slider& { return *editor->sliderDelayTime; }, longValue, P::delayTime, 0.25f,
         1.5},
        {"time 0.5, sync", [&]() -> juce::Slider& { return *editor->sliderDelayTime; }, syncValue, P::delayTime, 0.5f,
         12.0},
        {"balance 0.25", [&]() -> juce::Slider& { return *editor->sliderBalance; }, keep, P::balance, 0.25f, 25.0},
        {"cross 0.7", [&]() -> juce::Slider& { return *editor->sliderPingPong; }, keep, P::pingPong, 0.7f, 70.0},
        {"high cut 0.8", [&]() -> juce::Slider& { return *editor->sliderLowPass; }, keep, P::highCut, 0.8f, 0.8},
        {"low cut 0.3", [&]() -> juce::Slider& { return *editor->sliderHighPass; }, keep, P::lowCut, 0.3f, 0.3},
        {"dry/wet 0.4", [&]() -> juce::Slider& { return *editor->sliderDryWet; }, keep, P::dryWet, 0.4f, 40.0},
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.what);
        if (!std::isnan (row.mode))
            setMode (row.mode);
        // Starts after setMode, whose announcement of the delay time would otherwise spoil the
        // check for an empty log. From here on, an event could only come from the parameter change
        // or from the tick moving the slider. If the tick moved sliders with a notification,
        // automation would be echoed to the host as if the user had edited the control.
        record();
        processor->setParameter (row.index, row.value);
        tick();
        EXPECT_NEAR (row.slider().getValue(), row.expected, 1e-5);
        // The move is not sent back.
        EXPECT_TRUE (recorder->wrapperEvents.empty());
        recorder.reset();
    }
}

//==============================================================================
TEST_F (EditorWindow, DraggingASliderIsOneGestureAroundItsValues)
{
    struct Row
    {
        const char* what;
        std::function<juce::Slider&()> slider;
        juce::Point<float> offset; // of the drag's end from the slider's centre
        int index;
    };
    // The last column is the parameter index. Negative y is upwards, which raises the vertical
    // slider and the knobs, so each offset moves its control a clear distance along the axis it
    // listens to.
    const Row table[] = {
        {"balance", [&]() -> juce::Slider& { return *editor->sliderBalance; }, {40.0f, 0.0f}, 3},
        {"low cut", [&]() -> juce::Slider& { return *editor->sliderHighPass; }, {-30.0f, 0.0f}, 6},
        {"gain", [&]() -> juce::Slider& { return *editor->sliderGain; }, {0.0f, -50.0f}, 8},
        {"feedback knob", [&]() -> juce::Slider& { return *editor->sliderDelayFeedback; }, {0.0f, -60.0f}, 1},
        {"time knob", [&]() -> juce::Slider& { return *editor->sliderDelayTime; }, {0.0f, -60.0f}, 0},
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.what);
        record();
        const auto from = mouse->centreOf (row.slider());
        // Six steps between press and release let several values fall inside one gesture. The test
        // is that they share a single begin and a single end instead of having a pair each.
        mouse->drag (from, from + row.offset, 6);

        for (const auto* events : {&recorder->wrapperEvents, &recorder->parameterEvents})
        {
            const auto mine = eventsFor (*events, row.index);
            // The smallest complete gesture is begin, one value, end. Asserting it here also
            // guards front() and back() below, and the index size - 2 after the loop.
            ASSERT_GE (mine.size(), 3u);
            EXPECT_EQ (mine.front().kind, HostEvent::begin);
            EXPECT_EQ (mine.back().kind, HostEvent::end);
            EXPECT_EQ (countKind (mine, HostEvent::begin), 1);
            EXPECT_EQ (countKind (mine, HostEvent::end), 1);
            EXPECT_GE (countKind (mine, HostEvent::value), 1);
            // Nothing but this parameter moves.
            EXPECT_EQ (mine.size(), events->size());
        }
        const auto values = eventsFor (recorder->wrapperEvents, row.index);
        // With the end event last, the entry before it must be the final value. Begin and end
        // events carry 0, so a non-zero number shows that it really is a value; it must also be
        // what the processor now holds, so that the gesture closes on the final position.
        EXPECT_NE (values[values.size() - 2].v, 0.0f);
        EXPECT_EQ (values[values.size() - 2].v, processor->getParameter (row.index));
        recorder.reset();
    }
}

TEST_F (EditorWindow, DoubleClickSetsTheSliderToItsReturnValue)
{
    namespace P = quillon::parameters;
    struct Row
    {
        const char* what;
        std::function<juce::Slider&()> slider;
        int index;
        float startValue;
        float expected;
    };
    // The start values differ from the return values, so the double-click has something to change.
    // The expected values are the slider's return value in normalised form: 50 of 100 is 0.5, and
    // 0 dB is 0.9. For the cross this is deliberately not the parameter's default.
    const Row table[] = {
        {"balance", [&]() -> juce::Slider& { return *editor->sliderBalance; }, P::balance, 0.1f, 0.5f},
        {"cross, whose default is 0", [&]() -> juce::Slider& { return *editor->sliderPingPong; }, P::pingPong, 0.9f,
         0.5f},
        {"dry/wet", [&]() -> juce::Slider& { return *editor->sliderDryWet; }, P::dryWet, 0.1f, 0.5f},
        {"high cut", [&]() -> juce::Slider& { return *editor->sliderLowPass; }, P::highCut, 0.7f, 0.0f},
        {"low cut", [&]() -> juce::Slider& { return *editor->sliderHighPass; }, P::lowCut, 0.7f, 0.0f},
        {"gain to 0 dB", [&]() -> juce::Slider& { return *editor->sliderGain; }, P::gain, 0.2f, 0.9f},
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.what);
        // Set and shown before recording begins, so the log holds only what the clicks cause.
        processor->setParameter (row.index, row.startValue);
        tick();
        record();
        // Off-centre, so that the first click's jump lands elsewhere than the return value.
        auto& s = row.slider();
        const auto spot = mouse->centreOf (s) +
                          (s.isHorizontal() ? juce::Point<float> (35.0f, 0.0f) : juce::Point<float> (0.0f, 40.0f));
        mouse->doubleClick (spot);

        const auto mine = eventsFor (recorder->wrapperEvents, row.index);
        ASSERT_FALSE (mine.empty());
        // The number of gestures is left open because the first click may be one of its own,
        // jumping the slider to the pointer. What must hold is that begins and ends balance and
        // that the last event closes a gesture.
        EXPECT_EQ (countKind (mine, HostEvent::begin), countKind (mine, HostEvent::end));
        EXPECT_EQ (mine.back().kind, HostEvent::end);
        // The log ends with an end event, so the last value is found by searching backwards. It
        // has to be the return value: the jump of the first click must not have the last word.
        const auto lastValue =
            std::find_if (mine.rbegin(), mine.rend(), [] (const auto& e) { return e.kind == HostEvent::value; });
        ASSERT_NE (lastValue, mine.rend());
        EXPECT_NEAR (lastValue->v, row.expected, 1e-6);
        EXPECT_NEAR (processor->getParameter (row.index), row.expected, 1e-6);
        recorder.reset();
    }
}

//==============================================================================
TEST_F (EditorWindow, ALitModeButtonStaysLitAndSendsNothing)
{
    // A fresh processor is in Medium mode.
    ASSERT_TRUE (editor->buttonModeMedium->getToggleState());
    record();
    // A plain toggle button would go out on this click. The four mode buttons act as a group in
    // which one is lit, so clicking the lit one changes nothing and the host must not hear of it.
    mouse->click (*editor->buttonModeMedium);
    EXPECT_TRUE (editor->buttonModeMedium->getToggleState());
    EXPECT_TRUE (recorder->wrapperEvents.empty());
    EXPECT_EQ (processor->delayMode.load(), quillon::parameters::mediumMode);
}

TEST_F (EditorWindow, ModeButtonsSendTheirModeAndTheDisplayShowsItAtOnce)
{
    namespace P = quillon::parameters;
    struct Row
    {
        std::function<juce::ImageButton&()> button;
        float value;
        int mode;
        double rangeLow, rangeHigh, interval;
    };
    // A fresh processor is in Medium, so the rows begin with Long and each next row picks another
    // mode: a click on the button already lit would send nothing. The ranges are in seconds for
    // Long, Short and Medium, and in division numbers 0 to 24 for Sync.
    const Row table[] = {
        {[&]() -> juce::ImageButton& { return *editor->buttonModeLong; }, longValue, P::longMode, 1.0, 3.0, 0.001},
        {[&]() -> juce::ImageButton& { return *editor->buttonModeSync; }, syncValue, P::syncMode, 0.0, 24.0, 1.0},
        {[&]() -> juce::ImageButton& { return *editor->buttonModeShort; }, shortValue, P::shortMode, 0.005, 0.1, 0.001},
        {[&]() -> juce::ImageButton& { return *editor->buttonModeMedium; }, mediumValue, P::mediumMode, 0.1, 1.0,
         0.001},
    };
    // The stored 0.4 has to survive each change of mode unrounded. In Long it means 1 + 2 x 0.4 =
    // 1.8 s. In Sync, 24 x 0.4 = 9.6 is shown as the nearest division, 10, but the parameter must
    // not become 10 / 24, or the next click would announce 0.417 instead of 0.4.
    processor->setParameter (P::delayTime, 0.4f);
    tick();
    for (const auto& row : table)
    {
        auto& button = row.button();
        SCOPED_TRACE (button.getName());
        record();
        mouse->click (button);

        // The delay time, re-read in the new mode with its stored value, is announced by the mode
        // change itself, before the mode's own value.
        const std::vector<HostEvent> expected = {{HostEvent::value, P::delayTime, 0.4f},
                                                 {HostEvent::value, P::mode, row.value}};
        // Comparing the whole lists fixes the order and the count, and shows that a mode button
        // sends plain values with no begin or end around them.
        EXPECT_EQ (recorder->wrapperEvents, expected);
        EXPECT_EQ (recorder->parameterEvents, expected);
        EXPECT_EQ (processor->delayMode.load(), row.mode);

        // Without waiting for a tick only the new button is lit, and the knob has the new range.
        for (auto* b : {editor->buttonModeShort.get(), editor->buttonModeMedium.get(), editor->buttonModeLong.get(),
                        editor->buttonModeSync.get()})
            EXPECT_EQ (b->getToggleState(), b == &button) << b->getName();
        EXPECT_NEAR (editor->sliderDelayTime->getMinimum(), row.rangeLow, 1e-7);
        EXPECT_NEAR (editor->sliderDelayTime->getMaximum(), row.rangeHigh, 1e-7);
        EXPECT_EQ (editor->sliderDelayTime->getInterval(), row.interval);
        recorder.reset();
    }
}

TEST_F (EditorWindow, TheRefreshTimerCatchesUpWithAModeChange)
{
    // Setting a parameter does not touch the controls by itself, so Medium is still lit until a
    // tick has run. The wait below goes round at most 100 times with 10 ms of message loop each,
    // about twenty timer periods, and leaves as soon as the button changes.
    EXPECT_EQ (editor->getTimerInterval(), 50);
    // A mode change from the host (a click on a mode button shows at once).
    processor->setParameter (quillon::parameters::mode, longValue);
    ASSERT_TRUE (editor->buttonModeMedium->getToggleState());
    // Let the editor's own timer run (no tick by hand); the first tick that sees the change is enough.
    for (int i = 0; i < 100 && editor->buttonModeMedium->getToggleState(); ++i)
        runMessageLoop (10);
    EXPECT_FALSE (editor->buttonModeMedium->getToggleState());
    EXPECT_TRUE (editor->buttonModeLong->getToggleState());
}

//==============================================================================
TEST_F (EditorWindow, TheSwitchAlternatesTheBackgroundAndStoresIt)
{
    // Both checks are needed: they show that the two pictures differ at the sampled points. If
    // they looked alike there, the checks after the clicks would prove nothing.
    ASSERT_TRUE (showsBackground (*editor, photoBackground()));
    ASSERT_FALSE (showsBackground (*editor, flatBackground()));

    // The stored index is 0 for the photograph and 1 for the flat picture. The switch lies in the
    // area the options panel covers when it is open, so the panel must be closed for this click to
    // arrive.
    mouse->click (*editor->buttonSwitchGUI);
    EXPECT_EQ (processor->guiIndex.load(), 1);
    EXPECT_TRUE (showsBackground (*editor, flatBackground()));

    mouse->click (*editor->buttonSwitchGUI);
    EXPECT_EQ (processor->guiIndex.load(), 0);
    EXPECT_TRUE (showsBackground (*editor, photoBackground()));
}

TEST_F (EditorWindow, ANewEditorShowsTheStoredBackground)
{
    // The index belongs to the processor, so it outlives the window. It is written straight into
    // the processor here, as a restored setting would be, and the next window has to pick it up.
    processor->guiIndex = 1;
    reopen();
    EXPECT_TRUE (showsBackground (*editor, flatBackground()));

    processor->guiIndex = 0;
    reopen();
    EXPECT_TRUE (showsBackground (*editor, photoBackground()));
}

// A damaged setting shows the photograph and is kept until the switch is clicked; the switch then
// counts on from it and wraps past 1.
TEST_F (EditorWindow, AnUnknownBackgroundShowsThePhotograph)
{
    struct Row
    {
        int stored;
        int afterClick;
    };
    // A stored value other than 0 or 1 counts as 0: the first click shows the other picture.
    for (const auto row : {Row{7, 1}, Row{2, 1}, Row{std::numeric_limits<int>::max(), 1}, Row{-1, 1}, Row{-5, 1}})
    {
        // The largest int is among the rows because adding 1 to it directly would overflow. The
        // stored number has to be reduced to a known index before the switch counts on.
        SCOPED_TRACE (row.stored);
        processor->guiIndex = row.stored;
        reopen();
        // The editor's own index is already 0 although the processor holds something else, so the
        // click goes from 0 to 1 and writes 1 back, whatever number was there.
        EXPECT_EQ (editor->backgroundIndex, 0);
        EXPECT_TRUE (showsBackground (*editor, photoBackground()));
        mouse->click (*editor->buttonSwitchGUI);
        EXPECT_EQ (processor->guiIndex.load(), row.afterClick);
    }
}

TEST_F (EditorWindow, TheAboutAreaShowsTheAboutPanelWhichAClickCloses)
{
    // A point inside the 166 x 30 area at the window's top-left corner, which opens the panel. The
    // second click lands where the Long button is: had it reached that button, a mode change would
    // be in the log and Medium would no longer be lit.
    mouse->click ({80.0f, 15.0f});
    EXPECT_TRUE (editor->aboutPanel->isVisible());
    // The panel lies over everything: a click on a control underneath reaches the panel, not the control.
    record();
    mouse->click (*editor->buttonModeLong);
    EXPECT_FALSE (editor->aboutPanel->isVisible());
    EXPECT_TRUE (recorder->wrapperEvents.empty());
    EXPECT_TRUE (editor->buttonModeMedium->getToggleState());
}

TEST_F (EditorWindow, HostsLearnWhichParameterAControlEdits)
{
    struct Row
    {
        juce::Component* component;
        int index;
    };
    // The lookup goes by component name, not by type or identity: a label called "sliderGain" gets
    // the gain's index, and a slider without a name gets -1. Renaming a control therefore breaks
    // the host's link between control and parameter.
    juce::Label impostor ("sliderGain");
    juce::Slider unnamed;
    // Only the sliders answer with an index. The Mode parameter is reached through sliderMode; the
    // mode button that is tried gives -1, as do the read-out, the scope, the panel and the editor
    // itself.
    const Row table[] = {
        {editor->sliderLowPass.get(), 5},
        {editor->sliderDelayTime.get(), 0},
        {editor->sliderDelayFeedback.get(), 1},
        {editor->sliderPingPong.get(), 4},
        {editor->sliderHighPass.get(), 6},
        {editor->sliderDryWet.get(), 7},
        {editor->sliderBalance.get(), 3},
        {editor->sliderGain.get(), 8},
        {editor->sliderMode.get(), 2},
        {editor->labelGainDb.get(), -1},
        {editor->oscillo.get(), -1},
        {editor->buttonModeLong.get(), -1},
        {editor->optionPanel.get(), -1},
        {editor.get(), -1},
        {&impostor, 8},
        {&unnamed, -1},
    };
    for (const auto& row : table)
        EXPECT_EQ (editor->getControlParameterIndex (*row.component), row.index) << row.component->getName();
}

//==============================================================================
TEST_F (EditorWindow, ReadOutsFollowTheValueLaws)
{
    namespace P = quillon::parameters;
    struct Row
    {
        float mode; // NaN: keep
        int index;
        float value;
        std::function<juce::Label&()> label;
        const char* text;
    };
    const float keep = std::nanf ("");
    // Each of these fetches its label when the row runs, which keeps the table short: a row names
    // the read-out it expects to change.
    auto time = [&]() -> juce::Label& { return *editor->labelDelayTime; };
    auto feedback = [&]() -> juce::Label& { return *editor->labelDelayFeedback; };
    auto gain = [&]() -> juce::Label& { return *editor->labelGainDb; };
    auto highCut = [&]() -> juce::Label& { return *editor->labelHighCut; };
    auto lowCut = [&]() -> juce::Label& { return *editor->labelLowCut; };
    auto balance = [&]() -> juce::Label& { return *editor->labelBalance; };
    auto cross = [&]() -> juce::Label& { return *editor->labelPingPong; };
    auto output = [&]() -> juce::Label& { return *editor->labelOutput; };
    // Percentages and the low cut drop their fraction too: 99.9 shows as 99 %, and 500 x 0.333 =
    // 166.5 as 166 Hz. The high cut is in whole hertz below 1000 and in kilohertz with one decimal
    // above. Rows marked `keep` run in the mode of the last row that set one, here Sync.
    const Row table[] = {
        // Short: 5 + 95 x value milliseconds, truncated.
        {shortValue, P::delayTime, 0.0f, time, "5 ms"},
        {shortValue, P::delayTime, 0.5f, time, "52 ms"}, // 52.5
        {shortValue, P::delayTime, 1.0f, time, "100 ms"},
        // Medium 0.1 + 0.9 x value, Long 1 + 2 x value seconds, two decimals rounded half up.
        {mediumValue, P::delayTime, 0.5f, time, "0.55 s"},
        {longValue, P::delayTime, 0.5f, time, "2.00 s"},
        {longValue, P::delayTime, 0.0f, time, "1.00 s"},
        {longValue, P::delayTime, 0.0625f, time, "1.13 s"}, // exactly 1.125: the half goes up
        // Sync: the division nearest to 24 x value.
        {syncValue, P::delayTime, 0.5f, time, "1/8"},
        {syncValue, P::delayTime, 0.0f, time, "1/128"},
        {syncValue, P::delayTime, 1.0f, time, "2/1"},
        {keep, P::delayFeedback, 0.5f, feedback, "55 %"},
        {keep, P::delayFeedback, 1.0f, feedback, "110 %"},
        {keep, P::gain, 0.9f, gain, "0 dB"},
        {keep, P::gain, 0.0f, gain, "-90 dB"},
        {keep, P::gain, 1.0f, gain, "10 dB"},
        {keep, P::gain, 0.555f, gain, "-34 dB"}, // -34.5, truncated toward zero
        // The filter's law: (11^(1 - value) - 1) x 1950 + 500 Hz.
        {keep, P::highCut, 0.0f, highCut, "20.0 kHz"},
        {keep, P::highCut, 0.5f, highCut, "5.0 kHz"},  // 5017 Hz
        {keep, P::highCut, 0.9f, highCut, "1.0 kHz"},  // 1028 Hz
        {keep, P::highCut, 0.905f, highCut, "998 Hz"}, // 998.9 Hz
        {keep, P::highCut, 1.0f, highCut, "500 Hz"},
        {keep, P::lowCut, 0.0f, lowCut, "0 Hz"},
        {keep, P::lowCut, 1.0f, lowCut, "500 Hz"},
        {keep, P::lowCut, 0.333f, lowCut, "166 Hz"},
        {keep, P::balance, 0.5f, balance, "50 %"},
        {keep, P::pingPong, 0.333f, cross, "33 %"},
        {keep, P::dryWet, 0.999f, output, "99 %"},
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE (juce::String (row.index) + " = " + juce::String (row.value) + ": " + row.text);
        if (!std::isnan (row.mode))
            setMode (row.mode);
        processor->setParameter (row.index, row.value);
        tick();
        // Most of these labels are hidden at this point, since the pointer is not on their
        // control. Their text must follow the parameter all the same, so that it is right the
        // moment the label appears.
        EXPECT_EQ (row.label().getText(), row.text);
    }
}

TEST_F (EditorWindow, SyncReadOutStaysWithinTheDivisions)
{
    namespace P = quillon::parameters;
    setMode (syncValue);
    struct Row
    {
        float value;
        const char* text;
    };
    // Beyond the ends: the nearest division; the knob stops at its ends.
    for (const auto row : {Row{2.0f, "2/1"}, Row{1.0e30f, "2/1"}, Row{-1.0f, "1/128"}, Row{-1.0e30f, "1/128"}})
    {
        // For 2.0 the law gives 24 x 2 = 48, which is held at 24; for -1 it gives -24, held at 0.
        // The values of 1e30 give products that fit no integer, so the limit has to be applied
        // before the number becomes an index into the division names.
        SCOPED_TRACE (row.value);
        processor->setParameter (P::delayTime, row.value);
        tick();
        EXPECT_EQ (editor->labelDelayTime->getText(), row.text);
        EXPECT_GE (editor->sliderDelayTime->getValue(), 0.0);
        EXPECT_LE (editor->sliderDelayTime->getValue(), 24.0);
    }

    // Not a number: the division the echo keeps using (the last valid one).
    processor->setParameter (P::delayTime, 0.5f);
    // A valid value first, so there is a known last division: 24 x 0.5 = 12. NaN fails every
    // comparison and would slip through a plain limit to 0 and 24, so it needs its own handling:
    // label and knob must both stay at 12.
    tick();
    processor->setParameter (P::delayTime, std::nanf (""));
    tick();
    EXPECT_EQ (editor->labelDelayTime->getText(), SyncDivisionNames[12]);
    EXPECT_EQ (editor->sliderDelayTime->getValue(), 12.0);
}

TEST_F (EditorWindow, TheModeRangeShowsWhileTheModeButtonIsPointedAt)
{
    struct Row
    {
        std::function<juce::ImageButton&()> button;
        const char *low, *high;
    };
    // The texts are the ends of the range of the button pointed at, not of the mode in use: the
    // pointer only moves here and nothing is clicked, so the processor stays in Medium throughout.
    const Row table[] = {
        {[&]() -> juce::ImageButton& { return *editor->buttonModeShort; }, "5 ms", "100 ms"},
        {[&]() -> juce::ImageButton& { return *editor->buttonModeMedium; }, "0.1 s", "1 s"},
        {[&]() -> juce::ImageButton& { return *editor->buttonModeLong; }, "1 s", "3 s"},
        {[&]() -> juce::ImageButton& { return *editor->buttonModeSync; }, "1/128", "2/1"},
    };
    EXPECT_FALSE (editor->labelTmin->isVisible());
    EXPECT_FALSE (editor->labelTmax->isVisible());
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.low);
        mouse->moveTo (mouse->centreOf (row.button()));
        tick();
        EXPECT_TRUE (editor->labelTmin->isVisible());
        EXPECT_TRUE (editor->labelTmax->isVisible());
        EXPECT_EQ (editor->labelTmin->getText(), row.low);
        EXPECT_EQ (editor->labelTmax->getText(), row.high);
    }
    // The labels are looked at only after a tick, because the refresh decides their visibility
    // from where the pointer is.
    pointAtNothing();
    tick();
    EXPECT_FALSE (editor->labelTmin->isVisible());
    EXPECT_FALSE (editor->labelTmax->isVisible());
}

TEST_F (EditorWindow, ReadOutsShowWhileTheirControlIsPointedAtOrDragged)
{
    struct Row
    {
        std::function<juce::Slider&()> slider;
        std::function<juce::Label&()> label;
    };
    const Row table[] = {
        {[&]() -> juce::Slider& { return *editor->sliderGain; },
         [&]() -> juce::Label& { return *editor->labelGainDb; }},
        {[&]() -> juce::Slider& { return *editor->sliderBalance; },
         [&]() -> juce::Label& { return *editor->labelBalance; }},
        {[&]() -> juce::Slider& { return *editor->sliderPingPong; },
         [&]() -> juce::Label& { return *editor->labelPingPong; }},
        {[&]() -> juce::Slider& { return *editor->sliderLowPass; },
         [&]() -> juce::Label& { return *editor->labelHighCut; }},
        {[&]() -> juce::Slider& { return *editor->sliderHighPass; },
         [&]() -> juce::Label& { return *editor->labelLowCut; }},
        {[&]() -> juce::Slider& { return *editor->sliderDryWet; },
         [&]() -> juce::Label& { return *editor->labelOutput; }},
    };
    // The six read-outs that appear on demand. The time and feedback read-outs under the knobs are
    // not among them: they stay visible with the pointer elsewhere, as the two checks after the
    // loop show.
    juce::Label* labels[] = {editor->labelGainDb.get(),  editor->labelBalance.get(), editor->labelPingPong.get(),
                             editor->labelHighCut.get(), editor->labelLowCut.get(),  editor->labelOutput.get()};
    for (auto* l : labels)
        EXPECT_FALSE (l->isVisible()) << l->getName();
    EXPECT_TRUE (editor->labelDelayTime->isVisible());
    EXPECT_TRUE (editor->labelDelayFeedback->isVisible());

    for (const auto& row : table)
    {
        auto& slider = row.slider();
        SCOPED_TRACE (slider.getName());
        mouse->moveTo (mouse->centreOf (slider));
        tick();
        // Exactly one of the six may show, so moving on to the next control must also have hidden
        // the read-out of the one before.
        for (auto* l : labels)
            EXPECT_EQ (l->isVisible(), l == &row.label()) << l->getName();

        // A drag that leaves the slider keeps its read-out up until the button is released.
        const auto centre = mouse->centreOf (slider);
        mouse->press (centre);
        // The drag ends over open background, where no control is pointed at. Only the held button
        // can keep the read-out up, and the first tick after the release has to hide it.
        mouse->dragTo ({250.0f, 20.0f});
        tick();
        EXPECT_TRUE (row.label().isVisible());
        mouse->release ({250.0f, 20.0f});
        tick();
        EXPECT_FALSE (row.label().isVisible());
    }
}

TEST_F (EditorWindow, AutomationWhileOpenMovesTheControlOnTheTimer)
{
    // Two changes before any refresh, with no tick called by hand. The wait below watches only the
    // Sync button, so the balance slider is right afterwards only if the same refresh took in both
    // changes.
    processor->setParameter (quillon::parameters::balance, 0.8f);
    processor->setParameter (quillon::parameters::mode, syncValue);
    for (int i = 0; i < 100 && !editor->buttonModeSync->getToggleState(); ++i)
        runMessageLoop (10);
    EXPECT_EQ (editor->sliderBalance->getValue(), 80.0);
    EXPECT_TRUE (editor->buttonModeSync->getToggleState());
    EXPECT_FALSE (editor->buttonModeMedium->getToggleState());
    EXPECT_EQ (editor->sliderDelayTime->getMaximum(), 24.0);
}

// A change that arrives while a refresh runs must not be lost: the flag is cleared before reading.
TEST_F (EditorWindow, AChangeDuringARefreshIsShownOnTheNextTick)
{
    // setParameter raises the flag and a tick takes it down; open() has already ticked once, so it
    // starts out down. Were the flag cleared after the values are read, a change falling between
    // the two would be wiped out unseen and its control would stay wrong until some later change.
    ASSERT_FALSE (processor->uiDirty.load());
    processor->setParameter (quillon::parameters::balance, 0.2f);
    tick();
    EXPECT_FALSE (processor->uiDirty.load());
    processor->setParameter (quillon::parameters::balance, 0.6f);
    EXPECT_TRUE (processor->uiDirty.load());
    tick();
    EXPECT_EQ (editor->sliderBalance->getValue(), 60.0);
}

//==============================================================================
TEST_F (EditorWindow, StateOfANewEditorComesFromTheProcessor)
{
    namespace P = quillon::parameters;
    processor->setParameter (P::mode, syncValue);
    processor->setParameter (P::delayTime, 0.5f);
    // There is no tick between the changes and the reopening, so the old window never shows them.
    // The new one has to get the lit button, the range and the value from the processor alone.
    reopen();
    EXPECT_TRUE (editor->buttonModeSync->getToggleState());
    EXPECT_FALSE (editor->buttonModeShort->getToggleState());
    EXPECT_FALSE (editor->buttonModeMedium->getToggleState());
    EXPECT_FALSE (editor->buttonModeLong->getToggleState());
    EXPECT_EQ (editor->sliderDelayTime->getMinimum(), 0.0);
    EXPECT_EQ (editor->sliderDelayTime->getMaximum(), 24.0);
    EXPECT_EQ (editor->sliderDelayTime->getInterval(), 1.0);
    EXPECT_EQ (editor->sliderDelayTime->getValue(), 12.0);
    EXPECT_EQ (editor->labelDelayTime->getText(), "1/8");

    // Back to Medium, to show that a new window also leaves Sync's range of 0 to 24 and its step
    // of 1 behind.
    processor->setParameter (P::mode, mediumValue);
    reopen();
    EXPECT_TRUE (editor->buttonModeMedium->getToggleState());
    EXPECT_NEAR (editor->sliderDelayTime->getMinimum(), 0.1, 1e-7);
    EXPECT_NEAR (editor->sliderDelayTime->getMaximum(), 1.0, 1e-7);
    EXPECT_EQ (editor->sliderDelayTime->getInterval(), 0.001);
}

// A delay mode that is not one of the four (a damaged processor) lights nothing, leaves the time
// knob and read-out alone and sends nothing from the time knob; everything else works.
TEST_F (EditorWindow, AnUnknownDelayModeLightsNothing)
{
    // Written straight into the processor, since setting the mode parameter could only lead to one
    // of the four known modes. A new window then has to cope with it from its first refresh.
    processor->delayMode = 7;
    reopen();
    for (auto* b : {editor->buttonModeShort.get(), editor->buttonModeMedium.get(), editor->buttonModeLong.get(),
                    editor->buttonModeSync.get()})
        EXPECT_FALSE (b->getToggleState()) << b->getName();
    // Whatever the knob and its read-out show now is the reference. The test does not fix what
    // that is, only that it stays.
    const auto text = editor->labelDelayTime->getText();
    const auto value = editor->sliderDelayTime->getValue();

    record();
    processor->setParameter (quillon::parameters::delayTime, 0.9f);
    processor->setParameter (quillon::parameters::delayFeedback, 1.0f);
    processor->delayMode = 7; // the parameter law knows only four modes
    tick();
    EXPECT_EQ (editor->labelDelayTime->getText(), text);
    EXPECT_EQ (editor->sliderDelayTime->getValue(), value);
    // The feedback read-out proves that the refresh really ran. Without it, an unchanged time knob
    // could just mean that nothing was updated.
    EXPECT_EQ (editor->labelDelayFeedback->getText(), "110 %");

    // Emptied so that the next check covers the knob's own move alone.
    recorder->clear();
    editor->sliderDelayTime->setValue (editor->sliderDelayTime->getMaximum(), juce::sendNotificationSync);
    EXPECT_TRUE (recorder->wrapperEvents.empty());
}

//==============================================================================
TEST_F (EditorWindow, LearnSwitchesTheModeKnobAndTheHighlightProperty)
{
    juce::Slider* sliders[] = {
        editor->sliderLowPass.get(),  editor->sliderDelayTime.get(), editor->sliderDelayFeedback.get(),
        editor->sliderPingPong.get(), editor->sliderHighPass.get(),  editor->sliderDryWet.get(),
        editor->sliderBalance.get(),  editor->sliderGain.get(),      editor->sliderMode.get()};
    // Set beforehand to show the difference between the two directions: switching learning on
    // leaves the armed parameter as it is, and switching it off resets it to -1, which means that
    // none is armed.
    processor->learnParam = 4;
    editor->setMidiLearn (true);
    EXPECT_TRUE (processor->midiLearnOn.load());
    EXPECT_EQ (processor->learnParam.load(), 4);
    EXPECT_TRUE (editor->sliderMode->isVisible());
    for (auto* s : sliders)
        EXPECT_TRUE (static_cast<bool> (s->getProperties()["midiLearnOn"])) << s->getName();

    editor->setMidiLearn (false);
    EXPECT_FALSE (processor->midiLearnOn.load());
    EXPECT_EQ (processor->learnParam.load(), -1);
    EXPECT_FALSE (editor->sliderMode->isVisible());
    // A property that was never set reads as false as well, so removing it and setting it to false
    // both pass.
    for (auto* s : sliders)
        EXPECT_FALSE (static_cast<bool> (s->getProperties()["midiLearnOn"])) << s->getName();
}

// Gear, learn on, pointer over the gain slider, a controller arrives with the next block, and the
// options panel shows the binding.
TEST_F (EditorWindow, LearningBindsTheControllerOfTheControlUnderThePointer)
{
    // The whole path in order: the gear opens the panel, and only then can its learn button be
    // clicked. The open panel covers neither the gain slider, which lies left of it, nor the mode
    // buttons, which lie below it, so both can still be pointed at.
    mouse->click (*editor->buttonEngrenage);
    ASSERT_TRUE (editor->optionPanel->isVisible());
    mouse->click (*editor->optionPanel->learnButton);
    ASSERT_TRUE (processor->midiLearnOn.load());
    ASSERT_TRUE (editor->sliderMode->isVisible());

    mouse->moveTo (mouse->centreOf (*editor->sliderGain));
    // The refresh turns the pointer's position into the armed parameter, so it has to run before
    // the MIDI arrives. A controller in a block processed earlier would not be bound to the gain.
    tick();
    EXPECT_EQ (processor->learnParam.load(), quillon::parameters::gain);

    record();
    // One block does both things: it binds controller 20 to the armed gain and applies the
    // controller's value, 64 / 127, or about 0.504, to the parameter at once.
    processOneBlock (*processor, controller (1, 20, 64));
    EXPECT_EQ (processor->ccForParam[quillon::parameters::gain].load(), 20);
    EXPECT_EQ (eventsFor (recorder->wrapperEvents, quillon::parameters::gain).back().v, 64.0f / 127.0f);

    // The panel refreshes on a timer of its own, separate from the editor's, so the editor's tick
    // would not update this text.
    editor->optionPanel->timerCallback();
    EXPECT_EQ (editor->optionPanel->labelGain->getText(), "Gain: CC 20");

    // Moving on: the mode buttons' area is the Mode knob's while learning; the background is no target.
    mouse->moveTo (mouse->centreOf (*editor->buttonModeLong));
    tick();
    EXPECT_EQ (processor->learnParam.load(), quillon::parameters::mode);
    EXPECT_FALSE (editor->labelTmin->isVisible());
    pointAtNothing();
    tick();
    EXPECT_EQ (processor->learnParam.load(), -1);
}

TEST_F (EditorWindow, WhileLearningTheModeKnobTakesTheModeButtonsClicksAndDrags)
{
    editor->setMidiLearn (true);
    record();
    // The Mode knob covers the mode buttons while learning is on, so a press at the Long button's
    // centre lands on the knob.
    const auto from = mouse->centreOf (*editor->buttonModeLong);
    mouse->drag (from, from + juce::Point<float> (0.0f, -40.0f), 8);

    const auto mode = eventsFor (recorder->wrapperEvents, quillon::parameters::mode);
    ASSERT_FALSE (mode.empty());
    // Unlike the drags of the other sliders, a drag of the Mode knob sends its values without a
    // gesture around them. The count is taken over the whole log, so no other parameter may open
    // one either.
    EXPECT_EQ (countKind (recorder->wrapperEvents, HostEvent::begin), 0);
    EXPECT_EQ (countKind (recorder->wrapperEvents, HostEvent::end), 0);
    for (const auto& e : mode)
    {
        // The knob's step is 0.01, so each value sent must be a whole number of hundredths. The
        // tolerance only takes up the rounding of a float: 0.37f x 100 is not exactly 37.
        const double hundredths = static_cast<double> (e.v) * 100.0;
        EXPECT_NEAR (hundredths, std::round (hundredths), 1e-3) << e.v;
    }
    // The press began over this button, yet it is not lit: the click stopped at the knob.
    EXPECT_FALSE (editor->buttonModeLong->getToggleState());
}

TEST_F (EditorWindow, HidingTheOptionsEndsLearning)
{
    mouse->click (*editor->buttonEngrenage);
    mouse->click (*editor->optionPanel->learnButton);
    mouse->moveTo (mouse->centreOf (*editor->sliderBalance));
    tick();
    ASSERT_EQ (processor->learnParam.load(), quillon::parameters::balance);

    // The gear lies above the panel's top edge, so it can be clicked while the panel is open.
    // Hiding the panel has to undo everything that learning switched on, as the button that ends
    // learning is then out of reach.
    mouse->click (*editor->buttonEngrenage);
    EXPECT_FALSE (editor->optionPanel->isVisible());
    EXPECT_FALSE (editor->optionPanel->learnButton->getToggleState());
    EXPECT_FALSE (processor->midiLearnOn.load());
    EXPECT_EQ (processor->learnParam.load(), -1);
    EXPECT_FALSE (editor->sliderMode->isVisible());

    // Opening the panel again must not bring learning back: the button has to agree with the
    // processor, where it is off.
    mouse->click (*editor->buttonEngrenage);
    EXPECT_TRUE (editor->optionPanel->isVisible());
    EXPECT_FALSE (editor->optionPanel->learnButton->getToggleState());
}

TEST_F (EditorWindow, ClosingTheWindowEndsLearning)
{
    mouse->click (*editor->buttonEngrenage);
    mouse->click (*editor->optionPanel->learnButton);
    mouse->moveTo (mouse->centreOf (*editor->sliderDryWet));
    tick();
    ASSERT_EQ (processor->learnParam.load(), quillon::parameters::dryWet);
    // Only the editor goes; the processor lives on and keeps receiving MIDI. If learning stayed
    // on, the next controller to arrive would be bound to the output with no window open to show
    // it.
    close();
    EXPECT_FALSE (processor->midiLearnOn.load());
    EXPECT_EQ (processor->learnParam.load(), -1);

    open();
    EXPECT_FALSE (editor->optionPanel->learnButton->getToggleState());
    EXPECT_FALSE (editor->sliderMode->isVisible());
}

// While learning, the read-outs keep the visibility they had.
TEST_F (EditorWindow, ReadOutsKeepTheirVisibilityWhileLearning)
{
    mouse->moveTo (mouse->centreOf (*editor->sliderBalance));
    tick();
    ASSERT_TRUE (editor->labelBalance->isVisible());
    // The balance read-out is visible when learning starts. The pointer then moves to the gain,
    // and the tick neither hides the one nor shows the other, as it would outside learning.
    editor->setMidiLearn (true);
    mouse->moveTo (mouse->centreOf (*editor->sliderGain));
    tick();
    EXPECT_TRUE (editor->labelBalance->isVisible());
    EXPECT_FALSE (editor->labelGainDb->isVisible());
}

//==============================================================================
TEST_F (EditorWindow, OptionsReadOutsShowTheBindings)
{
    auto& panel = *editor->optionPanel;
    struct Row
    {
        juce::Label* label;
        int index;
        const char* unbound;
        const char* bound; // with controller 74
    };
    // The second column is the parameter's index, which is also its place in ccForParam. The
    // unbound texts end with a space, and the comparison is exact, so it belongs to the expected
    // text.
    const Row table[] = {
        {panel.labelLowPass.get(), 5, "High Cut: N/A ", "High Cut: CC 74"},
        {panel.labelDelayTime.get(), 0, "Time: N/A ", "Time: CC 74"},
        {panel.labelDelayFeedback.get(), 1, "Feedback: N/A ", "Feedback: CC 74"},
        {panel.labelPingPong.get(), 4, "L/R Cross: N/A ", "L/R Cross: CC 74"},
        {panel.labelGain.get(), 8, "Gain: N/A ", "Gain: CC 74"},
        {panel.labelHighPass.get(), 6, "Low Cut: N/A ", "Low Cut: CC 74"},
        {panel.labelDryWet.get(), 7, "Output: N/A ", "Output: CC 74"},
        {panel.labelBalance.get(), 3, "Input Balance: N/A ", "Input Balance: CC 74"},
        {panel.labelMode.get(), 2, "Mode: N/A ", "Mode: CC 74"},
    };
    panel.timerCallback();
    for (const auto& row : table)
        EXPECT_EQ (row.label->getText(), row.unbound);

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.bound);
        // One binding at a time, put back to -1 before the next row, so a label that read the
        // wrong entry would show up as N/A. The value -1 means that no controller is bound.
        processor->ccForParam[static_cast<size_t> (row.index)] = 74;
        panel.timerCallback();
        EXPECT_EQ (row.label->getText(), row.bound);
        processor->ccForParam[static_cast<size_t> (row.index)] = -1;
        panel.timerCallback();
        EXPECT_EQ (row.label->getText(), row.unbound);
    }

    // Any other stored number is shown as it is.
    processor->ccForParam[0] = -7;
    processor->ccForParam[1] = 300;
    panel.timerCallback();
    EXPECT_EQ (panel.labelDelayTime->getText(), "Time: CC -7");
    EXPECT_EQ (panel.labelDelayFeedback->getText(), "Feedback: CC 300");
}

// Hidden, the panel's read-outs are seen by no one, so its 20 ms timer runs only while it is shown;
// shown, it reads the bindings as they are before its first paint.
TEST_F (EditorWindow, TheOptionsPanelReadsTheBindingsWhileItIsShown)
{
    auto& panel = *editor->optionPanel;
    EXPECT_FALSE (panel.isTimerRunning());

    // Stored while the panel is hidden and its timer stopped. No tick is called by hand after the
    // click, so the text can be right only if showing the panel reads the bindings.
    processor->ccForParam[8] = 20;
    mouse->click (*editor->buttonEngrenage);
    ASSERT_TRUE (panel.isVisible());
    EXPECT_TRUE (panel.isTimerRunning());
    EXPECT_EQ (panel.labelGain->getText(), "Gain: CC 20");
    EXPECT_EQ (panel.getTimerInterval(), 20);

    mouse->click (*editor->buttonEngrenage);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (panel.isTimerRunning());
}

TEST_F (EditorWindow, UnlearnAllClearsEveryBindingAndLeavesLearningOn)
{
    mouse->click (*editor->buttonEngrenage);
    auto& panel = *editor->optionPanel;
    mouse->click (*panel.learnButton);
    // Every parameter gets the same controller, so one that is missed by the clearing is found
    // whichever it is.
    for (auto& cc : processor->ccForParam)
        cc = 12;
    // Lowered here so that the check below can tell whether unlearning raises it. Bindings are not
    // parameter values: the editor's controls have nothing to redraw, and the panel reads them on
    // its own timer.
    processor->uiDirty = false;
    mouse->click (*panel.unlearnButton);
    for (auto& cc : processor->ccForParam)
        EXPECT_EQ (cc.load(), -1);
    EXPECT_TRUE (processor->midiLearnOn.load());
    EXPECT_TRUE (panel.learnButton->getToggleState());
    EXPECT_FALSE (processor->uiDirty.load());
    panel.timerCallback();
    EXPECT_EQ (panel.labelMode->getText(), "Mode: N/A ");
}

TEST_F (EditorWindow, TheLearnButtonSwitchesLearningOnAndOff)
{
    mouse->click (*editor->buttonEngrenage);
    auto& learn = *editor->optionPanel->learnButton;
    mouse->click (learn);
    EXPECT_TRUE (processor->midiLearnOn.load());
    EXPECT_TRUE (learn.getToggleState());
    // Stands for a control having been pointed at, without moving the pointer. Switching learning
    // off has to disarm it.
    processor->learnParam = 3;
    mouse->click (learn);
    EXPECT_FALSE (processor->midiLearnOn.load());
    EXPECT_FALSE (learn.getToggleState());
    EXPECT_EQ (processor->learnParam.load(), -1);
}

TEST_F (EditorWindow, TheChannelBoxSelectsTheMidiChannel)
{
    auto& box = *editor->optionPanel->presetList;
    // The item's index is the channel number, with 0 for all channels. The ids are one higher
    // because a JUCE combo box keeps id 0 for "nothing selected".
    ASSERT_EQ (box.getNumItems(), 17);
    EXPECT_EQ (box.getItemText (0), "All");
    EXPECT_EQ (box.getItemId (0), 1);
    for (int i = 1; i <= 16; ++i)
    {
        EXPECT_EQ (box.getItemText (i), juce::String (i));
        EXPECT_EQ (box.getItemId (i), i + 1);
    }
    EXPECT_EQ (box.getSelectedItemIndex(), 0);

    // As the menu leaves it when the user picks an item.
    box.setSelectedItemIndex (16, juce::sendNotificationSync);
    EXPECT_EQ (processor->midiChannel.load(), 16);
    box.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (processor->midiChannel.load(), 0);

    // A new panel shows the stored channel and writes the same one back.
    processor->midiChannel = 5;
    // Running the message loop afterwards lets any notification that the new box has queued be
    // delivered. A wrong write-back to the processor would happen then, so the stored channel is
    // checked only after it.
    reopen();
    EXPECT_EQ (editor->optionPanel->presetList->getSelectedItemIndex(), 5);
    EXPECT_EQ (editor->optionPanel->presetList->getText(), "5");
    runMessageLoop (30);
    EXPECT_EQ (processor->midiChannel.load(), 5);

    // A channel outside the list selects nothing and is kept.
    processor->midiChannel = 20;
    // The list has indices 0 to 16, so 20 selects nothing and the box stays empty. The index of -1
    // that the box then reports must not be written over the stored channel.
    reopen();
    EXPECT_EQ (editor->optionPanel->presetList->getSelectedItemIndex(), -1);
    EXPECT_EQ (editor->optionPanel->presetList->getText(), "");
    runMessageLoop (30);
    EXPECT_EQ (processor->midiChannel.load(), 20);
}

// Shown texts go through the translation table; the channel numbers and the timer's read-outs do not.
TEST_F (EditorWindow, PanelTextsAreLookedUpInTheTranslations)
{
    juce::LocalisedStrings::setCurrentMappings (
        new juce::LocalisedStrings ("language: Test\n\"MIDI learn\" = \"Apprendre\"\n\"Unlearn All\" = \"Oublier\"\n"
                                    "\"MIDI Channel\" = \"Canal\"\n\"Time: N/A \" = \"Temps\"\n\"All\" = \"Tous\"\n",
                                    false));
    // The panel looks its texts up while it is being built, so the table has to be in place before
    // the window is made again. It can be removed straight afterwards because the components keep
    // the text they were given; leaving it installed would translate the texts of later tests.
    reopen();
    juce::LocalisedStrings::setCurrentMappings (nullptr);

    auto& panel = *editor->optionPanel;
    EXPECT_EQ (panel.learnButton->getButtonText(), "Apprendre");
    EXPECT_EQ (panel.unlearnButton->getButtonText(), "Oublier");
    EXPECT_EQ (panel.labelMidiChannel->getText(), "Canal");
    // "All" and "Time: N/A " have entries in the table on purpose: they would come out as "Tous"
    // and "Temps" if they were looked up.
    EXPECT_EQ (panel.presetList->getItemText (0), "All");
    panel.timerCallback();
    EXPECT_EQ (panel.labelDelayTime->getText(), "Time: N/A ");
}

// The panel shades what lies under it: black at alpha 0xd4 over its whole area, nothing outside.
TEST_F (EditorWindow, TheOptionsPanelIsATranslucentShade)
{
    auto& panel = *editor->optionPanel;
    // Only the panel is painted, onto an empty image, so the pixels keep the panel's own alpha
    // instead of being mixed with the window below. 0xd4 is 212 of 255, about 83 % black.
    const auto shot = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    for (auto p : {juce::Point<int> (5, 5), juce::Point<int> (2, 79), juce::Point<int> (317, 50)})
        EXPECT_EQ (shot.getPixelAt (p.x, p.y).getARGB(), 0xd4000000u) << p.toString();
    // JUCE skips painting what lies under an opaque component, so the panel must not claim to be
    // one, or the window would not show through the shade.
    EXPECT_FALSE (panel.isOpaque());
}

//==============================================================================
// Several instances with their windows open: closing any of them leaves the others drawn exactly
// as before, in the plug-in's own look with its own typeface.
TEST (EditorLifetime, ClosingOneWindowLeavesTheOthersTheirLook)
{
    for (const bool closeNewest : {true, false})
    {
        SCOPED_TRACE (closeNewest ? "newest closed first" : "oldest closed first");
        // The processors come before their editors so that they are destroyed after them at the
        // end of each pass. The editors are never put on the desktop: they are ticked by hand and
        // compared as images.
        auto pa = makeProcessor(), pb = makeProcessor();
        auto a = std::make_unique<Editor> (*pa);
        auto b = std::make_unique<Editor> (*pb);
        a->timerCallback();
        b->timerCallback();
        // Text and linear sliders in view, so that a change of look or typeface shows.
        for (auto* e : {a.get(), b.get()})
        {
            // Has to follow the tick, which hides this read-out because the pointer is not on its
            // slider.
            e->labelBalance->setVisible (true);
            e->optionPanel->setVisible (true);
            e->optionPanel->timerCallback();
        }
        // The picture is taken of the window that will survive, while both are still open.
        const auto before = snapshot (closeNewest ? *a : *b);

        (closeNewest ? b : a).reset();
        auto& survivor = closeNewest ? *a : *b;
        // The look is shared as JUCE's default. Closing either window must not put JUCE's own look
        // back while another window still uses the plug-in's.
        EXPECT_NE (dynamic_cast<AltLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
        EXPECT_EQ (differingPixels (snapshot (survivor), before), 0);

        // A window opened after one was closed looks like the survivor.
        auto pc = makeProcessor();
        // A third window with a fresh processor, brought to the same state by the same steps, so
        // its picture has to match the survivor's pixel for pixel. Any step added to the
        // preparation of the first two must be repeated here.
        auto c = std::make_unique<Editor> (*pc);
        c->timerCallback();
        c->labelBalance->setVisible (true);
        c->optionPanel->setVisible (true);
        c->optionPanel->timerCallback();
        EXPECT_EQ (differingPixels (snapshot (*c), before), 0);
    }
    // With the last window gone the look is released.
    EXPECT_EQ (dynamic_cast<AltLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

// Windows opened and closed over and over while another thread runs the audio, with a bound
// controller moving a parameter from that thread.
TEST (EditorLifetime, OpenAndCloseWhileAudioRuns)
{
    auto p = makeProcessor();
    // Bound before the thread starts, so each block's controller 20 changes the balance from the
    // audio thread while windows read it.
    p->ccForParam[quillon::parameters::balance] = 20;
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            // A fixed seed, so each run feeds the same noise; the samples lie between -1 and 1.
            juce::Random random (1);
            int n = 0;
            while (running.load (relaxed))
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
                // The controller's value runs from 0 to 127 and starts again, so it differs from
                // one block to the next and the parameter keeps moving.
                auto midi = controller (1, 20, n % 128);
                p->processBlock (buffer, midi);
                ++n;
                blocks.store (n, relaxed);
            }
        });

    // Of the 200 windows every third is put into learning, so the audio thread also meets a change
    // of learning state while its controller arrives. Every twentieth is painted, which makes 10
    // in all and keeps the test short.
    for (int i = 0; i < 200; ++i)
    {
        std::unique_ptr<Editor> e (dynamic_cast<Editor*> (p->createEditor()));
        ASSERT_NE (e, nullptr);
        e->setMidiLearn (i % 3 == 0);
        e->timerCallback();
        e->optionPanel->timerCallback();
        if (i % 20 == 0)
            snapshot (*e);
    }
    running = false;
    // Nothing of the result is read before the thread has ended. After join() its last writes are
    // visible here, and the processor is no longer in use when it is destroyed.
    audio.join();

    // Shows that the audio thread really ran during the loop; otherwise the remaining checks would
    // say nothing about running the two together.
    EXPECT_GT (blocks.load(), 0);
    EXPECT_FALSE (p->midiLearnOn.load());
    EXPECT_EQ (p->learnParam.load(), -1);
    // The binding made at the start must come through all the learning and closing unchanged.
    EXPECT_EQ (p->ccForParam[quillon::parameters::balance].load(), 20);
}

//==============================================================================
void installXErrorCounter();
int xErrorsReported();

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    installXErrorCounter();
    // Starts JUCE's GUI side and its message manager on this thread, and shuts them down when main
    // returns. It must exist before the first test builds a window and outlast the last one, so it
    // stays in main's own scope around the test run.
    juce::ScopedJuceInitialiser_GUI gui;
    const int result = RUN_ALL_TESTS();
    // The number is only printed: errors reported by the X server do not change the exit code,
    // which is the test result alone.
    std::printf ("X errors reported by the server: %d\n", xErrorsReported());
    return result;
}
