// MIDI learn, the processor side: bound controllers, learning, the channel filter, the Gain law.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace testing_support;

namespace
{
// Sends controller messages through a processor and checks what they leave behind: parameter
// values, controller bindings and the calls a listening host receives. The fixture owns a fresh
// processor with a recording host attached, and tests set bindings, armed parameter and channel
// directly on the processor before sending. Bound parameters are set first and the armed one
// afterwards, so when both name the same parameter the learned value stands. Most tests call
// handleMidi straight away, while the last goes through processBlock to cover the buffer as well.
juce::MidiBuffer controllers (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer midi;
    int position = 0;
    // Rising sample positions make the list order the time order, which matters when several
    // messages drive one parameter.
    for (const auto& m : messages)
        midi.addEvent (m, position++);
    return midi;
}

juce::MidiMessage cc (int channel, int controller, int value)
{
    return juce::MidiMessage::controllerEvent (channel, controller, value);
}

// The processor member is built before the constructor body runs, so the host can be attached
// there. Members die in reverse order, host first, so the destructor body has to detach it while
// both still exist.
struct MidiLearn : ::testing::Test
{
    MidiLearn() { p->addListener (&host); }
    ~MidiLearn() override { p->removeListener (&host); }

    void send (std::initializer_list<juce::MidiMessage> messages)
    {
        auto midi = controllers (messages);
        p->handleMidi (midi);
    }

    std::unique_ptr<VovadarIzadAudioProcessor> p = makeProcessor();
    HostRecorder host;
};
} // namespace

TEST_F (MidiLearn, BoundControllerSetsItsParameterAndTellsTheHost)
{
    // The index is the parameter and the stored number is the controller, here DryWet on
    // controller 7. The channel setting is left at its start value, so channels 5 and 1 both get
    // through.
    p->ccForParam[7] = 7;
    send ({cc (5, 7, 127)});
    EXPECT_EQ (p->getParameter (7), 1.0f);
    ASSERT_EQ (host.calls.size(), 1u);
    EXPECT_EQ (host.calls[0].index, 7);
    EXPECT_EQ (host.calls[0].value, 1.0f);

    send ({cc (1, 7, 64)});
    EXPECT_EQ (p->getParameter (7), 64.0f / 127.0f);
    EXPECT_NEAR (p->getParameter (7), 0.504f, 0.001f);
}

TEST_F (MidiLearn, GainFollowsTheSquareRootOfTheController)
{
    // The root is taken before the decibel law of 100 * value - 90. Controller value 32 gives sqrt
    // (32 / 127) = 0.502, hence about -39.8 dB. Value 0 gives -90 dB, a small gain but not zero,
    // so the logarithm below stays finite.
    const struct
    {
        int value;
        float expected;
        double decibels;
    } cases[] = {{127, 1.0f, 10.0}, {32, std::sqrt (32.0f / 127.0f), -39.8}, {0, 0.0f, -90.0}};
    p->ccForParam[8] = 7;
    for (const auto& c : cases)
    {
        host.calls.clear();
        send ({cc (3, 7, c.value)});
        EXPECT_EQ (p->getParameter (8), c.expected);
        EXPECT_NEAR (20.0 * std::log10 (static_cast<double> (p->gainTarget.load())), c.decibels, 0.05);
        // The host records the square-root value too, not the controller's linear one.
        ASSERT_EQ (host.calls.size(), 1u) << c.value;
        EXPECT_EQ (host.calls[0].index, 8);
        EXPECT_EQ (host.calls[0].value, c.expected);
    }
    // Controller value 32 lands at about 0.502 (not 32 / 127 = 0.252).
    send ({cc (3, 7, 32)});
    EXPECT_NEAR (p->getParameter (8), 0.502f, 0.001f);
    EXPECT_NEAR (p->getParameters().getUnchecked (8)->getValue(), 0.502f, 0.001f);
}

TEST_F (MidiLearn, ChannelFilter)
{
    p->ccForParam[7] = 7;
    p->midiChannel = 2;
    send ({cc (5, 7, 127)});
    EXPECT_EQ (p->getParameter (7), 0.5f);
    EXPECT_TRUE (host.calls.empty());
    send ({cc (2, 7, 127)});
    EXPECT_EQ (p->getParameter (7), 1.0f);

    // A channel outside 0..16 (a damaged state) lets no message through.
    for (int channel : {17, -1, 1000})
    {
        // DryWet stands at 1 here, so a controller value of 0 that slipped through on one of the
        // sixteen channels would show at once.
        p->midiChannel = channel;
        for (int c = 1; c <= 16; ++c)
            send ({cc (c, 7, 0)});
        EXPECT_EQ (p->getParameter (7), 1.0f);
    }
}

TEST_F (MidiLearn, LearningBindsTheArmedParameterAndSetsItLinearly)
{
    p->midiLearnOn = true;
    p->learnParam = 1;
    send ({cc (1, 21, 100)});
    EXPECT_EQ (p->ccForParam[1].load(), 21);
    EXPECT_EQ (p->getParameter (1), 100.0f / 127.0f);
    EXPECT_NEAR (p->getParameter (1), 0.787f, 0.001f);
    // Controller 21 was bound to nothing when the message arrived, so the learned set is the sole
    // notification.
    ASSERT_EQ (host.calls.size(), 1u);
    EXPECT_EQ (host.calls[0].index, 1);

    // Already bound to Mode as well: both are set, Mode first (binding), then the learned one.
    host.calls.clear();
    p->ccForParam[2] = 21;
    send ({cc (1, 21, 100)});
    // 100 / 127 = 0.787 lies between the Mode thresholds 0.5 and 0.8333, which selects mode 2.
    EXPECT_EQ (p->getParameter (2), 100.0f / 127.0f);
    EXPECT_EQ (p->delayMode.load(), 2);
    std::vector<int> order;
    for (auto& call : host.calls)
        order.push_back (call.index);
    // Parameter 1 through its binding, Mode's DelayTime re-application, Mode, then the learned 1.
    EXPECT_EQ (order, (std::vector<int>{1, 0, 2, 1}));

    // Learning does not end learn mode: another controller rebinds the armed parameter.
    send ({cc (1, 30, 10)});
    EXPECT_EQ (p->ccForParam[1].load(), 30);
    EXPECT_EQ (p->ccForParam[2].load(), 21);
    EXPECT_TRUE (p->midiLearnOn.load());
}

TEST_F (MidiLearn, LearningGainBoundToTheSameControllerEndsOnTheLinearValue)
{
    p->ccForParam[8] = 7;
    p->midiLearnOn = true;
    p->learnParam = 8;
    send ({cc (1, 7, 32)});
    // Gain is written twice for one message: 0.502 through its binding, then 0.252 by learning,
    // and the later write stays.
    EXPECT_EQ (p->getParameter (8), 32.0f / 127.0f);
    EXPECT_NEAR (p->getParameter (8), 0.252f, 0.001f);
    ASSERT_EQ (host.calls.size(), 2u);
    EXPECT_EQ (host.calls[0].value, std::sqrt (32.0f / 127.0f));
    EXPECT_EQ (host.calls[1].value, 32.0f / 127.0f);
}

TEST_F (MidiLearn, NothingArmedOnlyBindingsAct)
{
    p->midiLearnOn = true;
    p->learnParam = -1;
    p->ccForParam[4] = 10;
    // Controller 11 is bound to nothing and no parameter is armed, so it must leave all nine
    // bindings alone.
    send ({cc (1, 10, 127), cc (1, 11, 127)});
    EXPECT_EQ (p->getParameter (4), 1.0f);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (p->ccForParam[static_cast<size_t> (i)].load(), i == 4 ? 10 : -1);
}

TEST_F (MidiLearn, LearningNeedsLearnModeOn)
{
    p->midiLearnOn = false;
    p->learnParam = 3;
    send ({cc (1, 10, 127)});
    EXPECT_EQ (p->ccForParam[3].load(), -1);
    EXPECT_EQ (p->getParameter (3), 0.5f);
}

TEST_F (MidiLearn, SharedControllerAndClearing)
{
    p->ccForParam[4] = 12;
    p->ccForParam[7] = 12;
    send ({cc (9, 12, 0)});
    EXPECT_EQ (p->getParameter (4), 0.0f);
    EXPECT_EQ (p->getParameter (7), 0.0f);
    for (auto& binding : p->ccForParam)
        binding = -1;
    // If either binding had survived the clearing, 127 would lift its parameter from 0 to 1.
    send ({cc (9, 12, 127)});
    EXPECT_EQ (p->getParameter (4), 0.0f);
    EXPECT_EQ (p->getParameter (7), 0.0f);
}

TEST_F (MidiLearn, OtherMessagesChangeNothing)
{
    // Parameter 7 is both bound to controller 7 and armed, so a note, program or pressure value of
    // 7 mistaken for a controller number would change something.
    p->ccForParam[7] = 7;
    p->midiLearnOn = true;
    p->learnParam = 7;
    p->uiDirty = false;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 7, 1.0f), 0);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 100), 1);
    midi.addEvent (juce::MidiMessage::programChange (1, 7), 2);
    midi.addEvent (juce::MidiMessage::channelPressureChange (1, 7), 3);
    const juce::uint8 sysex[] = {0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7};
    midi.addEvent (sysex, sizeof (sysex), 4);
    p->handleMidi (midi);
    EXPECT_FALSE (p->uiDirty.load());
    EXPECT_EQ (p->getParameter (7), 0.5f);
    EXPECT_TRUE (host.calls.empty());
}

TEST_F (MidiLearn, IndicesFromOutsideAreBoundedBeforeUse)
{
    // An armed index or a binding that is no parameter or controller must never index anything.
    p->midiLearnOn = true;
    for (int armed : {9, -2, 1000, std::numeric_limits<int>::min()})
    {
        // Used as an array index, these would reach outside the nine bindings. The message must be
        // dropped without binding controller 5 to a parameter.
        p->learnParam = armed;
        send ({cc (1, 5, 90)});
    }
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (p->ccForParam[static_cast<size_t> (i)].load(), -1);

    p->learnParam = -1;
    p->ccForParam[0] = 200;
    // 135 keeps 7 in its low seven bits, so a comparison that masked the binding would wrongly
    // match controller 7.
    p->ccForParam[1] = 128 + 7;
    send ({cc (1, 7, 127)});
    EXPECT_EQ (p->getParameter (0), 0.0f);
    EXPECT_EQ (p->getParameter (1), 0.5f);
}

TEST_F (MidiLearn, MessagesApplyInBufferOrderAtTheStartOfTheBlock)
{
    p->ccForParam[7] = 7;
    auto midi = controllers ({cc (1, 7, 0), cc (1, 7, 127), cc (1, 7, 32)});
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    p->processBlock (buffer, midi);
    // The values 0, 127 and 32 are applied in turn, so the last one stays. The host still hears
    // all three, and the buffer comes back empty.
    EXPECT_EQ (p->getParameter (7), 32.0f / 127.0f);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (host.calls.size(), 3u);
}
