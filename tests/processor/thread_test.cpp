// One thread processes blocks (with MIDI bindings, learning and Sync) while another changes
// parameters, toggles learn mode, reads and loads states and reads the oscilloscope feed. Run under
// the tsan preset, any unsynchronised access between them is reported as a failure; in every build the
// output stays within the limit, every state saved meanwhile reloads to its own bytes, every host
// notification names a parameter with its value, and once the threads stop the processor holds
// exactly the last state loaded and the feed holds the last block.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace testing_support;

TEST (Threads, AudioAndMessageThreadsShareTheProcessor)
{
    auto p = makeProcessor (2, 2, 48000.0);
    FixedPlayHead head;
    head.set (120.0, 4, 4);
    p->setPlayHead (&head);
    p->ccForParam[7] = 7;
    p->ccForParam[8] = 8;

    juce::MemoryBlock custom = envelope ("<Root><Mode>1</Mode><DelayTime>0.5</DelayTime><Gain>0.8</Gain>"
                                         "<midiMapPingPong>4</midiMapPingPong></Root>");

    // Host notifications arrive from both threads; only counts and bad ones are kept.
    struct CountingHost : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            calls.fetch_add (1);
            if (index < 0 || index > 8 || !(value >= 0.0f && value <= 1.0f))
                bad.fetch_add (1);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::atomic<int> calls{0}, bad{0};
    } hostSide;
    p->addListener (&hostSide);

    std::atomic<bool> stop{false};
    std::atomic<bool> bounded{true};
    std::atomic<int> blocks{0};
    juce::AudioBuffer<float> lastOutput (2, 256);

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            juce::Random random (1);
            while (!stop.load())
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (ch, i, random.nextFloat() - 0.5f);
                const int b = blocks.load();
                midi.addEvent (juce::MidiMessage::controllerEvent (1 + b % 16, 4 + b % 5, b % 128), 0);
                p->processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        if (!(std::fabs (buffer.getSample (ch, i)) <= 1.0f))
                            bounded = false;
                lastOutput.makeCopyOf (buffer, true);
                blocks.fetch_add (1);
            }
        });

    juce::Random random (2);
    float scopeSum = 0.0f;
    for (int round = 0; round < 400 || blocks.load() < 200; ++round)
    {
        const int index = random.nextInt (9);
        p->setParameterNotifyingHost (index, random.nextFloat());
        p->setParameter (2, random.nextFloat());
        p->midiLearnOn = (round % 3) == 0;
        p->learnParam = (round % 4) == 0 ? -1 : random.nextInt (9);
        p->midiChannel = round % 17;
        if (round % 10 == 0)
        {
            juce::MemoryBlock state;
            p->getStateInformation (state);
            p->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            p->setStateInformation (custom.getData(), static_cast<int> (custom.getSize()));

            // A state taken while the audio thread changes values is still a document that reloads
            // to exactly its own bytes.
            VovadarIzadAudioProcessor copy;
            copy.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            juce::MemoryBlock again;
            copy.getStateInformation (again);
            EXPECT_TRUE (again == state) << round;
        }
        if (round % 25 == 0)
            p->prepareToPlay (round % 50 == 0 ? 44100.0 : 48000.0, 256);
        const int count = p->scopeCount.load();
        for (int i = 0; i < count; ++i)
            scopeSum += p->scopeFeed[0][i];
        p->uiDirty = false;
        (void)p->getParameterText (index);
        std::this_thread::yield();
    }
    stop = true;
    audio.join();

    EXPECT_TRUE (bounded.load());
    EXPECT_GE (blocks.load(), 200);
    EXPECT_TRUE (std::isfinite (scopeSum));
    EXPECT_GT (hostSide.calls.load(), 400);
    EXPECT_EQ (hostSide.bad.load(), 0);

    // The feed holds the start of the last block's output.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (p->scopeFeed[static_cast<size_t> (ch)][i], lastOutput.getSample (ch, i)) << ch << " " << i;

    // Nothing is left over from the race: after the last load the processor holds what it says.
    p->setStateInformation (custom.getData(), static_cast<int> (custom.getSize()));
    EXPECT_EQ (p->delayMode.load(), 3);
    EXPECT_EQ (p->getParameter (0), 0.5f);
    EXPECT_EQ (p->syncDivisionIndex.load(), 12);
    EXPECT_EQ (p->getParameter (8), 0.8f);
    EXPECT_EQ (p->ccForParam[4].load(), 4);
    run (*p, 2, 1, 0.0f, 256);
    EXPECT_FLOAT_EQ (p->delayLine.targetDelay.load(), 12000.0f); // 1/8 at 120 bpm, 48 kHz
    p->removeListener (&hostSide);
    p->setPlayHead (nullptr);
}
