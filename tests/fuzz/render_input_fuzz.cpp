// Fuzz target: the files quillon-render reads. The first byte chooses the file's extension (WAV,
// AIFF, FLAC, Ogg Vorbis or a standard MIDI file), the rest is the file's content. It is opened and
// read exactly as the renderer does (openInput, readMidiFile); a file the renderer refuses is a
// RenderError, which is fine.
//
// Invariants: no crash, no other exception, no read beyond what the file holds (under ASan).

#include "FuzzChecks.h"
#include "Render.h"

#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace
{
constexpr const char* extensions[] = {".wav", ".aiff", ".flac", ".ogg", ".mid"};

juce::File scratchFile (const char* extension)
{
    // In memory where the system offers it: the file is written and deleted for every input.
    static const juce::File folder = juce::File ("/dev/shm").isDirectory()
                                         ? juce::File ("/dev/shm")
                                         : juce::File::getSpecialLocation (juce::File::tempDirectory);
    // One file per process, so that parallel fuzzing jobs do not share it.
    return folder.getChildFile ("quillon-fuzz-" + juce::String (static_cast<int> (getpid()))).withFileExtension (extension);
}

void readAudio (const juce::File& file)
{
    static juce::AudioFormatManager formats;
    if (formats.getNumKnownFormats() == 0)
        formats.registerBasicFormats();
    auto reader = quillon::render::openInput (formats, file, "INPUT");

    // As many samples as a render would read, up to 64k frames (the input's claimed length may be
    // anything).
    const auto frames = std::min<juce::int64> (reader->lengthInSamples, 1 << 16);
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), 4096);
    for (juce::int64 start = 0; start < frames; start += 4096)
    {
        const int n = static_cast<int> (std::min<juce::int64> (4096, frames - start));
        reader->read (&buffer, 0, n, start, true, reader->numChannels > 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;

    const int kind = data[0] % 5;
    const juce::File file = scratchFile (extensions[kind]);
    QUILLON_FUZZ_CHECK (file.replaceWithData (data + 1, size - 1));

    try
    {
        if (kind == 4)
            quillon::render::readMidiFile (file, 48000.0);
        else
            readAudio (file);
    }
    catch (const quillon::render::RenderError&)
    {
    }

    file.deleteFile();
    return 0;
}
