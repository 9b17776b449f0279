// Fuzz target: blocks as a host delivers them. The input chooses the channel layout, the sample
// rate, parameter values (any float, NaN and infinities included), controller bindings, the MIDI
// channel filter, learn mode, Sync with a play head of any tempo and signature, and then a few blocks
// of any length (0 to beyond the 16384 processed, long ones rarely), each with audio and raw MIDI bytes.
//
// Invariants: no crash; every processed output sample is finite and within +-1; samples beyond the
// first 16384 are left as the host passed them; the MIDI buffer is empty afterwards.

#include "FreshProcessor.h"
#include "FuzzChecks.h"
#include "FuzzInput.h"
#include "VovadarIzadAudioProcessor.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#if __has_include(<sanitizer/asan_interface.h>)
    #include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
    #define ASAN_POISON_MEMORY_REGION(addr, size) ((void) (addr), (void) (size))
    #define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void) (addr), (void) (size))
#endif

namespace
{
struct FuzzPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!available)
            return {};
        return info;
    }
    PositionInfo info;
    bool available = true;
};

// Sample i is a when i % period < period / 2, otherwise c.
QUILLON_FUZZ_NO_COVERAGE void fillPattern (float* samples, int n, float a, float c, int period)
{
    for (int start = 0; start < n; start += period)
    {
        const int high = std::min (period / 2, n - start);
        std::fill_n (samples + start, high, a);
        std::fill_n (samples + start + high, std::min (period - period / 2, n - start - high), c);
    }
}

// The host's channel buffers, kept for the whole run and handed over as a wrapper hands a host's
// pointers. Buffers allocated for every block were first touched page by page, which took a sixth
// of the run in page faults. Everything past a block's length is poisoned, so ASan reports a read or
// write beyond the block just as it would past a new allocation.
class HostChannels
{
public:
    static constexpr int maxChannels = 3;
    static constexpr int capacity = 20480; // longest block the input can ask for, rounded up

    HostChannels()
    {
        for (auto& s : storage)
            s.resize (capacity);
    }

    juce::AudioBuffer<float>& block (int channels, int n)
    {
        QUILLON_FUZZ_CHECK (channels <= maxChannels && n <= capacity);
        for (int ch = 0; ch < maxChannels; ++ch)
        {
            float* samples = storage[static_cast<size_t> (ch)].data();
            pointers[static_cast<size_t> (ch)] = samples;
            const int valid = ch < channels ? n : 0;
            ASAN_UNPOISON_MEMORY_REGION (samples, sizeof (float) * static_cast<size_t> (valid));
            ASAN_POISON_MEMORY_REGION (samples + valid, sizeof (float) * static_cast<size_t> (capacity - valid));
        }
        buffer.setDataToReferTo (pointers.data(), channels, n);
        return buffer;
    }

private:
    std::array<std::vector<float>, maxChannels> storage;
    std::array<float*, maxChannels> pointers{};
    juce::AudioBuffer<float> buffer;
};

constexpr double rates[] = {44100.0, 48000.0, 96000.0, 8000.0, 192000.0, 22050.0, 1.0, 384000.0};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzInput in (data, size);

    const int layout = in.byte() % 3;
    const int ins = layout == 0 ? 2 : 1;
    const int outs = layout == 2 ? 1 : 2;
    const double rate = rates[in.byte() % 8];

    static FreshProcessor instance;
    static HostChannels host;
    auto& p = instance.restart();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (ins == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    buses.outputBuses.add (outs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    p.setBusesLayout (buses);
    p.setRateAndBufferSizeDetails (rate, 512);
    p.prepareToPlay (rate, 512);

    FuzzPlayHead head;
    const uint8_t tempo = in.byte();
    if ((tempo & 1) != 0)
        head.info.setBpm (tempo == 255 ? -120.0 : static_cast<double> (tempo));
    const uint8_t signature = in.byte();
    if ((signature & 1) != 0)
        head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature{4, static_cast<int> (signature >> 1) - 8});
    head.available = (in.byte() & 7) != 0;
    p.setPlayHead (&head);

    for (int i = 0; i < 9; ++i)
    {
        const uint8_t how = in.byte();
        if ((how & 3) == 1)
            p.setParameter (i, in.unit());
        else if ((how & 3) == 2)
            p.setParameter (i, in.anyFloat());
        p.ccForParam[static_cast<size_t> (i)] = (how & 4) != 0 ? static_cast<int> (in.byte() % 130) - 1 : -1;
    }
    p.midiChannel = in.byte() % 18;
    p.midiLearnOn = (in.byte() & 1) != 0;
    p.learnParam = static_cast<int> (in.byte() % 11) - 1;

    const int blocks = 1 + in.byte() % 4;
    for (int b = 0; b < blocks; ++b)
    {
        // Mostly blocks of up to 1983 samples, which reach every path of the block code; seven choices
        // in 256 give a long block (up to 16376), one crosses the 16384 processed. Long blocks cost
        // far more to run and teach the fuzzer little more.
        const int lengthChoice = in.byte();
        const int n = lengthChoice < 248   ? lengthChoice * 8 + in.byte() % 8
                      : lengthChoice < 255 ? (lengthChoice - 247) * 2048 + in.byte() * 8
                                           : VovadarIzadAudioProcessor::maxBlockSize - 128 + in.byte() * 16;
        const int channels = std::max (ins, outs) + ((in.byte() & 15) == 15 ? 1 : 0);

        auto& buffer = host.block (channels, n);
        for (int ch = 0; ch < channels; ++ch)
        {
            // Finite input of up to +-2: the audio data itself is chosen per block from a short
            // pattern, to keep the input small.
            const float a = static_cast<float> (static_cast<int8_t> (in.byte())) / 64.0f;
            const float c = static_cast<float> (static_cast<int8_t> (in.byte())) / 64.0f;
            const int period = 1 + in.byte() % 64;
            fillPattern (buffer.getWritePointer (ch), n, a, c, period);
        }
        const int processed = std::min (n, VovadarIzadAudioProcessor::maxBlockSize);
        juce::AudioBuffer<float> beyond (channels, n - processed); // what the host passed past the cap
        for (int ch = 0; ch < channels; ++ch)
            beyond.copyFrom (ch, 0, buffer, ch, processed, n - processed);

        juce::MidiBuffer midi;
        const int events = in.byte() % 16;
        for (int e = 0; e < events; ++e)
        {
            const uint8_t bytes[3] = {in.byte(), in.byte(), in.byte()};
            const int length = 1 + in.byte() % 3;
            midi.addEvent (bytes, length, n > 0 ? in.byte() % n : 0);
        }

        if ((in.byte() & 7) == 7)
            head.info.setBpm (static_cast<double> (in.byte()) * 2.0);

        p.processBlock (buffer, midi);

        QUILLON_FUZZ_CHECK (midi.isEmpty());
        for (int ch = 0; ch < channels; ++ch)
        {
            QUILLON_FUZZ_CHECK (allWithin (buffer.getReadPointer (ch), processed, 1.0f));
            QUILLON_FUZZ_CHECK (
                sameSamples (buffer.getReadPointer (ch) + processed, beyond.getReadPointer (ch), n - processed));
        }
        QUILLON_FUZZ_CHECK (p.scopeCount.load() == std::min (processed, 512));
    }

    p.setPlayHead (nullptr);
    return 0;
}
