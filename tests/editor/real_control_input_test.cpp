// The controls' hand-held paths in a real top-level window of an X server of the test's own, driven
// through xdotool as a user drives them: Shift drags, the wheel, the right-click menu with its typed
// value (accepted and refused), reset and MIDI learn, and the tooltip. The host's side is a recorder
// where JUCE's wrappers listen. Expected values come from the controls' units: the feedback knob
// turns 110 % over 250 pixels of drag; a wheel notch is 1/50 of a control's travel, 1/500 with Shift,
// never less than one step.

#include "EditorHarness.h"

#include "ControlMenu.h"
#include "EditorLayout.h"
#include "RealWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace editor_testing;
using Editor = VovadarIzadAudioProcessorEditor;
namespace P = quillon::parameters;

namespace
{
constexpr int windowX = 40, windowY = 420;

juce::Point<int> centreOf (const EditorLayout::Bounds& b)
{
    return {b.x + b.w / 2, b.y + b.h / 2};
}

struct LastPointer : juce::MouseListener
{
    void mouseMove (const juce::MouseEvent& e) override { note (e); }
    void mouseDrag (const juce::MouseEvent& e) override { note (e); }
    void note (const juce::MouseEvent& e) { position = e.getEventRelativeTo (editor).getPosition(); }

    juce::Component* editor = nullptr;
    juce::Point<int> position{-1, -1};
};

int count (const std::vector<HostEvent>& events, HostEvent::Kind kind, int index)
{
    int n = 0;
    for (const auto& e : events)
        n += e.kind == kind && e.index == index;
    return n;
}

class EditorRealControlInput : public ::testing::Test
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
    }

    void TearDown() override
    {
        if (window != nullptr)
        {
            window->xdotool ({"keyup", "shift"});
            window->xdotool ({"mouseup", "1"});
        }
        juce::PopupMenu::dismissAllActiveMenus();
        if (editor != nullptr)
            editor->removeMouseListener (&lastPointer);
        recorder.reset();
        window.reset();
        editor.reset();
    }

    // Sets a value as a host would and lets the editor's own timer show it.
    void set (int parameter, float value)
    {
        processor->setParameter (parameter, value);
        window->wait (120);
    }

    bool moveAndSettle (int x, int y)
    {
        if (!window->moveTo (x, y))
            return false;
        for (int waited = 0; waited < 500 && lastPointer.position != juce::Point<int> (x, y); waited += 5)
            window->wait (5);
        return true;
    }

    bool waitFor (const std::function<bool()>& condition)
    {
        for (int waited = 0; waited < 3000 && !condition(); waited += 5)
            window->wait (5);
        return condition();
    }

    // The open popup menu's window: the one visible window of this process that is neither the
    // editor's nor a tooltip.
    juce::Component* openMenu() const
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* c = desktop.getComponent (i);
            if (c != editor.get() && c->isVisible() && dynamic_cast<juce::TooltipWindow*> (c) == nullptr &&
                c->getNumChildComponents() >= 3)
                return c;
        }
        return nullptr;
    }

    // Right-clicks the control at (x, y) of the window and picks the menu's item by its position
    // (1 "Type a value...", 2 "Reset to default", 3 "MIDI learn").
    bool pick (juce::Point<int> at, int item)
    {
        if (!moveAndSettle (at.x, at.y) || !window->xdotool ({"click", "3"}))
            return false;
        // On a loaded machine the X server may deliver the click before JUCE has seen the pointer
        // arrive; the in-process tests show that one right-click opens the menu, so here a click
        // that opened nothing is given once more.
        if (!waitFor ([this] { return openMenu() != nullptr; }) &&
            !(window->xdotool ({"click", "3"}) && waitFor ([this] { return openMenu() != nullptr; })))
        {
            ADD_FAILURE() << "no menu opened";
            return false;
        }
        window->wait (200);
        auto* menu = openMenu();
        const auto target = menu->getChildComponent (item - 1)->getScreenBounds().getCentre();
        if (!window->xdotool ({"mousemove", juce::String (target.x), juce::String (target.y)}))
            return false;
        window->wait (200);
        if (!window->xdotool ({"click", "1"}))
            return false;
        if (!waitFor ([this] { return openMenu() == nullptr; }))
        {
            ADD_FAILURE() << "the menu stayed open; item at " << target.toString() << " of "
                          << openMenu()->getScreenBounds().toString();
            return false;
        }
        return true;
    }

    // Keys go where the X server's input focus is, which the field's window takes when the field
    // opens; a hand then needs a moment to type. The first key event after the server's focus
    // changes may reach the window before JUCE has settled which component has the focus, so the
    // text is typed only once a Shift press and release (which types nothing) has come through.
    bool type (const juce::String& text)
    {
        window->wait (200);
        if (!waitFor ([this] { return field().hasKeyboardFocus (false); }) || !window->xdotool ({"key", "shift"}))
            return false;
        window->wait (100);
        return window->xdotool ({"type", "--delay", "30", text}) && window->xdotool ({"key", "Return"});
    }

    ValueEntry& field() { return editor->controlMenu->getValueEntry(); }

    LastPointer lastPointer;
    std::unique_ptr<VovadarIzadAudioProcessor> processor = makeProcessor();
    std::unique_ptr<Editor> editor;
    std::unique_ptr<RealWindow> window;
    std::unique_ptr<HostRecorder> recorder;
};
} // namespace

//==============================================================================
// The same 60-pixel drag on the feedback knob, plain and with Shift held: 26.4 % and 2.64 %.
TEST_F (EditorRealControlInput, ShiftDragsMoveTenTimesFiner)
{
    const auto knob = centreOf (EditorLayout::sliderDelayFeedback);
    double moved[2] = {};
    for (const bool shift : {false, true})
    {
        set (P::delayFeedback, 0.5f);
        const double before = editor->sliderDelayFeedback->getValue();
        ASSERT_EQ (before, 55.0);
        recorder = std::make_unique<HostRecorder> (*processor);
        if (shift)
        {
            ASSERT_TRUE (window->xdotool ({"keydown", "shift"}));
        }
        ASSERT_TRUE (window->drag (knob.x, knob.y, 0, -60, 12));
        if (shift)
        {
            ASSERT_TRUE (window->xdotool ({"keyup", "shift"}));
        }
        window->wait (120);
        moved[shift ? 1 : 0] = editor->sliderDelayFeedback->getValue() - before;
        EXPECT_EQ (count (recorder->parameterEvents, HostEvent::begin, P::delayFeedback), 1);
        EXPECT_EQ (count (recorder->parameterEvents, HostEvent::end, P::delayFeedback), 1);
        EXPECT_NEAR (processor->getParameter (P::delayFeedback) * 110.0f,
                     static_cast<float> (editor->sliderDelayFeedback->getValue()), 1.0e-4);
    }
    EXPECT_NEAR (moved[0], 26.4, 1.0);
    EXPECT_NEAR (moved[1], 2.64, 1.0);
}

// Wheel notches over the balance slider: 2 % each, 1 % with Shift; each its own gesture.
TEST_F (EditorRealControlInput, EachWheelNotchIsAFineStepAndOneGesture)
{
    set (P::balance, 0.5f);
    const auto at = centreOf (EditorLayout::sliderBalance);
    ASSERT_TRUE (moveAndSettle (at.x, at.y));
    recorder = std::make_unique<HostRecorder> (*processor);

    ASSERT_TRUE (window->xdotool ({"click", "4"}));
    EXPECT_TRUE (waitFor ([this] { return processor->getParameter (P::balance) == 0.52f; }));
    ASSERT_TRUE (window->xdotool ({"click", "4"}));
    EXPECT_TRUE (waitFor ([this] { return processor->getParameter (P::balance) == 0.54f; }));
    ASSERT_TRUE (window->xdotool ({"keydown", "shift"}));
    ASSERT_TRUE (window->xdotool ({"click", "5"}));
    ASSERT_TRUE (window->xdotool ({"keyup", "shift"}));
    EXPECT_TRUE (waitFor ([this] { return processor->getParameter (P::balance) == 0.53f; }));
    window->wait (100);

    EXPECT_EQ (count (recorder->parameterEvents, HostEvent::begin, P::balance), 3);
    EXPECT_EQ (count (recorder->parameterEvents, HostEvent::value, P::balance), 3);
    EXPECT_EQ (count (recorder->parameterEvents, HostEvent::end, P::balance), 3);
    EXPECT_EQ (recorder->parameterEvents.size(), 9u);
}

//==============================================================================
// Right-click, "Type a value...", a value and Return: the feedback is set in one gesture. Text the
// control refuses leaves the field open and the parameter as it was.
TEST_F (EditorRealControlInput, TypedValuesAreSetAndRefusedOnesLeaveTheFieldOpen)
{
    set (P::delayFeedback, 0.5f);
    const auto knob = centreOf (EditorLayout::sliderDelayFeedback);
    recorder = std::make_unique<HostRecorder> (*processor);

    ASSERT_TRUE (pick (knob, ControlMenu::typeValueItem));
    ASSERT_TRUE (waitFor ([this] { return field().isOpen() && field().hasKeyboardFocus (false); }));
    EXPECT_EQ (field().getText(), "55 %");
    ASSERT_TRUE (type ("35 %"));
    EXPECT_TRUE (waitFor ([this] { return !field().isOpen(); }));
    EXPECT_FLOAT_EQ (processor->getParameter (P::delayFeedback), 35.0f / 110.0f);
    EXPECT_EQ (count (recorder->parameterEvents, HostEvent::begin, P::delayFeedback), 1);
    EXPECT_EQ (count (recorder->parameterEvents, HostEvent::end, P::delayFeedback), 1);
    window->wait (120);
    EXPECT_EQ (editor->labelDelayFeedback->getText(), "35 %");

    recorder->clear();
    ASSERT_TRUE (pick (knob, ControlMenu::typeValueItem));
    ASSERT_TRUE (waitFor ([this] { return field().isOpen() && field().hasKeyboardFocus (false); }));
    ASSERT_TRUE (type ("200 %"));
    window->wait (300);
    EXPECT_TRUE (field().isOpen());
    EXPECT_TRUE (field().showsRefusal());
    EXPECT_FLOAT_EQ (processor->getParameter (P::delayFeedback), 35.0f / 110.0f);
    EXPECT_TRUE (recorder->parameterEvents.empty());

    // A second try in the same field is taken.
    ASSERT_TRUE (type ("11"));
    EXPECT_TRUE (waitFor ([this] { return !field().isOpen(); }));
    EXPECT_FLOAT_EQ (processor->getParameter (P::delayFeedback), 0.1f);
}

// The time knob in Sync takes a division; in a free mode a time.
TEST_F (EditorRealControlInput, TheTimeKnobTakesTheUnitsOfItsMode)
{
    const auto knob = centreOf (EditorLayout::sliderDelayTime);
    set (P::mode, 1.0f);
    ASSERT_TRUE (pick (knob, ControlMenu::typeValueItem));
    ASSERT_TRUE (waitFor ([this] { return field().isOpen() && field().hasKeyboardFocus (false); }));
    ASSERT_TRUE (type ("1/4"));
    EXPECT_TRUE (waitFor ([this] { return !field().isOpen(); }));
    EXPECT_FLOAT_EQ (processor->getParameter (P::delayTime), 15.0f / 24.0f);

    set (P::mode, 0.33f);
    ASSERT_TRUE (pick (knob, ControlMenu::typeValueItem));
    ASSERT_TRUE (waitFor ([this] { return field().isOpen() && field().hasKeyboardFocus (false); }));
    ASSERT_TRUE (type ("1/4"));
    window->wait (300);
    EXPECT_TRUE (field().isOpen());
    EXPECT_FLOAT_EQ (processor->getParameter (P::delayTime), 15.0f / 24.0f);
    ASSERT_TRUE (window->xdotool ({"key", "ctrl+a"}));
    ASSERT_TRUE (type ("325 ms"));
    EXPECT_TRUE (waitFor ([this] { return !field().isOpen(); }));
    EXPECT_NEAR (processor->getParameter (P::delayTime), 0.25f, 1.0e-6); // (0.325 - 0.1) / 0.9
}

//==============================================================================
TEST_F (EditorRealControlInput, ResetToDefaultFromTheMenu)
{
    set (P::pingPong, 0.9f);
    recorder = std::make_unique<HostRecorder> (*processor);
    ASSERT_TRUE (pick (centreOf (EditorLayout::sliderPingPong), ControlMenu::resetItem));
    EXPECT_TRUE (waitFor ([this] { return processor->getParameter (P::pingPong) == 0.5f; }));
    EXPECT_EQ (recorder->parameterEvents, (std::vector<HostEvent>{{HostEvent::begin, P::pingPong, 0.0f},
                                                                  {HostEvent::value, P::pingPong, 0.5f},
                                                                  {HostEvent::end, P::pingPong, 0.0f}}));
}

// "MIDI learn" on the gain slider: learning goes on with the gain armed, and stays armed while the
// pointer rests on no control; a controller then binds to it.
TEST_F (EditorRealControlInput, MidiLearnFromTheMenuArmsTheControl)
{
    const auto gain = EditorLayout::gainTrack();
    ASSERT_TRUE (
        pick ({juce::roundToInt (gain.x0), juce::roundToInt ((gain.y0 + gain.y1) / 2.0f)}, ControlMenu::learnItem));
    EXPECT_TRUE (processor->midiLearnOn.load());
    EXPECT_TRUE (editor->optionPanel->isVisible());
    ASSERT_TRUE (moveAndSettle (250, 15)); // the background, over no control
    window->wait (300);                    // several ticks
    EXPECT_EQ (processor->learnParam.load(), P::gain);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 64), 0);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    processor->processBlock (buffer, midi);
    EXPECT_EQ (processor->ccForParam[P::gain].load(), 7);
}

// Resting on a control shows its name and value after a short while; a press never does.
TEST_F (EditorRealControlInput, ATooltipNamesTheControlAndItsValue)
{
    set (P::gain, 0.84f);
    const auto at = centreOf (EditorLayout::sliderGain);
    ASSERT_TRUE (moveAndSettle (at.x, at.y - 30));
    ASSERT_TRUE (moveAndSettle (at.x, at.y));
    const auto tooltipShown = []
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* tip = dynamic_cast<juce::TooltipWindow*> (desktop.getComponent (i));
                tip != nullptr && tip->isVisible())
                return tip->getScreenBounds();
        return juce::Rectangle<int>();
    };
    EXPECT_TRUE (waitFor ([&] { return !tooltipShown().isEmpty(); }));
    EXPECT_EQ (editor->controlMenu->tooltipFor (*editor->sliderGain), "Gain: -6 dB");
    const auto tip = tooltipShown();
    const auto pointer = editor->localPointToGlobal (at);
    EXPECT_LT (tip.getCentre().getDistanceFrom (pointer), 80) << tip.toString();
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
