// The processor shell and the nine parameters: what hosts see, the value laws, the delay modes.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace testing_support;

namespace
{
// Sets parameters on a processor and compares the stored values, the texts and the derived engine
// targets with worked-out numbers. A set keeps the raw value, raises uiDirty and then derives a
// target from it, so the two are checked separately: the value may lie outside 0..1 while the
// target is bounded or left alone. Changing Mode also runs DelayTime again under the new range,
// and prepareToPlay runs the laws that depend on the sample rate. Tests of those laws therefore
// use a processor made with a known rate, while others use a bare one.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The position in this table is the parameter index used throughout the tests. The names double as
// parameter IDs and saved states use them as element names, so renaming or reordering affects
// existing sessions as well as this table.
const char* const expectedNames[9] = {"DelayTime", "DelayFeedback", "Mode",   "Balance", "PingPong",
                                      "HighCut",   "LowCut",        "DryWet", "Gain"};
// These are raw values. Mode 0.33 means Medium, since 0.33 * 3 rounds to 1, and Gain 0.9 means 0
// dB.
const float expectedDefaults[9] = {0.0f, 0.5f, 0.33f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 0.9f};
const char* const expectedDefaultTexts[9] = {"0", "0.5", "0.33", "0.5", "0", "0", "0", "0.5", "0.9"};

// The target is in samples, so expected values are seconds times the sample rate.
float delayTarget (VovadarIzadAudioProcessor& p)
{
    return p.delayLine.targetDelay.load();
}
} // namespace

TEST (ProcessorShell, AnswersTheHostsQuestions)
{
    VovadarIzadAudioProcessor p;
    EXPECT_EQ (p.getName(), "Quillon");
    EXPECT_EQ (p.getNumParameters(), 9);
    EXPECT_EQ (p.getParameters().size(), 9);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "default");
    // Index 0 is the one real program. Other indices, negative ones included, get a fixed answer
    // instead of an error.
    EXPECT_EQ (p.getProgramName (1), "other");
    EXPECT_EQ (p.getProgramName (-1), "other");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.hasEditor());
    // Channel names count from one although the indices count from zero.
    EXPECT_EQ (p.getInputChannelName (0), "1");
    EXPECT_EQ (p.getOutputChannelName (1), "2");
    EXPECT_TRUE (p.isInputChannelStereoPair (0));
    EXPECT_TRUE (p.isOutputChannelStereoPair (5));
    EXPECT_EQ (p.getLatencySamples(), 0);

    // Both calls must be accepted without effect, because the single program can be neither left
    // nor renamed.
    p.setCurrentProgram (3);
    p.changeProgramName (0, "renamed");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "default");
}

TEST (ProcessorShell, StartsWithTheDocumentedFields)
{
    VovadarIzadAudioProcessor p;
    EXPECT_EQ (p.delayMode.load(), 1);
    EXPECT_EQ (p.timeRangeLow.load(), 0.1f);
    EXPECT_EQ (p.timeRangeHigh.load(), 1.0f);
    EXPECT_EQ (p.balanceTarget.load(), 0.5f);
    EXPECT_EQ (p.balanceSmoothed, 0.5f);
    EXPECT_EQ (p.gainTarget.load(), 1.0f);
    EXPECT_EQ (p.gainSmoothed, 1.0f);
    EXPECT_EQ (p.syncDivisionIndex.load(), 0);
    EXPECT_FALSE (p.midiLearnOn.load());
    EXPECT_EQ (p.learnParam.load(), -1);
    for (auto& cc : p.ccForParam)
        EXPECT_EQ (cc.load(), -1);
    EXPECT_EQ (p.midiChannel.load(), 0);
    EXPECT_TRUE (p.uiDirty.load());
    EXPECT_EQ (p.scopeCount.load(), 512);
    EXPECT_EQ (p.guiIndex.load(), 0);
    for (auto& channel : p.inputBuffers)
        EXPECT_EQ (channel.size(), 16384u);

    // Nothing reaches the delay line before the first prepareToPlay.
    EXPECT_EQ (p.delayLine.targetDelay.load(), 0.0f);
    // The default DelayFeedback of 0.5 would give 0.55 by its law, so 0 shows that construction
    // has not applied it.
    EXPECT_EQ (p.delayLine.targetFeedback.load(), 0.0f);
    EXPECT_EQ (p.delayLine.targetMix.load(), 0.5f);
}

TEST (ProcessorShell, AcceptsOnlyTheThreeChannelLayouts)
{
    VovadarIzadAudioProcessor p;
    // Builds a layout with one input bus and one output bus, where channel counts 1 and 2 stand
    // for mono and stereo.
    auto layout = [] (int ins, int outs)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (ins));
        l.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outs));
        return l;
    };
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (2, 2)));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (1, 2)));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (1, 1)));
    // Mono may be widened to stereo, but stereo is not folded down to mono.
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (2, 1)));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (6, 6)));
}

TEST (Parameters, HostsSeeNamesDefaultsTextsAndIds)
{
    VovadarIzadAudioProcessor p;
    const auto& parameters = p.getParameters();
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE (i);
        auto* parameter = parameters[i];
        EXPECT_EQ (parameter->getName (100), expectedNames[i]);
        EXPECT_EQ (parameter->getDefaultValue(), expectedDefaults[i]);
        EXPECT_EQ (parameter->getValue(), expectedDefaults[i]);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_FALSE (parameter->isDiscrete());
        EXPECT_TRUE (parameter->isAutomatable());
        // The default step count together with isDiscrete being false marks the parameter as
        // continuous, even Mode with its four settings.
        EXPECT_EQ (parameter->getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        // This has to be an assertion that stops the test, because the next line dereferences the
        // pointer.
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), expectedNames[i]);

        EXPECT_EQ (p.getParameterName (i), expectedNames[i]);
        EXPECT_EQ (p.getParameter (i), expectedDefaults[i]);
        EXPECT_EQ (p.getParameterDefaultValue (i), expectedDefaults[i]);
        EXPECT_EQ (p.getParameterText (i), expectedDefaultTexts[i]);
        EXPECT_EQ (parameter->getCurrentValueAsText(), expectedDefaultTexts[i]);
    }
    EXPECT_EQ (p.getParameterText (2), "0.33");
    EXPECT_EQ (parameters[3]->getCurrentValueAsText(), "0.5");
    // The text comes from the value passed in, not from the current one: DelayTime is still at 0
    // here.
    EXPECT_EQ (parameters[0]->getText (1.0f, 100), "1");
    // The length argument cuts the name, so DelayFeedback becomes its first five characters.
    EXPECT_EQ (parameters[1]->getName (5), "Delay");
}

TEST (Parameters, IndicesOutsideTheSetAreIgnored)
{
    VovadarIzadAudioProcessor p;
    for (int index : {-1, 9, 100})
    {
        EXPECT_EQ (p.getParameterName (index), "");
        EXPECT_EQ (p.getParameterText (index), "");
        EXPECT_EQ (p.getParameter (index), 0.0f);
        EXPECT_EQ (p.getParameterDefaultValue (index), 0.0f);
        // The flag starts out true, so it has to be cleared before each write for a wrongly raised
        // one to show.
        p.uiDirty = false;
        p.setParameter (index, 0.7f);
        EXPECT_FALSE (p.uiDirty.load());
    }
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (p.getParameter (i), expectedDefaults[i]);
}

TEST (Parameters, ValueTextIsGeneralNotationWithSixDigits)
{
    // Six significant digits are kept and trailing zeros dropped. Exponent form starts below
    // 0.0001 and at 1000000: 123456 is still written out, while 1234567 rounds to 1.23457e+06.
    const struct
    {
        float value;
        const char* text;
    } cases[] = {
        {0.33f, "0.33"},
        {0.5f, "0.5"},
        {0.0f, "0"},
        {1.0f, "1"},
        {0.9f, "0.9"},
        {0.123456789f, "0.123457"},
        {-0.25f, "-0.25"},
        {0.0001f, "0.0001"},
        {1.0e-5f, "1e-05"},
        {123456.0f, "123456"},
        {1234567.0f, "1.23457e+06"},
        {0.66f, "0.66"},
    };
    VovadarIzadAudioProcessor p;
    for (const auto& c : cases)
    {
        // Parameter 4 stores what it is given without clamping, so the negative and very large
        // cases reach the text conversion unchanged.
        p.setParameter (4, c.value);
        EXPECT_EQ (p.getParameterText (4), c.text) << c.value;
        EXPECT_EQ (p.getParameters()[4]->getText (c.value, 1024), c.text);
    }
}

TEST (Parameters, StoreExactlyWhatWasSetAndRaiseUiDirty)
{
    VovadarIzadAudioProcessor p;
    // Negative, oversized and tiny values must come back exactly, so nothing may clamp or round on
    // the way into storage.
    const float values[] = {0.25f, -3.0f, 7.5f, 1.0e-20f};
    for (int i = 0; i < 9; ++i)
        for (float v : values)
        {
            p.uiDirty = false;
            p.setParameter (i, v);
            EXPECT_EQ (p.getParameter (i), v) << i;
            EXPECT_TRUE (p.uiDirty.load());
        }
    // Through the host's parameter object as well.
    p.getParameters()[7]->setValue (0.8f);
    EXPECT_EQ (p.getParameter (7), 0.8f);
    // A write through the parameter object must also reach the engine, not just the stored value.
    EXPECT_EQ (p.delayLine.targetMix.load(), 0.8f);
}

TEST (Parameters, DelayTimeFollowsTheModeRange)
{
    // Seconds are low + DelayTime * (high - low). At 0.5, Short (0.005 to 0.1) gives 0.0525,
    // Medium (0.1 to 1) gives 0.55 and Long (1 to 3) gives 2.
    const struct
    {
        float mode;
        int expectedMode;
        float seconds; // at DelayTime 0.5
    } cases[] = {{0.0f, 0, 0.0525f}, {0.33f, 1, 0.55f}, {0.66f, 2, 2.0f}};

    auto p = makeProcessor (2, 2, 48000.0);
    p->setParameter (0, 0.5f);
    for (const auto& c : cases)
    {
        // DelayTime is not set again in the loop, so the new target can come only from the mode
        // change applying it anew.
        p->setParameter (2, c.mode);
        EXPECT_EQ (p->delayMode.load(), c.expectedMode);
        EXPECT_NEAR (delayTarget (*p), c.seconds * 48000.0f, 0.01f);
        EXPECT_EQ (p->getParameter (0), 0.5f);
    }
    // DelayTime 0 and 1 reach the ends of the Medium range.
    p->setParameter (2, 0.33f);
    p->setParameter (0, 0.0f);
    EXPECT_NEAR (delayTarget (*p), 4800.0f, 0.01f);
    p->setParameter (0, 1.0f);
    EXPECT_NEAR (delayTarget (*p), 48000.0f, 0.01f);
}

TEST (Parameters, ModeSwitchReinterpretsDelayTimeAndTellsTheHost)
{
    auto p = makeProcessor (2, 2, 48000.0);
    HostRecorder host;
    p->addListener (&host);
    p->setParameter (0, 0.5f);
    EXPECT_NEAR (delayTarget (*p), 26400.0f, 0.01f);
    EXPECT_TRUE (host.calls.empty()); // setParameter itself does not notify

    p->setParameter (2, 0.0f);
    EXPECT_NEAR (delayTarget (*p), 2520.0f, 0.01f);
    EXPECT_EQ (p->getParameter (0), 0.5f);
    // The host is told of DelayTime although its value is still 0.5, because the same number now
    // means 2520 samples instead of 26400.
    ASSERT_EQ (host.calls.size(), 1u);
    EXPECT_EQ (host.calls[0].index, 0);
    EXPECT_EQ (host.calls[0].value, 0.5f);

    // Sync: DelayTime becomes a division index; the host again hears of DelayTime.
    p->setParameter (2, 1.0f);
    EXPECT_EQ (p->delayMode.load(), 3);
    // Sync maps DelayTime onto divisions 0 to 24, so 0.5 * 24 gives 12.
    EXPECT_EQ (p->syncDivisionIndex.load(), 12);
    EXPECT_EQ (host.calls.size(), 2u);
    p->removeListener (&host);
}

TEST (Parameters, ModeThresholds)
{
    // The mode is value * 3 rounded to the nearest integer. 0.1666 gives 0.4998 and stays at 0,
    // 0.1667 gives 0.5001 and becomes 1, and 0.5 gives 1.5, which goes up to 2. Slightly negative
    // values such as -0.16 still round to 0.
    const struct
    {
        float value;
        int mode;
    } cases[] = {
        {0.0f, 0},  {0.1666f, 0}, {0.1667f, 1}, {0.33f, 1}, {0.4999f, 1}, {0.5f, 2},
        {0.66f, 2}, {0.8333f, 2}, {0.8334f, 3}, {1.0f, 3},  {-0.16f, 0},
    };
    for (const auto& c : cases)
    {
        // A fresh processor per case keeps one case's mode from standing in for the next.
        VovadarIzadAudioProcessor p;
        p.setParameter (2, c.value);
        EXPECT_EQ (p.delayMode.load(), c.mode) << c.value;
    }
}

TEST (Parameters, ModeValuesThatRoundOutsideTheModesChangeNothingButStillReapplyDelayTime)
{
    // 1.2 * 3 = 3.6 rounds to 4, one past the last mode, and -0.5 falls below the first. The last
    // three cannot be rounded to a mode at all.
    for (float value : {1.2f, 2.0f, -0.5f, notANumber, inf, -inf})
    {
        auto p = makeProcessor (2, 2, 48000.0);
        // Short differs from the default Medium, so falling back to the default would be noticed
        // as well as picking a wrong mode.
        p->setParameter (2, 0.0f); // Short
        p->setParameter (0, 0.5f);
        // The recorder is attached after the setup, so the single call counted below belongs to
        // the rejected Mode value.
        HostRecorder host;
        p->addListener (&host);
        p->setParameter (2, value);
        EXPECT_EQ (p->delayMode.load(), 0) << value;
        EXPECT_EQ (p->timeRangeLow.load(), 0.005f);
        EXPECT_EQ (p->timeRangeHigh.load(), 0.1f);
        EXPECT_NEAR (delayTarget (*p), 2520.0f, 0.01f);
        ASSERT_EQ (host.calls.size(), 1u);
        EXPECT_EQ (host.calls[0].index, 0);
        p->removeListener (&host);
    }
}

TEST (Parameters, SyncModeKeepsTheRangeAndBoundsTheDivision)
{
    // The index is DelayTime * 24, rounded and held to 0..24. 0.02 gives 0.48 and so 0, while
    // 0.021 gives 0.504 and so 1. 1e30 does not fit an int, so the bound has to come before the
    // conversion.
    const struct
    {
        float delayTime;
        int index;
    } cases[] = {{0.0f, 0},  {0.5f, 12}, {1.0f, 24},    {0.02f, 0},   {0.021f, 1},
                 {2.0f, 24}, {-1.0f, 0}, {1.0e30f, 24}, {-1.0e30f, 0}};
    VovadarIzadAudioProcessor p;
    // Long is chosen first because Sync has no range of its own. Its 1 to 3 seconds must still be
    // there afterwards.
    p.setParameter (2, 0.66f); // Long
    p.setParameter (2, 1.0f);  // Sync keeps the Long range
    EXPECT_EQ (p.timeRangeLow.load(), 1.0f);
    EXPECT_EQ (p.timeRangeHigh.load(), 3.0f);
    for (const auto& c : cases)
    {
        p.setParameter (0, c.delayTime);
        EXPECT_EQ (p.syncDivisionIndex.load(), c.index) << c.delayTime;
        EXPECT_EQ (p.getParameter (0), c.delayTime);
    }
    // A value that is not finite keeps the last division.
    for (float bad : {notANumber, inf, -inf})
    {
        // Going back to division 12 before each bad value makes sure the check does not rest on
        // what the previous round left.
        p.setParameter (0, 0.5f);
        p.setParameter (0, bad);
        EXPECT_EQ (p.syncDivisionIndex.load(), 12);
        // NaN never compares equal to itself, so the stored value is compared by its bits.
        EXPECT_TRUE (sameBits (p.getParameter (0), bad));
    }
    // A division index stored from elsewhere is bounded where it is used.
    p.syncDivisionIndex = 1000;
    EXPECT_EQ (p.currentSyncDivision(), 24);
    p.syncDivisionIndex = -7;
    EXPECT_EQ (p.currentSyncDivision(), 0);
}

TEST (Parameters, LongDelaysAreLimitedToTheBuffer)
{
    auto p = makeProcessor (2, 2, 192000.0);
    p->setParameter (2, 0.66f);
    p->setParameter (0, 1.0f);
    // Three seconds at 192000 Hz would be 576000 samples, so the upper limit of 480000 applies.
    EXPECT_EQ (delayTarget (*p), 480000.0f);
    p->setParameter (2, 0.0f);
    p->setParameter (0, -5.0f);
    // Short with -5 works out at 0.005 - 5 * 0.095 = -0.47 seconds, and the lower limit of 10
    // samples takes over.
    EXPECT_EQ (delayTarget (*p), 10.0f);
}

TEST (Parameters, FeedbackGainRunsToOnePointOneUnclamped)
{
    VovadarIzadAudioProcessor p;
    const float values[] = {0.0f, 0.5f, 1.0f, 2.0f, -1.0f};
    for (float v : values)
    {
        p.setParameter (1, v);
        // Exact equality depends on multiplying before dividing, as the law does. A value of 2
        // gives 2.2 and -1 gives -1.1, so neither end is clamped.
        EXPECT_EQ (p.delayLine.targetFeedback.load(), v * 110.0f / 100.0f);
    }
    p.setParameter (1, 1.0f);
    EXPECT_NEAR (p.delayLine.targetFeedback.load(), 1.1f, 1e-6f);
}

TEST (Parameters, GainLawInDecibels)
{
    // The law is 100 * value - 90 decibels, so 0.9 is 0 dB and 0.5 is -40 dB.
    const struct
    {
        float value;
        double decibels;
    } cases[] = {{0.9f, 0.0}, {1.0f, 10.0}, {0.0f, -90.0}, {0.5f, -40.0}, {0.3f, -60.0}};
    VovadarIzadAudioProcessor p;
    for (const auto& c : cases)
    {
        p.setParameter (8, c.value);
        const double expected = std::pow (10.0, c.decibels / 20.0);
        // The tolerance scales with the expected gain, which runs from about 3.16 down to
        // 0.0000316. A fixed one would be too loose for the quiet end.
        EXPECT_NEAR (p.gainTarget.load(), expected, expected * 1e-5) << c.value;
    }
    p.setParameter (8, 0.9f);
    EXPECT_EQ (p.gainTarget.load(), 1.0f); // 0 dB is exactly unity
    p.setParameter (8, -0.2f);             // -110 dB
    // Below -100 dB the gain becomes exactly zero. The next case, at -99.99 dB, must still give a
    // small positive gain.
    EXPECT_EQ (p.gainTarget.load(), 0.0f);
    p.setParameter (8, -0.0999f); // just above -100 dB
    EXPECT_GT (p.gainTarget.load(), 0.0f);
}

TEST (Parameters, ToneLawsAtTheEndsOfTheirRanges)
{
    auto p = makeProcessor (2, 2, 44100.0);
    // One-pole coefficient for a cutoff in Hz at the 44100 rate used here. 500 Hz gives exp
    // (-0.0712) = 0.9312, and a lower cutoff moves it closer to 1.
    auto coefficient = [] (double hz) { return std::exp (-2.0 * M_PI * hz / 44100.0); };

    p->setParameter (5, 0.0f); // high cut wide open: 20000 Hz
    EXPECT_NEAR (p->delayLine.lowPassLeft.targetCoefficient.load(), 0.0579, 1e-4);
    EXPECT_NEAR (p->delayLine.lowPassRight.targetCoefficient.load(), coefficient (20000.0), 1e-5);
    p->setParameter (5, 0.5f); // about 5017 Hz
    // High cut falls as the parameter rises. At the middle, (sqrt (11) - 1) * 1950 + 500 is about
    // 5017 Hz, well below the 10250 Hz halfway between the ends.
    EXPECT_NEAR (p->delayLine.lowPassLeft.targetCoefficient.load(),
                 coefficient ((std::pow (11.0, 0.5) - 1.0) * 1950.0 + 500.0), 1e-5);
    p->setParameter (5, 1.0f); // 500 Hz
    EXPECT_NEAR (p->delayLine.lowPassLeft.targetCoefficient.load(), 0.9312, 1e-4);

    p->setParameter (6, 0.0f); // low cut at 20 Hz
    EXPECT_NEAR (p->delayLine.highPassLeft.targetCoefficient.load(), 0.99715, 1e-5);
    p->setParameter (6, 1.0f); // 500 Hz
    EXPECT_NEAR (p->delayLine.highPassRight.targetCoefficient.load(), 0.9312, 1e-4);
}

TEST (Parameters, BalanceIsStoredUnclampedAndMixAndCrossAreClamped)
{
    VovadarIzadAudioProcessor p;
    p.setParameter (3, 0.25f);
    EXPECT_EQ (p.balanceTarget.load(), 0.25f);
    p.setParameter (3, 1.5f);
    EXPECT_EQ (p.balanceTarget.load(), 1.5f);
    p.setParameter (4, 1.5f);
    // Clamping applies to the engine target alone, so the host still reads back the 1.5 it wrote.
    EXPECT_EQ (p.delayLine.targetCross.load(), 1.0f);
    EXPECT_EQ (p.getParameter (4), 1.5f);
    p.setParameter (7, -0.5f);
    EXPECT_EQ (p.delayLine.targetMix.load(), 0.0f);
    EXPECT_EQ (p.getParameter (7), -0.5f);
}

TEST (Parameters, PrepareToPlayReappliesTheRateLawsWithoutClearingTheEcho)
{
    auto p = makeProcessor (2, 2, 44100.0);
    p->setParameter (0, 0.5f);
    p->setParameter (5, 0.0f);
    EXPECT_NEAR (delayTarget (*p), 0.55f * 44100.0f, 0.01f);

    // Put an echo into the buffers.
    run (*p, 2, 4, 0.5f);
    // Counts the non-zero samples in the left delay buffer, as a measure of the echo still held.
    auto stored = [&p]
    {
        int count = 0;
        for (float s : p->delayLine.bufferLeft)
            count += s != 0.0f;
        return count;
    };
    const int before = stored();
    // Without an echo in the buffer the later comparison would be 0 against 0 and prove nothing.
    ASSERT_GT (before, 0);
    const float currentDelay = p->delayLine.currentDelay;

    p->prepareToPlay (96000.0, 512);
    EXPECT_NEAR (delayTarget (*p), 0.55f * 96000.0f, 0.01f);
    EXPECT_NEAR (p->delayLine.lowPassLeft.targetCoefficient.load(), std::exp (-2.0 * M_PI * 20000.0 / 96000.0), 1e-5);
    EXPECT_EQ (stored(), before);
    // The target moves to 52800 samples at the new rate, but the running delay stays where it was,
    // so the echo continues from its old position.
    EXPECT_EQ (p->delayLine.currentDelay, currentDelay);
    EXPECT_EQ (p->getParameter (0), 0.5f);

    // A rate that is not a positive number keeps the previous one.
    p->prepareToPlay (0.0, 512);
    EXPECT_EQ (p->currentSampleRate.load(), 96000.0f);
    p->prepareToPlay (std::numeric_limits<double>::quiet_NaN(), 512);
    EXPECT_EQ (p->currentSampleRate.load(), 96000.0f);
}

// A value that is not finite is stored as it came but leaves every engine target where it was.
TEST (Parameters, NonFiniteValuesKeepTheLastFiniteTargets)
{
    for (int index = 0; index < 9; ++index)
        for (float bad : {notANumber, inf, -inf})
        {
            SCOPED_TRACE (::testing::Message() << "index " << index << " value " << bad);
            auto p = makeProcessor (2, 2, 48000.0);
            for (int i = 0; i < 9; ++i)
                p->setParameter (i, 0.3f + 0.05f * static_cast<float> (i));
            auto& line = p->delayLine;
            // This order must match the array taken after the write, since the two are compared
            // position by position.
            const float before[] = {line.targetDelay,
                                    line.targetFeedback,
                                    line.targetCross,
                                    line.targetMix,
                                    line.lowPassLeft.targetCoefficient,
                                    line.highPassLeft.targetCoefficient,
                                    p->balanceTarget,
                                    p->gainTarget};
            const int modeBefore = p->delayMode;

            p->uiDirty = false;
            p->setParameter (index, bad);
            const float stored = p->getParameter (index);
            EXPECT_TRUE (sameBits (stored, bad));
            EXPECT_TRUE (p->uiDirty.load());
            const float after[] = {line.targetDelay,
                                   line.targetFeedback,
                                   line.targetCross,
                                   line.targetMix,
                                   line.lowPassLeft.targetCoefficient,
                                   line.highPassLeft.targetCoefficient,
                                   p->balanceTarget,
                                   p->gainTarget};
            for (size_t k = 0; k < std::size (before); ++k)
                EXPECT_EQ (after[k], before[k]) << "target " << k;
            EXPECT_EQ (p->delayMode.load(), modeBefore);

            // Audio is run as well, because a bad number could enter the signal without showing in
            // the targets.
            const auto out = run (*p, 2, 8, 0.25f);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (out.getSample (ch, i)));
        }
}

// Finite values far outside 0..1 (a damaged state) follow the laws but can never overflow into
// infinity or NaN in the audio.
TEST (Parameters, AbsurdFiniteValuesKeepTheAudioFinite)
{
    // 3e38 is close to the largest float, so a plain multiplication by 110 in the feedback law
    // would already overflow to infinity.
    const float values[] = {1.0e30f, -1.0e30f, 3.0e38f, -3.0e38f, 1000.0f, -1000.0f};
    for (int index = 0; index < 9; ++index)
        for (float v : values)
        {
            SCOPED_TRACE (::testing::Message() << "index " << index << " value " << v);
            auto p = makeProcessor (2, 2, 48000.0);
            // Full wet lets the delayed signal reach the output. It is set before the value under
            // test so that the DryWet case can override it.
            p->setParameter (7, 1.0f);
            p->setParameter (index, v);
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            // Seeding with the parameter index makes the noise the same on each run, so a failure
            // can be repeated.
            juce::Random random (index);
            // Thirty blocks are 15360 samples. At the default delay of 0.1 seconds, or 4800
            // samples, the echo comes round about three times, which gives feedback a chance to
            // build up.
            for (int block = 0; block < 30; ++block)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        buffer.setSample (ch, i, i % 3 == 0 ? 0.0f : random.nextFloat() * 2.0f - 1.0f);
                p->processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                    {
                        const float s = buffer.getSample (ch, i);
                        ASSERT_TRUE (std::isfinite (s));
                        // Being finite is not enough: even with an enormous gain or feedback the
                        // output must stay within full scale.
                        ASSERT_LE (std::fabs (s), 1.0f);
                    }
            }
        }
}
