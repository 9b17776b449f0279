// Everything a control does beyond its plain drag, on all nine controls, as a host hears it: each
// wheel notch, typed value and reset is exactly one gesture (begin, the value, end) around the value
// the parameter's law gives; refused text, a notch at the end of the travel and a right-click change
// nothing. Shift makes a drag ten times finer. "MIDI learn" from the menu arms the control as
// pointing at it in learn mode does. Expected values are worked out by hand from the control units
// (feedback % / 110, % / 100, (dB + 90) / 100, (t - low) / (high - low), division / 24).

#include "EditorHarness.h"

#include "ControlMenu.h"
#include "ControlSlider.h"

#include <gtest/gtest.h>

#include <functional>

using namespace editor_testing;
using Editor = VovadarIzadAudioProcessorEditor;
namespace P = quillon::parameters;

namespace
{
constexpr float mediumValue = 0.33f, longValue = 0.66f, syncValue = 1.0f;

std::vector<HostEvent> oneGesture (int index, float v)
{
    return {{HostEvent::begin, index, 0.0f}, {HostEvent::value, index, v}, {HostEvent::end, index, 0.0f}};
}

// Drops what a Mode change adds for DelayTime (the law re-applies it and tells the host).
std::vector<HostEvent> without (const std::vector<HostEvent>& events, int index)
{
    std::vector<HostEvent> out;
    for (const auto& e : events)
        if (e.index != index)
            out.push_back (e);
    return out;
}

std::string describe (const std::vector<HostEvent>& events)
{
    std::string s;
    for (const auto& e : events)
        s += (e.kind == HostEvent::begin ? "begin "
              : e.kind == HostEvent::end ? "end "
                                         : "value ") +
             std::to_string (e.index) + (e.kind == HostEvent::value ? "=" + std::to_string (e.v) : "") + "; ";
    return s;
}

class EditorControlInput : public ::testing::Test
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
        juce::PopupMenu::dismissAllActiveMenus();
        juce::ModifierKeys::currentModifiers = {};
        recorder.reset();
        mouse.reset();
        editor.reset();
        juce::Desktop::setMousePosition ({1200, 1000});
    }

    void tick() { editor->timerCallback(); }
    void record() { recorder = std::make_unique<HostRecorder> (*processor); }
    ControlMenu& menu() { return *editor->controlMenu; }

    // One notch of the wheel over the centre of `c` (up for +1), with Shift held or not.
    void wheel (juce::Component& c, int direction, bool shift)
    {
        juce::ModifierKeys::currentModifiers = shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys();
        const auto p = mouse->centreOf (c);
        mouse->moveTo (p);
        juce::MouseWheelDetails w{};
        w.deltaY = static_cast<float> (direction) * 50.0f / 256.0f; // one notch, as X11 reports it
        editor->getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, p,
                                             juce::Time::currentTimeMillis() + ++wheelCount, w);
        juce::ModifierKeys::currentModifiers = {};
    }

    void send (juce::Point<float> p, juce::ModifierKeys mods)
    {
        time += 30;
        juce::Desktop::setMousePosition (editor->localPointToGlobal (p).roundToInt());
        editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, mods,
                                             juce::MouseInputSource::defaultPressure,
                                             juce::MouseInputSource::defaultOrientation, time);
    }

    // The keyboard's modifiers are the system's to report (as X11 does with each event); the event
    // carries the buttons.
    void dragWith (juce::ModifierKeys mods, juce::Point<float> from, juce::Point<float> to, int steps)
    {
        juce::ModifierKeys::currentModifiers = mods;
        time += 1000;
        send (from, {});
        const auto down = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        send (from, down);
        for (int i = 1; i <= steps; ++i)
            send (from + (to - from) * (static_cast<float> (i) / static_cast<float> (steps)), down);
        send (to, mods);
        juce::ModifierKeys::currentModifiers = {};
    }

    // The text editor hands Return and Escape to its owner through the message loop.
    void press (const juce::KeyPress& key)
    {
        menu().getValueEntry().keyPressed (key);
        runMessageLoop (20);
    }

    // Types into the open field and presses Return.
    void enter (const juce::String& text)
    {
        auto& field = menu().getValueEntry();
        field.setText (text, false);
        press (juce::KeyPress (juce::KeyPress::returnKey));
    }

    std::unique_ptr<VovadarIzadAudioProcessor> processor = makeProcessor();
    std::unique_ptr<Editor> editor;
    std::unique_ptr<Mouse> mouse;
    std::unique_ptr<HostRecorder> recorder;
    juce::int64 time = juce::Time::currentTimeMillis();
    int wheelCount = 0;
};

struct Notch
{
    const char* what;
    std::function<juce::Component&(Editor&)> control;
    int parameter;
    float start;
    int direction;
    bool shift;
    float expected; // nothing at all is sent when this is negative
};
} // namespace

//==============================================================================
TEST_F (EditorControlInput, EachWheelNotchIsOneGestureOfAFineStep)
{
    const auto slider = [] (std::unique_ptr<juce::Slider> Editor::*member)
    {
        return [member] (Editor& e) -> juce::Component& { return *(e.*member); };
    };

    // A notch is 1/50 of the travel, with Shift 1/500, never less than one step of the control.
    const Notch notches[] = {
        {"feedback up", slider (&Editor::sliderDelayFeedback), P::delayFeedback, 0.5f, 1, false, 57.0f / 110.0f},
        {"feedback up, Shift", slider (&Editor::sliderDelayFeedback), P::delayFeedback, 0.5f, 1, true, 56.0f / 110.0f},
        {"feedback down", slider (&Editor::sliderDelayFeedback), P::delayFeedback, 0.5f, -1, false, 53.0f / 110.0f},
        {"balance up", slider (&Editor::sliderBalance), P::balance, 0.5f, 1, false, 0.52f},
        {"balance down, Shift", slider (&Editor::sliderBalance), P::balance, 0.5f, -1, true, 0.49f},
        {"cross up", slider (&Editor::sliderPingPong), P::pingPong, 0.0f, 1, false, 0.02f},
        {"cross down at its end", slider (&Editor::sliderPingPong), P::pingPong, 0.0f, -1, false, -1.0f},
        {"high cut up", slider (&Editor::sliderLowPass), P::highCut, 0.0f, 1, false, 0.02f},
        {"high cut up, Shift", slider (&Editor::sliderLowPass), P::highCut, 0.0f, 1, true, 0.002f},
        {"low cut up", slider (&Editor::sliderHighPass), P::lowCut, 0.5f, 1, false, 0.52f},
        {"output down", slider (&Editor::sliderDryWet), P::dryWet, 0.5f, -1, false, 0.48f},
        {"gain up", slider (&Editor::sliderGain), P::gain, 0.9f, 1, false, 0.92f},
        {"gain up, Shift", slider (&Editor::sliderGain), P::gain, 0.9f, 1, true, 0.91f},
        {"gain down", slider (&Editor::sliderGain), P::gain, 0.9f, -1, false, 0.88f},
        // Medium, 0.55 s: a notch is 18 ms, with Shift 1.8 ms, on the knob's 1 ms grid.
        {"time up", slider (&Editor::sliderDelayTime), P::delayTime, 0.5f, 1, false, (0.568f - 0.1f) / 0.9f},
        {"time up, Shift", slider (&Editor::sliderDelayTime), P::delayTime, 0.5f, 1, true, (0.552f - 0.1f) / 0.9f},
    };

    for (const auto& n : notches)
    {
        SCOPED_TRACE (n.what);
        processor->setParameter (n.parameter, n.start);
        tick();
        record();
        wheel (n.control (*editor), n.direction, n.shift);
        const auto expected = n.expected < 0.0f ? std::vector<HostEvent>{} : oneGesture (n.parameter, n.expected);
        ASSERT_EQ (recorder->parameterEvents.size(), expected.size()) << describe (recorder->parameterEvents);
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (recorder->parameterEvents[i].kind, expected[i].kind);
            EXPECT_EQ (recorder->parameterEvents[i].index, expected[i].index);
            EXPECT_NEAR (recorder->parameterEvents[i].v, expected[i].v, 2.0e-6);
        }
        EXPECT_EQ (recorder->wrapperEvents.size(), expected.size()); // the processor's listeners hear the same
        recorder.reset();
    }
}

TEST_F (EditorControlInput, InSyncAWheelNotchIsOneDivisionAndOverTheModeButtonsOneMode)
{
    processor->setParameter (P::mode, syncValue);
    processor->setParameter (P::delayTime, 0.5f); // 1/8
    tick();
    record();
    wheel (*editor->sliderDelayTime, 1, false);
    EXPECT_EQ (recorder->parameterEvents, oneGesture (P::delayTime, 13.0f / 24.0f));
    recorder->clear();
    wheel (*editor->sliderDelayTime, -1, true);
    EXPECT_EQ (recorder->parameterEvents, oneGesture (P::delayTime, 12.0f / 24.0f));

    // Over the mode buttons: Sync is the last mode, so up sends nothing; down goes to Long.
    processor->setParameter (P::delayTime, 0.25f);
    recorder->clear();
    wheel (*editor->buttonModeLong, 1, false);
    EXPECT_TRUE (recorder->parameterEvents.empty()) << describe (recorder->parameterEvents);
    wheel (*editor->buttonModeLong, -1, false);
    EXPECT_EQ (without (recorder->parameterEvents, P::delayTime), oneGesture (P::mode, longValue));
    EXPECT_EQ (processor->delayMode.load(), P::longMode);
    EXPECT_TRUE (editor->buttonModeLong->getToggleState());
    EXPECT_FALSE (editor->buttonModeSync->getToggleState());
}

//==============================================================================
// Typed values: one gesture each, the law's value; refused text leaves the field open, marked, and
// sends nothing.
TEST_F (EditorControlInput, ATypedValueIsOneGestureAndRefusedTextChangesNothing)
{
    const struct
    {
        int parameter;
        float mode;
        const char* text;
        float expected; // refused when negative
    } cases[] = {
        {P::delayTime, mediumValue, "350 ms", (0.35f - 0.1f) / 0.9f},
        {P::delayTime, mediumValue, "0.7 s", (0.7f - 0.1f) / 0.9f},
        {P::delayTime, mediumValue, "1/8", -1.0f}, // a division outside Sync
        {P::delayTime, syncValue, "1/8", 0.5f},
        {P::delayTime, syncValue, "350 ms", -1.0f},
        {P::delayTime, longValue, "2.5", 0.75f}, // the read-out's seconds
        {P::delayFeedback, mediumValue, "55 %", 0.5f},
        {P::delayFeedback, mediumValue, "120 %", -1.0f},
        {P::balance, mediumValue, "25", 0.25f},
        {P::pingPong, mediumValue, "80 %", 0.8f},
        {P::highCut, mediumValue, "20 kHz", 0.0f},
        {P::lowCut, mediumValue, "250 Hz", 0.5f},
        {P::lowCut, mediumValue, "loud", -1.0f},
        {P::dryWet, mediumValue, "30 %", 0.3f},
        {P::gain, mediumValue, "-6 dB", 0.84f},
        {P::gain, mediumValue, "-6 %", -1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (P::names[c.parameter]) + " \"" + c.text + "\"");
        processor->setParameter (P::mode, c.mode);
        tick();
        const float before = processor->getParameter (c.parameter);
        record();
        menu().openValueEntry (c.parameter);
        auto& field = menu().getValueEntry();
        ASSERT_TRUE (field.isOpen());
        EXPECT_EQ (field.getParentComponent(), editor.get());
        enter (c.text);
        if (c.expected < 0.0f)
        {
            EXPECT_TRUE (recorder->parameterEvents.empty()) << describe (recorder->parameterEvents);
            EXPECT_EQ (processor->getParameter (c.parameter), before);
            EXPECT_TRUE (field.isOpen());
            EXPECT_TRUE (field.showsRefusal());
            press (juce::KeyPress (juce::KeyPress::escapeKey));
            EXPECT_TRUE (recorder->parameterEvents.empty());
        }
        else
        {
            ASSERT_EQ (recorder->parameterEvents.size(), 3u) << describe (recorder->parameterEvents);
            EXPECT_EQ (recorder->parameterEvents[0], (HostEvent{HostEvent::begin, c.parameter, 0.0f}));
            EXPECT_EQ (recorder->parameterEvents[1].index, c.parameter);
            EXPECT_NEAR (recorder->parameterEvents[1].v, c.expected, 2.0e-6);
            EXPECT_EQ (recorder->parameterEvents[2], (HostEvent{HostEvent::end, c.parameter, 0.0f}));
            EXPECT_NEAR (processor->getParameter (c.parameter), c.expected, 2.0e-6);
        }
        EXPECT_FALSE (field.isOpen());
        // Closed, the field is no child of the editor: its children are the 27 controls and two panels.
        EXPECT_EQ (editor->getNumChildComponents(), 29);
        recorder.reset();
    }
}

TEST_F (EditorControlInput, TypedModeIsOneGestureAndShowsAtOnce)
{
    record();
    menu().openValueEntry (P::mode);
    EXPECT_EQ (menu().getValueEntry().getText(), "Medium");
    enter ("sync");
    EXPECT_EQ (without (recorder->parameterEvents, P::delayTime), oneGesture (P::mode, syncValue));
    EXPECT_EQ (processor->delayMode.load(), P::syncMode);
    EXPECT_TRUE (editor->buttonModeSync->getToggleState());
    EXPECT_FALSE (editor->buttonModeMedium->getToggleState());
}

// The field opens with the read-out's text; Escape closes it with nothing sent.
TEST_F (EditorControlInput, TheFieldShowsTheReadOutAndEscapeSendsNothing)
{
    processor->setParameter (P::gain, 0.84f);
    tick();
    record();
    menu().openValueEntry (P::gain);
    auto& field = menu().getValueEntry();
    EXPECT_EQ (field.getText(), "-6 dB");
    EXPECT_TRUE (editor->getLocalBounds().contains (field.getBounds()));
    field.setText ("5 dB", false);
    press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (field.isOpen());
    EXPECT_TRUE (recorder->parameterEvents.empty());
    EXPECT_FLOAT_EQ (processor->getParameter (P::gain), 0.84f);
}

//==============================================================================
// Reset: the double-click value where the slider has one, the parameter's default on the knobs.
TEST_F (EditorControlInput, ResetIsOneGestureToTheDoubleClickValue)
{
    const struct
    {
        int parameter;
        float expected;
    } cases[] = {
        {P::balance, 0.5f}, {P::pingPong, 0.5f},      {P::dryWet, 0.5f},    {P::highCut, 0.0f},     {P::lowCut, 0.0f},
        {P::gain, 0.9f},    {P::delayFeedback, 0.5f}, {P::delayTime, 0.0f}, {P::mode, mediumValue},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (P::names[c.parameter]);
        processor->setParameter (c.parameter, c.parameter == P::mode ? longValue : 0.8f);
        tick();
        record();
        menu().resetToDefault (c.parameter);
        EXPECT_EQ (without (recorder->parameterEvents, c.parameter == P::mode ? P::delayTime : -1),
                   oneGesture (c.parameter, c.expected))
            << describe (recorder->parameterEvents);
        EXPECT_EQ (processor->getParameter (c.parameter), c.expected);
        recorder.reset();
    }
}

//==============================================================================
// A right-click opens the menu and moves nothing: a plain slider would have jumped to the pointer.
TEST_F (EditorControlInput, ARightClickOpensTheMenuAndMovesNothing)
{
    for (auto* control :
         std::initializer_list<juce::Component*>{editor->sliderBalance.get(), editor->sliderDelayFeedback.get(),
                                                 editor->sliderGain.get(), editor->buttonModeLong.get()})
    {
        SCOPED_TRACE (control->getName());
        tick();
        record();
        const auto area = editor->getLocalArea (control, control->getLocalBounds()).toFloat();
        const auto p = juce::Point<float> (area.getX() + area.getWidth() * 0.8f, area.getY() + area.getHeight() * 0.3f);
        time += 1000;
        send (p, {});
        send (p, juce::ModifierKeys::rightButtonModifier);
        send (p, {});
        // The menu opens asynchronously: on a loaded machine it may take more than one turn of the loop.
        for (int waited = 0; waited < 2000 && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
             waited += 10)
            runMessageLoop (10);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
        EXPECT_TRUE (recorder->parameterEvents.empty()) << describe (recorder->parameterEvents);
        EXPECT_EQ (processor->delayMode.load(), P::mediumMode);
        juce::PopupMenu::dismissAllActiveMenus();
        runMessageLoop (50);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        recorder.reset();
    }
}

//==============================================================================
// Shift: the same drag moves a tenth as far. The feedback knob turns 110 % over 250 pixels; the
// balance slider follows the pointer over its 124-pixel track.
TEST_F (EditorControlInput, ShiftMakesADragTenTimesFiner)
{
    const struct
    {
        const char* what;
        juce::Slider* slider;
        int parameter;
        juce::Point<float> move;
        float normalStep, fineStep; // in the slider's units
    } cases[] = {
        {"feedback", editor->sliderDelayFeedback.get(), P::delayFeedback, {0.0f, -100.0f}, 44.0f, 4.0f},
        {"balance", editor->sliderBalance.get(), P::balance, {31.0f, 0.0f}, 25.0f, 3.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (const bool shift : {false, true})
        {
            processor->setParameter (c.parameter, 0.5f);
            tick();
            const double start = c.slider->getValue();
            record();
            // From the thumb's own position on the slider, so a plain press moves nothing.
            const auto from =
                c.slider->isHorizontal()
                    ? editor->getLocalPoint (c.slider,
                                             juce::Point<float> (c.slider->getPositionOfValue (start),
                                                                 static_cast<float> (c.slider->getHeight()) / 2.0f))
                    : mouse->centreOf (*c.slider);
            dragWith (shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys(), from, from + c.move, 10);
            EXPECT_NEAR (c.slider->getValue() - start, shift ? c.fineStep : c.normalStep, 1.0);
            int begins = 0, ends = 0;
            for (const auto& e : recorder->parameterEvents)
            {
                begins += e.kind == HostEvent::begin;
                ends += e.kind == HostEvent::end;
                EXPECT_EQ (e.index, c.parameter);
            }
            EXPECT_EQ (begins, 1);
            EXPECT_EQ (ends, 1);
            recorder.reset();
        }
    }
}

//==============================================================================
TEST_F (EditorControlInput, MidiLearnFromTheMenuArmsTheControlAsPointingAtItDoes)
{
    mouse->moveTo ({250.0f, 20.0f}); // over no control
    menu().armLearn (P::delayFeedback);
    EXPECT_TRUE (processor->midiLearnOn.load());
    EXPECT_TRUE (editor->optionPanel->isVisible());
    EXPECT_TRUE (editor->optionPanel->learnButton->getToggleState());
    EXPECT_TRUE (editor->sliderMode->isVisible());
    EXPECT_EQ (processor->learnParam.load(), P::delayFeedback);

    // It stays armed while the pointer is over no control, and a controller binds to it.
    tick();
    EXPECT_EQ (processor->learnParam.load(), P::delayFeedback);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 100), 0);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    processor->processBlock (buffer, midi);
    EXPECT_EQ (processor->ccForParam[P::delayFeedback].load(), 21);
    EXPECT_NEAR (processor->getParameter (P::delayFeedback), 100.0f / 127.0f, 1.0e-6);

    // Pointing at another control takes over, as in learn mode; leaving it arms nothing.
    mouse->moveTo (mouse->centreOf (*editor->sliderBalance));
    tick();
    EXPECT_EQ (processor->learnParam.load(), P::balance);
    mouse->moveTo ({250.0f, 20.0f});
    tick();
    EXPECT_EQ (processor->learnParam.load(), -1);

    // Arming while learning is on leaves the panel as it is; the gear ends learning and the arming.
    menu().armLearn (P::mode);
    tick();
    EXPECT_EQ (processor->learnParam.load(), P::mode);
    mouse->click (*editor->buttonEngrenage);
    EXPECT_FALSE (processor->midiLearnOn.load());
    EXPECT_EQ (processor->learnParam.load(), -1);
    EXPECT_FALSE (editor->optionPanel->isVisible());
}

//==============================================================================
TEST_F (EditorControlInput, TooltipsNameTheControlAndSayItsReadOut)
{
    processor->setParameter (P::delayTime, 0.5f);
    processor->setParameter (P::highCut, 0.5f);
    processor->setParameter (P::gain, 0.84f);
    tick();
    const struct
    {
        juce::Component* control;
        const char* tip;
    } cases[] = {
        {editor->sliderDelayTime.get(), "Time: 0.55 s"},
        {editor->sliderDelayFeedback.get(), "Feedback: 55 %"},
        {editor->buttonModeLong.get(), "Mode: Medium"},
        {editor->sliderBalance.get(), "Input Balance: 50 %"},
        {editor->sliderPingPong.get(), "L/R Cross: 0 %"},
        {editor->sliderLowPass.get(), "High Cut: 5.0 kHz"},
        {editor->sliderHighPass.get(), "Low Cut: 0 Hz"},
        {editor->sliderDryWet.get(), "Output: 50 %"},
        {editor->sliderGain.get(), "Gain: -6 dB"},
        {editor->labelDelayTime.get(), ""},
        {editor->oscillo.get(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ (menu().tooltipFor (*c.control), c.tip) << c.control->getName();

    processor->setParameter (P::mode, syncValue);
    tick();
    EXPECT_EQ (menu().tooltipFor (*editor->sliderDelayTime), "Time: 1/8");
    EXPECT_EQ (menu().tooltipFor (*editor->buttonModeShort), "Mode: Sync");
}
