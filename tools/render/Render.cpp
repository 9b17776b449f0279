// The render and the command around it: the output file written beside its target and renamed over
// it when complete, the progress bar, the play head, the block loop (renderFile) and run. The inputs
// are read in InputFiles.cpp.

#include "Render.h"

#include "FactoryPresets.h"
#include "StateDocument.h"
#include "VovadarIzadAudioProcessor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <string_view>

namespace quillon::render
{
namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

// CPU time of this thread (user and system): the phases' own cost, which other programs competing
// for the processors do not inflate the way they inflate wall-clock time.
double threadSeconds()
{
    // Readings make sense only as differences taken on one thread, which is how renderFile and run
    // use them: the clock counts for the calling thread alone.
    timespec now{};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}

juce::File fileFromArgument (const std::string& path)
{
    // getChildFile returns an absolute argument as it stands and resolves a relative one against
    // the working directory, so both forms work.
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

// Two paths name the same file when they reach the same inode, whatever the spelling, symbolic
// links or hard links in between.
bool sameExistingFile (const std::string& a, const std::string& b)
{
    // Options left empty on the command line arrive here as empty strings and match nothing, so
    // callers can pass them without a check of their own.
    if (a.empty() || b.empty())
        return false;
    struct stat sa
    {
    };
    struct stat sb
    {
    };
    // A path that does not exist yet fails stat and counts as different, so a new output file
    // passes. The device is compared too, because inode numbers are unique only within one file
    // system.
    return ::stat (a.c_str(), &sa) == 0 && ::stat (b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The shortest text that reads back as the same float ("0.33", not "0.330000013").
std::string shortest (float value)
{
    char text[32] = {};
    const auto result = std::to_chars (std::begin (text), std::end (text), value);
    // to_chars writes no terminating zero; the end of the text is result.ptr, so the string is
    // built from that range.
    return std::string (text, result.ptr);
}

//==============================================================================
// A progress bar on standard error, drawn only when that is a terminal and only once a render has
// taken longer than a second (short renders stay silent).
class ProgressBar
{
public:
    // Both conditions are settled at construction. Output redirected to a file or a pipe gets no
    // bar, whatever the caller wanted.
    explicit ProgressBar (bool wanted) : enabled (wanted && ::isatty (STDERR_FILENO) != 0) {}
    ~ProgressBar()
    {
        // The bar leaves the cursor on its own line. Ending that line here, also while an
        // exception unwinds, makes the next message start on a fresh one.
        if (drawn)
            std::fputc ('\n', stderr);
    }

    // Shows 100 % once the bar is up, also when the echo died before the longest tail.
    void complete()
    {
        if (drawn)
            update (1.0);
    }

    void update (double fraction)
    {
        // The one-second wait applies only until the first drawing; after that, drawn keeps the
        // bar going. Returning before lastPercent is touched means the first call after the wait
        // still draws.
        if (!enabled || (!drawn && secondsSince (start) < 1.0))
            return;
        const int percent = static_cast<int> (std::clamp (fraction, 0.0, 1.0) * 100.0);
        // Calls come once a chunk, and redrawing an unchanged number would only cost terminal
        // output.
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        constexpr int width = 40;
        // Integer division rounds down: 33 % fills 33 * 40 / 100 = 13 of the 40 cells, and only
        // 100 % fills the bar.
        const int filled = percent * width / 100;
        std::string bar (static_cast<size_t> (filled), '#');
        bar.append (static_cast<size_t> (width - filled), '.');
        // The carriage return goes back to the start of the line. Each drawing has the same
        // length, with the number padded to three places, so it covers the previous one
        // completely.
        std::fprintf (stderr, "\rquillon-render [%s] %3d%%", bar.c_str(), percent);
        std::fflush (stderr);
        drawn = true;
    }

private:
    const bool enabled;
    const Clock::time_point start = Clock::now();
    // -1 is no possible percentage, so a first drawing at 0 % is not mistaken for a repeat.
    int lastPercent = -1;
    bool drawn = false;
};

//==============================================================================
// The output file under construction: a hidden temporary file beside the target, renamed over it
// only once everything has been written, and deleted on every other way out.
class PendingFile
{
public:
    PendingFile (const juce::File& target, const std::string& argument)
        : temporary (target, juce::TemporaryFile::useHiddenFile), name (argument)
    {
    }

    // The stream writes to the temporary file, not to the target. The caller owns it and has to
    // close it before commit, or buffered data could be missing from the file that is renamed.
    std::unique_ptr<juce::FileOutputStream> openStream()
    {
        // A large buffer: the file is written in few, big system calls.
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile(), 1 << 20);
        if (!stream->openedOk())
            failure ("cannot write into the output folder", name);
        return stream;
    }

    void commit()
    {
        // Until this call an existing target keeps its old content. The temporary file lies in the
        // same folder, so the replacement can be a rename rather than a copy.
        if (!temporary.overwriteTargetFileWithTemporary())
            failure ("cannot replace the output file", name);
    }

private:
    juce::TemporaryFile temporary;
    std::string name;
};

// Where the finished file goes: an existing OUTPUT is followed through symbolic links so that a
// link keeps pointing at the rendered file.
juce::File targetFor (const std::string& argument, const char* what)
{
    const juce::File file = fileFromArgument (argument);
    // what names the option at fault in the message, since the same checks serve both OUTPUT and
    // --save-state.
    if (file.isDirectory())
        failure (std::string (what) + " names a folder", argument);
    if (!file.getParentDirectory().isDirectory())
        failure ("output folder does not exist", argument);
    std::error_code error;
    if (file.existsAsFile())
    {
        // Renaming over a link would replace the link itself, so the real path becomes the target
        // and the temporary file is made beside that. If the path cannot be resolved, the
        // unresolved one is used.
        const auto resolved = std::filesystem::canonical (file.getFullPathName().toStdString(), error);
        if (!error)
            return juce::File (juce::String (resolved.string()));
    }
    return file;
}

// Replaces target with bytes in one step, through the same temporary file and rename as the
// rendered audio. argument is the path as the user typed it, for messages.
void writeBytes (const juce::File& target, const std::string& argument, const juce::MemoryBlock& bytes)
{
    PendingFile pending (target, argument);
    {
        // The inner scope destroys the stream, and so closes the file, before commit renames it.
        auto stream = pending.openStream();
        if (!stream->write (bytes.getData(), bytes.getSize()))
            failure ("cannot write file", argument);
        // A write that fits the stream's buffer succeeds before anything reaches the disk.
        // Flushing first brings a full disk or a similar error into the status that is checked
        // next.
        stream->flush();
        if (stream->getStatus().failed())
            failure ("cannot write file", argument);
    }
    pending.commit();
}

//==============================================================================
struct OutputFormat
{
    // Borrowed from the AudioFormatManager, which owns its formats and has to outlive this struct.
    juce::AudioFormat* format = nullptr;
    int bits = 32;
    int quality = 0;
};

// Picks format, bit depth and quality from the extension of OUTPUT and --bits alone, without
// opening a file. Later lines dereference result.format, so they rely on usageError not returning.
OutputFormat chooseOutputFormat (juce::AudioFormatManager& formats, const Options& options)
{
    const juce::File file = fileFromArgument (options.output);
    // Lower case makes "OUT.WAV" and "out.wav" equal for the comparisons below; the extension
    // keeps its leading dot.
    const juce::String extension = file.getFileExtension().toLowerCase();
    OutputFormat result;
    result.format = extension.isEmpty() ? nullptr : formats.findFormatForFileExtension (extension);
    if (result.format == nullptr)
        usageError ("unsupported output format (use .wav, .aif, .aiff, .flac or .ogg)", options.output);

    if (extension == ".ogg" || extension == ".oga")
    {
        // The Vorbis bit rate comes from the quality index, so a requested bit depth is refused
        // rather than silently ignored.
        if (options.bits.has_value())
            usageError ("--bits does not apply to Ogg Vorbis", options.output);
        result.quality = result.format->getQualityOptions().indexOf ("256 kbps");
        result.bits = 32;
        return result;
    }

    const bool isWav = extension == ".wav";
    // Without --bits, "out.wav" gets 32 bits and "out.flac" or "out.aiff" gets 24. An explicit 32
    // for anything but .wav is refused below.
    result.bits = options.bits.value_or (isWav ? 32 : 24);
    if (!isWav && result.bits == 32)
        usageError (result.format->getFormatName().toStdString() + " offers 16 or 24 bits, not 32", options.output);
    return result;
}
} // namespace

//==============================================================================
RenderPlayHead::RenderPlayHead (double rate, double tempo, int beatsPerBar, int beatUnit)
    : sampleRate (rate), bpm (tempo), numerator (beatsPerBar), denominator (beatUnit)
{
}

// Derives every field from the sample position last given to setPosition, which renderFile calls
// before each block. The times therefore describe the first frame of the block being processed.
juce::Optional<juce::AudioPlayHead::PositionInfo> RenderPlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature{numerator, denominator});
    info.setTimeInSamples (position);
    const double seconds = static_cast<double> (position) / sampleRate;
    info.setTimeInSeconds (seconds);
    // A beat is one 1/denominator note; positions are counted in quarter notes.
    const double quarterNotes = seconds * bpm / 60.0 * 4.0 / denominator;
    // In 6/8 at 120 bpm a bar is 6 * 4 / 8 = 3 quarter notes. Four seconds in, quarterNotes is 4 *
    // 120 / 60 * 4 / 8 = 4, so the last bar began at 3 and the bar count, which starts from zero,
    // is 1.
    const double barLength = numerator * 4.0 / denominator;
    info.setPpqPosition (quarterNotes);
    info.setPpqPositionOfLastBarStart (std::floor (quarterNotes / barLength) * barLength);
    info.setBarCount (static_cast<int64_t> (std::floor (quarterNotes / barLength)));
    info.setIsPlaying (true);
    return info;
}

//==============================================================================
RenderReport renderFile (VovadarIzadAudioProcessor& processor, juce::AudioFormatReader& reader,
                         juce::AudioFormatWriter& writer, const std::vector<ScheduledMidi>& midi,
                         const RenderSettings& settings, const std::atomic<bool>& interrupted)
{
    // The processor must already be prepared for the reader's rate and settings.blockSize, and
    // midi must be sorted by sample, because the loop walks it once, forwards. blockChannels and
    // the array in write have two entries, so neither the input nor the output may have more than
    // two channels.
    RenderReport report;
    const int inChannels = static_cast<int> (reader.numChannels);
    const int outChannels = settings.outputChannels;
    // Processing is in place, so one buffer has to hold the wider of the two sides: mono in and
    // stereo out needs two channels.
    const int ioChannels = std::max (inChannels, outChannels);
    const double rate = reader.sampleRate;
    const int64_t inputFrames = std::max<int64_t> (0, reader.lengthInSamples);
    const bool automaticTail = !settings.tailSeconds.has_value();
    // A given tail is rendered in full: 0.5 s at 44100 Hz is 22050 frames. Without one,
    // longestAutomaticTail is only an upper limit, and the loop normally ends once the echo has
    // died away.
    const int64_t tailFrames = std::llround (settings.tailSeconds.value_or (longestAutomaticTail) * rate);
    const int64_t endFrame = inputFrames + tailFrames;
    const int block = settings.blockSize;

    // Files are read and written in chunks of whole blocks, so block boundaries stay where the
    // block length puts them; a block longer than the whole render is the render.
    constexpr int chunkTarget = 65536;
    // A block of 512 gives chunks of 128 blocks, 65536 frames; a block of 1000 gives 65 blocks,
    // 65000 frames. A block above 65536 makes the quotient zero, which max raises to one block.
    const int64_t wholeBlocks = static_cast<int64_t> (block) * std::max (1, chunkTarget / block);
    // The lower limit of 1 keeps the buffers valid when there is nothing to render; the loop then
    // does not run at all.
    const int chunk = static_cast<int> (std::max<int64_t> (1, std::min (wholeBlocks, endFrame)));

    juce::AudioBuffer<float> io (ioChannels, chunk);
    // Quiet tail frames wait here until something loud follows them, or are dropped at the end. The
    // quiet stretch never exceeds the longest delay by more than one chunk before the render stops.
    const int heldCapacity = automaticTail ? processor.delayLine.maxDelay + chunk + 1 : 0;
    juce::AudioBuffer<float> held (outChannels, std::max (1, heldCapacity));
    int heldFrames = 0;

    juce::MidiBuffer midiBuffer;
    size_t midiBytes = 0;
    // Room for all events at once, with 8 bytes each for what the buffer stores beside the
    // message, so that adding events inside the timed loop need not allocate. The reservation
    // stops at 16 MiB; it is not a limit on the events.
    for (const auto& event : midi)
        midiBytes += static_cast<size_t> (event.message.getRawDataSize()) + 8;
    midiBuffer.ensureSize (std::min<size_t> (midiBytes, 1u << 24));
    size_t nextEvent = 0;

    RenderPlayHead playHead (rate, settings.bpm, settings.timeSignatureNumerator, settings.timeSignatureDenominator);
    processor.setPlayHead (&playHead);

    ProgressBar progress (settings.showProgress);
    float* blockChannels[2] = {};
    juce::AudioBuffer<float> blockView;
    // The last frame of the whole render that reached silenceLevel; -1 means none so far, which
    // makes every frame up to now count as quiet.
    int64_t lastLoud = -1;
    float longestDelay = 0.0f;
    int64_t written = 0;

    // Passes count frames from start on to the writer and adds them to written. A count of zero is
    // normal: it happens whenever no tail frames are held. The second pointer stays null for mono
    // output.
    auto write = [&] (const juce::AudioBuffer<float>& source, int start, int count)
    {
        if (count <= 0)
            return;
        const float* channels[2] = {source.getReadPointer (0, start),
                                    outChannels > 1 ? source.getReadPointer (1, start) : nullptr};
        if (!writer.writeFromFloatArrays (channels, outChannels, count))
            failure ("cannot write the output file", settings.outputName);
        written += count;
    };

    for (int64_t position = 0; position < endFrame; position += chunk)
    {
        // Checked once a chunk, so with chunks of 65536 frames an interruption waits for at most
        // about 1.4 s of audio at 48000 Hz to be processed.
        if (interrupted.load())
        {
            processor.setPlayHead (nullptr);
            failure ("interrupted; nothing written", settings.outputName);
        }
        const int frames = static_cast<int> (std::min<int64_t> (chunk, endFrame - position));

        double started = threadSeconds();
        // With 100000 input frames and chunks of 65536, the first chunk takes 65536 frames from
        // the file, the second 34464 and later ones none: the difference turns negative and is
        // clamped to zero.
        const int fromInput = static_cast<int> (std::clamp<int64_t> (inputFrames - position, 0, frames));
        if (fromInput > 0 && !reader.read (io.getArrayOfWritePointers(), inChannels, position, fromInput))
            failure ("cannot read the input file (truncated or damaged?)", settings.inputName);
        for (int ch = 0; ch < ioChannels; ++ch)
        {
            // Past the input, and on an output-only channel, the host hands over silence.
            const int from = ch < inChannels ? fromInput : 0;
            // io still holds the previous chunk's processed output. Without this the processor
            // would be fed its own output as input during the tail or on the extra channel.
            io.clear (ch, from, frames - from);
        }
        report.readSeconds += threadSeconds() - started;

        started = threadSeconds();
        for (int start = 0; start < frames; start += block)
        {
            const int n = std::min (block, frames - start);
            const int64_t blockStart = position + start;
            // Cleared for each block, so that neither the last block's events nor anything the
            // processor left in the buffer is delivered again.
            midiBuffer.clear();
            // Takes the events that fall before the end of this block and gives them offsets
            // within it. With blocks of 512, an event at sample 1300 goes to the block starting at
            // 1024 with offset 276. An event before sample 0 lands on offset 0.
            for (; nextEvent < midi.size() && midi[nextEvent].sample < blockStart + n; ++nextEvent)
                midiBuffer.addEvent (midi[nextEvent].message,
                                     static_cast<int> (std::max<int64_t> (0, midi[nextEvent].sample - blockStart)));
            for (int ch = 0; ch < ioChannels; ++ch)
                blockChannels[ch] = io.getWritePointer (ch, start);
            // The view refers to the memory of io without copying, so processBlock replaces the
            // input there with the output. The last block of the render may be shorter than block.
            blockView.setDataToReferTo (blockChannels, ioChannels, n);
            playHead.setPosition (blockStart);
            processor.processBlock (blockView, midiBuffer);
            // The maximum over the whole render, of both the delay in use and the one being moved
            // to, since sound fed in at a longer delay may still be due after the delay has become
            // shorter.
            longestDelay = std::max ({longestDelay, processor.delayLine.currentDelay,
                                      processor.delayLine.targetDelay.load (std::memory_order_relaxed)});
        }
        report.processSeconds += threadSeconds() - started;

        started = threadSeconds();
        bool finished = false;
        // A fixed tail is written as it is, quiet or not, so the output has exactly endFrame
        // frames.
        if (!automaticTail)
            write (io, 0, frames);
        else
        {
            // Scans backwards and stops at the first loud frame, in whichever channel. Setting
            // lastLoud also ends the outer loop, because its condition no longer holds for the
            // next lower i.
            for (int i = frames; --i >= 0 && lastLoud < position + i;)
                for (int ch = 0; ch < outChannels; ++ch)
                    if (std::fabs (io.getSample (ch, i)) >= silenceLevel)
                    {
                        lastLoud = position + i;
                        break;
                    }

            // The input is always written whole; tail frames up to the last loud one.
            const int64_t writeEnd = std::min (position + frames, std::max (inputFrames, lastLoud + 1));
            if (writeEnd > position)
            {
                // The held frames come earlier in time than this chunk, so they have to go out
                // before it.
                write (held, 0, heldFrames);
                heldFrames = 0;
                write (io, 0, static_cast<int> (writeEnd - position));
            }
            // In a chunk that is quiet throughout and lies past the input, writeEnd is not beyond
            // position; keepFrom is then 0 and the whole chunk joins the held frames.
            const int keepFrom = static_cast<int> (std::max (writeEnd, position) - position);
            const int keep = frames - keepFrom;
            // Guards the copy below, which would otherwise run past the end of held if the bound
            // behind heldCapacity were broken by a change.
            if (heldFrames + keep > heldCapacity)
                throw std::logic_error ("tail buffer overrun");
            for (int ch = 0; ch < outChannels; ++ch)
                held.copyFrom (ch, heldFrames, io, ch, keepFrom, keep);
            heldFrames += keep;

            // Capped at maxDelay because heldCapacity is sized by it; a larger value would let the
            // quiet stretch outgrow the buffer.
            const double delayFrames = std::min<double> (static_cast<double> (longestDelay), processor.delayLine.maxDelay);
            const int64_t quietFrames = position + frames - (lastLoud + 1);
            // An echo of the last loud frame would return within one delay. With a delay of 24000
            // frames, the render stops at the end of the first chunk that leaves more than 24000
            // quiet frames behind, and the held ones are dropped. Silence inside the input does
            // not end it.
            finished = position + frames >= inputFrames && static_cast<double> (quietFrames) > delayFrames;
        }
        report.writeSeconds += threadSeconds() - started;

        progress.update (static_cast<double> (position + frames) / static_cast<double> (endFrame));
        if (finished)
            break;
    }

    progress.complete();
    // The play head is a local variable and the processor outlives this call, so the processor
    // must not keep the pointer.
    processor.setPlayHead (nullptr);
    report.framesWritten = written;
    return report;
}

//==============================================================================
int run (const Options& options, const std::atomic<bool>& interrupted)
{
    if (options.help)
    {
        std::cout << usageText();
        return 0;
    }

    // One preset a line, its fields separated by tabs: category, name, what it is for.
    if (options.listPresets)
    {
        for (const auto* p = presets::begin(); p != presets::end(); ++p)
            std::printf ("%s\t%s\t%s\n", p->category, p->name, p->purpose);
        std::fflush (stdout);
        // Listing the presets ends the run only when nothing else was asked for; otherwise the
        // remaining work follows the list.
        if (options.input.empty() && !options.listParameters && options.saveStateFile.empty())
            return 0;
    }

    const presets::FactoryPreset* preset = nullptr;
    if (!options.preset.empty())
    {
        preset = presets::find (juce::String::fromUTF8 (options.preset.c_str()));
        if (preset == nullptr)
            usageError ("unknown preset (see --list-presets)", options.preset);
    }

    auto processor = std::make_unique<VovadarIzadAudioProcessor>();

    // Parameter names as hosts see them, in any letter case.
    std::vector<std::pair<int, float>> settings;
    for (const auto& setting : options.settings)
    {
        int index = -1;
        // Stops at the first match. Names are resolved to indices now, so a misspelt one is
        // reported before any file is opened; the values are applied only after the state and the
        // preset.
        for (int i = 0; i < processor->getNumParameters() && index < 0; ++i)
            if (processor->getParameterName (i).equalsIgnoreCase (juce::String (setting.name)))
                index = i;
        if (index < 0)
        {
            juce::StringArray known;
            for (int i = 0; i < processor->getNumParameters(); ++i)
                known.add (processor->getParameterName (i));
            usageError ("unknown parameter name (known: " + known.joinIntoString (", ").toStdString() + ")",
                        setting.argument);
        }
        // The order of the command line is kept, so if a name is given twice the later value wins.
        settings.emplace_back (index, setting.value);
    }

    const bool rendering = !options.input.empty();
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    // Everything the command line alone can get wrong comes before any file is opened.
    OutputFormat outputFormat;
    if (rendering)
    {
        outputFormat = chooseOutputFormat (formats, options);
        for (const auto* read : {&options.input, &options.stateFile, &options.midiFile})
            if (sameExistingFile (options.output, *read))
                usageError ("OUTPUT names the same file as an input", options.output);
    }
    // The --state file is missing from this list, so a state can be loaded from a file and saved
    // back to it: it is read into memory before anything is written.
    for (const auto* other : {&options.input, &options.output, &options.midiFile})
        if (sameExistingFile (options.saveStateFile, *other))
            usageError ("--save-state names the same file as INPUT, OUTPUT or --midi", options.saveStateFile);

    std::unique_ptr<juce::AudioFormatReader> reader;
    if (rendering)
    {
        reader = openInput (formats, fileFromArgument (options.input), options.input);
        if (reader->numChannels == 2 && options.monoOut)
            usageError ("--mono-out needs a mono input; this input is stereo", options.input);
    }

    // Where the results go, checked before any work is done.
    const juce::File saveStateTarget =
        options.saveStateFile.empty() ? juce::File() : targetFor (options.saveStateFile, "--save-state");
    const juce::File outputTarget = rendering ? targetFor (options.output, "OUTPUT") : juce::File();

    const juce::MemoryBlock state =
        options.stateFile.empty() ? juce::MemoryBlock() : readStateFile (fileFromArgument (options.stateFile));

    // Without an input there is no rate to follow, but the processor still has to be prepared to
    // list its parameters or save its state. MIDI times are converted to samples at this same
    // rate.
    const double rate = rendering ? reader->sampleRate : 48000.0;
    const std::vector<ScheduledMidi> midi = options.midiFile.empty()
                                                ? std::vector<ScheduledMidi>()
                                                : readMidiFile (fileFromArgument (options.midiFile), rate);

    // Mono input: 1 in 2 out, or 1 in 1 out with --mono-out; stereo input: 2 in 2 out.
    const int outs = options.monoOut ? 1 : 2;
    const int ins = rendering ? static_cast<int> (reader->numChannels) : (options.monoOut ? 1 : 2);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (ins == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (outs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    // The layout has to be settled before prepareToPlay, which prepares the processor for the
    // channels it has then.
    if (!processor->setBusesLayout (layout))
        failure ("the processor does not accept this channel layout", options.input);

    // The host's sequence: prepare, restore the state, load the preset, then the parameter changes
    // in order.
    processor->setNonRealtime (true);
    // prepareToPlay does not itself store these values in the JUCE base class; this call does, so
    // that getSampleRate and getBlockSize agree with what is prepared.
    processor->setRateAndBufferSizeDetails (rate, options.blockSize);
    processor->prepareToPlay (rate, options.blockSize);
    if (state.getSize() > 0)
        processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // Each step overrides the one before it: a preset replaces what it covers of the restored
    // state, and single settings have the last word.
    if (preset != nullptr)
        presets::apply (*preset, *processor);
    for (const auto& [index, value] : settings)
        processor->setParameter (index, value);

    // Printed after the state, preset and settings have been applied, so "value" shows what a
    // render would start with, beside the plain default.
    if (options.listParameters)
    {
        std::printf ("%-5s  %-13s  %-7s  %-11s  %s\n", "index", "name", "default", "value", "text");
        for (int i = 0; i < processor->getNumParameters(); ++i)
            std::printf ("%-5d  %-13s  %-7s  %-11s  %s\n", i, processor->getParameterName (i).toRawUTF8(),
                         shortest (processor->getParameterDefaultValue (i)).c_str(),
                         shortest (processor->getParameter (i)).c_str(), processor->getParameterText (i).toRawUTF8());
        std::fflush (stdout);
    }

    if (rendering)
    {
        if (options.blockSize > VovadarIzadAudioProcessor::maxBlockSize && !options.quiet)
            std::fprintf (stderr,
                          "quillon-render: note: blocks longer than %d samples are processed only in their first "
                          "%d samples, as in any host\n",
                          VovadarIzadAudioProcessor::maxBlockSize, VovadarIzadAudioProcessor::maxBlockSize);

        // Declared before the stream and the writer, so it is destroyed after them: on a failure
        // the file is closed first and the temporary file deleted afterwards.
        PendingFile output (outputTarget, options.output);
        auto stream = output.openStream();
        // The writer takes over the stream only if it is created. On a null result the unique_ptr
        // still owns the stream and closes it.
        std::unique_ptr<juce::AudioFormatWriter> writer (outputFormat.format->createWriterFor (
            stream.get(), rate, static_cast<unsigned int> (outs), outputFormat.bits, {}, outputFormat.quality));
        if (writer == nullptr)
            failure ("cannot write this sample rate or format", options.output);
        stream.release(); // the writer owns it now

        RenderSettings renderSettings;
        renderSettings.blockSize = options.blockSize;
        renderSettings.outputChannels = outs;
        renderSettings.tailSeconds = options.tailSeconds;
        renderSettings.bpm = options.bpm;
        renderSettings.timeSignatureNumerator = options.timeSignatureNumerator;
        renderSettings.timeSignatureDenominator = options.timeSignatureDenominator;
        renderSettings.showProgress = !options.quiet;
        renderSettings.inputName = options.input;
        renderSettings.outputName = options.output;

        const auto started = Clock::now();
        const RenderReport report = renderFile (*processor, *reader, *writer, midi, renderSettings, interrupted);
        const double finishing = threadSeconds();
        // Has to happen before output.commit, or an unfinished file would be renamed over the
        // target. Its CPU time is added to the write phase in the timing line.
        writer.reset(); // completes the header and closes the file
        const double closeSeconds = threadSeconds() - finishing;

        // The state is taken after the render, so it includes whatever playback changed in it. It
        // is written before the audio is committed: if saving it fails, an existing OUTPUT is left
        // as it was.
        if (!options.saveStateFile.empty())
        {
            juce::MemoryBlock saved;
            processor->getStateInformation (saved);
            writeBytes (saveStateTarget, options.saveStateFile, saved);
        }
        output.commit();

        if (options.timing)
        {
            // The length written, including the tail that was kept, so it can exceed the length of
            // the input.
            const double seconds = static_cast<double> (report.framesWritten) / rate;
            std::fprintf (stderr,
                          "quillon-render: %.2f s of audio (%d in, %d out, %.0f Hz, block %d): CPU time read "
                          "%.3f s, processing %.3f s, write %.3f s; wall-clock total %.3f s\n",
                          seconds, ins, outs, rate, options.blockSize, report.readSeconds, report.processSeconds,
                          report.writeSeconds + closeSeconds, secondsSince (started));
        }
    }
    else if (!options.saveStateFile.empty())
    {
        // Without a render this saves the state as restored, preset and set above, which turns a
        // preset or a few settings into a state file.
        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        writeBytes (saveStateTarget, options.saveStateFile, saved);
    }

    processor->releaseResources();
    return 0;
}
} // namespace quillon::render
