/*
 * Builds and parses two preset containers in memory, and moves whole files between disk and byte
 * vectors. Both writers append fields in file order through small helpers: VST3 numbers are stored
 * low byte first, FXP numbers high byte first. The readers test size, magic and plug-in identity
 * before they copy out the state. Any mismatch ends in a result carrying an error text, so each
 * later step may rely on the checks above it.
 */
#include "PresetFileFormats.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace quillon::presetfiles
{
namespace
{
// Writes the low byte first: 0x1234 in 4 bytes becomes 34 12 00 00. At most 8 bytes may be asked
// for, since a shift by 64 is undefined.
void appendLittle (Bytes& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back (static_cast<uint8_t> (value >> (8 * i)));
}

void appendBig (Bytes& out, uint32_t value)
{
    for (int i = 3; i >= 0; --i)
        out.push_back (static_cast<uint8_t> (value >> (8 * i)));
}

void appendText (Bytes& out, const char* text, size_t length)
{
    out.insert (out.end(), text, text + length);
}

// Does no bounds check: the caller must know that at + bytes lies within the vector. Each byte is
// widened to 64 bits before the shift, because shifting an int by 32 or more is undefined.
uint64_t readLittle (const Bytes& in, size_t at, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint64_t> (in[at + static_cast<size_t> (i)]) << (8 * i);
    return value;
}

uint32_t readBig (const Bytes& in, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | in[at + i];
    return value;
}

// Turns a code back into text for error messages, high byte first, so 0x46504368 gives "FPCh".
// Bytes outside printable ASCII become '?', which keeps messages readable when the file holds
// garbage.
std::string codeText (uint32_t code)
{
    std::string text;
    for (int i = 3; i >= 0; --i)
    {
        const auto c = static_cast<char> (code >> (8 * i));
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

ReadResult refuse (std::string why)
{
    ReadResult result;
    result.error = std::move (why);
    return result;
}

constexpr char vst3ChunkListId[] = "List";
constexpr char vst3ComponentId[] = "Comp";
// One list entry is a 4-byte chunk ID, an 8-byte offset and an 8-byte length, 20 bytes in all.
constexpr size_t vst3EntrySize = 4 + 8 + 8;
} // namespace

std::string vst3ComponentClassId (uint32_t manufacturerCode, uint32_t pluginCode)
{
    const uint32_t words[4] = {0xABCDEF01u, 0x9182FAEBu, manufacturerCode, pluginCode};
    std::string id;
    for (const auto word : words)
    {
        // Eight hex digits and the terminator. Zero padding keeps every word at eight, so the ID
        // always has the 32 characters the header field takes.
        char text[9];
        std::snprintf (text, sizeof (text), "%08X", word);
        id += text;
    }
    return id;
}

// The class ID must hold at least 32 characters, as that many are copied unchecked. The state
// follows the header directly and the list comes last: 100 bytes of state put the list at 48 + 100
// = 148, and its 8-byte head and single entry end the file at 176.
Bytes writeVst3Preset (const std::string& classId, const Bytes& componentState)
{
    Bytes out;
    appendText (out, "VST3", 4);
    appendLittle (out, 1, 4);
    appendText (out, classId.data(), 32);
    const uint64_t listOffset = vst3HeaderSize + componentState.size();
    appendLittle (out, listOffset, 8);
    out.insert (out.end(), componentState.begin(), componentState.end());
    appendText (out, vst3ChunkListId, 4);
    appendLittle (out, 1, 4);
    appendText (out, vst3ComponentId, 4);
    appendLittle (out, vst3HeaderSize, 8);
    appendLittle (out, componentState.size(), 8);
    return out;
}

ReadResult readVst3Preset (const Bytes& file, const std::string& expectedClassId)
{
    const auto size = file.size();
    if (size < vst3HeaderSize)
        return refuse ("truncated: " + std::to_string (size) +
                       " bytes, shorter than the 48-byte header of a VST3 preset");
    if (std::memcmp (file.data(), "VST3", 4) != 0)
        return refuse ("not a VST3 preset (it does not begin with \"VST3\")");
    const std::string classId (reinterpret_cast<const char*> (file.data() + 8), 32);
    if (classId != expectedClassId)
        return refuse ("made for another plug-in: class ID " + classId + ", Quillon's is " + expectedClassId);

    // The order of the tests matters: size - listOffset is unsigned and would wrap if the offset
    // were past the end. The 8 bytes are the list's ID and entry count.
    const uint64_t listOffset = readLittle (file, 40, 8);
    if (listOffset < vst3HeaderSize || listOffset > size || size - listOffset < 8)
        return refuse ("truncated: the chunk list at offset " + std::to_string (listOffset) +
                       " lies past the end of the " + std::to_string (size) + "-byte file");
    if (std::memcmp (file.data() + listOffset, vst3ChunkListId, 4) != 0)
        return refuse ("damaged: no chunk list at offset " + std::to_string (listOffset));
    const uint64_t entries = readLittle (file, static_cast<size_t> (listOffset) + 4, 4);
    // Guarantees that every entry the loop reads lies inside the file. With 28 bytes left from the
    // list's start, (28 - 8) / 20 allows one entry, and a count of 2 is refused.
    if (entries > (size - listOffset - 8) / vst3EntrySize)
        return refuse ("truncated: the chunk list names " + std::to_string (entries) +
                       " entries, the file holds fewer");

    for (uint64_t i = 0; i < entries; ++i)
    {
        const auto entry = static_cast<size_t> (listOffset + 8 + i * vst3EntrySize);
        // Other chunks are skipped, and the first component entry decides the result.
        if (std::memcmp (file.data() + entry, vst3ComponentId, 4) != 0)
            continue;
        const uint64_t offset = readLittle (file, entry + 4, 8);
        const uint64_t length = readLittle (file, entry + 12, 8);
        // Compares the length with what remains after the offset, because offset + length could
        // overflow 64 bits with damaged values and pass the test.
        if (offset > size || length > size - offset)
            return refuse ("damaged: the component state (" + std::to_string (length) + " bytes at offset " +
                           std::to_string (offset) + ") runs past the end of the " + std::to_string (size) +
                           "-byte file");
        ReadResult result;
        result.data = Bytes (file.begin() + static_cast<std::ptrdiff_t> (offset),
                             file.begin() + static_cast<std::ptrdiff_t> (offset + length));
        return result;
    }
    return refuse ("damaged: the chunk list has no component state (\"Comp\")");
}

Bytes writeFxp (uint32_t pluginId, int32_t pluginVersion, const std::string& programName, const Bytes& chunk)
{
    Bytes out;
    appendText (out, "CcnK", 4);
    // The size field leaves out the first 8 bytes, the magic and the field itself. A 100-byte
    // chunk gives 60 - 8 + 100 = 152, and readFxp adds the 8 back to get 160.
    appendBig (out, static_cast<uint32_t> (fxpHeaderSize - 8 + chunk.size()));
    appendText (out, "FPCh", 4);
    appendBig (out, 1);
    appendBig (out, pluginId);
    appendBig (out, static_cast<uint32_t> (pluginVersion));
    appendBig (out, 1);
    // The zeroed buffer and the limit of one less than its size keep the name terminated. Longer
    // names are cut, shorter ones padded with zeros.
    char name[fxpNameSize] = {};
    std::strncpy (name, programName.c_str(), fxpNameSize - 1);
    appendText (out, name, fxpNameSize);
    appendBig (out, static_cast<uint32_t> (chunk.size()));
    out.insert (out.end(), chunk.begin(), chunk.end());
    return out;
}

ReadResult readFxp (const Bytes& file, uint32_t expectedPluginId)
{
    const auto size = file.size();
    if (size < fxpHeaderSize)
        return refuse ("truncated: " + std::to_string (size) +
                       " bytes, shorter than the 60-byte header of a program file");
    if (std::memcmp (file.data(), "CcnK", 4) != 0)
        return refuse ("not a VST2 program file (it does not begin with \"CcnK\")");
    const uint32_t kind = readBig (file, 8);
    if (kind != fourCharCode ("FPCh"))
        return refuse ("not a chunk program (\"" + codeText (kind) + "\" where \"FPCh\" belongs)");
    const uint32_t pluginId = readBig (file, 16);
    if (pluginId != expectedPluginId)
        return refuse ("made for another plug-in: ID '" + codeText (pluginId) + "', Quillon's is '" +
                       codeText (expectedPluginId) + "'");
    // Held in 64 bits so that declared + 8 cannot wrap for a value near the 32-bit limit. Bytes
    // beyond the declared size are tolerated.
    const uint64_t declared = readBig (file, 4);
    const uint64_t chunkSize = readBig (file, 56);
    if (declared + 8 > size)
        return refuse ("truncated: the file says it holds " + std::to_string (declared + 8) + " bytes, it has " +
                       std::to_string (size));
    // The subtraction cannot wrap, since files shorter than the header were refused at the start.
    if (chunkSize > size - fxpHeaderSize)
        return refuse ("damaged: the chunk (" + std::to_string (chunkSize) + " bytes) is longer than the file's " +
                       std::to_string (size - fxpHeaderSize) + " bytes after the header");

    ReadResult result;
    const auto* name = reinterpret_cast<const char*> (file.data() + 28);
    // The length is bounded by the field, because a name from another program may fill it without
    // a terminator.
    result.programName.assign (name, strnlen (name, fxpNameSize));
    result.data =
        Bytes (file.begin() + fxpHeaderSize, file.begin() + static_cast<std::ptrdiff_t> (fxpHeaderSize + chunkSize));
    return result;
}

// An empty file yields an empty vector; nullopt is kept for a file that cannot be opened or a read
// error.
std::optional<Bytes> loadFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // The extra parentheses stop this from being parsed as a function declaration. Stream buffer
    // iterators take every byte, whitespace included.
    Bytes bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

bool saveFile (const std::string& path, const Bytes& bytes)
{
    // Existing content is discarded on opening. If opening fails, the write does nothing and the
    // stream stays failed, so the returned value reports that too.
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
    return static_cast<bool> (out);
}
} // namespace quillon::presetfiles
