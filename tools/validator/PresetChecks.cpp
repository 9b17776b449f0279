/*
 * Checks a hosted plug-in against preset files and reference renders. One entry point goes through
 * the reference WAV files, loads the preset of the same name into a new instance, compares the
 * state read back where the format has preset files, then renders the input and compares samples.
 * The other gives an instance a known state and requires a bad file to be refused with a given
 * reason and that state to stay as it was. Both print a line per check through a Reporter and
 * return its failure count.
 */
#include "PresetChecks.h"

#include "PresetFileFormats.h"
#include "ValidatorSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

using namespace juce;
namespace files = quillon::presetfiles;

namespace
{
// The play head quillon-render gives: playing from sample 0 at 120 bpm in 4/4.
class FixedTempo final : public AudioPlayHead
{
public:
    // Set by the render loop before each block; the times and bar positions below are derived from
    // it.
    int64 position = 0;

    Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setTimeSignature (TimeSignature{4, 4});
        info.setTimeInSamples (position);
        const double seconds = (double)position / validation::sampleRate;
        info.setTimeInSeconds (seconds);
        // 120 bpm is two quarter notes a second. At 3 seconds this gives quarter 6, so in 4/4 the
        // last bar started at quarter 4 and the bar count, which starts from 0, is 1.
        const double quarters = seconds * 2.0;
        info.setPpqPosition (quarters);
        info.setPpqPositionOfLastBarStart (std::floor (quarters / 4.0) * 4.0);
        info.setBarCount ((int64)std::floor (quarters / 4.0));
        info.setIsPlaying (true);
        return info;
    }
};

// Reads the whole file into memory as float samples. A file that cannot be opened as WAV gives an
// empty buffer with no channels and no samples, which callers test for instead of an error.
AudioBuffer<float> readWav (const File& file)
{
    WavAudioFormat wav;
    // The reader takes over the released stream, and the second argument has the stream deleted
    // even when no reader can be made for it.
    std::unique_ptr<AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    AudioBuffer<float> buffer ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

// The input, then silence, through the instance in blocks of 512 with the play head moving.
AudioBuffer<float> renderWithTempo (AudioPluginInstance& instance, const AudioBuffer<float>& input, int length)
{
    FixedTempo head;
    instance.setPlayHead (&head);
    // At least two channels, so that a stereo comparison can index both; with a mono input the
    // second one starts silent.
    const int channels = jmax (2, input.getNumChannels());
    AudioBuffer<float> out (channels, length);
    out.clear();
    // The output buffer first holds the input and is then processed in place. Input beyond length
    // is cut off, and a shorter input leaves silence behind it, in which the echo can ring out.
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        out.copyFrom (ch, 0, input, ch, 0, jmin (length, input.getNumSamples()));
    MidiBuffer midi;
    for (int start = 0; start < length; start += validation::blockSize)
    {
        // The last block may be shorter: 1200 samples in blocks of 512 run as 512, 512 and 176.
        const int n = jmin (validation::blockSize, length - start);
        // This buffer only refers to the samples of out from start onwards, so whatever
        // processBlock writes lands in the result without a copy.
        AudioBuffer<float> block (out.getArrayOfWritePointers(), channels, start, n);
        head.position = start;
        midi.clear();
        instance.processBlock (block, midi);
    }
    // The head lives on this function's stack while the instance lives on, so the pointer must be
    // withdrawn before returning.
    instance.setPlayHead (nullptr);
    return out;
}

MemoryBlock memoryOf (const files::Bytes& bytes)
{
    return MemoryBlock (bytes.data(), bytes.size());
}

// The class ID is computed from the manufacturer and plug-in codes set at build time, and
// readVst3Preset gets it to check the preset against.
std::string classId()
{
    return files::vst3ComponentClassId (files::fourCharCode (QUILLON_MANUFACTURER_CODE),
                                        files::fourCharCode (QUILLON_PLUGIN_CODE));
}

// Prints one line per check and counts the failed ones. Each line is flushed at once, so the
// results so far remain visible if the plug-in brings the process down.
class Reporter
{
public:
    explicit Reporter (const String& formatName) : format (formatName) {}

    void expect (bool condition, const String& check, const String& detail = {})
    {
        if (!condition)
            ++failures;
        std::cout << (condition ? "ok   " : "FAIL ") << format << ": " << check
                  << (detail.isEmpty() ? "" : " (" + detail + ")") << std::endl;
    }

    String format;
    int failures = 0;
};

// The file for one format, read by our reader: what it found in it (the VST3 component state or the
// VST2 chunk) or why it refused it, and the whole file, which is what a host hands on.
struct PresetFile
{
    files::ReadResult contents;
    files::Bytes bytes;
};

// Formats other than VST3 are read as fxp. A file that cannot be loaded comes back like a refused
// one, with no data, an error text and empty bytes, so callers need only look at contents.
PresetFile readPresetFile (const String& format, const File& file)
{
    const auto bytes = files::loadFile (file.getFullPathName().toStdString());
    if (!bytes.has_value())
        return {{std::nullopt, "cannot be read", {}}, {}};
    if (format == "VST3")
        return {files::readVst3Preset (*bytes, classId()), *bytes};
    return {files::readFxp (*bytes, files::fourCharCode (QUILLON_PLUGIN_CODE)), *bytes};
}

// Hands a file the reader accepted to JUCE's hosting, as a host's preset browser does.
bool loadPresetFile (const String& format, AudioPluginInstance& instance, const files::Bytes& bytes)
{
    if (format != "VST3")
        return VSTPluginFormat::loadFromFXBFile (&instance, bytes.data(), bytes.size());

    // JUCE's VST3 host takes a preset file through the instance's VST3 extensions.
    struct PresetLoader final : ExtensionsVisitor
    {
        // Holds its own copy of the file for the length of the visit. The flag loaded stays false
        // unless the instance presents itself as a VST3 client and accepts the preset, so an
        // instance without that extension counts as a failed load.
        explicit PresetLoader (MemoryBlock file) : data (std::move (file)) {}
        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (data); }
        MemoryBlock data;
        bool loaded = false;
    };
    PresetLoader loader (memoryOf (bytes));
    instance.getExtensions (loader);
    return loader.loaded;
}
} // namespace

namespace presetchecks
{
// The reference renders decide which presets are tested, and the file name without its extension
// ties a reference to its preset file or LV2 program. A failed step is counted and the run goes
// on, so one broken preset does not hide the results of the others.
int checkAll (HostedPlugin& plugin, const File& presetDir, const File& referenceDir, const File& input)
{
    Reporter report (plugin.getFormatName());
    const auto format = plugin.getFormatName();
    const auto in = readWav (input);
    report.expect (in.getNumChannels() == 2 && in.getNumSamples() > 0, "input " + input.getFileName() + " read");

    Array<File> references;
    for (const auto& entry : RangedDirectoryIterator (referenceDir, false, "*.wav", File::findFiles))
        references.add (entry.getFile());
    references.sort();
    // Guards against a wrong or half-filled folder, where the loop below would have little or
    // nothing to fail on.
    report.expect (references.size() >= 16, String (references.size()) + " reference renders");

    // LV2 presets sit in the bundle itself, so there are no separate files to count.
    if (format != "LV2")
    {
        const auto pattern = format == "VST3" ? "*.vstpreset" : "*.fxp";
        int files = 0;
        // Only preset files with a reference of the same name count. With 16 references, 15
        // matching files and one stray file give 15, and the check fails.
        for (const auto& entry : RangedDirectoryIterator (presetDir, false, pattern, File::findFiles))
            files +=
                references.contains (referenceDir.getChildFile (entry.getFile().getFileNameWithoutExtension() + ".wav"))
                    ? 1
                    : 0;
        report.expect (files == references.size(), "a preset file for every preset",
                       String (files) + " of " + String (references.size()));
    }

    for (const auto& referenceFile : references)
    {
        const auto name = referenceFile.getFileNameWithoutExtension();
        const auto what = "preset \"" + name + "\"";
        const auto reference = readWav (referenceFile);
        // A new instance for each preset keeps settings and echo left by the previous one out of
        // this render.
        auto instance = plugin.createInstance (validation::sampleRate, validation::blockSize);
        report.expect (instance != nullptr, what + ": instance created", plugin.getError());
        if (instance == nullptr || reference.getNumSamples() == 0)
            continue;
        instance->prepareToPlay (validation::sampleRate, validation::blockSize);

        if (format == "LV2")
        {
            // The bundle's presets are the host's programs (lilv finds them through the manifest).
            int program = -1;
            for (int i = 0; i < instance->getNumPrograms(); ++i)
                if (instance->getProgramName (i) == name)
                    program = i;
            report.expect (program >= 0, what + ": listed among the bundle's presets",
                           String (instance->getNumPrograms()) + " presets");
            // Without the preset the render would only compare some other setting, so the rest is
            // skipped; the failure is already counted.
            if (program < 0)
                continue;
            instance->setCurrentProgram (program);
        }
        else
        {
            const auto file = presetDir.getChildFile (name + (format == "VST3" ? ".vstpreset" : ".fxp"));
            const auto read = readPresetFile (format, file);
            report.expect (read.contents.data.has_value(), what + ": " + file.getFileName() + " read",
                           read.contents.error);
            if (!read.contents.data.has_value())
                continue;
            report.expect (loadPresetFile (format, *instance, read.bytes), what + ": loaded by the host");

            // The file holds exactly what the plug-in saves for that preset: the wrapper's component
            // state (VST3) or program chunk (VST2) read back after the load is the file's.
            const auto inFile = memoryOf (*read.contents.data);
            // The component state is taken from the host's XML as it stands.
            // HostedPlugin::getChunk would strip the record that JUCE's wrapper appends, but here
            // the wrapper's full state is compared with the file. If the XML or its element is
            // missing, component stays empty.
            if (format == "VST3")
            {
                MemoryBlock hostState;
                instance->getStateInformation (hostState);
                MemoryBlock component;
                if (auto xml = AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize()))
                    if (auto* element = xml->getChildByName ("IComponent"))
                        component.fromBase64Encoding (element->getAllSubText());
                report.expect (component == inFile, what + ": the component state read back is the file's",
                               String ((int)component.getSize()) + " bytes against " + String ((int)inFile.getSize()));
            }
            else
            {
                report.expect (read.contents.programName == name.toStdString(), what + ": program name in the file",
                               read.contents.programName);
                // An fxp file holds a single program, hence the program chunk and not the bank
                // chunk that getChunk returns.
                report.expect (plugin.getProgramChunk (*instance) == inFile,
                               what + ": the program chunk read back is the file's");
            }
        }

        // Rendering as many samples as the reference has brings its tail into the comparison too.
        const auto out = renderWithTempo (*instance, in, reference.getNumSamples());
        float largest = 0.0f;
        for (int ch = 0; ch < 2 && ch < reference.getNumChannels(); ++ch)
            for (int i = 0; i < reference.getNumSamples(); ++i)
                largest = jmax (largest, std::abs (out.getSample (ch, i) - reference.getSample (ch, i)));
        // VST3 and VST2 run the renderer's code on the same blocks: the same bits. LV2 hosts hand
        // parameter values over as port values, which JUCE's LV2 wrapper sets through its own
        // parameter path; allow for a last-bit difference.
        const float tolerance = format == "LV2" ? 1.0e-5f : 0.0f;
        // The largest difference over both channels decides. One of 0.000004 passes for LV2 but
        // fails for VST3 and VST2, where the tolerance is zero.
        report.expect (reference.getNumChannels() == 2 && largest <= tolerance,
                       what + ": renders as quillon-render --preset does", "largest difference " + String (largest, 9));
    }

    std::cout << report.failures << " check(s) failed" << std::endl;
    return report.failures;
}

// Passes only if our reader refuses the file for the expected reason and the instance's chunk is
// the same before and after.
int checkRefused (HostedPlugin& plugin, const File& file, const String& reason)
{
    Reporter report (plugin.getFormatName());
    auto instance = plugin.createInstance (validation::sampleRate, validation::blockSize);
    report.expect (instance != nullptr, "instance created", plugin.getError());
    if (instance == nullptr)
        return 1;
    instance->prepareToPlay (validation::sampleRate, validation::blockSize);

    // A state of the user's own: a preset load that went wrong would show in it.
    const char* const document = "<Root><DelayTime>0.25</DelayTime><DryWet>0.6</DryWet><idxMidiChannel>3"
                                 "</idxMidiChannel><midiMapGain>11</midiMapGain></Root>";
    MemoryBlock envelope;
    // The plug-in's state travels in JUCE's binary XML envelope, so the bare document is wrapped
    // before it is set as the chunk.
    AudioProcessor::copyXmlToBinary (*parseXML (document), envelope);
    plugin.setChunk (*instance, envelope);
    // The state is read back instead of comparing with the envelope later, so any rewriting the
    // plug-in does when taking it in is not mistaken for a change.
    const auto before = plugin.getChunk (*instance);

    const auto read = readPresetFile (plugin.getFormatName(), file);
    // Refusal alone is not enough: an error text that lacks the given reason fails as well, so a
    // file cannot pass by being rejected for something else.
    report.expect (!read.contents.data.has_value() && String (read.contents.error).contains (reason),
                   file.getFileName() + " refused: \"" + reason + "\"",
                   read.contents.error.empty() ? String ("accepted") : String (read.contents.error));
    // A refused file never reaches the host. One that was accepted against expectation is loaded
    // all the same, so that the next check also shows whether it altered the state.
    if (read.contents.data.has_value())
        loadPresetFile (plugin.getFormatName(), *instance, read.bytes);

    report.expect (plugin.getChunk (*instance) == before, "the instance's state is unchanged");
    std::cout << report.failures << " check(s) failed" << std::endl;
    return report.failures;
}
} // namespace presetchecks
