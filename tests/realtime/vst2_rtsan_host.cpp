// The VST2 module in a small VST 2.4 host whose audio callback is a real-time section under
// RealtimeSanitizer: the host's own side (this file) does nothing unsafe there, so every report
// comes from the module. Three speaker arrangements, block sizes 1 to 16384 and beyond the cap, a
// transport whose tempo moves (Sync follows it), host automation of every parameter but Mode from the
// audio thread, MIDI events with bindings (filtered and learning), gain ramps, and chunks loaded from
// another thread while audio runs.
//
// JUCE's own locks (the wrapper's callback lock around every block, the parameter listeners' lock when
// a bound controller notifies the host) are let through and counted; anything else stops the run.
//
// Usage: vst2_rtsan_host <module> [--notifying-midi]

#include "../formats/Vst2Interface.h"
#include "RealtimeSanitizer.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <thread>
#include <vector>

namespace
{
enum : std::int32_t
{
    effOpen = 0,
    effClose = 1,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effSetSpeakerArrangement = 42,
    effStartProcess = 71,
    effStopProcess = 72,
    audioMasterVersion = 1,
    audioMasterGetTime = 7,
    kVstMidiType = 1,
    kVstTransportPlaying = 1 << 1,
    kVstTempoValid = 1 << 10,
    kVstTimeSigValid = 1 << 13,
    kVstPpqPosValid = 1 << 9
};

// Written by the audio thread before each block, handed to the module by pointer: no allocation.
TimeInfo timeInfo{};

std::intptr_t host (Effect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterGetTime)
        return reinterpret_cast<std::intptr_t> (&timeInfo);
    return 0;
}

std::intptr_t dispatch (Effect* e, std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                        void* ptr = nullptr, float opt = 0.0f)
{
    return e->dispatcher (e, opcode, index, value, ptr, opt);
}

SpeakerArrangement arrangement (int channels)
{
    SpeakerArrangement a{};
    a.type = channels == 1 ? 0 : 1;
    a.numChannels = channels;
    return a;
}

constexpr int layouts[][2] = {{2, 2}, {1, 2}, {1, 1}};
constexpr int blockSizes[] = {1, 2, 3, 64, 511, 512, 4096, 16384, 20000};
constexpr double sampleRate = 48000.0;
} // namespace

int main (int argc, char** argv)
{
    __rtsan_init();
    if (argc < 2)
    {
        std::printf ("usage: %s <VST2 module> [--notifying-midi]\n", argv[0]);
        return 2;
    }
    const bool notifyingMidi = argc > 2 && std::strcmp (argv[2], "--notifying-midi") == 0;

    auto* module = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);
    auto entry = module != nullptr ? reinterpret_cast<EntryPoint> (dlsym (module, "VSTPluginMain")) : nullptr;
    if (entry == nullptr)
    {
        std::printf ("FAILED: cannot load %s\n", argv[1]);
        return 1;
    }

    // JUCE's own locks, let through and counted: the VST2 wrapper's callback lock on every block, and
    // the parameter listeners' lock when a bound controller notifies the host.
    const auto* moduleCode = reinterpret_cast<const void*> (entry);
    for (const char* function : {"void JuceVSTWrapper::internalProcessReplacing<float>(float**, float**, int, "
                                 "JuceVSTWrapper::VstTempBuffers<float>&)",
                                 "juce::AudioProcessorParameter::sendValueChangedMessageToListeners(float)",
                                 "juce::AudioProcessor::getListenerLocked(int) const"})
        if (!quillon::realtime::tolerateLocksIn (moduleCode, function))
        {
            std::printf ("FAILED: %s not found in the module's symbol table\n", function);
            return 1;
        }

    std::vector<float> in[2], out[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        in[ch].assign (20000, 0.0f);
        out[ch].assign (20000, 0.0f);
    }

    int blocks = 0;
    for (const auto& layout : layouts)
    {
        Effect* e = entry (host);
        dispatch (e, effOpen);
        auto ins = arrangement (layout[0]), outs = arrangement (layout[1]);
        dispatch (e, effSetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t> (&ins), &outs);
        dispatch (e, effSetSampleRate, 0, 0, nullptr, static_cast<float> (sampleRate));
        dispatch (e, effSetBlockSize, 0, 20000);
        dispatch (e, effMainsChanged, 0, 1);
        dispatch (e, effStartProcess);

        // A chunk of this instance, loaded again and again from another thread while audio runs.
        void* chunkData = nullptr;
        const auto chunkSize = dispatch (e, effGetChunk, 0, 0, &chunkData);
        std::vector<char> chunk (static_cast<const char*> (chunkData), static_cast<const char*> (chunkData) + chunkSize);
        std::atomic<bool> stop{false};
        std::thread loader (
            [&]
            {
                while (!stop.load())
                {
                    dispatch (e, effSetChunk, 0, static_cast<std::intptr_t> (chunk.size()), chunk.data());
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));
                }
            });

        // Sync mode first: the delay follows the moving tempo.
        e->setParameter (e, 2, 1.0f);

        MidiEvent midi[8]{};
        Events events{};
        double position = 0.0;
        for (int round = 0; round < 3; ++round)
        {
            for (const int size : blockSizes)
            {
                const double bpm = 60.0 + 15.0 * (blocks % 9);
                timeInfo.samplePos = position;
                timeInfo.sampleRate = sampleRate;
                timeInfo.tempo = bpm;
                timeInfo.ppqPos = position / sampleRate * bpm / 60.0;
                timeInfo.timeSigNumerator = 4;
                timeInfo.timeSigDenominator = blocks % 5 == 0 ? 8 : 4;
                timeInfo.flags = kVstTransportPlaying | kVstTempoValid | kVstTimeSigValid | kVstPpqPosValid;
                position += size;

                events.numEvents = 8;
                for (int i = 0; i < 8; ++i)
                {
                    midi[i] = MidiEvent{};
                    midi[i].type = kVstMidiType;
                    midi[i].byteSize = sizeof (MidiEvent);
                    midi[i].deltaFrames = (i * 7) % size;
                    // Controllers 20..27 on channel 1 (bound, or filtered away), one note.
                    midi[i].midiData[0] = static_cast<char> (i == 7 ? 0x90 : 0xb0);
                    midi[i].midiData[1] = static_cast<char> (20 + i);
                    midi[i].midiData[2] = static_cast<char> ((blocks * 11 + i) % 128);
                    events.events[i] = &midi[i];
                }
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < size; ++i)
                        in[ch][static_cast<size_t> (i)] = 0.7f * std::sin (0.003f * static_cast<float> (i + 50 * ch));
                float* inputs[] = {in[0].data(), in[1].data()};
                float* outputs[] = {out[0].data(), out[1].data()};

                {
                    quillon::realtime::ScopedRealtime realtime;
                    // Host automation arrives on the audio thread: a gain ramp and every other
                    // parameter but Mode (whose change notifies the host of DelayTime).
                    e->setParameter (e, 8, blocks % 2 == 0 ? 1.0f : 0.75f);
                    for (int p : {0, 1, 3, 4, 5, 6, 7})
                        e->setParameter (e, p, static_cast<float> ((blocks + p) % 10) / 9.0f);
                    dispatch (e, effProcessEvents, 0, 0, &events);
                    e->processReplacing (e, inputs, outputs, size);
                }
                ++blocks;
            }

            // Bindings and learning for the next rounds when asked: controllers then notify the host.
            if (notifyingMidi && round == 0)
            {
                const char text[] = "<Root><idxMidiChannel>0</idxMidiChannel><midiMapGain>21</midiMapGain>"
                                    "<midiMapDryWet>22</midiMapDryWet></Root>";
                std::vector<char> bound (8 + sizeof (text));
                const std::uint32_t tag = 0x21324356, count = sizeof (text) - 1;
                std::memcpy (bound.data(), &tag, 4);
                std::memcpy (bound.data() + 4, &count, 4);
                std::memcpy (bound.data() + 8, text, sizeof (text));
                stop = true;
                loader.join();
                dispatch (e, effSetChunk, 0, static_cast<std::intptr_t> (bound.size()), bound.data());
                stop = false;
                loader = std::thread ([] {});
            }
        }

        stop = true;
        loader.join();
        dispatch (e, effStopProcess);
        dispatch (e, effMainsChanged, 0, 0);
        dispatch (e, effClose);
    }
    std::printf ("%d blocks processed in real-time sections\n", blocks);
    quillon::realtime::printToleratedLocks();
    // Without bindings no controller may reach the host; with them, some must.
    const long notifications = quillon::realtime::tolerated[1].locks.load() + quillon::realtime::tolerated[2].locks.load();
    if (notifyingMidi != (notifications > 0))
    {
        std::printf ("FAILED: %ld listener locks with%s bindings\n", notifications, notifyingMidi ? "" : "out");
        return 1;
    }
    return 0;
}
