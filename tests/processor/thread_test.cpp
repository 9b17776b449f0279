// One thread processes blocks (with MIDI bindings, learning and Sync) while another changes
// parameters, toggles learn mode, reads and loads states and reads the oscilloscope feed. Run under
// the tsan preset, any unsynchronised access between them is reported as a failure.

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

    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::atomic<int> blocks{0};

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
                        if (!std::isfinite (buffer.getSample (ch, i)))
                            finite = false;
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
    p->setPlayHead (nullptr);

    EXPECT_TRUE (finite.load());
    EXPECT_GE (blocks.load(), 200);
    EXPECT_TRUE (std::isfinite (scopeSum));
}
