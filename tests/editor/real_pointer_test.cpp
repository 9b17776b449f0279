// The editor in a real top-level window of an X server of the test's own, driven by the server's
// pointer through xdotool (the XTEST extension, so JUCE receives what a mouse would give it) and
// read back from the window's screenshots and the editor's own labels.
//
// The read-out sweep here walks every pixel of each control's travel, which reaches every whole
// number of the knobs and the horizontal sliders (and the part of the gain travel its skew lets the
// pointer reach); the exhaustive sweep over every whole number of every control, set through the
// slider itself, runs in-process (readout_test.cpp), where it takes a fraction of a second instead
// of a minute of pointer moves.

#include "EditorHarness.h"

#include "EditorLayout.h"
#include "RealWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>

using namespace editor_testing;
using Editor = VovadarIzadAudioProcessorEditor;
namespace P = quillon::parameters;

namespace
{
constexpr float mediumValue = 0.33f;

// Where the window sits on the screen: low enough that a knob can be dragged its whole travel
// (250 pixels) upwards without the pointer meeting the screen's top edge.
constexpr int windowX = 40, windowY = 420;

juce::Point<int> centreOf (const EditorLayout::Bounds& b)
{
    return {b.x + b.w / 2, b.y + b.h / 2};
}

// Where JUCE last saw the pointer move or drag over the editor, in the editor's coordinates.
struct LastPointer : juce::MouseListener
{
    void mouseMove (const juce::MouseEvent& e) override { note (e); }
    void mouseDrag (const juce::MouseEvent& e) override { note (e); }
    void note (const juce::MouseEvent& e) { position = e.getEventRelativeTo (editor).getPosition(); }

    juce::Component* editor = nullptr;
    juce::Point<int> position{-1, -1};
};

class EditorRealPointer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.reset (dynamic_cast<Editor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        lastPointer.editor = editor.get();
        editor->addMouseListener (&lastPointer, true);
        showOnDesktop (*editor);
        editor->setTopLeftPosition (windowX, windowY);
        window = std::make_unique<RealWindow> (*editor, nullptr);
        ASSERT_TRUE (window->isValid());
        window->wait (300);
        tick();
    }

    void TearDown() override
    {
        if (window != nullptr)
            window->xdotool ({"mouseup", "1"});
        if (editor != nullptr)
            editor->removeMouseListener (&lastPointer);
        recorder.reset();
        window.reset();
        editor.reset();
    }

    void tick() { editor->timerCallback(); }

    // Moves the pointer there and runs the message loop until JUCE has seen it arrive (a loaded
    // machine takes longer than any fixed wait), half a second at most: false when xdotool failed.
    // Whether the control followed is judged by what it then shows.
    bool moveAndSettle (int x, int y)
    {
        if (!window->moveTo (x, y))
            return false;
        for (int waited = 0; waited < 500 && lastPointer.position != juce::Point<int> (x, y); waited += 5)
            window->wait (5);
        return true;
    }

    // Runs the message loop until the condition holds, two seconds at most.
    bool waitFor (const std::function<bool()>& condition)
    {
        for (int waited = 0; waited < 2000 && !condition(); waited += 5)
            window->wait (5);
        return condition();
    }

    LastPointer lastPointer;

    std::unique_ptr<VovadarIzadAudioProcessor> processor = makeProcessor();
    std::unique_ptr<Editor> editor;
    std::unique_ptr<RealWindow> window;
    std::unique_ptr<HostRecorder> recorder;
};
} // namespace

//==============================================================================
// Each control dragged pixel by pixel over its whole travel and back with the real pointer: at every
// stop the read-out says the whole number the control stands at, at the next tick and again after
// the state has been saved and loaded into another instance.
TEST_F (EditorRealPointer, ReadOutsSayTheNumberTheControlWasDraggedTo)
{
    auto reopened = makeProcessor();
    Editor reopenedEditor (*reopened);

    struct Control
    {
        const char* what;
        std::function<juce::Slider&(Editor&)> slider;
        std::function<juce::Label&(Editor&)> label;
        int parameter;
        float start;                 // the parameter value that puts the control at its start
        juce::Point<int> from, step; // window pixels
        int steps;
        std::function<juce::String (double)> text; // of the slider's value
        int mustVisit;                             // distinct whole numbers the sweep has to reach at least
    };
    const auto percent = [] (double v) { return juce::String (juce::roundToInt (v)) + " %"; };
    const auto horizontal = [&] (EditorLayout::Bounds b)
    {
        const auto track = EditorLayout::horizontalTrack (b);
        return juce::Point<int> (juce::roundToInt (track.x0), juce::roundToInt (track.y0));
    };
    const auto gainTrack = EditorLayout::gainTrack();
    const int horizontalSteps = juce::roundToInt (EditorLayout::horizontalTrack (EditorLayout::sliderBalance).x1 -
                                                  EditorLayout::horizontalTrack (EditorLayout::sliderBalance).x0);
    const Control controls[] = {
        {"feedback knob",
         [] (Editor& e) -> juce::Slider& { return *e.sliderDelayFeedback; },
         [] (Editor& e) -> juce::Label& { return *e.labelDelayFeedback; },
         P::delayFeedback,
         0.0f,
         centreOf (EditorLayout::sliderDelayFeedback),
         {0, -1},
         260,
         percent,
         111},
        {"time knob, short",
         [] (Editor& e) -> juce::Slider& { return *e.sliderDelayTime; },
         [] (Editor& e) -> juce::Label& { return *e.labelDelayTime; },
         P::delayTime,
         0.0f,
         centreOf (EditorLayout::sliderDelayTime),
         {0, -1},
         260,
         [] (double v) { return juce::String (juce::roundToInt (v * 1000.0)) + " ms"; },
         96},
        {"balance",
         [] (Editor& e) -> juce::Slider& { return *e.sliderBalance; },
         [] (Editor& e) -> juce::Label& { return *e.labelBalance; },
         P::balance,
         0.0f,
         horizontal (EditorLayout::sliderBalance),
         {1, 0},
         horizontalSteps,
         percent,
         101},
        {"L/R cross",
         [] (Editor& e) -> juce::Slider& { return *e.sliderPingPong; },
         [] (Editor& e) -> juce::Label& { return *e.labelPingPong; },
         P::pingPong,
         0.0f,
         horizontal (EditorLayout::sliderPingPong),
         {1, 0},
         horizontalSteps,
         percent,
         101},
        {"output",
         [] (Editor& e) -> juce::Slider& { return *e.sliderDryWet; },
         [] (Editor& e) -> juce::Label& { return *e.labelOutput; },
         P::dryWet,
         0.0f,
         horizontal (EditorLayout::sliderDryWet),
         {1, 0},
         horizontalSteps,
         percent,
         101},
        {"gain",
         [] (Editor& e) -> juce::Slider& { return *e.sliderGain; },
         [] (Editor& e) -> juce::Label& { return *e.labelGainDb; },
         P::gain,
         0.0f,
         {juce::roundToInt (gainTrack.x0), juce::roundToInt (gainTrack.y1)},
         {0, -1},
         juce::roundToInt (gainTrack.y1 - gainTrack.y0),
         [] (double v) { return juce::String (juce::roundToInt (v)) + " dB"; },
         50},
    };

    processor->setParameter (P::mode, 0.0f); // Short: whole milliseconds on the time knob
    for (const auto& c : controls)
    {
        SCOPED_TRACE (c.what);
        processor->setParameter (c.parameter, c.start);
        tick();
        auto& slider = c.slider (*editor);

        ASSERT_TRUE (moveAndSettle (c.from.x, c.from.y));
        ASSERT_TRUE (window->xdotool ({"mousedown", "1"}));
        window->wait (60);

        std::set<int> visited;
        juce::StringArray wrongNow, wrongReopened;
        // Over the travel and back in one drag: a step the X server and JUCE report a pixel off now
        // and then (seen under load) leaves a whole number out one way, not both.
        for (int k = 0; k <= 2 * c.steps; ++k)
        {
            const int i = k <= c.steps ? k : 2 * c.steps - k;
            ASSERT_TRUE (moveAndSettle (c.from.x + c.step.x * i, c.from.y + c.step.y * i));
            const double value = slider.getValue();
            tick();
            const auto expected = c.text (value);
            if (c.label (*editor).getText() != expected)
                wrongNow.addIfNotAlreadyThere (expected + " reads " + c.label (*editor).getText());

            juce::MemoryBlock state;
            processor->getStateInformation (state);
            reopened->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            reopenedEditor.timerCallback();
            if (c.label (reopenedEditor).getText() != expected)
                wrongReopened.addIfNotAlreadyThere (expected + " reads " + c.label (reopenedEditor).getText());
            visited.insert (juce::roundToInt (value * (slider.getInterval() < 0.5 ? 1000.0 : 1.0)));
        }
        ASSERT_TRUE (window->xdotool ({"mouseup", "1"}));
        window->wait (60);

        EXPECT_GE (static_cast<int> (visited.size()), c.mustVisit);
        EXPECT_TRUE (wrongNow.isEmpty()) << wrongNow.size() << " values: " << wrongNow.joinIntoString (", ");
        EXPECT_TRUE (wrongReopened.isEmpty())
            << "after reopening, " << wrongReopened.size() << " values: " << wrongReopened.joinIntoString (", ");
    }
}

//==============================================================================
// While learning, a small drag over the mode buttons (where the Mode knob lies) does not switch the
// mode to Short: the knob starts from the current mode.
TEST_F (EditorRealPointer, ADragOverTheModeButtonsWhileLearningKeepsTheMode)
{
    processor->setParameter (P::delayTime, 0.5f);
    tick();
    ASSERT_EQ (processor->delayMode.load(), P::mediumMode);
    const float delayBefore = processor->delayLine.targetDelay.load();

    editor->setMidiLearn (true);
    window->wait (120);
    const auto from = centreOf (EditorLayout::buttonModeMedium);
    ASSERT_TRUE (window->drag (from.x, from.y, 0, -6, 6));
    window->wait (120);
    EXPECT_EQ (processor->delayMode.load(), P::mediumMode);
    EXPECT_EQ (processor->delayLine.targetDelay.load(), delayBefore);

    editor->setMidiLearn (false);
    window->wait (120);
    EXPECT_EQ (processor->delayMode.load(), P::mediumMode);
    const auto shot = window->capture();
    ASSERT_TRUE (shot.isValid());
    EXPECT_EQ (RealWindow::litModeButtons (shot).toStdString(), "Medium");
}

// Two mode clicks within one refresh interval: the second one, on the button that was lit before
// the first, still applies, and the window shows only its button lit without waiting for a tick.
// The editor's timer is held for the two clicks: that is what "within one refresh interval" means
// at xdotool's pace, which is slower than a hand's double move.
TEST_F (EditorRealPointer, TwoQuickModeClicksBothApplyAndShowAtOnce)
{
    ASSERT_EQ (processor->delayMode.load(), P::mediumMode);
    editor->stopTimer();
    const auto long_ = centreOf (EditorLayout::buttonModeLong);
    const auto medium = centreOf (EditorLayout::buttonModeMedium);
    ASSERT_TRUE (window->click (long_.x, long_.y));
    EXPECT_TRUE (waitFor ([&] { return processor->delayMode.load() == P::longMode; }));
    auto shot = window->capture();
    ASSERT_TRUE (shot.isValid());
    EXPECT_EQ (RealWindow::litModeButtons (shot).toStdString(), "Long");

    ASSERT_TRUE (window->click (medium.x, medium.y));
    EXPECT_TRUE (waitFor ([&] { return processor->delayMode.load() == P::mediumMode; }));
    EXPECT_EQ (processor->getParameter (P::mode), mediumValue);
    shot = window->capture();
    ASSERT_TRUE (shot.isValid());
    EXPECT_EQ (RealWindow::litModeButtons (shot).toStdString(), "Medium");
    editor->startTimer (Editor::refreshIntervalMs);
}

//==============================================================================
void installXErrorCounter();
int xErrorsReported();

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    installXErrorCounter();
    juce::ScopedJuceInitialiser_GUI gui;
    const int result = RUN_ALL_TESTS();
    std::printf ("X errors reported by the server: %d\n", xErrorsReported());
    return result;
}
