// The renderer's inputs: the audio file (opened through the guards that keep damaged files away
// from JUCE's readers, and memory-mapped where that is safe), the MIDI file and the state file.

#include "Render.h"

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
// Where a mapped reader's first sample lies in the file. JUCE keeps that protected; a member pointer
// formed in a derived class reads it from any reader.
struct MappedReaderAccess : juce::MemoryMappedAudioFormatReader
{
    static juce::int64 dataStart (const juce::MemoryMappedAudioFormatReader& reader)
    {
        return reader.*(&MappedReaderAccess::dataChunkStart);
    }
};

// WAV and AIFF are read straight from a memory-mapped file, which saves a copy through a stream
// buffer; other formats, a file that cannot be mapped, or samples that do not start on a multiple of
// their size keep the stream reader. JUCE's mapped readers load 16- and 32-bit samples in place: an
// AIFF's audio may start at any byte its header names (at byte 54 of an ordinary file, which is not a
// multiple of 4), and a load from there is undefined behaviour.
std::unique_ptr<juce::AudioFormatReader> mapIfPossible (juce::AudioFormatManager& formats, const juce::File& file,
                                                        std::unique_ptr<juce::AudioFormatReader> streamReader)
{
    const int bits = static_cast<int> (streamReader->bitsPerSample);
    const int alignment = bits == 16 || bits == 32 ? bits / 8 : 1;
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (format->getFormatName() != streamReader->getFormatName())
            continue;
        std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format->createMemoryMappedReader (file));
        if (mapped != nullptr && mapped->mapEntireFile() && mapped->numChannels == streamReader->numChannels &&
            mapped->lengthInSamples == streamReader->lengthInSamples &&
            MappedReaderAccess::dataStart (*mapped) % alignment == 0)
            return mapped;
    }
    return streamReader;
}
} // namespace

std::vector<ScheduledMidi> readMidiFile (const juce::File& file, double sampleRate)
{
    const std::string name = file.getFullPathName().toStdString();
    if (!file.existsAsFile())
        failure ("MIDI file not found", name);
    juce::FileInputStream stream (file);
    if (!stream.openedOk())
        failure ("cannot read MIDI file", name);
    juce::MidiFile midiFile;
    if (!midiFile.readFrom (stream, false))
        failure ("not a standard MIDI file", name);
    // Zero ticks per quarter note, or per SMPTE frame, gives ticks no length; JUCE would divide by it.
    const int division = midiFile.getTimeFormat();
    if ((division >= 0 ? division : (division & 0xff)) == 0)
        failure ("the MIDI file's header is damaged (a time division of zero)", name);
    midiFile.convertTimestampTicksToSeconds();

    std::vector<std::pair<double, juce::MidiMessage>> events;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (const auto* holder : *midiFile.getTrack (t))
            if (!holder->message.isMetaEvent())
                events.emplace_back (holder->message.getTimeStamp(), holder->message);
    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<ScheduledMidi> scheduled;
    scheduled.reserve (events.size());
    for (const auto& [seconds, message] : events)
    {
        // Exact for the usual tempi; the margin keeps a time that lands on a sample boundary from
        // falling one sample early through rounding of the seconds.
        const double position = std::floor (std::max (0.0, seconds) * sampleRate + 1.0e-6);
        // A tempo map can put an event past any sample index (a few thousand of the longest deltas
        // at the slowest tempo); such an event is never reached, and the cap keeps the conversion
        // defined.
        constexpr double neverReached = 4.0e18;
        scheduled.push_back ({static_cast<int64_t> (position < neverReached ? position : neverReached), message});
    }
    return scheduled;
}

juce::MemoryBlock readStateFile (const juce::File& file)
{
    const std::string name = file.getFullPathName().toStdString();
    if (!file.existsAsFile())
        failure ("state file not found", name);
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        failure ("cannot read state file", name);

    constexpr juce::uint32 envelopeTag = 0x21324356;
    const bool isEnvelope = bytes.getSize() >= 4 && juce::ByteOrder::littleEndianInt (bytes.getData()) == envelopeTag;
    if (!isEnvelope)
    {
        // The bare document, wrapped as copyXmlToBinary wraps it: tag, byte count, text, zero byte.
        juce::MemoryOutputStream wrapped;
        wrapped.writeInt (static_cast<int> (envelopeTag));
        wrapped.writeInt (static_cast<int> (bytes.getSize()));
        wrapped.write (bytes.getData(), bytes.getSize());
        wrapped.writeByte (0);
        bytes = wrapped.getMemoryBlock();
    }

    if (bytes.getSize() > static_cast<size_t> (std::numeric_limits<int>::max()) ||
        juce::AudioProcessor::getXmlFromBinary (bytes.getData(), static_cast<int> (bytes.getSize())) == nullptr)
        failure ("state file cannot be parsed", name);
    return bytes;
}

namespace
{
// Whether JUCE's AIFF reader can read the file's metadata safely: every chunk but the audio fits in
// the file, and every marker ("MARK") and comment ("COMT") chunk holds the entries it claims, at 8
// bytes or more each, within both the chunk and the file. JUCE's reader reads as many
// as the count says, past the chunk's and the file's end, and files each under a new name: a chunk
// of a few bytes claiming 65535 costs a second, as often as the file repeats it. Walks the chunks as
// that reader does; anything that is not an AIFF file passes.
bool aiffListsFitTheirChunks (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (!in.openedOk() || in.readInt() != static_cast<int> (juce::ByteOrder::littleEndianInt ("FORM")))
        return true;
    const int formLength = in.readIntBigEndian();
    const juce::int64 end = in.getPosition() + formLength;
    const int type = in.readInt();
    if (type != static_cast<int> (juce::ByteOrder::littleEndianInt ("AIFF")) &&
        type != static_cast<int> (juce::ByteOrder::littleEndianInt ("AIFC")))
        return true;

    const juce::int64 fileSize = in.getTotalLength();
    while (in.getPosition() < end && in.getPosition() + 8 <= fileSize)
    {
        const int chunk = in.readInt();
        const auto length = static_cast<juce::uint32> (in.readIntBigEndian());
        const juce::int64 start = in.getPosition();
        const juce::int64 chunkEnd = start + length;
        // JUCE allocates some metadata chunks ("INST") at the length they claim, before reading.
        if (chunk != static_cast<int> (juce::ByteOrder::littleEndianInt ("SSND")) && chunkEnd > fileSize)
            return false;
        if (chunk == static_cast<int> (juce::ByteOrder::littleEndianInt ("cate")))
        {
            // JUCE reads the category tags 50 or 118 bytes apart and checks three bytes at each
            // without looking at what is left: a payload that ends one or two bytes after such a
            // position makes it read past its buffer.
            if (length < 4)
                return false;
            const juce::int64 payload = std::min<juce::int64> (length - 4, fileSize - start - 4);
            for (juce::int64 genres = 0; genres * 118 <= payload; ++genres)
                for (juce::int64 shortOfEnd : {1, 2})
                    if (payload - shortOfEnd - genres * 118 >= 0 && (payload - shortOfEnd - genres * 118) % 50 == 0)
                        return false;
        }
        if (chunk == static_cast<int> (juce::ByteOrder::littleEndianInt ("MARK")) ||
            chunk == static_cast<int> (juce::ByteOrder::littleEndianInt ("COMT")))
        {
            const juce::int64 room = std::min (chunkEnd, fileSize) - start;
            if (room < 2)
                return false;
            const auto entries = static_cast<juce::uint16> (in.readShortBigEndian());
            if (2 + 8 * static_cast<juce::int64> (entries) > room)
                return false;
        }
        in.setPosition (chunkEnd + (chunkEnd & 1));
    }
    return true;
}

// Whether JUCE's XML reader can safely be given a metadata text (a WAV file's "iXML" or "axml" chunk,
// which JUCE's WAV reader parses as it opens the file). The text must pass the guards a saved
// state's text passes (valid UTF-8 up to its first zero byte; only XML's five predefined and
// well-formed numeric character references), and hold no processing instruction after its prolog:
// on other texts the reader read past their end or never returned.
bool xmlTextIsReadable (const juce::MemoryBlock& chunk)
{
    if (chunk.getSize() > static_cast<size_t> (std::numeric_limits<int>::max() - 16))
        return false; // more than an envelope's count can say; no real metadata comes near
    juce::MemoryOutputStream envelope; // the text as a saved state's envelope holds it
    envelope.writeInt (static_cast<int> (quillon::state::envelopeTag));
    envelope.writeInt (static_cast<int> (chunk.getSize()));
    envelope << chunk;
    envelope.writeByte (0);
    if (!quillon::state::textIsValidUtf8 (envelope.getData(), static_cast<int> (envelope.getDataSize())) ||
        quillon::state::readableBlock (envelope.getData(), static_cast<int> (envelope.getDataSize())).isEmpty())
        return false;

    const auto* bytes = static_cast<const char*> (chunk.getData());
    const std::string_view text (bytes, static_cast<size_t> (std::find (bytes, bytes + chunk.getSize(), '\0') - bytes));
    size_t at = 0;
    for (;;)
    {
        at = text.find_first_not_of (" \t\r\n", at);
        if (at == std::string_view::npos || text.compare (at, 2, "<?") != 0)
            break;
        const auto close = text.find ("?>", at + 2);
        if (close == std::string_view::npos)
            return false;
        at = close + 2;
    }
    return at == std::string_view::npos || text.find ("<?", at) == std::string_view::npos;
}

// What a WAV file's chunks declare, read before JUCE's reader sees them: the largest channel count
// of its format chunks (JUCE's reader takes each one it meets; 0 when there is none, or for other
// files), and whether every chunk but the audio data fits in the file. JUCE's reader builds a
// channel layout of the declared count before it can be checked, casting numbers past the last
// speaker type to it (undefined behaviour, and up to 65535 steps), and allocates and walks a
// metadata chunk ("smpl", "cue ") as long as it claims: a file of 70 bytes claiming millions of
// loop points took seconds.
// Also whether its XML metadata chunks are texts JUCE's XML reader can take (see xmlTextIsReadable).
struct WavHeader
{
    int channels = 0;
    bool chunksFit = true;
    bool metadataReadable = true;
};

WavHeader inspectWav (const juce::File& file)
{
    WavHeader header;
    juce::FileInputStream in (file);
    const int riff = static_cast<int> (juce::ByteOrder::littleEndianInt ("RIFF"));
    const int rf64 = static_cast<int> (juce::ByteOrder::littleEndianInt ("RF64"));
    if (!in.openedOk())
        return header;
    const int tag = in.readInt();
    in.readInt(); // the size; RF64 keeps the real one elsewhere
    if ((tag != riff && tag != rf64) || in.readInt() != static_cast<int> (juce::ByteOrder::littleEndianInt ("WAVE")))
        return header;
    const juce::int64 fileSize = in.getTotalLength();
    while (in.getPosition() + 8 <= fileSize)
    {
        const int chunk = in.readInt();
        const auto length = static_cast<juce::uint32> (in.readInt());
        const juce::int64 start = in.getPosition();
        if (chunk != static_cast<int> (juce::ByteOrder::littleEndianInt ("data")) && start + length > fileSize)
            header.chunksFit = false;
        if (chunk == static_cast<int> (juce::ByteOrder::littleEndianInt ("fmt ")) && length >= 4)
        {
            // Every format chunk: JUCE's reader takes each one it meets.
            in.readShort(); // the format
            header.channels = std::max<int> (header.channels, static_cast<juce::uint16> (in.readShort()));
        }
        if ((chunk == static_cast<int> (juce::ByteOrder::littleEndianInt ("iXML")) ||
             chunk == static_cast<int> (juce::ByteOrder::littleEndianInt ("axml"))) &&
            start + length <= fileSize)
        {
            juce::MemoryBlock text;
            in.readIntoMemoryBlock (text, static_cast<ssize_t> (length));
            header.metadataReadable = header.metadataReadable && xmlTextIsReadable (text);
        }
        in.setPosition (start + length + (length & 1));
    }
    return header;
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> openInput (juce::AudioFormatManager& formats, const juce::File& inputFile,
                                                    const std::string& argument)
{
    if (!inputFile.exists())
        failure ("input file not found", argument);
    if (inputFile.isDirectory())
        failure ("input is a folder, not an audio file", argument);
    if (!aiffListsFitTheirChunks (inputFile))
        failure ("the audio file's header is damaged", argument);
    const WavHeader wav = inspectWav (inputFile);
    if (!wav.chunksFit || !wav.metadataReadable)
        failure ("the audio file's header is damaged", argument);
    if (wav.channels > 2)
        failure ("only mono and stereo inputs are supported; this one has " + std::to_string (wav.channels) + " channels",
                 argument);
    auto stream = std::make_unique<juce::FileInputStream> (inputFile);
    if (!stream->openedOk())
        failure ("cannot read the input file", argument);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    if (reader == nullptr)
        failure ("not a readable WAV, AIFF, FLAC or Ogg Vorbis file", argument);
    // Checked before anything is read: JUCE's WAV and AIFF readers divide by the bytes per frame,
    // which a sample size other than 8, 16, 24 or 32 bits can make 0.
    const auto bits = reader->bitsPerSample;
    if (reader->numChannels < 1 || !(reader->sampleRate > 0.0) || reader->sampleRate > 1.0e7 ||
        reader->lengthInSamples < 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        failure ("the audio file's header is damaged", argument);
    reader = mapIfPossible (formats, inputFile, std::move (reader));
    if (reader->numChannels > 2)
        failure ("only mono and stereo inputs are supported; this one has " + std::to_string (reader->numChannels) +
                     " channels",
                 argument);
    return reader;
}
} // namespace quillon::render
