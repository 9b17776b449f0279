// The controls whose meaning depends on the delay mode: the mode buttons, the Mode knob that covers
// them while learning, and the delay-time knob, which holds the units of the mode it shows.

#include "EditorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace editor_testing;
using Editor = VovadarIzadAudioProcessorEditor;
namespace P = quillon::parameters;

namespace
{
constexpr float shortValue = 0.0f, mediumValue = 0.33f, longValue = 0.66f, syncValue = 1.0f;

std::vector<float> valuesFor (const std::vector<HostEvent>& events, int index)
{
    std::vector<float> out;
    for (const auto& e : events)
        if (e.kind == HostEvent::value && e.index == index)
            out.push_back (e.v);
    return out;
}

class EditorModeControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.reset (dynamic_cast<Editor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        showOnDesktop (*editor);
        mouse = std::make_unique<Mouse> (*editor);
        tick();
    }

    void TearDown() override
    {
        recorder.reset();
        mouse.reset();
        editor.reset();
        juce::Desktop::setMousePosition ({1200, 1000});
    }

    void tick() { editor->timerCallback(); }
    void record() { recorder = std::make_unique<HostRecorder> (*processor); }

    std::vector<juce::ImageButton*> litButtons() const
    {
        std::vector<juce::ImageButton*> lit;
        for (auto* b : {editor->buttonModeShort.get(), editor->buttonModeMedium.get(), editor->buttonModeLong.get(),
                        editor->buttonModeSync.get()})
            if (b->getToggleState())
                lit.push_back (b);
        return lit;
    }

    std::unique_ptr<VovadarIzadAudioProcessor> processor = makeProcessor();
    std::unique_ptr<Editor> editor;
    std::unique_ptr<Mouse> mouse;
    std::unique_ptr<HostRecorder> recorder;
};
} // namespace

//==============================================================================
// Within one refresh interval of a mode click, a click on the button that was lit before still
// selects its mode; the buttons show the selected mode at once.
TEST_F (EditorModeControls, EveryModeClickAppliesAndShowsAtOnce)
{
    ASSERT_EQ (processor->delayMode.load(), P::mediumMode);
    struct Row
    {
        std::function<juce::ImageButton&()> button;
        float value;
        int mode;
    };
    // No tick between the clicks: all of them fall within one refresh interval.
    const Row clicks[] = {
        {[&]() -> juce::ImageButton& { return *editor->buttonModeLong; }, longValue, P::longMode},
        {[&]() -> juce::ImageButton& { return *editor->buttonModeMedium; }, mediumValue, P::mediumMode},
        {[&]() -> juce::ImageButton& { return *editor->buttonModeSync; }, syncValue, P::syncMode},
        {[&]() -> juce::ImageButton& { return *editor->buttonModeMedium; }, mediumValue, P::mediumMode},
        {[&]() -> juce::ImageButton& { return *editor->buttonModeShort; }, shortValue, P::shortMode},
        {[&]() -> juce::ImageButton& { return *editor->buttonModeMedium; }, mediumValue, P::mediumMode},
    };
    for (const auto& row : clicks)
    {
        auto& button = row.button();
        SCOPED_TRACE (button.getName());
        record();
        mouse->click (button);
        const auto sent = valuesFor (recorder->wrapperEvents, P::mode);
        ASSERT_EQ (sent.size(), 1u);
        EXPECT_EQ (sent.front(), row.value);
        EXPECT_EQ (processor->delayMode.load(), row.mode);
        EXPECT_EQ (litButtons(), std::vector<juce::ImageButton*>{&button});
        recorder.reset();
    }

    // Clicking the lit button still sends nothing and leaves it lit.
    record();
    mouse->click (*editor->buttonModeMedium);
    EXPECT_TRUE (recorder->wrapperEvents.empty());
    EXPECT_EQ (litButtons(), std::vector<juce::ImageButton*>{editor->buttonModeMedium.get()});
}

//==============================================================================
// While learning, the Mode knob lies over the mode buttons; it stands at the current mode, so a
// small drag there moves the mode from where it is instead of jumping to Short.
TEST_F (EditorModeControls, TheModeKnobStandsAtTheCurrentModeWhileLearning)
{
    processor->setParameter (P::delayTime, 0.5f);
    tick();
    ASSERT_EQ (processor->delayMode.load(), P::mediumMode);
    const float delayBefore = processor->delayLine.targetDelay.load();

    editor->setMidiLearn (true);
    tick();
    EXPECT_NEAR (editor->sliderMode->getValue(), mediumValue, 1e-6);

    record();
    const auto from = mouse->centreOf (*editor->buttonModeMedium);
    mouse->drag (from, from + juce::Point<float> (0.0f, -6.0f), 6);
    tick();
    for (const float v : valuesFor (recorder->wrapperEvents, P::mode))
        EXPECT_EQ (quillon::roundHalfAwayFromZero (v * 3.0f), 1.0f) << v;
    EXPECT_EQ (processor->delayMode.load(), P::mediumMode);
    EXPECT_EQ (processor->delayLine.targetDelay.load(), delayBefore);

    editor->setMidiLearn (false);
    tick();
    EXPECT_EQ (processor->delayMode.load(), P::mediumMode);

    // A mode set by the host while learning is off: the knob is there when learning starts again.
    processor->setParameter (P::mode, longValue);
    tick();
    editor->setMidiLearn (true);
    EXPECT_NEAR (editor->sliderMode->getValue(), longValue, 1e-6);
    // And a mode set while learning moves it on the next tick.
    processor->setParameter (P::mode, syncValue);
    tick();
    EXPECT_NEAR (editor->sliderMode->getValue(), syncValue, 1e-6);
    editor->setMidiLearn (false);
}

//==============================================================================
// The delay-time knob holds the units of the mode it shows until the next tick moves it. A change
// of its value in that window is read in those units and never leaves 0..1.
TEST_F (EditorModeControls, TheTimeKnobIsReadInTheModeItShows)
{
    struct Row
    {
        const char* what;
        float shownMode, newMode; // the mode the knob shows, the mode the host switches to
        double value;             // the knob's new value, in the shown mode's units
        float expected;
    };
    const Row table[] = {
        {"long 2.6 s, host switches to short", longValue, shortValue, 2.6, 0.8f},           // (2.6 - 1) / 2
        {"long 3 s, host switches to short", longValue, shortValue, 3.0, 1.0f},             // the top
        {"short 50 ms, host switches to long", shortValue, longValue, 0.05, 0.45f / 0.95f}, // (0.05 - 0.005) / 0.095
        {"sync 13, host switches to medium", syncValue, mediumValue, 13.0, 13.0f / 24.0f},
        {"medium 0.55 s, host switches to sync", mediumValue, syncValue, 0.55, 0.5f}, // (0.55 - 0.1) / 0.9
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.what);
        processor->setParameter (P::mode, row.shownMode);
        tick();
        processor->setParameter (P::mode, row.newMode); // host automation; no tick yet
        record();
        editor->sliderDelayTime->setValue (row.value, juce::sendNotificationSync);
        const auto sent = valuesFor (recorder->wrapperEvents, P::delayTime);
        ASSERT_FALSE (sent.empty());
        for (const float v : sent)
        {
            EXPECT_GE (v, 0.0f);
            EXPECT_LE (v, 1.0f);
        }
        EXPECT_NEAR (sent.back(), row.expected, 1e-6);
        recorder.reset();
        tick();
    }
}
