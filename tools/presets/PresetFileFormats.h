#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The preset files of the VST3 and VST2 formats, written and read from their public descriptions.
// Plain C++ with no JUCE, so that the preset generator (which links the plug-in) and the validator
// (which builds its own JUCE for hosting) share one definition.
//
// VST3 .vstpreset (all numbers little-endian):
//   0   "VST3"
//   4   format version, int32 (1)
//   8   the component's class ID, 32 ASCII hex digits
//   40  offset of the chunk list, int64
//   48  the data: here the component state
//   ..  chunk list: "List", entry count int32, then per entry an ID of 4 characters, its offset and
//       its size (int64 each); the component state's entry is "Comp".
//
// VST2 .fxp holding one program as an opaque chunk (all numbers big-endian):
//   0   "CcnK", then the size of what follows this field, int32
//   8   "FPCh", format version int32 (1), the plug-in's unique ID, the plug-in's version, the number
//       of programs int32 (1)
//   28  the program's name, 28 bytes, zero-terminated
//   56  the chunk's size int32, then the chunk
namespace quillon::presetfiles
{
using Bytes = std::vector<uint8_t>;

constexpr uint32_t fourCharCode (const char (&code)[5]) noexcept
{
    return (static_cast<uint32_t> (static_cast<uint8_t> (code[0])) << 24) |
           (static_cast<uint32_t> (static_cast<uint8_t> (code[1])) << 16) |
           (static_cast<uint32_t> (static_cast<uint8_t> (code[2])) << 8) |
           static_cast<uint32_t> (static_cast<uint8_t> (code[3]));
}

// JUCE's VST3 wrapper names its component class by four 32-bit words: two of its own and the
// manufacturer's and the plug-in's codes. The 32 hex digits of those words, in order.
std::string vst3ComponentClassId (uint32_t manufacturerCode, uint32_t pluginCode);

constexpr size_t vst3HeaderSize = 48;
Bytes writeVst3Preset (const std::string& classId, const Bytes& componentState);

constexpr size_t fxpHeaderSize = 60;
constexpr size_t fxpNameSize = 28;
Bytes writeFxp (uint32_t pluginId, int32_t pluginVersion, const std::string& programName, const Bytes& chunk);

// A reader's answer: the bytes it found, or a sentence saying why the file was refused.
struct ReadResult
{
    std::optional<Bytes> data;
    std::string error;
    std::string programName; // .fxp only
};

// The component state of a .vstpreset made for this class ID.
ReadResult readVst3Preset (const Bytes& file, const std::string& expectedClassId);

// The chunk of an opaque-chunk .fxp made for this plug-in ID.
ReadResult readFxp (const Bytes& file, uint32_t expectedPluginId);

// The bytes of a file; nullopt when it cannot be read.
std::optional<Bytes> loadFile (const std::string& path);
bool saveFile (const std::string& path, const Bytes& bytes);
} // namespace quillon::presetfiles
