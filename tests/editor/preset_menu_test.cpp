// The Presets menu of the editor's background, in a real top-level window of an X server of the
// test's own, driven by the server's pointer through xdotool: a right-click on the background opens
// the menu, the pointer goes to "Presets", then to a category, then clicks a preset. The menu's items
// are found by their accessible titles (what a screen reader reads), so the pointer goes where a user
// would point.

#include "EditorHarness.h"

#include "FactoryPresets.h"
#include "RealWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace editor_testing;
using Editor = VovadarIzadAudioProcessorEditor;
namespace P = quillon::parameters;

namespace
{
constexpr int windowX = 40, windowY = 120;
constexpr auto relaxed = std::memory_order_relaxed;

// A shown component of any window on the desktop whose accessible title is `title`.
juce::Component* findByTitle (juce::Component& root, const juce::String& title)
{
    if (root.isShowing())
        if (auto* handler = root.getAccessibilityHandler())
            if (handler->getTitle() == title)
                return &root;
    for (auto* child : root.getChildren())
        if (auto* found = findByTitle (*child, title))
            return found;
    return nullptr;
}

bool isHighlighted (juce::Component& item)
{
    auto* handler = item.getAccessibilityHandler();
    return handler != nullptr && handler->getCurrentState().isFocused();
}

juce::Component* findMenuItem (const juce::String& title, const juce::Component* besides)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != besides)
            if (auto* found = findByTitle (*window, title))
                return found;
    return nullptr;
}

class EditorPresetMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The user's own settings, which a preset must leave alone.
        processor->midiChannel.store (5, relaxed);
        processor->ccForParam[P::dryWet].store (7, relaxed);
        processor->ccForParam[P::gain].store (11, relaxed);
        processor->guiIndex.store (1, relaxed);

        editor.reset (dynamic_cast<Editor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        showOnDesktop (*editor);
        editor->setTopLeftPosition (windowX, windowY);
        window = std::make_unique<RealWindow> (*editor, nullptr);
        ASSERT_TRUE (window->isValid());
        window->wait (300);
        editor->timerCallback();
        // The timer is stopped so that the test decides when the read-outs refresh.
        editor->stopTimer();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        if (window != nullptr)
            window->wait (100);
        recorder.reset();
        window.reset();
        editor.reset();
    }

    bool waitFor (const std::function<bool()>& condition, int milliseconds = 3000)
    {
        for (int waited = 0; waited < milliseconds && !condition(); waited += 10)
            window->wait (10);
        return condition();
    }

    // Moves the real pointer to the middle of a menu item (screen coordinates).
    bool pointAt (juce::Component& item)
    {
        const auto centre = item.getScreenBounds().getCentre();
        return window->xdotool ({"mousemove", juce::String (centre.x), juce::String (centre.y)});
    }

    // A point of the editor's own picture: the first one no control covers.
    juce::Point<int> backgroundPoint() const
    {
        for (int y = 4; y < editor->getHeight(); y += 6)
            for (int x = 4; x < editor->getWidth(); x += 6)
                if (editor->getComponentAt (x, y) == editor.get())
                    return {x, y};
        return {-1, -1};
    }

    std::unique_ptr<VovadarIzadAudioProcessor> processor = makeProcessor();
    std::unique_ptr<Editor> editor;
    std::unique_ptr<RealWindow> window;
    std::unique_ptr<HostRecorder> recorder;
};
} // namespace

// "Dotted Ping-Pong" changes the mode (Medium to Sync), so it also shows that DelayTime, which the
// mode change re-announces, ends with its own gesture and the preset's value.
TEST_F (EditorPresetMenu, ChoosingAPresetSetsItsNineValuesAsOneGestureEach)
{
    const auto* preset = quillon::presets::find ("Dotted Ping-Pong");
    ASSERT_NE (preset, nullptr);
    ASSERT_STREQ (preset->category, "Ping-pong");
    ASSERT_EQ (preset->values[P::mode], 1.0f);

    recorder = std::make_unique<HostRecorder> (*processor);
    const auto at = backgroundPoint();
    ASSERT_GE (at.x, 0) << "no uncovered background";
    ASSERT_TRUE (window->moveTo (at.x, at.y));
    window->wait (100);
    ASSERT_TRUE (window->xdotool ({"click", "3"}));

    juce::Component* item = nullptr;
    ASSERT_TRUE (waitFor ([&] { return (item = findMenuItem ("Presets", editor.get())) != nullptr; }))
        << "no Presets item after a right-click on the background";
    ASSERT_TRUE (pointAt (*item));
    ASSERT_TRUE (waitFor ([&] { return (item = findMenuItem (preset->category, editor.get())) != nullptr; }))
        << "the Presets submenu did not open";
    ASSERT_TRUE (pointAt (*item));
    ASSERT_TRUE (waitFor ([&] { return (item = findMenuItem (preset->name, editor.get())) != nullptr; }))
        << "the category's submenu did not open";
    ASSERT_TRUE (pointAt (*item));
    // The menu takes a click on the item it shows highlighted (for a screen reader: the focused one).
    ASSERT_TRUE (waitFor ([&] { return isHighlighted (*item); })) << "the preset's item is not highlighted";
    // A menu reads the button by polling it, and takes no click in its first quarter second: the
    // button is held down long enough to be seen, as a hand holds it.
    window->wait (300);
    ASSERT_TRUE (window->xdotool ({"mousedown", "1"}));
    window->wait (200);
    ASSERT_TRUE (window->xdotool ({"mouseup", "1"}));
    ASSERT_TRUE (waitFor ([&] { return recorder->parameterEvents.size() >= 28; }))
        << recorder->parameterEvents.size() << " events";
    window->wait (100);

    // Mode first, inside its gesture the DelayTime notice of the mode change (the old time, 0);
    // then each other parameter as begin, the preset's value, end.
    std::vector<HostEvent> expected{{HostEvent::begin, P::mode, 0.0f},
                                    {HostEvent::value, P::delayTime, 0.0f},
                                    {HostEvent::value, P::mode, preset->values[P::mode]},
                                    {HostEvent::end, P::mode, 0.0f}};
    for (const int index : quillon::presets::applyOrder)
        if (index != P::mode)
            for (const auto kind : {HostEvent::begin, HostEvent::value, HostEvent::end})
                expected.push_back (
                    {kind, index, kind == HostEvent::value ? preset->values[static_cast<size_t> (index)] : 0.0f});
    EXPECT_EQ (recorder->parameterEvents, expected);

    for (int i = 0; i < P::count; ++i)
        EXPECT_EQ (processor->getParameter (i), preset->values[static_cast<size_t> (i)]) << P::names[i];
    EXPECT_EQ (processor->delayMode.load(), P::syncMode);
    EXPECT_EQ (processor->midiChannel.load(), 5);
    EXPECT_EQ (processor->ccForParam[P::dryWet].load(), 7);
    EXPECT_EQ (processor->ccForParam[P::gain].load(), 11);
    for (const int i : {P::delayTime, P::delayFeedback, P::mode, P::balance, P::pingPong, P::highCut, P::lowCut})
        EXPECT_EQ (processor->ccForParam[static_cast<size_t> (i)].load(), -1);
    EXPECT_EQ (processor->guiIndex.load(), 1);
    EXPECT_EQ (editor->backgroundIndex, 1);

    // The next refresh shows it: the dotted eighth, the feedback, and Sync lit.
    editor->timerCallback();
    EXPECT_EQ (editor->labelDelayTime->getText(), "1/8d");
    EXPECT_EQ (editor->labelDelayFeedback->getText(), "60 %"); // 0.55 x 110 = 60.5, shown whole
    window->wait (200);
    const auto shot = window->capture();
    ASSERT_TRUE (shot.isValid());
    EXPECT_EQ (RealWindow::litModeButtons (shot).toStdString(), "Sync");
}

// A right-click on a control is the control's: its own menu opens, not the background's.
TEST_F (EditorPresetMenu, RightClickOnAControlOpensTheControlsMenuNotThePresets)
{
    const auto knob = editor->sliderDelayFeedback->getBounds().getCentre();
    ASSERT_TRUE (window->moveTo (knob.x, knob.y));
    window->wait (100);
    ASSERT_TRUE (window->xdotool ({"click", "3"}));
    juce::Component* item = nullptr;
    EXPECT_TRUE (waitFor ([&] { return (item = findMenuItem ("Type a value...", editor.get())) != nullptr; }))
        << "the control's menu did not open";
    EXPECT_EQ (findMenuItem ("Presets", editor.get()), nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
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
