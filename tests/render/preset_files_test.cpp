// The VST3 and VST2 preset file layouts (tools/presets/PresetFileFormats): what the writer makes is
// what the reader gives back, the fixed fields sit where the public layouts put them, and every
// damaged file (each shorter cut, another plug-in's ID, a chunk longer than the file) is refused with
// a reason instead of being read.

#include "PresetFileFormats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace files = quillon::presetfiles;

namespace
{
// A global built by a lambda that runs once before the tests; every test shares it and none
// changes it. It holds 31 bytes, the number behind the sizes worked out below.
const files::Bytes chunk = []
{
    const std::string text = "<Root><DryWet>1</DryWet></Root>";
    return files::Bytes (text.begin(), text.end());
}();
const uint32_t quillonId = files::fourCharCode ("MfQl");
// Built from quillonId, so it must stay below it: globals of one source file are initialised in
// the order they are defined.
const std::string classId = files::vst3ComponentClassId (files::fourCharCode ("Mrfd"), quillonId);

// Reads n bytes, at most 8, lowest first. The loop starts at the last byte and shifts it up as it
// goes, so the bytes 30 00 00 00 (hex) give 48. Nothing checks the range: the tests assert the
// file's size before they call it.
uint64_t little (const files::Bytes& b, size_t at, int n)
{
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<size_t> (i)];
    return v;
}

// The highest byte comes first here: 00 00 00 6E (hex) gives 110. Each byte is widened to uint32_t
// before its shift, because a byte of 0x80 or more moved up 24 bits would not fit a signed int.
uint32_t big (const files::Bytes& b, size_t at)
{
    return (uint32_t (b[at]) << 24) | (uint32_t (b[at + 1]) << 16) | (uint32_t (b[at + 2]) << 8) | b[at + 3];
}
} // namespace

TEST (PresetFiles, Vst3ClassIdIsJuceComponentWordsInHex)
{
    // The last two words are the four-character codes as hex bytes: 4D726664 is 'Mrfd' and
    // 4D66516C is 'MfQl'.
    EXPECT_EQ (classId, "ABCDEF019182FAEB4D7266644D66516C");
}

TEST (PresetFiles, Vst3PresetHasThePublicLayoutAndReadsBack)
{
    const auto file = files::writeVst3Preset (classId, chunk);
    // A 48-byte header, the 31-byte chunk, the list's ID and count (8) and one entry of 20 (ID 4,
    // offset 8, size 8): 107 bytes. It is an ASSERT because the reads below index into the file.
    ASSERT_EQ (file.size(), 48 + chunk.size() + 8 + 20);
    EXPECT_EQ (std::string (file.begin(), file.begin() + 4), "VST3");
    EXPECT_EQ (little (file, 4, 4), 1u);
    EXPECT_EQ (std::string (file.begin() + 8, file.begin() + 40), classId);
    const auto list = little (file, 40, 8);
    EXPECT_EQ (list, 48 + chunk.size());
    EXPECT_EQ (std::string (file.begin() + static_cast<long> (list), file.begin() + static_cast<long> (list) + 4),
               "List");
    EXPECT_EQ (little (file, list + 4, 4), 1u);
    EXPECT_EQ (std::string (file.begin() + static_cast<long> (list) + 8, file.begin() + static_cast<long> (list) + 12),
               "Comp");
    EXPECT_EQ (little (file, list + 12, 8), 48u);
    EXPECT_EQ (little (file, list + 20, 8), chunk.size());

    const auto read = files::readVst3Preset (file, classId);
    ASSERT_TRUE (read.data.has_value()) << read.error;
    EXPECT_EQ (*read.data, chunk);
}

TEST (PresetFiles, FxpHasThePublicLayoutAndReadsBack)
{
    const auto file = files::writeFxp (quillonId, 110, "Dub Echo", chunk);
    ASSERT_EQ (file.size(), 60 + chunk.size());
    EXPECT_EQ (std::string (file.begin(), file.begin() + 4), "CcnK");
    // The length field leaves out its own four bytes and the four before it: 91 - 8 = 83 for this
    // chunk.
    EXPECT_EQ (big (file, 4), file.size() - 8);
    EXPECT_EQ (std::string (file.begin() + 8, file.begin() + 12), "FPCh");
    EXPECT_EQ (big (file, 12), 1u);
    EXPECT_EQ (big (file, 16), quillonId);
    EXPECT_EQ (big (file, 20), 110u);
    EXPECT_EQ (big (file, 24), 1u);
    // Relies on a zero byte after the name; the name's field runs from byte 28 up to the chunk
    // size at byte 56.
    EXPECT_STREQ (reinterpret_cast<const char*> (file.data() + 28), "Dub Echo");
    EXPECT_EQ (big (file, 56), chunk.size());

    const auto read = files::readFxp (file, quillonId);
    ASSERT_TRUE (read.data.has_value()) << read.error;
    EXPECT_EQ (*read.data, chunk);
    EXPECT_EQ (read.programName, "Dub Echo");
}

// Every cut of a good file is refused, whatever length it stops at.
TEST (PresetFiles, EveryTruncationIsRefused)
{
    const auto vst3 = files::writeVst3Preset (classId, chunk);
    const auto fxp = files::writeFxp (quillonId, 110, "Cut", chunk);
    // Starts at the empty file and stops one byte short of the whole one, the only length that
    // must load.
    for (size_t length = 0; length < vst3.size(); ++length)
    {
        const auto read =
            files::readVst3Preset (files::Bytes (vst3.begin(), vst3.begin() + static_cast<long> (length)), classId);
        EXPECT_FALSE (read.data.has_value()) << length << " bytes";
        EXPECT_FALSE (read.error.empty());
    }
    for (size_t length = 0; length < fxp.size(); ++length)
    {
        const auto read =
            files::readFxp (files::Bytes (fxp.begin(), fxp.begin() + static_cast<long> (length)), quillonId);
        EXPECT_FALSE (read.data.has_value()) << length << " bytes";
        EXPECT_FALSE (read.error.empty());
    }
}

TEST (PresetFiles, DamageIsNamed)
{
    struct Case
    {
        const char* what;
        files::ReadResult result;
        const char* reason;
    };
    auto vst3 = files::writeVst3Preset (classId, chunk);
    auto longComp = vst3;
    // The size is the entry's last 8 bytes, lowest first, so this replaces its 31: 48 + 64 = 112
    // passes the end at 107.
    longComp.at (longComp.size() - 8) = 0x40; // the Comp entry's size: 64, more than follow its offset
    auto farList = vst3;
    // Byte 41 counts 256s, so the offset goes from 79 to 79 + 16 x 256 = 4175.
    farList[41] = 0x10; // the chunk list's offset: 4096 more
    auto notVst3 = vst3;
    notVst3[0] = 'X';
    auto fxp = files::writeFxp (quillonId, 110, "Cut", chunk);
    auto longChunk = fxp;
    // The field at 56 to 59 is highest byte first, so byte 58 counts 256s: 31 becomes 4127.
    longChunk[58] = 0x10; // the chunk size: 4096 more
    auto paramsOnly = fxp;
    std::memcpy (paramsOnly.data() + 8, "FxCk", 4);

    // Each case damages one thing in a file that otherwise loads, or reads a good file with a
    // different ID, so the reason found belongs to that one change.
    const Case cases[] = {
        {"another class ID", files::readVst3Preset (vst3, "ABCDEF019182FAEB4D7266644D666F6F"),
         "made for another plug-in"},
        {"Comp longer than the file", files::readVst3Preset (longComp, classId), "runs past the end"},
        {"chunk list beyond the file", files::readVst3Preset (farList, classId), "truncated"},
        {"not a VST3 preset", files::readVst3Preset (notVst3, classId), "not a VST3 preset"},
        {"another plug-in ID", files::readFxp (fxp, files::fourCharCode ("Mfoo")),
         "made for another plug-in: ID 'MfQl'"},
        {"chunk longer than the file", files::readFxp (longChunk, quillonId), "is longer than the file"},
        {"a parameter program", files::readFxp (paramsOnly, quillonId), "not a chunk program"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE (c.result.data.has_value()) << c.what;
        EXPECT_NE (c.result.error.find (c.reason), std::string::npos) << c.what << ": " << c.result.error;
    }
}
