// The read-outs against what the user set and what the engine runs at: every whole-number position
// of every integer control, set through its slider, read at the next tick and again after the state
// has been saved and loaded into another instance; the delay line's limits; damaged values.

#include "EditorHarness.h"

#include "EditorArt.h"
#include "EmbeddedResources.h"
#include "SyncDivisions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace editor_testing;
using Editor = VovadarIzadAudioProcessorEditor;
namespace P = quillon::parameters;

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
constexpr float shortValue = 0.0f, mediumValue = 0.33f, longValue = 0.66f, syncValue = 1.0f;

// Seconds as the two-decimal read-out writes them, from a whole number of milliseconds: hundredths
// rounded half up, worked in integers so that no float is involved.
juce::String secondsText (int milliseconds)
{
    const int hundredths = (milliseconds + 5) / 10;
    return juce::String (hundredths / 100) + "." + juce::String (hundredths % 100).paddedLeft ('0', 2) + " s";
}

class EditorReadOuts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = std::make_unique<Editor> (*processor);
        tick();
    }

    void tick() { editor->timerCallback(); }

    void setMode (float value)
    {
        processor->setParameter (P::mode, value);
        tick();
    }

    // The state as the host saves it, loaded into the other instance ("the project reopened").
    void reload()
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        reopened->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        reopenedEditor->timerCallback();
    }

    std::unique_ptr<VovadarIzadAudioProcessor> processor = makeProcessor();
    std::unique_ptr<Editor> editor;
    std::unique_ptr<VovadarIzadAudioProcessor> reopened = makeProcessor();
    std::unique_ptr<Editor> reopenedEditor = std::make_unique<Editor> (*reopened);
};

struct HeadAt : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature{4, 4});
        return info;
    }
    double bpm = 120.0;
};

void processOneBlock (VovadarIzadAudioProcessor& p)
{
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}
} // namespace

//==============================================================================
// The user sets a whole number on a control; its read-out must say that number, now and after the
// project has been saved and reopened.
TEST_F (EditorReadOuts, EveryWholeNumberOfEveryIntegerControlReadsAsSet)
{
    struct Control
    {
        const char* what;
        float mode; // NaN: any
        std::function<juce::Slider&(Editor&)> slider;
        std::function<juce::Label&(Editor&)> label;
        int first, last;
        double unit; // slider value of one step
        std::function<juce::String (int)> text;
    };
    const float any = std::nanf ("");
    const auto percent = [] (int k) { return juce::String (k) + " %"; };
    const Control controls[] = {
        {"feedback", any, [] (Editor& e) -> juce::Slider& { return *e.sliderDelayFeedback; },
         [] (Editor& e) -> juce::Label& { return *e.labelDelayFeedback; }, 0, 110, 1.0, percent},
        {"balance", any, [] (Editor& e) -> juce::Slider& { return *e.sliderBalance; },
         [] (Editor& e) -> juce::Label& { return *e.labelBalance; }, 0, 100, 1.0, percent},
        {"L/R cross", any, [] (Editor& e) -> juce::Slider& { return *e.sliderPingPong; },
         [] (Editor& e) -> juce::Label& { return *e.labelPingPong; }, 0, 100, 1.0, percent},
        {"output", any, [] (Editor& e) -> juce::Slider& { return *e.sliderDryWet; },
         [] (Editor& e) -> juce::Label& { return *e.labelOutput; }, 0, 100, 1.0, percent},
        {"gain", any, [] (Editor& e) -> juce::Slider& { return *e.sliderGain; },
         [] (Editor& e) -> juce::Label& { return *e.labelGainDb; }, -90, 10, 1.0,
         [] (int k) { return juce::String (k) + " dB"; }},
        {"time, short", shortValue, [] (Editor& e) -> juce::Slider& { return *e.sliderDelayTime; },
         [] (Editor& e) -> juce::Label& { return *e.labelDelayTime; }, 5, 100, 0.001,
         [] (int k) { return juce::String (k) + " ms"; }},
        {"time, medium", mediumValue, [] (Editor& e) -> juce::Slider& { return *e.sliderDelayTime; },
         [] (Editor& e) -> juce::Label& { return *e.labelDelayTime; }, 100, 1000, 0.001, secondsText},
        {"time, long", longValue, [] (Editor& e) -> juce::Slider& { return *e.sliderDelayTime; },
         [] (Editor& e) -> juce::Label& { return *e.labelDelayTime; }, 1000, 3000, 0.001, secondsText},
        {"division, sync", syncValue, [] (Editor& e) -> juce::Slider& { return *e.sliderDelayTime; },
         [] (Editor& e) -> juce::Label& { return *e.labelDelayTime; }, 0, 24, 1.0,
         [] (int k) { return juce::String (SyncDivisionNames[k]); }},
    };

    for (const auto& c : controls)
    {
        SCOPED_TRACE (c.what);
        if (!std::isnan (c.mode))
            setMode (c.mode);
        juce::StringArray wrongNow, wrongReopened;
        for (int k = c.first; k <= c.last; ++k)
        {
            // As a drag or a click leaves it: the slider's own change notification.
            c.slider (*editor).setValue (k * c.unit, juce::sendNotificationSync);
            tick();
            const auto expected = c.text (k);
            if (c.label (*editor).getText() != expected)
                wrongNow.add (expected + " reads " + c.label (*editor).getText());
            reload();
            if (c.label (*reopenedEditor).getText() != expected)
                wrongReopened.add (expected + " reads " + c.label (*reopenedEditor).getText());
        }
        EXPECT_TRUE (wrongNow.isEmpty()) << wrongNow.size() << " positions: " << wrongNow.joinIntoString (", ");
        EXPECT_TRUE (wrongReopened.isEmpty())
            << "after reopening, " << wrongReopened.size() << " positions: " << wrongReopened.joinIntoString (", ");
    }
}

// Truncation stays where the value lies truly between two whole numbers.
TEST_F (EditorReadOuts, ValuesBetweenWholeNumbersStayTruncated)
{
    struct Row
    {
        float mode;
        int index;
        float value;
        std::function<juce::Label&()> label;
        const char* text;
    };
    const float keep = std::nanf ("");
    auto time = [&]() -> juce::Label& { return *editor->labelDelayTime; };
    auto gain = [&]() -> juce::Label& { return *editor->labelGainDb; };
    auto feedback = [&]() -> juce::Label& { return *editor->labelDelayFeedback; };
    auto output = [&]() -> juce::Label& { return *editor->labelOutput; };
    const Row table[] = {
        {shortValue, P::delayTime, 0.5f, time, "52 ms"},          // 52.5 ms
        {shortValue, P::delayTime, 0.999f, time, "99 ms"},        // 99.905 ms
        {keep, P::gain, 0.9f, gain, "0 dB"},                      // 0 dB
        {keep, P::gain, 0.555f, gain, "-34 dB"},                  // -34.5 dB
        {keep, P::gain, 0.5399f, gain, "-36 dB"},                 // -36.01 dB, toward zero
        {keep, P::delayFeedback, 0.5f / 110.0f, feedback, "0 %"}, // 0.5 %
        {keep, P::dryWet, 0.999f, output, "99 %"},                // 99.9 %
        {keep, P::dryWet, 0.5899f, output, "58 %"},               // 58.99 %
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.text);
        if (!std::isnan (row.mode))
            setMode (row.mode);
        processor->setParameter (row.index, row.value);
        tick();
        EXPECT_EQ (row.label().getText().toStdString(), row.text);
    }
}

//==============================================================================
// The delay line holds 480000 samples: at high sample rates the Long read-out stops where the echo
// stops.
TEST_F (EditorReadOuts, LongReadOutShowsTheDelayTheEngineUses)
{
    struct Row
    {
        double sampleRate;
        float value;
        const char* text;
    };
    const Row table[] = {
        {48000.0, 1.0f, "3.00 s"},   {192000.0, 1.0f, "2.50 s"}, // 480000 / 192000
        {176400.0, 1.0f, "2.72 s"},                              // 480000 / 176400 = 2.721
        {192000.0, 0.75f, "2.50 s"},                             // 2.5 s fits exactly
        {192000.0, 0.5f, "2.00 s"},
    };
    setMode (longValue);
    for (const auto& row : table)
    {
        SCOPED_TRACE (juce::String (row.sampleRate) + " Hz, " + juce::String (row.value));
        processor->prepareToPlay (row.sampleRate, 512);
        processor->setParameter (P::delayTime, row.value);
        tick();
        EXPECT_EQ (editor->labelDelayTime->getText().toStdString(), row.text);
    }
}

// A division longer than the delay line holds at the host's tempo gives way to the length the echo
// is held at (480000 samples, 10 s at 48000 Hz), and the read-out follows the tempo even when no
// parameter changes.
TEST_F (EditorReadOuts, SyncReadOutSaysWhenTheDivisionIsLimited)
{
    HeadAt head;
    processor->setPlayHead (&head);
    setMode (syncValue);
    processor->setParameter (P::delayTime, 1.0f); // "2/1": two whole notes, 8 beats
    tick();

    struct Row
    {
        double bpm;
        const char* text;
    };
    // At 48000 Hz: 8 beats of 60 / bpm seconds. 60 bpm: 384000 samples; 48 bpm: exactly 480000;
    // 47 bpm: 490213; 24 bpm: 960000.
    const Row table[] = {{60.0, "2/1"}, {48.0, "2/1"}, {47.0, "10.00 s"}, {24.0, "10.00 s"}, {120.0, "2/1"}};
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.bpm);
        head.bpm = row.bpm;
        processOneBlock (*processor);
        tick();
        EXPECT_EQ (editor->labelDelayTime->getText().toStdString(), row.text);
    }

    // A shorter division at the slow tempo fits again.
    head.bpm = 24.0;
    processOneBlock (*processor);
    processor->setParameter (P::delayTime, 0.5f); // "1/8": 0.5 beats
    tick();
    EXPECT_EQ (editor->labelDelayTime->getText(), "1/8");
    processor->setPlayHead (nullptr);
}

//==============================================================================
// Values outside 0..1 (a damaged saved state, a host sending anything) read as the engine runs them.
TEST_F (EditorReadOuts, DamagedValuesReadAsTheEngineRunsThem)
{
    struct Row
    {
        int index;
        float value;
        std::function<juce::Label&()> label;
        const char* text;
    };
    auto highCut = [&]() -> juce::Label& { return *editor->labelHighCut; };
    auto lowCut = [&]() -> juce::Label& { return *editor->labelLowCut; };
    auto cross = [&]() -> juce::Label& { return *editor->labelPingPong; };
    auto output = [&]() -> juce::Label& { return *editor->labelOutput; };
    const Row table[] = {
        // (11^(1 - v) - 1) x 1950 + 500 Hz, as a fraction of 48000 Hz limited to 0..1.
        {P::highCut, 1.5f, highCut, "0 Hz"},      // -862 Hz: the filter stands at 0
        {P::highCut, -1.0f, highCut, "48.0 kHz"}, // 234500 Hz: limited to the sample rate
        // Below 0 the filter runs below its 20 Hz floor, which reads "0 Hz" as at the left end;
        // above 1 it follows the filter's law, v x 480 + 20 Hz.
        {P::lowCut, -0.2f, lowCut, "0 Hz"},
        {P::lowCut, 1.5f, lowCut, "740 Hz"},
        // The delay line limits cross-feed and mix to 0..1.
        {P::pingPong, 1.3f, cross, "100 %"},
        {P::pingPong, -0.5f, cross, "0 %"},
        {P::dryWet, 2.0f, output, "100 %"},
        {P::dryWet, -0.1f, output, "0 %"},
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.text);
        processor->setParameter (row.index, row.value);
        tick();
        EXPECT_EQ (row.label().getText().toStdString(), row.text);
    }
}

// A background index that is neither 0 nor 1 counts as 0: the first click of the name plate shows
// the other picture.
TEST_F (EditorReadOuts, AnUnknownBackgroundIndexCountsAsTheFirst)
{
    const auto flat = juce::ImageCache::getFromMemory (EmbeddedResources::Fond_InterfaceQuillon_epuree_jpg,
                                                       EmbeddedResources::Fond_InterfaceQuillon_epuree_jpgSize);
    for (const int stored : {-3, 2, 7})
    {
        SCOPED_TRACE (stored);
        processor->guiIndex.store (stored, relaxed);
        editor = std::make_unique<Editor> (*processor);
        editor->buttonClicked (editor->buttonSwitchGUI.get());
        EXPECT_EQ (processor->guiIndex.load (relaxed), 1);
        EXPECT_TRUE (editor->backgroundImage == flat);
    }
}
