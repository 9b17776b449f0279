// The processor on a real-time thread under RealtimeSanitizer: every processBlock runs inside a
// real-time section, over the three channel layouts, block sizes from 1 to 16384 and beyond, Sync
// with a moving play head whose tempo changes, gain ramps, every parameter changed by the host between
// blocks and, on the audio thread, MIDI controllers (channel filter, learning with nothing armed) and
// state loads from another thread while the blocks run.
//
// Any allocation, free, lock, sleep or file call inside processBlock stops the program with a stack.
// Bound controllers that notify the host are checked by their own run (--notifying-midi): there
// JUCE's parameter listeners lock a mutex of theirs, which is let through and counted, and nothing
// else is.

#include "RealtimeSanitizer.h"
#include "VovadarIzadAudioProcessor.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// A play head that moves forward by each block and changes tempo now and then, as a host's
// transport does. Filled in before the block, read inside it.
struct MovingPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }

    void advance (int samples, double sampleRate, int block)
    {
        position += samples;
        const double bpm = 60.0 + 10.0 * (block % 13);
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature{block % 7 == 0 ? 6 : 4, block % 7 == 0 ? 8 : 4});
        info.setTimeInSamples (position);
        info.setTimeInSeconds (static_cast<double> (position) / sampleRate);
        info.setPpqPosition (static_cast<double> (position) / sampleRate * bpm / 60.0);
        info.setIsPlaying (true);
    }

    PositionInfo info;
    juce::int64 position = 0;
};

struct Layout
{
    int ins, outs;
};

constexpr Layout layouts[] = {{2, 2}, {1, 2}, {1, 1}};
constexpr int blockSizes[] = {1, 2, 3, 31, 64, 511, 512, 1024, 4096, 16384, 20000};

juce::MemoryBlock stateWith (const char* text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (std::strlen (text)));
    out.write (text, std::strlen (text));
    out.writeByte (0);
    return out.getMemoryBlock();
}

// MIDI of one block, filled before the block: controllers on several channels, a note, pitch bend.
void fillMidi (juce::MidiBuffer& midi, int block, int length)
{
    midi.clear();
    for (int i = 0; i < 8; ++i)
        midi.addEvent (juce::MidiMessage::controllerEvent (1 + (block + i) % 15, 20 + i, (block * 7 + i) % 128),
                       length > 0 ? (i * 13) % length : 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
    midi.addEvent (juce::MidiMessage::pitchWheel (2, 9000), 0);
}

int run (bool notifyingMidi)
{
    int blocksProcessed = 0;
    for (const auto& layout : layouts)
    {
        VovadarIzadAudioProcessor p;
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout.ins == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        buses.outputBuses.add (layout.outs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        p.setBusesLayout (buses);
        const double rate = 48000.0;
        p.setRateAndBufferSizeDetails (rate, 512);
        p.prepareToPlay (rate, 512);

        MovingPlayHead head;
        head.advance (0, rate, 0);
        p.setPlayHead (&head);

        if (notifyingMidi)
        {
            // Controllers 20..27 bound to parameters, learning armed: every block notifies the host.
            for (int i = 0; i < 9; ++i)
                p.ccForParam[static_cast<size_t> (i)] = 20 + i % 8;
            p.midiLearnOn = true;
            p.learnParam = 3;
        }
        else
        {
            // The controllers arrive, but none is bound on their channels and nothing is armed.
            p.ccForParam[8] = 21;
            p.midiChannel = 16;
            p.midiLearnOn = true;
            p.learnParam = -1;
        }

        // State loads and host automation from another thread while the blocks run.
        std::atomic<bool> stop{false};
        const auto slow = stateWith ("<Root><Mode>1</Mode><DelayTime>0.5</DelayTime><Gain>0.95</Gain></Root>");
        const auto fast = stateWith ("<Root><Mode>0</Mode><DelayTime>0.2</DelayTime><Gain>0.85</Gain></Root>");
        std::thread host (
            [&]
            {
                for (int round = 0; !stop.load(); ++round)
                {
                    const auto& state = round % 2 == 0 ? slow : fast;
                    p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                    p.setParameter (round % 9, static_cast<float> (round % 17) / 16.0f);
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                }
            });

        juce::AudioBuffer<float> buffer (2, 20000);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        int block = 0;
        for (int round = 0; round < 3; ++round)
        {
            for (const int size : blockSizes)
            {
                // Gain ramps, Mode changes into and out of Sync: set by the host between blocks.
                p.setParameter (8, block % 2 == 0 ? 1.0f : 0.7f);
                p.setParameter (2, static_cast<float> (block % 4) / 3.0f);
                buffer.setSize (layout.ins == 2 || layout.outs == 2 ? 2 : 1, size, false, false, true);
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < size; ++i)
                        buffer.setSample (ch, i, 0.8f * std::sin (0.01f * static_cast<float> (i + ch)));
                fillMidi (midi, block, size);
                head.advance (size, rate, block);

                {
                    quillon::realtime::ScopedRealtime realtime;
                    p.processBlock (buffer, midi);
                }

                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < std::min (size, VovadarIzadAudioProcessor::maxBlockSize); ++i)
                        if (!(std::fabs (buffer.getSample (ch, i)) <= 1.0f))
                        {
                            std::printf ("FAILED: output out of range at block %d\n", block);
                            stop = true;
                            host.join();
                            return 1;
                        }
                ++block;
                ++blocksProcessed;
            }
        }

        stop = true;
        host.join();
        p.setPlayHead (nullptr);
    }
    std::printf ("%d blocks processed in real-time sections\n", blocksProcessed);
    quillon::realtime::printToleratedLocks();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    __rtsan_init();
    const bool notifyingMidi = argc > 1 && std::strcmp (argv[1], "--notifying-midi") == 0;
    if (notifyingMidi)
    {
        const auto* here = reinterpret_cast<const void*> (&run);
        if (!quillon::realtime::tolerateLocksIn (here, "juce::AudioProcessorParameter::sendValueChangedMessageToListeners(float)") ||
            !quillon::realtime::tolerateLocksIn (here, "juce::AudioProcessor::getListenerLocked(int) const"))
        {
            std::printf ("FAILED: JUCE's listener functions not found in the symbol table\n");
            return 1;
        }
    }
    const int result = run (notifyingMidi);
    if (result == 0 && notifyingMidi && quillon::realtime::tolerated[0].locks.load() == 0)
    {
        std::printf ("FAILED: no controller notified the host\n");
        return 1;
    }
    return result;
}
