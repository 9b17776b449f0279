// Fuzz target: the saved state as hosts hand it to setStateInformation. The first byte chooses how
// the rest is read: as the host's raw bytes (envelope included), or as the document's text, which is
// wrapped in a correct envelope so that mutations (with state.dict) work on the XML itself.
//
// Invariants: no crash; no parameter becomes NaN or infinite; the state saved after the load reloads
// into another instance and saves to the same bytes; blocks processed afterwards stay finite and
// within the output limit.

#include "FreshProcessor.h"
#include "FuzzChecks.h"

#include <cstddef>
#include <cstdint>

namespace
{
juce::MemoryBlock wrapped (const uint8_t* text, size_t size)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (size));
    out.write (text, size);
    out.writeByte (0);
    return out.getMemoryBlock();
}

void checkProcessing (VovadarIzadAudioProcessor& p)
{
    p.setRateAndBufferSizeDetails (48000.0, 64);
    p.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    for (int block = 0; block < 2; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
                buffer.setSample (ch, i, (i % 7 == 0) ? 0.9f : -0.3f);
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            QUILLON_FUZZ_CHECK (allWithin (buffer.getReadPointer (ch), 64, 1.0f));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;

    const bool asText = (data[0] & 1) != 0;
    const juce::MemoryBlock block = asText ? wrapped (data + 1, size - 1) : juce::MemoryBlock (data + 1, size - 1);

    // Two instances, each as newly constructed for every input.
    static FreshProcessor loadedInstance, otherInstance;

    auto& loaded = loadedInstance.restart();
    loaded.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    for (int i = 0; i < loaded.getNumParameters(); ++i)
        QUILLON_FUZZ_CHECK (std::isfinite (loaded.getParameter (i)));

    juce::MemoryBlock first, second;
    loaded.getStateInformation (first);
    auto& other = otherInstance.restart();
    other.setStateInformation (first.getData(), static_cast<int> (first.getSize()));
    other.getStateInformation (second);
    QUILLON_FUZZ_CHECK (first == second);

    checkProcessing (loaded);

    // JUCE's XML reader keeps every tag name it meets in its global string pool; without emptying it
    // the pool grows with every mutated name, each later input searches it (half of all the time
    // spent), and libFuzzer takes the growth for a leak.
    juce::StringPool::getGlobalPool().garbageCollect();
    return 0;
}
