// quillon-render end to end: the built binary run on audio, state and MIDI files that the tests
// write, its output read back and compared with the processor driven directly, as a host would,
// through the same sequence (layout, prepareToPlay, state, parameters, blocks from sample 0).

#include "VovadarIzadAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Passed to posix_spawn, so the renderer runs with the test's own environment.
extern char** environ;

namespace
{
//==============================================================================
// Files and the binary

struct RunResult
{
    // -1 until the renderer ends by itself; a start that failed, a crash or the kill after the
    // deadline all leave or give -1, a value no exit status has.
    int status = -1;
    std::string out, err;
};

std::string readText (const juce::File& file)
{
    return file.loadFileAsString().toStdString();
}

// Gives each test a new folder tree under the system's temporary folder and removes it afterwards,
// also when the test failed, so no test sees another's files. Tests name files relative to the
// work folder: file() and path() resolve them there for the test, and run() makes it the
// renderer's current folder.
class RenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("quillon-render-test", "", false);
        ASSERT_TRUE (root.createDirectory());
        dir = root.getChildFile ("work");
        logs = root.getChildFile ("logs");
        ASSERT_TRUE (dir.createDirectory());
        ASSERT_TRUE (logs.createDirectory());
    }

    void TearDown() override { root.deleteRecursively(); }

    juce::File file (const std::string& name) const { return dir.getChildFile (juce::String (name)); }
    std::string path (const std::string& name) const { return file (name).getFullPathName().toStdString(); }

    // Runs quillon-render with the working folder as current directory; stdout and stderr are
    // captured in files outside it, so the folder holds only what the renderer leaves.
    RunResult run (const std::vector<std::string>& arguments) const
    {
        const std::string outPath = logs.getChildFile ("stdout").getFullPathName().toStdString();
        const std::string errPath = logs.getChildFile ("stderr").getFullPathName().toStdString();
        std::vector<std::string> all{QUILLON_RENDER_BINARY};
        all.insert (all.end(), arguments.begin(), arguments.end());
        // Pointers into the strings above, taken only after the last insertion: growing that
        // vector could move the strings and leave the pointers dangling. The null pointer added at
        // the end is how posix_spawn finds the end of the list.
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back (a.data());
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen (&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Standard input is empty, so a renderer that read from it would get the end of the file
        // at once and not wait for a terminal.
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        const std::string workPath = dir.getFullPathName().toStdString();
        // Changes the folder of the child alone; the test process keeps its own. This is what lets
        // tests pass bare names such as in.wav, and error cases paths such as nowhere/out.wav.
        posix_spawn_file_actions_addchdir_np (&actions, workPath.c_str());
        pid_t pid = 0;
        RunResult result;
        if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        {
            // A render that hangs (JUCE's readers have looped on damaged files) fails the test and
            // is killed rather than left spinning after it.
            int status = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (5);
            // With WNOHANG waitpid returns 0 at once while the child still runs and its process ID
            // when it has ended, with the exit status stored; the loop can therefore look at the
            // deadline between two polls.
            while (waitpid (pid, &status, WNOHANG) == 0)
            {
                if (std::chrono::steady_clock::now() > deadline)
                {
                    ::kill (pid, SIGKILL);
                    // The signal only brings the end about; this blocking wait collects the child.
                    // It was ended by a signal, so WIFEXITED is false below and the result is -1.
                    waitpid (pid, &status, 0);
                    ADD_FAILURE() << "quillon-render did not finish within 5 minutes";
                    break;
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
            result.status = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        }
        posix_spawn_file_actions_destroy (&actions);
        result.out = readText (logs.getChildFile ("stdout"));
        result.err = readText (logs.getChildFile ("stderr"));
        return result;
    }

    juce::StringArray folderListing() const
    {
        // Hidden files included: a temporary output left behind would be one.
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (dir, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        // A directory is read in no fixed order, and the listings before and after a run are
        // compared as they stand.
        names.sort (false);
        return names;
    }

    juce::File root, dir, logs;
};

//==============================================================================
// Audio

// Decaying tone bursts with a little noise; the channels differ so that a swapped or summed
// channel shows.
juce::AudioBuffer<float> testSignal (int channels, int frames, double rate)
{
    // Repeatable from run to run: nothing here depends on time or a random device. A burst of at
    // most 0.6 and noise of at most 0.025 stay within 0.625, so a 16-bit copy of the signal is not
    // clipped.
    juce::AudioBuffer<float> buffer (channels, frames);
    // One seed runs on through all channels, so their noise differs as well as their pitch.
    uint32_t seed = 12345;
    for (int ch = 0; ch < channels; ++ch)
    {
        // Channel 0 has its own pitch; the channels after it share 523 Hz, which matters only for
        // the three-channel files, and those are refused.
        const double frequency = ch == 0 ? 330.0 : 523.0;
        for (int i = 0; i < frames; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits over 2^24 give 0 up to just below 1; less a half and times 0.05 that
            // is -0.025 to 0.025.
            const double noise = (static_cast<double> (seed >> 8) / 16777216.0 - 0.5) * 0.05;
            // Time starts again every 4000 frames, which at 48 kHz is a new burst every 83 ms. The
            // envelope has by then fallen to e^-2.5, about 0.08.
            const double t = static_cast<double> (i % 4000) / rate;
            const double burst =
                std::exp (-t * 30.0) * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * t);
            buffer.setSample (ch, i, static_cast<float> (0.6 * burst + noise));
        }
    }
    return buffer;
}

// At the default of 32 bits JUCE writes float samples, so the renderer reads exactly the values in
// the buffer. The bit-for-bit tests depend on this, as they hand the same buffer to driveDirectly.
// With 16 bits the file holds rounded values and only suits comparisons between files.
void writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double rate, int bits = 32)
{
    // A FileOutputStream opens an existing file at its end, so without this a second write would
    // add to the first.
    target.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (target);
    ASSERT_TRUE (stream->openedOk());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, static_cast<unsigned int> (audio.getNumChannels()), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer owns the stream from here. The release comes after the null check because a
    // failed createWriterFor leaves the stream with its caller. The WAV header is completed when
    // the writer is destroyed at the end of the function.
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

struct AudioFile
{
    juce::AudioBuffer<float> samples;
    double rate = 0.0;
    int bits = 0;
    bool floating = false;
    juce::String formatName;
};

// Empty when no registered format can open the file. Samples come back as floats whatever the file
// holds, so the stored depth and type are kept separately.
std::optional<AudioFile> readAudio (const juce::File& source)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));
    if (reader == nullptr)
        return std::nullopt;
    AudioFile result;
    result.rate = reader->sampleRate;
    result.bits = static_cast<int> (reader->bitsPerSample);
    result.floating = reader->usesFloatingPointData;
    result.formatName = reader->getFormatName();
    result.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&result.samples, 0, static_cast<int> (reader->lengthInSamples), 0, true, true);
    return result;
}

// Bit-for-bit equality, reporting the first difference.
::testing::AssertionResult sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return ::testing::AssertionFailure() << "shape " << a.getNumChannels() << "x" << a.getNumSamples() << " vs "
                                             << b.getNumChannels() << "x" << b.getNumSamples();
    // memcmp compares the stored bits, which is stricter than ==: 0.0 and -0.0 differ here, while
    // two equal NaN patterns agree and do not fail the test.
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp (a.getReadPointer (ch) + i, b.getReadPointer (ch) + i, sizeof (float)) != 0)
                return ::testing::AssertionFailure() << "channel " << ch << " sample " << i << ": "
                                                     << a.getSample (ch, i) << " vs " << b.getSample (ch, i);
    return ::testing::AssertionSuccess();
}

// Walks frame by frame with the channels inside, so the result is the earliest frame that differs
// in any channel. Only the part both buffers have is compared; -1 means no difference there, even
// if the lengths are not the same.
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    const int n = std::min (a.getNumSamples(), b.getNumSamples());
    for (int i = 0; i < n; ++i)
        for (int ch = 0; ch < std::min (a.getNumChannels(), b.getNumChannels()); ++ch)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return i;
    return -1;
}

//==============================================================================
// The processor driven directly, as a host drives it

struct TempoHead : juce::AudioPlayHead
{
    // Only the tempo, the signature and the playing flag are filled in; the position in samples or
    // beats is left unset. Every block gets the same answer, as nothing changes the fields during
    // a drive.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature{numerator, denominator});
        info.setIsPlaying (true);
        return info;
    }
    double bpm = 120.0;
    int numerator = 4, denominator = 4;
};

// What driveDirectly needs to repeat one render. The defaults for block length, tempo and
// signature must equal the renderer's own, because tests such as the format ones give neither side
// those values and still expect identical samples. The int in settings is a parameter index; the
// settings are applied in order, after the state.
struct HostSequence
{
    double rate = 48000.0;
    int outputs = 2;
    int block = 512;
    int tailFrames = 0;
    juce::MemoryBlock state;
    std::vector<std::pair<int, float>> settings;
    double bpm = 120.0;
    int numerator = 4, denominator = 4;
    std::vector<std::pair<int, juce::MidiMessage>> midi; // (sample, message)
};

struct DirectResult
{
    juce::AudioBuffer<float> output;
    juce::MemoryBlock state;
};

// Returns the whole output, tail included, and the state as it stands after the last block, so a
// change made by a MIDI controller is in it. The order of the calls matters for equality with the
// renderer: a parameter set before the state, for instance, could be overwritten by it.
DirectResult driveDirectly (const juce::AudioBuffer<float>& input, const HostSequence& s)
{
    VovadarIzadAudioProcessor processor;
    const int ins = input.getNumChannels();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (ins == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (s.outputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    // EXPECT and not ASSERT: GoogleTest's ASSERT macros return without a value, which a function
    // with a result cannot do.
    EXPECT_TRUE (processor.setBusesLayout (layout));
    // A direct call of prepareToPlay does not record the rate and block length in JUCE's base
    // class; this call does, so getSampleRate and getBlockSize already answer correctly inside it.
    processor.setRateAndBufferSizeDetails (s.rate, s.block);
    processor.prepareToPlay (s.rate, s.block);
    // An empty block means that no state was given, and the processor keeps the values it was
    // built with.
    if (s.state.getSize() > 0)
        processor.setStateInformation (s.state.getData(), static_cast<int> (s.state.getSize()));
    for (const auto& [index, value] : s.settings)
        processor.setParameter (index, value);
    TempoHead head;
    head.bpm = s.bpm;
    head.numerator = s.numerator;
    head.denominator = s.denominator;
    processor.setPlayHead (&head);

    const int total = input.getNumSamples() + s.tailFrames;
    // processBlock works in place: inputs and outputs share the channels, so the buffer needs the
    // larger count. With mono in and stereo out, channel 1 goes in silent and comes out as the
    // right output.
    const int channels = std::max (ins, s.outputs);
    juce::AudioBuffer<float> io (channels, total);
    io.clear();
    for (int ch = 0; ch < ins; ++ch)
        io.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());

    // The last block holds what is left: 12000 frames in blocks of 512 make 23 full ones and one
    // of 224.
    for (int start = 0; start < total; start += s.block)
    {
        const int n = std::min (s.block, total - start);
        juce::MidiBuffer midi;
        // An event goes into the one block that spans its time, with its position counted from the
        // block's start: sample 9000 in blocks of 512 lies in the block from 8704, at 296.
        for (const auto& [sample, message] : s.midi)
            if (sample >= start && sample < start + n)
                midi.addEvent (message, sample - start);
        // The view refers to io without copying, so the processor's output lands in io at the
        // right place. For a single channel the second pointer is null and is not used, as the
        // view is told of one channel.
        float* pointers[2] = {io.getWritePointer (0, start), channels > 1 ? io.getWritePointer (1, start) : nullptr};
        juce::AudioBuffer<float> view (pointers, channels, n);
        processor.processBlock (view, midi);
    }
    // head is declared after the processor and so destroyed before it; the processor must not be
    // left pointing to it.
    processor.setPlayHead (nullptr);

    DirectResult result;
    result.output.setSize (s.outputs, total);
    for (int ch = 0; ch < s.outputs; ++ch)
        result.output.copyFrom (ch, 0, io, ch, 0, total);
    processor.getStateInformation (result.state);
    return result;
}

// The host bytes of a state document: tag, little-endian text length, text, zero byte.
juce::MemoryBlock envelope (const std::string& xml)
{
    // JUCE's stream writes integers low byte first. The length counts the text without its closing
    // zero byte: 13 characters of XML give 4 + 4 + 13 + 1 = 22 bytes.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (xml.size()));
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

void writeBytes (const juce::File& target, const juce::MemoryBlock& bytes)
{
    ASSERT_TRUE (target.replaceWithData (bytes.getData(), bytes.getSize()));
}

// A WAVE_FORMAT_EXTENSIBLE header declaring `channels` 16-bit channels with an empty speaker mask,
// and a few bytes of data.
juce::MemoryBlock extensibleWav (int channels)
{
    // The format fields go to a stream of their own because their length has to be written in
    // front of them. It comes to 40 bytes: 18 up to and including the extension size, and the 22
    // it announces (2 of valid bits, 4 of mask and the 16 of the array).
    juce::MemoryOutputStream fmt;
    fmt.writeShort (static_cast<short> (0xfffe));
    fmt.writeShort (static_cast<short> (channels));
    fmt.writeInt (48000);
    // Bytes a second and, next, bytes a frame, both following from 16-bit samples: 300 channels
    // give 600 bytes a frame and 28800000 a second.
    fmt.writeInt (48000 * 2 * channels);
    fmt.writeShort (static_cast<short> (2 * channels));
    fmt.writeShort (16);
    fmt.writeShort (22); // extension size
    fmt.writeShort (16); // valid bits
    fmt.writeInt (0);    // speaker mask
    const char pcm[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, static_cast<char> (0x80), 0, 0, static_cast<char> (0xaa), 0, 0x38, static_cast<char> (0x9b), 0x71};
    fmt.write (pcm, sizeof (pcm));

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // Counts all that follows this field: WAVE (4), the format chunk (8 + 40) and the data chunk
    // (8 + 16), 76 bytes in all.
    out.writeInt (static_cast<int> (4 + 8 + fmt.getDataSize() + 8 + 16));
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt (static_cast<int> (fmt.getDataSize()));
    out << fmt.getMemoryBlock();
    out.write ("data", 4);
    out.writeInt (16);
    for (int i = 0; i < 16; ++i)
        out.writeByte (0);
    return out.getMemoryBlock();
}

// A 16-bit mono AIFF of `frames` frames with a marker chunk ("MARK") inserted before its other
// chunks: `declared` markers, followed by `held` markers of 8 bytes (id, position, empty name).
juce::MemoryBlock aiffWithMarkers (int declared, int held)
{
    juce::MemoryBlock plain;
    {
        // The writer takes the raw stream over and deletes it. Only then are the header's lengths
        // and the size of the memory block final, which is why the writer lives in a scope that
        // ends before the block is read.
        auto* stream = new juce::MemoryOutputStream (plain, false);
        juce::AiffAudioFormat aiff;
        std::unique_ptr<juce::AudioFormatWriter> writer (aiff.createWriterFor (stream, 48000.0, 1, 16, {}, 0));
        const auto audio = testSignal (1, 2000, 48000.0);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    juce::MemoryOutputStream marks;
    // The count is written as claimed, not as held. With 65535 declared and 1 held the chunk has 2
    // + 8 = 10 bytes.
    marks.writeShortBigEndian (static_cast<short> (declared));
    for (int i = 0; i < held; ++i)
    {
        marks.writeShortBigEndian (static_cast<short> (i + 1)); // id
        marks.writeIntBigEndian (i * 100);                      // position
        marks.writeShort (0);                                   // empty name and its pad byte
    }
    const auto* bytes = static_cast<const char*> (plain.getData());
    juce::MemoryOutputStream out;
    out.write (bytes, 4); // FORM
    // The old length (the file less 8 bytes) grows by the new chunk: 8 of header and 2 + 8 x held
    // of content. That content is even in length, so the chunk needs no pad byte.
    out.writeIntBigEndian (static_cast<int> (plain.getSize() - 8 + 8 + marks.getDataSize()));
    out.write (bytes + 8, 4); // AIFF
    out.write ("MARK", 4);
    out.writeIntBigEndian (static_cast<int> (marks.getDataSize()));
    out << marks.getMemoryBlock();
    out.write (bytes + 12, plain.getSize() - 12);
    return out.getMemoryBlock();
}

//==============================================================================
// The render equals the processor driven directly, bit for bit, in every layout

struct MatchCase
{
    // Becomes part of the test's name, so it must have no spaces or punctuation and be unique in
    // its table.
    const char* name;
    int inputChannels;
    bool monoOut;
    double rate;
    int block;
    double tail;
    std::vector<std::pair<std::string, float>> settings;
    // Placed last with defaults, so a case gives them only when it needs another tempo or
    // signature.
    double bpm = 120.0;
    int numerator = 4, denominator = 4;
};

// Test names from the table's name column.
struct CaseNameGenerator
{
    template <typename Case> std::string operator() (const ::testing::TestParamInfo<Case>& testCase) const
    {
        return testCase.param.name;
    }
};
const CaseNameGenerator caseName;

// Ignores letter case and gives -1 for a name that is not in the table. The position is the
// processor's parameter index, as driveDirectly uses it.
int indexOf (const std::string& name)
{
    for (int i = 0; i < quillon::parameters::count; ++i)
        if (juce::String (quillon::parameters::names[i]).equalsIgnoreCase (juce::String (name)))
            return i;
    return -1;
}

class RenderMatchesProcessor : public RenderTest, public ::testing::WithParamInterface<MatchCase>
{
};

TEST_P (RenderMatchesProcessor, BitForBit)
{
    const MatchCase& c = GetParam();
    // A quarter of a second, 12000 frames at 48 kHz. The arguments and the direct sequence are
    // built side by side from the same case, so a setting added to one has to be added to the
    // other.
    const auto input = testSignal (c.inputChannels, static_cast<int> (0.25 * c.rate), c.rate);
    writeWav (file ("in.wav"), input, c.rate);

    std::vector<std::string> args{"--block",
                                  std::to_string (c.block),
                                  "--tail",
                                  juce::String (c.tail).toStdString(),
                                  "--bpm",
                                  juce::String (c.bpm).toStdString(),
                                  "--time-signature",
                                  std::to_string (c.numerator) + "/" + std::to_string (c.denominator)};
    HostSequence sequence;
    sequence.rate = c.rate;
    sequence.outputs = c.monoOut ? 1 : 2;
    sequence.block = c.block;
    // Rounded to the nearest frame: 0.25 s at 44100 Hz is 11025 frames, and a product that falls a
    // hair short of a whole number loses none.
    sequence.tailFrames = static_cast<int> (std::llround (c.tail * c.rate));
    sequence.bpm = c.bpm;
    sequence.numerator = c.numerator;
    sequence.denominator = c.denominator;
    for (const auto& [name, value] : c.settings)
    {
        args.push_back ("--set");
        // The renderer gets the value as text, the processor as a float. The samples match only if
        // the text reads back as the same float.
        args.push_back (name + "=" + juce::String (value).toStdString());
        sequence.settings.emplace_back (indexOf (name), value);
    }
    if (c.monoOut)
        args.push_back ("--mono-out");
    args.push_back ("in.wav");
    args.push_back ("out.wav");

    const auto result = run (args);
    ASSERT_EQ (result.status, 0) << result.err;
    // A block longer than the processor takes is not an error: the render succeeds with a note on
    // standard error. The direct drive still passes the long blocks, in that case one of 20000
    // frames and one of 1600, and the samples must be the same.
    if (c.block <= VovadarIzadAudioProcessor::maxBlockSize)
        EXPECT_EQ (result.err, "");
    else
        EXPECT_NE (result.err.find ("16384"), std::string::npos) << "a note on the block length";

    const auto rendered = readAudio (file ("out.wav"));
    ASSERT_TRUE (rendered.has_value());
    EXPECT_EQ (rendered->rate, c.rate);
    EXPECT_TRUE (rendered->floating);
    EXPECT_EQ (rendered->bits, 32);
    EXPECT_EQ (rendered->samples.getNumSamples(), input.getNumSamples() + sequence.tailFrames);
    EXPECT_TRUE (sameAudio (rendered->samples, driveDirectly (input, sequence).output));
}

// All cases but the one with one-sample blocks end in a block shorter than the rest; 22050 frames
// in blocks of 100, for instance, leave 50. Fields are given by position, so a new field belongs
// at the end of MatchCase.
INSTANTIATE_TEST_SUITE_P (
    Layouts, RenderMatchesProcessor,
    ::testing::Values (
        MatchCase{"StereoInStereoOut",
                  2,
                  false,
                  48000.0,
                  512,
                  0.3,
                  {{"DelayTime", 0.2f}, {"DelayFeedback", 0.7f}, {"PingPong", 0.5f}}},
        MatchCase{"MonoInStereoOut",
                  1,
                  false,
                  44100.0,
                  100,
                  0.25,
                  {{"Balance", 0.2f}, {"HighCut", 0.6f}, {"LowCut", 0.3f}, {"DryWet", 0.8f}}},
        MatchCase{"MonoInMonoOutOneSampleBlocks",
                  1,
                  true,
                  32000.0,
                  1,
                  0.1,
                  {{"Mode", 0.0f}, {"DelayTime", 0.5f}, {"DelayFeedback", 0.9f}}},
        MatchCase{"SyncInSixEight", 2, false, 48000.0, 333, 0.5, {{"Mode", 1.0f}, {"DelayTime", 0.5f}}, 90.0, 6, 8},
        MatchCase{"BlocksLongerThanTheProcessorTakes", 2, false, 48000.0, 20000, 0.2, {{"DryWet", 1.0f}}},
        MatchCase{"GainAndLimit", 2, false, 96000.0, 4096, 0.05, {{"Gain", 1.0f}, {"DryWet", 0.0f}}}),
    caseName);

TEST_F (RenderTest, SyncFollowsThePlayHeadTempoAndSignature)
{
    // The same render compared with the processor at the tempo asked for and at the default one:
    // only the first matches, so the tempo and signature did reach Sync mode.
    const double rate = 48000.0;
    const auto input = testSignal (2, 24000, rate);
    writeWav (file ("in.wav"), input, rate);
    const auto result = run ({"--set", "Mode=1", "--set", "DelayTime=0.25", "--set", "DryWet=1", "--bpm", "150",
                              "--time-signature", "3/2", "--tail", "0.5", "in.wav", "out.wav"});
    ASSERT_EQ (result.status, 0) << result.err;
    const auto rendered = readAudio (file ("out.wav"));
    ASSERT_TRUE (rendered.has_value());

    // The settings go by index: 2 is Mode, 0 is DelayTime and 7 is DryWet, in the order that
    // --list-parameters shows. The tail of 24000 frames is the 0.5 s of the command line at 48
    // kHz.
    HostSequence asked;
    asked.tailFrames = 24000;
    asked.settings = {{2, 1.0f}, {0, 0.25f}, {7, 1.0f}};
    asked.bpm = 150.0;
    asked.numerator = 3;
    asked.denominator = 2;
    EXPECT_TRUE (sameAudio (rendered->samples, driveDirectly (input, asked).output));

    HostSequence defaults = asked;
    defaults.bpm = 120.0;
    defaults.numerator = 4;
    defaults.denominator = 4;
    EXPECT_FALSE (sameAudio (rendered->samples, driveDirectly (input, defaults).output));
}

//==============================================================================
// Layouts from the input

struct LayoutCase
{
    const char* name;
    int inputChannels;
    bool monoOut;
    // 0 for a render, 1 for an input file that cannot be used, 2 for a command line that does not
    // fit.
    int status;
    int outputChannels; // when status is 0
};

class RenderLayouts : public RenderTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P (RenderLayouts, ChannelsFollowTheInput)
{
    const LayoutCase& c = GetParam();
    writeWav (file ("in.wav"), testSignal (c.inputChannels, 4800, 48000.0), 48000.0);
    std::vector<std::string> args{"--tail", "0", "in.wav", "out.wav"};
    if (c.monoOut)
        args.insert (args.begin(), "--mono-out");
    const auto result = run (args);
    EXPECT_EQ (result.status, c.status) << result.err;
    // A refusal has to name the input and leave no output; the channel count is looked at only
    // after a render.
    if (c.status == 0)
    {
        const auto rendered = readAudio (file ("out.wav"));
        ASSERT_TRUE (rendered.has_value());
        EXPECT_EQ (rendered->samples.getNumChannels(), c.outputChannels);
    }
    else
    {
        EXPECT_FALSE (file ("out.wav").exists());
        EXPECT_NE (result.err.find ("in.wav"), std::string::npos) << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P (Inputs, RenderLayouts,
                          ::testing::Values (LayoutCase{"MonoGivesStereo", 1, false, 0, 2},
                                             LayoutCase{"StereoGivesStereo", 2, false, 0, 2},
                                             LayoutCase{"MonoOutGivesMono", 1, true, 0, 1},
                                             LayoutCase{"StereoRefusesMonoOut", 2, true, 2, 0},
                                             LayoutCase{"ThreeChannelsRefused", 3, false, 1, 0}),
                          caseName);

//==============================================================================
// Output formats and sample formats

struct FormatCase
{
    const char* name;
    const char* output;
    std::vector<std::string> bits;
    const char* formatName;
    // 0 marks a lossy format, which is compared by its error and not sample by sample.
    int expectedBits;
    bool floating;
};

class RenderFormats : public RenderTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P (RenderFormats, WritesTheFormatOfTheExtension)
{
    const FormatCase& c = GetParam();
    const double rate = 44100.0;
    const auto input = testSignal (2, 8820, rate);
    writeWav (file ("in.wav"), input, rate);

    std::vector<std::string> args = c.bits;
    for (const char* a : {"--tail", "0.1", "in.wav", c.output})
        args.push_back (a);
    const auto result = run (args);
    ASSERT_EQ (result.status, 0) << result.err;

    const auto rendered = readAudio (file (c.output));
    ASSERT_TRUE (rendered.has_value());
    // The name comes from the reader that accepted the file, so it shows what was really written
    // and not only what the extension says.
    EXPECT_EQ (rendered->formatName, juce::String (c.formatName));
    EXPECT_EQ (rendered->rate, rate);
    ASSERT_EQ (rendered->samples.getNumChannels(), 2);

    HostSequence sequence;
    sequence.rate = rate;
    sequence.tailFrames = 4410;
    const auto expected = driveDirectly (input, sequence).output;

    if (c.expectedBits == 0)
    {
        // Lossy: the right length region and the same music, within the codec's error.
        ASSERT_GE (rendered->samples.getNumSamples(), expected.getNumSamples() - 2048);
        // Both sums run over the two channels, and over the frames both buffers have, since the
        // codec's length may differ a little. An error of 0.01 of the energy is -20 dB.
        double error = 0.0, energy = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < std::min (expected.getNumSamples(), rendered->samples.getNumSamples()); ++i)
            {
                const double e = static_cast<double> (expected.getSample (ch, i));
                error += std::pow (static_cast<double> (rendered->samples.getSample (ch, i)) - e, 2.0);
                energy += e * e;
            }
        EXPECT_LT (error, energy * 0.01); // better than -20 dB
        return;
    }

    EXPECT_EQ (rendered->bits, c.expectedBits);
    EXPECT_EQ (rendered->floating, c.floating);
    ASSERT_EQ (rendered->samples.getNumSamples(), expected.getNumSamples());
    // Within two steps of the integer format (its rounding, and the slightly different scales that
    // writing and reading use); float is exact.
    const float step = c.floating ? 0.0f : std::ldexp (2.0f, 1 - c.expectedBits);
    // For 16 bits the step is 2 x 2^-15 = 2^-14, about 0.00006. ASSERT ends the test at the first
    // sample outside it, which keeps one wrong file from printing thousands of failures.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_LE (std::fabs (rendered->samples.getSample (ch, i) - expected.getSample (ch, i)), step)
                << "channel " << ch << " sample " << i;
}

// Beside the formats and depths the table covers an extension in capitals (out.WAV) and the joined
// spelling --bits=16.
INSTANTIATE_TEST_SUITE_P (Extensions, RenderFormats,
                          ::testing::Values (FormatCase{"WavDefaultFloat", "out.wav", {}, "WAV file", 32, true},
                                             FormatCase{"Wav24", "out.wav", {"--bits", "24"}, "WAV file", 24, false},
                                             FormatCase{"Wav16", "out.WAV", {"--bits", "16"}, "WAV file", 16, false},
                                             FormatCase{"AiffDefault24", "out.aiff", {}, "AIFF file", 24, false},
                                             FormatCase{"Aif16", "out.aif", {"--bits=16"}, "AIFF file", 16, false},
                                             FormatCase{"FlacDefault24", "out.flac", {}, "FLAC file", 24, false},
                                             FormatCase{"Flac16", "out.flac", {"--bits", "16"}, "FLAC file", 16, false},
                                             FormatCase{"OggVorbis", "out.ogg", {}, "Ogg-Vorbis file", 0, false}),
                          caseName);

//==============================================================================
// Length: the input, plus the tail asked for or the echo's own

TEST_F (RenderTest, ExplicitTailAddsExactlyThatManyFrames)
{
    const double rate = 44100.0;
    writeWav (file ("in.wav"), testSignal (1, 10000, rate), rate);
    for (const auto& [tail, frames] :
         {std::pair<const char*, int>{"0", 10000}, {"0.5", 10000 + 22050}, {"1e-3", 10000 + 44}})
    {
        // The tail comes out in whole frames: 1e-3 s is 44.1 frames and gives 44. Each render
        // replaces out.wav, and the third is shorter than the second, so leftovers of the earlier
        // file would show in the length.
        const auto result = run ({"--tail", tail, "in.wav", "out.wav"});
        ASSERT_EQ (result.status, 0) << result.err;
        const auto rendered = readAudio (file ("out.wav"));
        ASSERT_TRUE (rendered.has_value());
        EXPECT_EQ (rendered->samples.getNumSamples(), frames) << "--tail " << tail;
    }
}

// Searches from the end and returns the first frame met in which any channel reaches -96 dB, a
// level of about 0.0000158; -1 if there is none.
int lastAudible (const juce::AudioBuffer<float>& audio)
{
    const float level = std::pow (10.0f, -96.0f / 20.0f);
    for (int i = audio.getNumSamples(); --i >= 0;)
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            if (std::fabs (audio.getSample (ch, i)) >= level)
                return i;
    return -1;
}

TEST_F (RenderTest, DefaultTailEndsWhereTheEchoFallsBelowMinus96Decibels)
{
    // A decaying echo (feedback 0.6 x 1.1, Short mode) after half a second of input, in which the
    // smoothed feedback and mix have settled; rendered directly for long enough, the file ends right
    // after the last sample at or above -96 dB.
    const double rate = 16000.0;
    const auto input = testSignal (1, 8000, rate);
    writeWav (file ("in.wav"), input, rate);
    const auto result = run ({"--set", "Mode=0", "--set", "DelayTime=1", "--set", "DelayFeedback=0.6", "--set",
                              "DryWet=1", "in.wav", "out.wav"});
    ASSERT_EQ (result.status, 0) << result.err;
    const auto rendered = readAudio (file ("out.wav"));
    ASSERT_TRUE (rendered.has_value());

    HostSequence sequence;
    sequence.rate = rate;
    sequence.tailFrames = static_cast<int> (10 * rate);
    sequence.settings = {{2, 0.0f}, {0, 1.0f}, {1, 0.6f}, {7, 1.0f}};
    const auto direct = driveDirectly (input, sequence).output;
    const int last = lastAudible (direct);
    // Guards the test itself: the last audible frame has to lie more than 0.1 s after the input,
    // or there would be no echo tail to measure, and more than a second before the end of the
    // direct render, or the echo might have been cut off and not have died.
    ASSERT_GT (last, 8000 + 1600);
    ASSERT_LT (last, direct.getNumSamples() - 16000) << "the echo should have died within the direct render";
    ASSERT_EQ (rendered->samples.getNumSamples(), last + 1);
    // sameAudio refuses buffers of different length, so the direct render is cut to the frames the
    // file should have.
    juce::AudioBuffer<float> head (2, last + 1);
    for (int ch = 0; ch < 2; ++ch)
        head.copyFrom (ch, 0, direct, ch, 0, last + 1);
    EXPECT_TRUE (sameAudio (rendered->samples, head));
}

TEST_F (RenderTest, DefaultTailStopsAtThirtySecondsWhenTheEchoNeverDies)
{
    // Feedback 1 gives a loop gain of 1.1: the echo sustains at the limit forever.
    const double rate = 8000.0;
    writeWav (file ("in.wav"), testSignal (1, 4000, rate), rate);
    // 4000 frames of input and the limit of 30 x 8000 make 244000 frames. Without a limit this
    // render would have no end.
    const auto result = run ({"--set", "DelayFeedback=1", "--set", "Mode=0", "in.wav", "out.wav"});
    ASSERT_EQ (result.status, 0) << result.err;
    const auto rendered = readAudio (file ("out.wav"));
    ASSERT_TRUE (rendered.has_value());
    EXPECT_EQ (rendered->samples.getNumSamples(), 4000 + 30 * 8000);
}

TEST_F (RenderTest, DefaultTailOfSilenceIsNothing)
{
    // No frame of the input reaches the level at which the tail ends, yet all 3000 must be
    // written: only the tail is trimmed, not the input.
    juce::AudioBuffer<float> silence (2, 3000);
    silence.clear();
    writeWav (file ("in.wav"), silence, 48000.0);
    const auto result = run ({"in.wav", "out.wav"});
    ASSERT_EQ (result.status, 0) << result.err;
    const auto rendered = readAudio (file ("out.wav"));
    ASSERT_TRUE (rendered.has_value());
    EXPECT_EQ (rendered->samples.getNumSamples(), 3000);
}

//==============================================================================
// Parameters: names, order, listing

struct ListedParameter
{
    int index;
    std::string name, defaultValue, value, text;
};

// Splits each row at white space, so it expects every field to be a single word; a value text with
// a space would lose its rest. The first line holds the headings and is dropped.
std::vector<ListedParameter> parseListing (const std::string& out)
{
    std::vector<ListedParameter> rows;
    std::istringstream lines (out);
    std::string line;
    std::getline (lines, line); // heading
    while (std::getline (lines, line))
    {
        std::istringstream fields (line);
        ListedParameter row;
        fields >> row.index >> row.name >> row.defaultValue >> row.value >> row.text;
        rows.push_back (row);
    }
    return rows;
}

TEST_F (RenderTest, ListParametersShowsTheValuesAfterStateAndSettings)
{
    // The state sets DryWet and Gain; the settings then override DryWet and switch Mode to Long.
    ASSERT_TRUE (file ("preset.xml").replaceWithText ("<Root><DryWet>0.75</DryWet><Gain>0.8</Gain></Root>"));
    const auto result =
        run ({"--state", "preset.xml", "--set", "drywet=0.25", "--set", "MODE=0.66", "--list-parameters"});
    ASSERT_EQ (result.status, 0) << result.err;
    const auto rows = parseListing (result.out);
    ASSERT_EQ (rows.size(), 9u) << result.out;

    // This order is fixed: other tests set parameters by these positions, and the listed index
    // must match the row.
    const char* names[] = {"DelayTime", "DelayFeedback", "Mode",   "Balance", "PingPong",
                           "HighCut",   "LowCut",        "DryWet", "Gain"};
    const char* defaults[] = {"0", "0.5", "0.33", "0.5", "0", "0", "0", "0.5", "0.9"};
    // DryWet shows 0.25 from --set over the state's 0.75, and Gain keeps the state's 0.8 because
    // no setting names it.
    const char* values[] = {"0", "0.5", "0.66", "0.5", "0", "0", "0", "0.25", "0.8"};
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ (rows[static_cast<size_t> (i)].index, i);
        EXPECT_EQ (rows[static_cast<size_t> (i)].name, names[i]);
        EXPECT_EQ (rows[static_cast<size_t> (i)].defaultValue, defaults[i]) << names[i];
        EXPECT_EQ (rows[static_cast<size_t> (i)].value, values[i]) << names[i];
        EXPECT_EQ (rows[static_cast<size_t> (i)].text, values[i]) << names[i];
    }
}

TEST_F (RenderTest, SettingsApplyInTheOrderGiven)
{
    const auto result = run ({"--set", "Gain=0.1", "--set", "gain=0.7", "--set", "PingPong=1", "--set",
                              "pingpong=0.125", "--list-parameters"});
    ASSERT_EQ (result.status, 0) << result.err;
    const auto rows = parseListing (result.out);
    ASSERT_EQ (rows.size(), 9u);
    // Row 8 is Gain and row 4 is PingPong; in both the later of the two settings must win, though
    // spelled differently.
    EXPECT_EQ (rows[8].value, "0.7");
    EXPECT_EQ (rows[4].value, "0.125");
}

TEST_F (RenderTest, NamesMatchInAnyLetterCase)
{
    const double rate = 48000.0;
    writeWav (file ("in.wav"), testSignal (2, 4800, rate), rate);
    // The reference for the three other spellings. A name that was accepted but not applied would
    // leave the default mix and so give different samples.
    ASSERT_EQ (run ({"--set", "DryWet=0.9", "--tail", "0.1", "in.wav", "a.wav"}).status, 0);
    for (const char* spelling : {"drywet", "DRYWET", "dRyWeT"})
    {
        const auto result = run ({"--set", std::string (spelling) + "=0.9", "--tail", "0.1", "in.wav", "b.wav"});
        ASSERT_EQ (result.status, 0) << result.err;
        EXPECT_TRUE (sameAudio (readAudio (file ("a.wav"))->samples, readAudio (file ("b.wav"))->samples)) << spelling;
    }
}

//==============================================================================
// Saved state in and out

TEST_F (RenderTest, SaveStateWritesExactlyWhatTheProcessorReturns)
{
    const double rate = 48000.0;
    const auto input = testSignal (2, 4800, rate);
    writeWav (file ("in.wav"), input, rate);
    // Holds more than parameters: a controller binding, a MIDI channel and idxGUI have to come out
    // as the processor itself writes them.
    const std::string xml = "<Root><DelayTime>0.3</DelayTime><midiMapGain>11</midiMapGain>"
                            "<idxMidiChannel>3</idxMidiChannel><idxGUI>1</idxGUI></Root>";
    writeBytes (file ("preset.bin"), envelope (xml));
    // The value has more digits than a float keeps, so the renderer's reading of the text must
    // round to the same float as the literal 0.123456789f below, or the saved bytes could differ.
    const auto result = run ({"--state", "preset.bin", "--set", "HighCut=0.123456789", "--tail", "0.05", "--save-state",
                              "after.bin", "in.wav", "out.wav"});
    ASSERT_EQ (result.status, 0) << result.err;

    HostSequence sequence;
    sequence.tailFrames = 2400;
    sequence.state = envelope (xml);
    sequence.settings = {{5, 0.123456789f}};
    const auto direct = driveDirectly (input, sequence);
    juce::MemoryBlock saved;
    ASSERT_TRUE (file ("after.bin").loadFileAsData (saved));
    EXPECT_EQ (saved, direct.state);
    EXPECT_TRUE (sameAudio (readAudio (file ("out.wav"))->samples, direct.output));
}

TEST_F (RenderTest, StateRoundTripsThroughAFile)
{
    // Saved without rendering, then loaded: every value comes back.
    const auto save =
        run ({"--set", "DelayTime=0.4", "--set", "Balance=0.1", "--set", "LowCut=0.75", "--save-state", "s.bin"});
    ASSERT_EQ (save.status, 0) << save.err;
    // A new process, so the values can have come only from the file.
    const auto load = run ({"--state", "s.bin", "--list-parameters"});
    ASSERT_EQ (load.status, 0) << load.err;
    const auto rows = parseListing (load.out);
    ASSERT_EQ (rows.size(), 9u);
    EXPECT_EQ (rows[0].value, "0.4");
    EXPECT_EQ (rows[3].value, "0.1");
    EXPECT_EQ (rows[6].value, "0.75");

    // Loading and saving again must change nothing, down to the byte; a value that drifted a
    // little with each save would fail here.
    const auto again = run ({"--state", "s.bin", "--save-state", "t.bin"});
    ASSERT_EQ (again.status, 0) << again.err;
    juce::MemoryBlock first, second;
    file ("s.bin").loadFileAsData (first);
    file ("t.bin").loadFileAsData (second);
    EXPECT_EQ (first, second);
}

TEST_F (RenderTest, BareXmlAndEnvelopeLoadAlike)
{
    const double rate = 48000.0;
    writeWav (file ("in.wav"), testSignal (1, 4800, rate), rate);
    const std::string xml = "<?xml version=\"1.0\"?>\n<Root>\n  <Mode>0</Mode>\n  <DelayTime>0.7</DelayTime>\n"
                            "  <DelayFeedback>0.8</DelayFeedback>\n</Root>\n";
    // The same text once as it is and once in the host's envelope; the declaration and the line
    // breaks have to be accepted in both.
    writeBytes (file ("p.xml"), juce::MemoryBlock (xml.data(), xml.size()));
    writeBytes (file ("p.bin"), envelope (xml));
    ASSERT_EQ (run ({"--state", "p.xml", "--tail", "0.2", "in.wav", "a.wav"}).status, 0);
    ASSERT_EQ (run ({"--state", "p.bin", "--tail", "0.2", "in.wav", "b.wav"}).status, 0);
    // Rendered without a state as a control: two files that both ignored the state would also be
    // equal.
    ASSERT_EQ (run ({"--tail", "0.2", "in.wav", "c.wav"}).status, 0);
    const auto a = readAudio (file ("a.wav"))->samples;
    EXPECT_TRUE (sameAudio (a, readAudio (file ("b.wav"))->samples));
    EXPECT_FALSE (sameAudio (a, readAudio (file ("c.wav"))->samples)) << "the state should change the sound";
}

//==============================================================================
// MIDI: events in the block that contains their time

void writeMidi (const juce::File& target, int ticksPerQuarter, const std::vector<juce::MidiMessage>& events)
{
    // Event times are ticks, set by at(). The sequence sorts by time as events are added, so they
    // may be passed in any order.
    juce::MidiMessageSequence track;
    for (const auto& e : events)
        track.addEvent (e);
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (track);
    target.deleteFile();
    juce::FileOutputStream out (target);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (midi.writeTo (out));
}

// Works on its own copy of the message, so a temporary can be passed and returned with its time
// set, in ticks.
juce::MidiMessage at (juce::MidiMessage m, double tick)
{
    m.setTimeStamp (tick);
    return m;
}

// A standard MIDI file of one track, byte by byte: the header with the given time division, then
// the track's bytes (delta times included) as given.
juce::MemoryBlock rawMidi (int division, const void* track, size_t size)
{
    // The header's 6 bytes are format 0, one track and the division; MIDI files store numbers high
    // byte first. The caller's bytes have to include the end-of-track event: nothing is added or
    // checked, which is how the tests get files with a division of zero.
    juce::MemoryOutputStream out;
    out.write ("MThd", 4);
    out.writeIntBigEndian (6);
    out.writeShortBigEndian (0);
    out.writeShortBigEndian (1);
    out.writeShortBigEndian (static_cast<short> (division));
    out.write ("MTrk", 4);
    out.writeIntBigEndian (static_cast<int> (size));
    out.write (track, size);
    return out.getMemoryBlock();
}

struct MidiCase
{
    const char* name;
    int block;
    // The largest multiple of the block length not above 9000: 17 x 512 = 8704, 20 x 450 = 9000,
    // and 0 for 9001.
    int blockStart; // the block holding sample 9000
};

class RenderMidi : public RenderTest, public ::testing::WithParamInterface<MidiCase>
{
};

TEST_P (RenderMidi, ControllerReachesTheBlockOfItsTime)
{
    // 96 ticks per quarter; 100 bpm for the first quarter (0.6 s), then 200 bpm (0.3 s a quarter):
    // tick 192 falls at 0.9 s, sample 9000 at 10 kHz. Controller 7 is bound to DryWet by the state.
    const MidiCase& c = GetParam();
    const double rate = 10000.0;
    const auto input = testSignal (2, 12000, rate);
    writeWav (file ("in.wav"), input, rate);
    writeMidi (file ("cc.mid"), 96,
               {at (juce::MidiMessage::tempoMetaEvent (600000), 0), at (juce::MidiMessage::tempoMetaEvent (300000), 96),
                at (juce::MidiMessage::controllerEvent (1, 7, 127), 192),
                at (juce::MidiMessage::noteOn (1, 60, 0.5f), 192)});
    const std::string xml = "<Root><midiMapDryWet>7</midiMapDryWet><DelayTime>0.05</DelayTime></Root>";
    writeBytes (file ("bind.xml"), juce::MemoryBlock (xml.data(), xml.size()));

    const auto result = run ({"--state", "bind.xml", "--midi", "cc.mid", "--block", std::to_string (c.block), "--tail",
                              "0", "--save-state", "after.bin", "in.wav", "out.wav"});
    ASSERT_EQ (result.status, 0) << result.err;
    const auto rendered = readAudio (file ("out.wav"))->samples;

    HostSequence sequence;
    sequence.rate = rate;
    sequence.block = c.block;
    sequence.state = envelope (xml);
    sequence.midi = {{9000, juce::MidiMessage::controllerEvent (1, 7, 127)},
                     {9000, juce::MidiMessage::noteOn (1, 60, 0.5f)}};
    const auto direct = driveDirectly (input, sequence);
    EXPECT_TRUE (sameAudio (rendered, direct.output));

    // Without the controller the output is the same up to that block and differs from it on.
    HostSequence withoutMidi = sequence;
    withoutMidi.midi.clear();
    // The change is heard from the start of the block and not from sample 9000, as the block is
    // processed as a whole with the new value. A controller delivered one block early or late
    // would move this frame.
    EXPECT_EQ (firstDifference (rendered, driveDirectly (input, withoutMidi).output), c.blockStart);

    // The controller's change is part of the state saved after processing.
    juce::MemoryBlock saved;
    file ("after.bin").loadFileAsData (saved);
    EXPECT_EQ (saved, direct.state);
    const auto document = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getChildElementAllSubText ("DryWet", {}), "1");
}

// 450 puts the event on the first frame of a block, 9001 on the last frame of the first block, and
// 1 gives it a block to itself: the places where an error of one would show.
INSTANTIATE_TEST_SUITE_P (Blocks, RenderMidi,
                          ::testing::Values (MidiCase{"Block512", 512, 8704}, MidiCase{"Block450OnTheEdge", 450, 9000},
                                             MidiCase{"Block1", 1, 9000}, MidiCase{"Block9001", 9001, 0}),
                          caseName);

TEST_F (RenderTest, AnEventPastEverySampleIndexIsNeverReached)
{
    // One tick a quarter note at the slowest tempo (16.777215 s a quarter), then 12000 of the longest
    // deltas (2^28 - 1 ticks) before the only channel event: 5.4e13 s, which at 192 kHz is past the
    // largest sample index (2^63). Controller 7 is bound to DryWet, so the event would be heard.
    const double rate = 192000.0;
    const auto input = testSignal (2, 4800, rate);
    writeWav (file ("in.wav"), input, rate);
    juce::MemoryOutputStream track;
    const uint8_t slowestTempo[] = {0x00, 0xff, 0x51, 0x03, 0xff, 0xff, 0xff};
    track.write (slowestTempo, sizeof (slowestTempo));
    const uint8_t longestDeltaThenEmptyText[] = {0xff, 0xff, 0xff, 0x7f, 0xff, 0x01, 0x00};
    for (int i = 0; i < 12000; ++i)
        track.write (longestDeltaThenEmptyText, sizeof (longestDeltaThenEmptyText));
    const uint8_t controllerThenEnd[] = {0x00, 0xb0, 0x07, 0x7f, 0x00, 0xff, 0x2f, 0x00};
    track.write (controllerThenEnd, sizeof (controllerThenEnd));
    // A division of 1 makes each tick a whole quarter note: 12000 x 268435455 ticks x 16.777215 s
    // is the 5.4e13 s above, about 1.04e19 samples against a limit of 9.2e18.
    writeBytes (file ("far.mid"), rawMidi (1, track.getData(), track.getDataSize()));
    const std::string xml = "<Root><midiMapDryWet>7</midiMapDryWet><DelayTime>0.05</DelayTime></Root>";
    writeBytes (file ("bind.xml"), juce::MemoryBlock (xml.data(), xml.size()));

    const auto result = run ({"--state", "bind.xml", "--midi", "far.mid", "--tail", "0", "in.wav", "out.wav"});
    ASSERT_EQ (result.status, 0) << result.err;
    // The direct drive gets no MIDI. If the far time wrapped round or was clipped to a frame
    // within the render, the controller would change DryWet and the samples would differ.
    HostSequence withoutMidi;
    withoutMidi.rate = rate;
    withoutMidi.state = envelope (xml);
    EXPECT_TRUE (sameAudio (readAudio (file ("out.wav"))->samples, driveDirectly (input, withoutMidi).output));
}

TEST_F (RenderTest, AFailedRenderLeavesAnExistingOutputAsItWas)
{
    writeWav (file ("in.wav"), testSignal (2, 4800, 48000.0), 48000.0);
    ASSERT_TRUE (file ("out.wav").replaceWithText ("an earlier render"));
    ASSERT_TRUE (file ("bad.mid").replaceWithText ("not MIDI"));
    const auto result = run ({"--midi", "bad.mid", "in.wav", "out.wav"});
    EXPECT_EQ (result.status, 1);
    EXPECT_EQ (file ("out.wav").loadFileAsString(), "an earlier render");
    // in.wav, out.wav and bad.mid; a temporary output left behind would make four.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), 3);
}

TEST_F (RenderTest, HelpDescribesEveryOption)
{
    const auto result = run ({"--help"});
    EXPECT_EQ (result.status, 0);
    for (const char* option : {"--set", "--state", "--save-state", "--bpm", "--time-signature", "--block", "--mono-out",
                               "--tail", "--midi", "--bits", "--list-parameters", "--quiet"})
        EXPECT_NE (result.out.find (option), std::string::npos) << option;
}

//==============================================================================
// Quiet on success when standard error is not a terminal

TEST_F (RenderTest, NothingOnStandardErrorOffATerminal)
{
    writeWav (file ("in.wav"), testSignal (2, 48000, 48000.0), 48000.0);
    // run() sends standard error to a file, so it is no terminal here, and the renderer must be
    // silent with and without --quiet.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"in.wav", "a.wav"}, std::vector<std::string>{"--quiet", "in.wav", "b.wav"}})
    {
        const auto result = run (args);
        EXPECT_EQ (result.status, 0);
        EXPECT_EQ (result.err, "");
        EXPECT_EQ (result.out, "");
    }
}

TEST_F (RenderTest, TimingReportsTheThreePhases)
{
    writeWav (file ("in.wav"), testSignal (2, 4800, 48000.0), 48000.0);
    const auto result = run ({"--timing", "--tail", "0", "in.wav", "out.wav"});
    ASSERT_EQ (result.status, 0);
    for (const char* word : {"read", "processing", "write"})
        EXPECT_NE (result.err.find (word), std::string::npos) << result.err;
}

//==============================================================================
// Bad input: one line naming the problem and the argument, the status, and nothing written

// Markers that fit their chunk are read as before: the render goes through.
TEST_F (RenderTest, AiffWithMarkersRenders)
{
    writeBytes (file ("markers.aiff"), aiffWithMarkers (3, 3));
    const auto result = run ({"markers.aiff", "out.wav"});
    EXPECT_EQ (result.status, 0) << result.err;
    const auto out = readAudio (file ("out.wav"));
    ASSERT_TRUE (out.has_value());
    // No --tail is given, so the echo may add frames; the input's 2000 are the least.
    EXPECT_GE (out->samples.getNumSamples(), 2000);
}

// A 16- or 32-bit AIFF whose audio starts at an odd byte or at one that is not a multiple of 4 (as in
// any ordinary AIFF: byte 54) renders as the same samples in a WAV file do. JUCE's mapped reader would
// load those samples from addresses that are not a multiple of their size (reported under UBSan by
// tools/sanitizers.sh clang).
TEST_F (RenderTest, AiffAudioAtAnyByteRendersAsTheSameSamplesInAWav)
{
    const auto audio = testSignal (2, 3000, 48000.0);
    juce::MemoryBlock plain; // 16 bits: FORM (12 bytes), COMM (26), SSND's header (16), the audio
    {
        auto* stream = new juce::MemoryOutputStream (plain, false);
        juce::AiffAudioFormat aiff;
        std::unique_ptr<juce::AudioFormatWriter> writer (aiff.createWriterFor (stream, 48000.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    // Written with 16 bits like the AIFF, so both files hold the same rounded samples and the
    // renders can be equal bit for bit.
    writeWav (file ("in.wav"), audio, 48000.0, 16);
    ASSERT_EQ (run ({"--tail", "0", "in.wav", "b.wav"}).status, 0);
    const auto reference = readAudio (file ("b.wav"));
    ASSERT_TRUE (reference.has_value());

    const auto* bytes = static_cast<const unsigned char*> (plain.getData());
    // 12 + 26 + 16 bytes. The check that SSND stands 16 bytes before it confirms that the writer
    // added no other chunk.
    const size_t header = 54;
    ASSERT_EQ (std::memcmp (bytes + header - 16, "SSND", 4), 0);
    for (int bits : {16, 32})
    {
        // The audio starts at 54, 55, 56 or 57, which gives each remainder from 0 to 3 when
        // divided by 4.
        for (int offset : {0, 1, 2, 3})
        {
            SCOPED_TRACE ("bits " + std::to_string (bits) + ", offset " + std::to_string (offset));
            // A 32-bit sample holds the 16-bit one in its upper half: the same value once read.
            juce::MemoryOutputStream samples;
            // AIFF stores the high byte first, so the two zero bytes after a sample form its lower
            // half: 0x1234 becomes 0x12340000, the same fraction of full scale.
            for (size_t at = header; at + 1 < plain.getSize(); at += 2)
            {
                samples.writeByte (static_cast<char> (bytes[at]));
                samples.writeByte (static_cast<char> (bytes[at + 1]));
                if (bits == 32)
                    samples.writeShort (0);
            }
            juce::MemoryOutputStream out;
            out.write ("FORM", 4);
            // What follows the length: AIFF (4), COMM (8 + 18), SSND's header (8 + 8), the gap and
            // the audio. With 16 bits and no gap that is 46 + 12000 = 12046.
            out.writeIntBigEndian (static_cast<int> (4 + 26 + 16 + offset + samples.getDataSize()));
            // Copies bytes 8 to 25 and, after the new sample size, bytes 28 to 37, leaving out
            // only the two bytes that hold the old sample size.
            out.write (bytes + 8, 4 + 8 + 6); // AIFF, COMM's header, channels and frames
            out.writeShortBigEndian (static_cast<short> (bits));
            out.write (bytes + 28, 10); // the sample rate
            out.write ("SSND", 4);
            out.writeIntBigEndian (static_cast<int> (8 + offset + samples.getDataSize()));
            out.writeIntBigEndian (offset); // bytes between this header and the audio
            out.writeIntBigEndian (0);      // block size
            for (int i = 0; i < offset; ++i)
                out.writeByte (0);
            out << samples.getMemoryBlock();
            writeBytes (file ("in.aiff"), out.getMemoryBlock());

            const auto result = run ({"--tail", "0", "in.aiff", "a.wav"});
            ASSERT_EQ (result.status, 0) << result.err;
            const auto rendered = readAudio (file ("a.wav"));
            ASSERT_TRUE (rendered.has_value());
            EXPECT_TRUE (sameAudio (rendered->samples, reference->samples));
        }
    }
}

// JUCE's WAV reader parses a file's "iXML" and "axml" chunks with its XML reader as it opens the
// file; texts that reader cannot take are refused as a damaged header, and XML it can take is
// rendered as if the chunk were not there.
TEST_F (RenderTest, WavXmlMetadataIsReadOrRefused)
{
    struct Case
    {
        const char* name;
        const char* chunk;
        std::string text;
        bool refused;
    };
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const Case cases[] = {
        {"field recorder's iXML", "iXML", declaration + "<BWFXML><NOTE>take 1 &amp; 2 &#x41;</NOTE></BWFXML>", false},
        {"axml without a declaration", "axml", "<ebucore>x</ebucore>", false},
        {"empty", "iXML", "", false},
        // JUCE's reader read past the end of these (ASan), or never returned.
        {"not UTF-8", "iXML", std::string ("<H>GL^\xdf\x02\x84\xfd</H>"), true},
        {"UTF-8 cut before its end", "iXML", std::string ("<a>\xe2\x82"), true},
        {"instruction inside an element", "iXML", "<a><?p?>text</a>", true},
        {"reference without ';'", "axml", "<a>&amp</a>", true},
        {"reference to no character", "iXML", "<a>&#x110000;</a>", true},
        {"reference to a name of no entity", "iXML", "<a>&x;</a>", true},
        {"instruction never closed", "iXML", "<?xml <a/>", true},
    };

    const auto audio = testSignal (2, 2000, 48000.0);
    writeWav (file ("plain.wav"), audio, 48000.0, 16);
    ASSERT_EQ (run ({"--tail", "0", "plain.wav", "plain-out.wav"}).status, 0);
    const auto reference = readAudio (file ("plain-out.wav"));
    ASSERT_TRUE (reference.has_value());
    juce::MemoryBlock plain;
    ASSERT_TRUE (file ("plain.wav").loadFileAsData (plain));
    const auto* bytes = static_cast<const char*> (plain.getData());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The plain file with the chunk first, after the 12 bytes of the RIFF header.
        juce::MemoryOutputStream out;
        out.write (bytes, 12);
        out.write (c.chunk, 4);
        // The length counts the text without the pad byte. RIFF chunks start at even positions, so
        // a text of 11 bytes gets one zero byte after it, which makes 12.
        out.writeInt (static_cast<int> (c.text.size()));
        out.write (c.text.data(), c.text.size());
        if (c.text.size() % 2 != 0)
            out.writeByte (0);
        out.write (bytes + 12, plain.getSize() - 12);
        auto wav = out.getMemoryBlock();
        // The copied header still holds the plain file's length. The new one is the whole size
        // less 8 and is copied as it lies in memory, low byte first on a little-endian machine.
        const int riffSize = static_cast<int> (wav.getSize() - 8);
        std::memcpy (static_cast<char*> (wav.getData()) + 4, &riffSize, 4);
        writeBytes (file ("in.wav"), wav);

        // Output of the case before would hide a render that wrote nothing and make a refusal look
        // as if it had written.
        file ("out.wav").deleteFile();
        const auto result = run ({"--tail", "0", "in.wav", "out.wav"});
        if (c.refused)
        {
            EXPECT_EQ (result.status, 1);
            EXPECT_NE (result.err.find ("damaged"), std::string::npos) << result.err;
            EXPECT_FALSE (file ("out.wav").exists());
        }
        else
        {
            ASSERT_EQ (result.status, 0) << result.err;
            const auto rendered = readAudio (file ("out.wav"));
            ASSERT_TRUE (rendered.has_value());
            EXPECT_TRUE (sameAudio (rendered->samples, reference->samples));
        }
    }
}

struct ErrorCase
{
    const char* name;
    std::vector<std::string> arguments;
    int status;
    const char* mentions; // the argument the message must name
    const char* output;   // the file that must not appear (empty: none)
};

class RenderErrors : public RenderTest, public ::testing::WithParamInterface<ErrorCase>
{
protected:
    // Makes the files for all cases, not only for the one that runs, so each case starts from the
    // same folder. It has to finish before the folder is listed. Arguments such as none.wav or
    // nowhere/out.wav work because nothing here creates them.
    void prepareInputs()
    {
        writeWav (file ("in.wav"), testSignal (1, 2000, 48000.0), 48000.0);
        writeWav (file ("stereo.wav"), testSignal (2, 2000, 48000.0), 48000.0);
        writeWav (file ("three.wav"), testSignal (3, 2000, 48000.0), 48000.0);
        ASSERT_TRUE (file ("folder.wav").createDirectory());
        ASSERT_TRUE (file ("sub").createDirectory());
        ASSERT_TRUE (file ("noise.wav").replaceWithText ("RIFF....WAVEfmt this is not audio at all"));
        juce::MemoryBlock whole;
        ASSERT_TRUE (file ("stereo.wav").loadFileAsData (whole));
        // The first half of a good file: its header claims more audio than follows.
        writeBytes (file ("truncated.wav"), juce::MemoryBlock (whole.getData(), whole.getSize() / 2));
        ASSERT_TRUE (file ("garbage.xml").replaceWithText ("DryWet = 0.5"));
        // The envelope is right, with a matching length; only the XML inside is not, as the inner
        // element is never closed.
        writeBytes (file ("broken.bin"), envelope ("<Root><oops></Root>"));
        ASSERT_TRUE (file ("bad.mid").replaceWithText ("MThd but not really a MIDI file"));
        {
            // A controller and the end of the track, under a time division of zero ticks a quarter
            // note, and of zero ticks a frame at 25 SMPTE frames a second.
            const uint8_t track[] = {0x00, 0xb0, 0x07, 0x64, 0x00, 0xff, 0x2f, 0x00};
            writeBytes (file ("zero-ticks.mid"), rawMidi (0, track, sizeof (track)));
            // 0xe700 - 0x10000 is -6400, which fits a short and is written as the bytes E7 00: -25
            // for the frame rate, then 0 ticks a frame.
            writeBytes (file ("zero-ticks-a-frame.mid"), rawMidi (0xe700 - 0x10000, track, sizeof (track)));
        }
        writeBytes (file ("markers.aiff"), aiffWithMarkers (65535, 1));
        writeBytes (file ("wide.wav"), extensibleWav (300));
        {
            // A category chunk ("cate") whose tags end one byte after a tag position.
            const auto plain = aiffWithMarkers (1, 1);
            juce::MemoryOutputStream out;
            out.write (plain.getData(), 4);
            // The new chunk takes 64 bytes: 8 of header and 55 of content with one of padding. Its
            // own length field says 55, without the padding.
            out.writeIntBigEndian (static_cast<int> (plain.getSize() - 8 + 8 + 56));
            out.write (static_cast<const char*> (plain.getData()) + 8, 4);
            out.write ("cate", 4);
            out.writeIntBigEndian (55);
            for (int i = 0; i < 55; ++i)
                out.writeByte (i == 54 ? 'R' : 0);
            out.writeByte (0); // pad to an even length
            out.write (static_cast<const char*> (plain.getData()) + 12, plain.getSize() - 12);
            writeBytes (file ("category.aiff"), out.getMemoryBlock());
        }
        {
            // A sampler chunk claiming 2^31 - 1 bytes and as many loops, after the audio.
            juce::MemoryBlock wav;
            ASSERT_TRUE (file ("in.wav").loadFileAsData (wav));
            juce::MemoryOutputStream out;
            out << wav;
            out.write ("smpl", 4);
            out.writeInt (0x7fffffff);
            // Seven fields stand before the loop count and one after it, so the chunk really has
            // 36 bytes of content and not a single loop.
            for (int i = 0; i < 7; ++i)
                out.writeInt (0);
            out.writeInt (0x7fffffff); // loops
            out.writeInt (0);
            auto bytes = out.getMemoryBlock();
            auto* riffSize = static_cast<char*> (bytes.getData()) + 4;
            // The length of in.wav would end the RIFF before the added chunk. The raised one takes
            // the chunk in, so a reader that keeps to it still meets the chunk's claims.
            const int claimed = 0x7ffffff0;
            std::memcpy (riffSize, &claimed, 4);
            writeBytes (file ("sampler.wav"), bytes);
        }
        {
            // An instrument chunk claiming a gigabyte, after the audio, in a file of a few hundred bytes.
            const auto plain = aiffWithMarkers (1, 1);
            juce::MemoryOutputStream out;
            out << plain;
            out.write ("INST", 4);
            out.writeIntBigEndian (0x40000000);
            for (int i = 0; i < 20; ++i)
                out.writeByte (0);
            auto bytes = out.getMemoryBlock();
            // The outer length is made right, and high byte first as AIFF wants it, so the
            // instrument chunk's own claim of 0x40000000 bytes is the only false one.
            const auto formLength = juce::ByteOrder::swapIfLittleEndian (static_cast<juce::uint32> (bytes.getSize() - 8));
            std::memcpy (static_cast<char*> (bytes.getData()) + 4, &formLength, 4);
            writeBytes (file ("instrument.aiff"), bytes);
        }
        {
            // A stereo file with a second format chunk, after the audio, that declares 300 channels:
            // JUCE's reader takes the last one it meets.
            juce::MemoryBlock wav, wide;
            ASSERT_TRUE (file ("stereo.wav").loadFileAsData (wav));
            wide = extensibleWav (300);
            const auto* w = static_cast<const char*> (wide.getData());
            // Walks the chunks from behind the 12 bytes of RIFF header, by 8 bytes of header and
            // the length each states. In this file the format chunk is the first, so the walk ends
            // at 12.
            size_t at = 12;
            while (at + 8 <= wide.getSize() && std::memcmp (w + at, "fmt ", 4) != 0)
                at += 8 + static_cast<size_t> (juce::ByteOrder::littleEndianInt (w + at + 4));
            ASSERT_LT (at + 8, wide.getSize());
            const auto length = static_cast<size_t> (juce::ByteOrder::littleEndianInt (w + at + 4));
            juce::MemoryOutputStream out;
            out << wav;
            out.write (w + at, 8 + length);
            auto bytes = out.getMemoryBlock();
            const int riffSize = static_cast<int> (bytes.getSize() - 8);
            std::memcpy (static_cast<char*> (bytes.getData()) + 4, &riffSize, 4);
            writeBytes (file ("twoformats.wav"), bytes);
        }
        ASSERT_TRUE (file ("in.wav").createSymbolicLink (file ("link.wav"), true));
        // A symbolic link leads to in.wav when its path is resolved. A hard link does not, as both
        // names stand equally for the same file, so noticing it takes the file's identity and not
        // its path.
        ASSERT_EQ (::link (path ("in.wav").c_str(), path ("hard.wav").c_str()), 0);
    }
};

TEST_P (RenderErrors, OneLineStatusAndNothingWritten)
{
    const ErrorCase& c = GetParam();
    prepareInputs();
    juce::MemoryBlock inputBefore;
    // Several cases name in.wav, or a link to it, as the output, so its bytes are compared as well
    // as its name.
    file ("in.wav").loadFileAsData (inputBefore);
    // Taken after the inputs are made and compared after the run, so a temporary file under any
    // name is noticed.
    const auto before = folderListing();

    const auto result = run (c.arguments);
    EXPECT_EQ (result.status, c.status) << result.err;
    ASSERT_FALSE (result.err.empty());
    EXPECT_EQ (std::count (result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ (result.err.rfind ("quillon-render: ", 0), 0u) << result.err;
    EXPECT_NE (result.err.find (c.mentions), std::string::npos) << result.err;

    EXPECT_EQ (folderListing(), before) << "a file was left behind";
    // Empty where the output is a file or folder that is meant to exist, where none is named, or
    // where its folder is missing; the listing covers these.
    if (std::string (c.output).size() > 0)
    {
        EXPECT_FALSE (file (c.output).exists());
    }
    juce::MemoryBlock inputAfter;
    file ("in.wav").loadFileAsData (inputAfter);
    EXPECT_EQ (inputAfter, inputBefore) << "the input changed";
}

// Status 2 is for what the command line gets wrong or combines wrongly, such as an unknown name, a
// bad value or an output that is the input; status 1 is for files that are missing, damaged or
// cannot be written. Where the message is expected to say damaged or to give the channel count,
// the file's name is not looked for.
INSTANTIATE_TEST_SUITE_P (
    BadInput, RenderErrors,
    ::testing::Values (
        ErrorCase{"MissingInput", {"none.wav", "out.wav"}, 1, "none.wav", "out.wav"},
        ErrorCase{"InputIsAFolder", {"folder.wav", "out.wav"}, 1, "folder.wav", "out.wav"},
        ErrorCase{"CorruptInput", {"noise.wav", "out.wav"}, 1, "noise.wav", "out.wav"},
        ErrorCase{"TruncatedInput", {"truncated.wav", "out.wav"}, 1, "truncated.wav", "out.wav"},
        // JUCE's AIFF reader would read all 65535 markers the chunk claims (past its end and the
        // file's), a second or more for a tiny file, and as often as the file repeats the chunk.
        ErrorCase{"AiffClaimsMoreMarkersThanItHolds", {"markers.aiff", "out.wav"}, 1, "damaged", "out.wav"},
        // JUCE's WAV reader would name 300 speakers past its last speaker type (undefined behaviour,
        // reported under UBSan by tools/sanitizers.sh clang) before the count could be refused.
        // JUCE's WAV reader would allocate the chunk's claimed size and read its loop points one by one.
        ErrorCase{"WavSamplerChunkBeyondTheFile", {"sampler.wav", "out.wav"}, 1, "damaged", "out.wav"},
        // JUCE's AIFF reader would check three bytes where only one is left.
        ErrorCase{"AiffCategoryChunkEndsInsideATag", {"category.aiff", "out.wav"}, 1, "damaged", "out.wav"},
        // JUCE's AIFF reader would allocate and clear the gigabyte the instrument chunk claims.
        ErrorCase{"AiffInstrumentChunkBeyondTheFile", {"instrument.aiff", "out.wav"}, 1, "damaged", "out.wav"},
        ErrorCase{"ExtensibleWavWith300Channels", {"wide.wav", "out.wav"}, 1, "300 channels", "out.wav"},
        ErrorCase{"SecondFormatChunkWith300Channels", {"twoformats.wav", "out.wav"}, 1, "300 channels", "out.wav"},
        ErrorCase{"ThreeChannels", {"three.wav", "out.wav"}, 1, "three.wav", "out.wav"},
        ErrorCase{"UnknownParameter", {"--set", "Feedback=0.5", "in.wav", "out.wav"}, 2, "Feedback=0.5", "out.wav"},
        ErrorCase{"ValueNotANumber", {"--set", "DryWet=half", "in.wav", "out.wav"}, 2, "DryWet=half", "out.wav"},
        ErrorCase{"ValueOutOfRange", {"--set", "DryWet=1.5", "in.wav", "out.wav"}, 2, "DryWet=1.5", "out.wav"},
        ErrorCase{"SetWithoutValue", {"--set", "DryWet", "in.wav", "out.wav"}, 2, "DryWet", "out.wav"},
        ErrorCase{"UnknownOption", {"--frobnicate", "in.wav", "out.wav"}, 2, "--frobnicate", "out.wav"},
        ErrorCase{"MissingOptionValue", {"in.wav", "out.wav", "--bpm"}, 2, "--bpm", "out.wav"},
        ErrorCase{"BadBpm", {"--bpm", "0", "in.wav", "out.wav"}, 2, "0", "out.wav"},
        ErrorCase{"BadTimeSignature", {"--time-signature", "4", "in.wav", "out.wav"}, 2, "4", "out.wav"},
        ErrorCase{"BadBlock", {"--block", "0", "in.wav", "out.wav"}, 2, "0", "out.wav"},
        ErrorCase{"BadTail", {"--tail", "-1", "in.wav", "out.wav"}, 2, "-1", "out.wav"},
        ErrorCase{"BadBits", {"--bits", "20", "in.wav", "out.wav"}, 2, "20", "out.wav"},
        ErrorCase{"FloatFlac", {"--bits", "32", "in.wav", "out.flac"}, 2, "out.flac", "out.flac"},
        ErrorCase{"UnsupportedExtension", {"in.wav", "out.mp3"}, 2, "out.mp3", "out.mp3"},
        ErrorCase{"NoExtension", {"in.wav", "out"}, 2, "out", "out"},
        ErrorCase{"MissingOutput", {"in.wav"}, 2, "in.wav", ""},
        ErrorCase{"TooManyArguments", {"in.wav", "out.wav", "extra.wav"}, 2, "extra.wav", "out.wav"},
        ErrorCase{"StereoWithMonoOut", {"--mono-out", "stereo.wav", "out.wav"}, 2, "stereo.wav", "out.wav"},
        ErrorCase{"OutputFolderMissing", {"in.wav", "nowhere/out.wav"}, 1, "nowhere/out.wav", ""},
        ErrorCase{"OutputIsAFolder", {"in.wav", "sub"}, 2, "sub", ""},
        ErrorCase{"OutputIsInput", {"in.wav", "in.wav"}, 2, "in.wav", ""},
        ErrorCase{"OutputIsInputSpelledOtherwise", {"in.wav", "sub/../in.wav"}, 2, "sub/../in.wav", ""},
        ErrorCase{"OutputIsALinkToInput", {"in.wav", "link.wav"}, 2, "link.wav", ""},
        ErrorCase{"OutputIsAHardLinkToInput", {"in.wav", "hard.wav"}, 2, "hard.wav", ""},
        ErrorCase{"InputThroughALinkIsOutput", {"link.wav", "in.wav"}, 2, "in.wav", ""},
        ErrorCase{"SaveStateOverInput", {"--save-state", "in.wav", "in.wav", "out.wav"}, 2, "in.wav", "out.wav"},
        ErrorCase{"SaveStateFolderMissing",
                  {"--save-state", "nowhere/s.bin", "in.wav", "out.wav"},
                  1,
                  "nowhere/s.bin",
                  "out.wav"},
        ErrorCase{"StateFileMissing", {"--state", "none.bin", "in.wav", "out.wav"}, 1, "none.bin", "out.wav"},
        ErrorCase{"StateNotXml", {"--state", "garbage.xml", "in.wav", "out.wav"}, 1, "garbage.xml", "out.wav"},
        ErrorCase{"StateEnvelopeBroken", {"--state", "broken.bin", "in.wav", "out.wav"}, 1, "broken.bin", "out.wav"},
        ErrorCase{"MidiNotMidi", {"--midi", "bad.mid", "in.wav", "out.wav"}, 1, "bad.mid", "out.wav"},
        ErrorCase{"MidiMissing", {"--midi", "none.mid", "in.wav", "out.wav"}, 1, "none.mid", "out.wav"},
        ErrorCase{"MidiZeroTicksAQuarter",
                  {"--midi", "zero-ticks.mid", "in.wav", "out.wav"},
                  1,
                  "zero-ticks.mid",
                  "out.wav"},
        ErrorCase{"MidiZeroTicksAFrame",
                  {"--midi", "zero-ticks-a-frame.mid", "in.wav", "out.wav"},
                  1,
                  "zero-ticks-a-frame.mid",
                  "out.wav"}),
    caseName);
} // namespace
