// The editor in a window whose vertical-blank clock never runs (as under Wine without a display
// output): JUCE 7 would keep its pending repaints for ever, so the refresh tick paints them itself.
#include "UiTestSupport.h"

#include "VovadarIzadAudioProcessorEditor.h"

TEST (EditorRefresh, PaintsPendingRepaintsItselfOnlyWhereNoVerticalBlankComes)
{
    // The editor installs its own default look; the other tests here paint with this one.
    auto& testsLook = juce::LookAndFeel::getDefaultLookAndFeel();
    struct RestoreLook
    {
        juce::LookAndFeel& look;
        ~RestoreLook() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    } restore{testsLook};

    VovadarIzadAudioProcessor processor;
    uitest::HeadlessWindow window (620, 305);
    VovadarIzadAudioProcessorEditor editor (processor);
    window.addAndMakeVisible (editor);
    window.takeRepaintFlushes();

    // The clock running: the window paints on its own, the tick leaves it alone.
    for (int i = 0; i < 10; ++i)
    {
        window.deliverVBlank();
        editor.timerCallback();
    }
    EXPECT_EQ (window.takeRepaintFlushes(), 0);

    // No vertical blank: two ticks' grace, then every tick hands the repaints over.
    editor.timerCallback();
    editor.timerCallback();
    EXPECT_EQ (window.takeRepaintFlushes(), 0);
    for (int i = 0; i < 5; ++i)
        editor.timerCallback();
    EXPECT_EQ (window.takeRepaintFlushes(), 5);

    // The clock back: the tick stops again.
    window.deliverVBlank();
    editor.timerCallback();
    editor.timerCallback();
    EXPECT_EQ (window.takeRepaintFlushes(), 0);
}
