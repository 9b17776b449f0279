// The saved state: the exact document and bytes, round trips, and every kind of bad block.
// The documents under fixtures/ were written by released versions and must keep loading.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace testing_support;

namespace
{
juce::File fixture (const char* name)
{
    return juce::File (QUILLON_FIXTURES_DIR).getChildFile (name);
}

std::string fixtureText (const char* name)
{
    return fixture (name).loadFileAsString().toStdString();
}

std::string savedText (VovadarIzadAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    EXPECT_GE (block.getSize(), 9u);
    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

struct Snapshot
{
    float params[9];
    int cc[9];
    int channel, gui, mode, division;

    explicit Snapshot (VovadarIzadAudioProcessor& p)
    {
        for (int i = 0; i < 9; ++i)
        {
            params[i] = p.getParameter (i);
            cc[i] = p.ccForParam[static_cast<size_t> (i)];
        }
        channel = p.midiChannel;
        gui = p.guiIndex;
        mode = p.delayMode;
        division = p.syncDivisionIndex;
    }

    bool operator== (const Snapshot& o) const
    {
        for (int i = 0; i < 9; ++i)
            if (!sameBits (params[i], o.params[i]) || cc[i] != o.cc[i])
                return false;
        return channel == o.channel && gui == o.gui && mode == o.mode && division == o.division;
    }
};

// What custom-1.1.xml (and its lower- and upper-case forms) hold.
void expectCustomValues (VovadarIzadAudioProcessor& p)
{
    const float params[9] = {0.5f, 0.66f, 1.0f, 0.4f, 1.0f, 0.25f, 0.75f, 0.3f, 0.85f};
    const int cc[9] = {-1, 21, -1, -1, -1, 74, 71, 7, 11};
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ (p.getParameter (i), params[i]) << i;
        EXPECT_EQ (p.ccForParam[static_cast<size_t> (i)].load(), cc[i]) << i;
    }
    EXPECT_EQ (p.midiChannel.load(), 3);
    EXPECT_EQ (p.guiIndex.load(), 1);
    EXPECT_EQ (p.delayMode.load(), 3);
    EXPECT_EQ (p.syncDivisionIndex.load(), 12);
}
} // namespace

TEST (SavedState, FreshInstanceWritesTheDocumentedTextAndBytes)
{
    VovadarIzadAudioProcessor p;
    EXPECT_EQ (savedText (p), fixtureText ("fresh-1.1.xml"));

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    juce::MemoryBlock expected;
    ASSERT_TRUE (fixture ("fresh-1.1.bin").loadFileAsData (expected));
    EXPECT_TRUE (saved == expected);

    const auto* bytes = static_cast<const unsigned char*> (saved.getData());
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[3], 0x21);
    EXPECT_EQ (bytes[saved.getSize() - 1], 0);
}

TEST (SavedState, ReplacesTheDestinationContents)
{
    VovadarIzadAudioProcessor p;
    juce::MemoryBlock block ("leftover bytes that must go", 27);
    p.getStateInformation (block);
    juce::MemoryBlock expected;
    ASSERT_TRUE (fixture ("fresh-1.1.bin").loadFileAsData (expected));
    EXPECT_TRUE (block == expected);
}

TEST (SavedState, RoundTripKeepsEveryValue)
{
    VovadarIzadAudioProcessor a;
    const float values[9] = {0.123456789f, 1.0f, 0.0f, 0.75f, 0.2f, 0.9f, 0.05f, 1.0f, 0.5f};
    for (int i = 0; i < 9; ++i)
    {
        a.setParameter (i, values[i]);
        a.ccForParam[static_cast<size_t> (i)] = i * 10 - 1;
    }
    a.midiChannel = 16;
    a.guiIndex = 1;
    juce::MemoryBlock block;
    a.getStateInformation (block);

    VovadarIzadAudioProcessor b;
    load (b, block);
    // 0.123456789 is written with six significant digits and comes back as the float nearest 0.123457.
    EXPECT_EQ (b.getParameter (0), 0.123457f);
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ (b.getParameter (i), values[i]) << i;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (b.ccForParam[static_cast<size_t> (i)].load(), i * 10 - 1);
    EXPECT_EQ (b.midiChannel.load(), 16);
    EXPECT_EQ (b.guiIndex.load(), 1);
    EXPECT_NE (savedText (a).find ("<DelayTime>0.123457</DelayTime>"), std::string::npos);

    // A fresh instance's state reloads to the same values, and saves to the same bytes again.
    VovadarIzadAudioProcessor fresh, other;
    juce::MemoryBlock first, second;
    fresh.getStateInformation (first);
    load (other, first);
    other.getStateInformation (second);
    EXPECT_TRUE (first == second);
    EXPECT_TRUE (Snapshot (fresh) == Snapshot (other));
}

TEST (SavedState, FixturesOfReleasedVersionsKeepLoading)
{
    for (const char* name : {"custom-1.1.xml", "lower-case.xml", "upper-case.xml"})
    {
        SCOPED_TRACE (name);
        VovadarIzadAudioProcessor p;
        p.uiDirty = false;
        load (p, envelope (fixtureText (name)));
        expectCustomValues (p);
        EXPECT_TRUE (p.uiDirty.load());
    }

    juce::MemoryBlock bytes;
    ASSERT_TRUE (fixture ("fresh-1.1.bin").loadFileAsData (bytes));
    VovadarIzadAudioProcessor modified, fresh;
    for (int i = 0; i < 9; ++i)
        modified.setParameter (i, 0.77f);
    load (modified, bytes);
    EXPECT_TRUE (Snapshot (modified) == Snapshot (fresh));
}

// Whatever order DelayTime and Mode arrive in, the delay time is read in the restored mode.
TEST (SavedState, ModeAndDelayTimeInEitherOrder)
{
    const char* documents[] = {
        "<Root><DelayTime>0.5</DelayTime><Mode>0</Mode></Root>",
        "<Root><Mode>0</Mode><DelayTime>0.5</DelayTime></Root>",
    };
    for (const char* text : documents)
    {
        auto p = makeProcessor (2, 2, 48000.0);
        load (*p, envelope (text));
        EXPECT_EQ (p->delayMode.load(), 0);
        EXPECT_NEAR (p->delayLine.targetDelay.load(), 2520.0f, 0.01f) << text;
    }
}

TEST (SavedState, LenientReadingOfAMessyDocument)
{
    VovadarIzadAudioProcessor p;
    load (p, envelope (fixtureText ("messy-1.1.xml")));
    EXPECT_EQ (p.delayMode.load(), 3);
    EXPECT_EQ (p.getParameter (0), 0.5f); // last occurrence wins; leading number of the text
    EXPECT_EQ (p.syncDivisionIndex.load(), 12);
    EXPECT_EQ (p.getParameter (1), 0.75f); // all text inside the element, nested ones included
    EXPECT_EQ (p.getParameter (3), 0.0f);  // empty content gives 0
    EXPECT_EQ (p.getParameter (8), 0.9f);  // deeper descendants are not visited on their own
    EXPECT_EQ (p.midiChannel.load(), 12);
    EXPECT_EQ (p.ccForParam[8].load(), 200);
    EXPECT_EQ (p.ccForParam[7].load(), 1);
    EXPECT_EQ (p.ccForParam[2].load(), -7);
    EXPECT_EQ (p.ccForParam[4].load(), std::numeric_limits<int>::max());
    EXPECT_EQ (p.ccForParam[3].load(), 0);
    EXPECT_EQ (p.guiIndex.load(), 1);
    EXPECT_EQ (p.getParameter (5), 0.0f);
    EXPECT_EQ (p.getParameter (7), 0.5f);
}

TEST (SavedState, OnlyWhatTheDocumentHoldsChanges)
{
    VovadarIzadAudioProcessor p, fresh;
    p.uiDirty = false;
    load (p, envelope (fixtureText ("only-delay-time.xml")));
    EXPECT_TRUE (p.uiDirty.load());
    EXPECT_EQ (p.getParameter (0), 0.25f);
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ (p.getParameter (i), fresh.getParameter (i));
    EXPECT_EQ (p.midiChannel.load(), 0);
    for (auto& cc : p.ccForParam)
        EXPECT_EQ (cc.load(), -1);
}

TEST (SavedState, IntegerAndIndexConversions)
{
    const struct
    {
        const char* text;
        int channel; // as idxMidiChannel (atoi-like)
        int gui;     // as idxGUI (real, truncated toward zero)
    } cases[] = {
        {"1.9", 1, 1},
        {"-0.5", 0, 0},
        {"12abc", 12, 12},
        {"  7", 7, 7},
        {"+3", 3, 3},
        {"abc", 0, 0},
        {"", 0, 0},
        {"-2147483648", std::numeric_limits<int>::min(), std::numeric_limits<int>::min()},
        {"1e3", 1, 1000},
        {"99999999999", std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
        {"-99999999999", std::numeric_limits<int>::min(), std::numeric_limits<int>::min()},
        {"nan", 0, 0},
        {"1e300", 1, std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases)
    {
        VovadarIzadAudioProcessor p;
        const std::string text =
            std::string ("<Root><idxMidiChannel>") + c.text + "</idxMidiChannel><idxGUI>" + c.text + "</idxGUI></Root>";
        load (p, envelope (text));
        EXPECT_EQ (p.midiChannel.load(), c.channel) << c.text;
        EXPECT_EQ (p.guiIndex.load(), c.gui) << c.text;
    }
}

TEST (SavedState, RealValuesUseTheirLeadingNumber)
{
    const struct
    {
        const char* text;
        float value;
    } cases[] = {{"0.25xyz", 0.25f}, {" 0.5", 0.5f}, {"-1", -1.0f}, {"2.5e-1", 0.25f},
                 {"junk", 0.0f},     {"", 0.0f},     {".5", 0.5f}};
    for (const auto& c : cases)
    {
        VovadarIzadAudioProcessor p;
        load (p, envelope (std::string ("<Root><PingPong>") + c.text + "</PingPong></Root>"));
        EXPECT_EQ (p.getParameter (4), c.value) << c.text;
    }

    // Numbers beyond what a float holds are the largest float of their sign: a state must never
    // put an infinity into a parameter (it would be shown to the host and saved again as "inf").
    constexpr float largest = std::numeric_limits<float>::max();
    VovadarIzadAudioProcessor p;
    load (p, envelope ("<Root><DryWet>1e39</DryWet><Gain>-1e400</Gain><PingPong>-1e-400</PingPong></Root>"));
    EXPECT_EQ (p.getParameter (7), largest);
    EXPECT_EQ (p.getParameter (8), -largest);
    EXPECT_EQ (p.getParameter (4), 0.0f);
    EXPECT_EQ (p.delayLine.targetMix.load(), 1.0f); // the mix law clamps to 0..1
    EXPECT_EQ (p.gainTarget.load(), 0.0f);          // far below -100 dB
}

// Only a decimal number counts: "nan", "inf" and "infinity" (any case, any sign) are texts without a
// leading number and give 0, as does hexadecimal notation; a number may be followed by anything.
TEST (SavedState, NonNumbersInADamagedStateGiveZero)
{
    const struct
    {
        const char* text;
        float value;
    } cases[] = {
        {"nan", 0.0f},     {"NaN", 0.0f},      {"-nan", 0.0f},      {"nan(123)", 0.0f}, {"inf", 0.0f},
        {"-inf", 0.0f},    {"+INF", 0.0f},     {"infinity", 0.0f},  {"-Infinity", 0.0f}, {"0x1p-2", 0.0f},
        {"1e", 1.0f},      {"1e+", 1.0f},      {"2.5E-1x", 0.25f},  {"-.5", -0.5f},     {"5.", 5.0f},
        {".", 0.0f},       {"-", 0.0f},        {"+.e3", 0.0f},      {"\t\n 0.75", 0.75f}, {"0.75inf", 0.75f},
        {"1e-50", 0.0f},   {"0.000000000000000000000000000000000000000000001", 1.4e-45f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        for (const char* tag : {"Balance", "idxGUI"})
        {
            VovadarIzadAudioProcessor p;
            p.setParameter (3, 0.3f);
            load (p, envelope (std::string ("<Root><") + tag + ">" + c.text + "</" + tag + "></Root>"));
            if (std::string (tag) == "Balance")
            {
                EXPECT_EQ (p.getParameter (3), c.value);
            }
            else
            {
                EXPECT_EQ (p.guiIndex.load(), static_cast<int> (c.value));
            }
        }
    }

    // What a damaged state put in is not written back: the next save holds a plain 0.
    VovadarIzadAudioProcessor p;
    load (p, envelope ("<Root><Gain>inf</Gain><DryWet>nan</DryWet><idxGUI>inf</idxGUI></Root>"));
    const std::string text = savedText (p);
    EXPECT_NE (text.find ("<Gain>0</Gain>"), std::string::npos) << text;
    EXPECT_NE (text.find ("<DryWet>0</DryWet>"), std::string::npos) << text;
    EXPECT_NE (text.find ("<idxGUI>0</idxGUI>"), std::string::npos) << text;
}

TEST (SavedState, UnreadableBlocksChangeNothing)
{
    const std::string good = fixtureText ("custom-1.1.xml");
    std::vector<std::pair<std::string, juce::MemoryBlock>> blocks;
    blocks.push_back ({"empty", juce::MemoryBlock()});
    blocks.push_back ({"eight zero bytes", juce::MemoryBlock (8, true)});
    blocks.push_back ({"nine zero bytes", juce::MemoryBlock (9, true)});
    blocks.push_back ({"wrong tag", envelope (good, 0x21324357)});
    blocks.push_back ({"not xml", envelope ("this is not a document")});
    blocks.push_back ({"unclosed", envelope ("<Root><Gain>0.1</Gain>")});
    {
        auto truncated = envelope (good);
        truncated.setSize (truncated.getSize() / 2);
        blocks.push_back ({"truncated", truncated});
    }
    {
        auto zeroCount = envelope (good);
        static_cast<char*> (zeroCount.getData())[4] = 0;
        static_cast<char*> (zeroCount.getData())[5] = 0;
        blocks.push_back ({"zero count", zeroCount});
    }
    {
        auto negativeCount = envelope (good);
        for (int i = 4; i < 8; ++i)
            static_cast<unsigned char*> (negativeCount.getData())[i] = 0xff;
        blocks.push_back ({"negative count", negativeCount});
    }
    {
        auto shortCount = envelope (good);
        static_cast<unsigned char*> (shortCount.getData())[4] = 10; // cuts the text
        static_cast<unsigned char*> (shortCount.getData())[5] = 0;
        blocks.push_back ({"count cuts the text", shortCount});
    }

    for (const auto& [name, block] : blocks)
    {
        SCOPED_TRACE (name);
        VovadarIzadAudioProcessor p, fresh;
        p.uiDirty = false;
        p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        EXPECT_FALSE (p.uiDirty.load());
        EXPECT_TRUE (Snapshot (p) == Snapshot (fresh));
    }

    VovadarIzadAudioProcessor p;
    p.uiDirty = false;
    p.setStateInformation (nullptr, 0);
    EXPECT_FALSE (p.uiDirty.load());
}

// Text that is not valid UTF-8 is not a document: JUCE's XML reader would walk past the end of it.
// Such a block is ignored like any other unreadable one.
TEST (SavedState, TextThatIsNotUtf8IsIgnored)
{
    const std::string cases[] = {
        "<Root><Gain>0.1</Gain><Delay\xff\xff\xff\xff\xff\xff\xff\xffTime>0.5</DelayTime></Root>",
        "<Root><Gain>0.1</Gain></Root>\xc3",               // a sequence cut by the end of the text
        "<Root><Gain>0.1\xe2\x82</Gain></Root>",          // a sequence cut short
        "<Root><Gain>0.1\x80</Gain></Root>",               // a continuation byte alone
        "<Root><Gain>0.1</Gain><Mode>\xf8\x88\x80\x80\x80</Mode></Root>", // no such lead byte
    };
    for (const auto& text : cases)
    {
        VovadarIzadAudioProcessor p, fresh;
        p.uiDirty = false;
        load (p, envelope (text));
        EXPECT_FALSE (p.uiDirty.load()) << text;
        EXPECT_TRUE (Snapshot (p) == Snapshot (fresh)) << text;
    }

    // Valid UTF-8 beyond ASCII is read as before.
    VovadarIzadAudioProcessor p;
    load (p, envelope ("<Root><Gain>0.25</Gain><Note>\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb8</Note></Root>"));
    EXPECT_EQ (p.getParameter (8), 0.25f);
}

// Processing instructions carry nothing of the state. JUCE's XML reader never returned from an
// element in which one is followed by text (it stepped back onto the instruction and skipped it again
// forever), which froze the host loading the project; the state fuzz target found it.
TEST (SavedState, ProcessingInstructionsAreSkipped)
{
    struct Case
    {
        const char* text;
        bool read;  // whether the document is read at all
        float gain; // expected Gain when it is
    };
    const Case cases[] = {
        {"<Root><?pi?>x<Gain>0.25</Gain></Root>", true, 0.25f},
        {"<Root><Gain><?pi with data?>0.25</Gain></Root>", true, 0.25f},
        {"<Root><Gain>0.<?pi?>25</Gain></Root>", true, 0.25f}, // the text on either side joins up
        {"<?xml version=\"1.0\"?><?style x?><Root><?a?> <?b?>\n<Gain>0.25</Gain><?c?>y</Root>", true, 0.25f},
        {"<h><?\?>\x01", false, 0.0f},                                  // the fuzzer's input
        {"<Root><Gain>0.25</Gain><?never closed</Root>", false, 0.0f},  // runs to the end of the text
        {"<Root><<?a?>?b?>z<Gain>0.25</Gain></Root>", false, 0.0f},     // taking one out leaves another
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        VovadarIzadAudioProcessor p, fresh;
        p.uiDirty = false;
        load (p, envelope (c.text));
        EXPECT_EQ (p.uiDirty.load(), c.read);
        if (c.read)
            EXPECT_EQ (p.getParameter (8), c.gain);
        else
            EXPECT_TRUE (Snapshot (p) == Snapshot (fresh));
    }
}

namespace
{
// A document that is not read: the processor stays as a new one is, and nothing is shown.
void expectIgnored (const char* text)
{
    SCOPED_TRACE (text);
    VovadarIzadAudioProcessor p, fresh;
    p.uiDirty = false;
    load (p, envelope (text));
    EXPECT_FALSE (p.uiDirty.load());
    EXPECT_TRUE (Snapshot (p) == Snapshot (fresh));
}
} // namespace

// A reference without its ';' is not XML. JUCE's reader stepped over the text's terminating zero
// after one at the end and read on past the block (found by the state fuzz target under ASan); a
// document with one is ignored, even where JUCE alone would have read it.
TEST (SavedState, UnfinishedReferencesAreNotRead)
{
    const char* unreadable[] = {
        "<Root><Gain>0.25</Gain><a>&#x",
        "<Root><Gain>0.25</Gain><a>&#12",
        "<Root><Gain>0.25</Gain><a>&am",
        "<Root><Gain>0.25</Gain></Root>&#x", // JUCE stops reading at the end of the root
        "<Root><Gain>0.25</Gain><a>&#x;</a><b>&</b></Root>",
    };
    for (const auto* text : unreadable)
        expectIgnored (text);

    // Finished references are read as before.
    VovadarIzadAudioProcessor p;
    load (p, envelope ("<Root><Gain>0.25</Gain><a>&amp;&#x41;&#66;&#x10FFFF;&#9;</a></Root>"));
    EXPECT_EQ (p.getParameter (8), 0.25f);
}

// A saved state holds only XML's five predefined references and numeric ones. Any other name sends
// JUCE's reader into its entity and DTD handling, which read past the end of its strings on a
// mutated state (found by the state fuzz target under ASan); a document with one is ignored.
TEST (SavedState, OnlyPredefinedReferencesAreRead)
{
    const char* unreadable[] = {
        "<Root><Gain>0.25</Gain><a>&amp/P;</a></Root>", // the fuzzer's input had this one
        "<Root><Gain>0.25</Gain><a>&nbsp;</a></Root>",
        "<Root><Gain>0.25</Gain><a>&;</a></Root>",
        "<Root><Gain>0.25</Gain><a>& amp;</a></Root>",
        "<Root><Gain>0.25</Gain><a>&ampx;</a></Root>",
    };
    for (const auto* text : unreadable)
        expectIgnored (text);

    // The five, in any case as JUCE reads them, are read as before.
    VovadarIzadAudioProcessor p;
    load (p, envelope ("<Root><Gain>0.25</Gain><a>&amp;&lt;&gt;&quot;&apos;&AMP;&Lt;</a></Root>"));
    EXPECT_EQ (p.getParameter (8), 0.25f);
}

// A numeric reference to no XML character is not XML. JUCE's reader made invalid UTF-8 of it and
// read past the end of that (found by the state fuzz target under ASan).
TEST (SavedState, ReferencesToNoCharacterAreNotRead)
{
    const char* unreadable[] = {
        "<Root><Gain>0.25</Gain><a>&#0;</a></Root>",       "<Root><Gain>0.25</Gain><a>&#xD800;</a></Root>",
        "<Root><Gain>0.25</Gain><a>&#x110000;</a></Root>", "<Root><Gain>0.25</Gain><a>&#x1000003C;</a></Root>",
        "<Root><Gain>0.25</Gain><a>&#12a;</a></Root>",     "<Root><Gain>0.25</Gain><a>&#X;</a></Root>",
        "<Root><Gain>0.25</Gain><a>&#;</a></Root>",        "<Root><Gain>0.25</Gain><a>&#xFFFE;</a></Root>",
    };
    for (const auto* text : unreadable)
        expectIgnored (text);
}

TEST (SavedState, HugeCountIsCutToTheBytesThatFollow)
{
    auto block = envelope (fixtureText ("custom-1.1.xml"));
    auto* bytes = static_cast<unsigned char*> (block.getData());
    bytes[4] = 0xff;
    bytes[5] = 0xff;
    bytes[6] = 0xff;
    bytes[7] = 0x7f;
    VovadarIzadAudioProcessor p;
    load (p, block);
    expectCustomValues (p);
}

TEST (SavedState, ProgramStateIsTheWholeState)
{
    VovadarIzadAudioProcessor a;
    a.setParameter (7, 0.125f);
    juce::MemoryBlock whole, program;
    a.getStateInformation (whole);
    a.getCurrentProgramStateInformation (program);
    EXPECT_TRUE (whole == program);

    VovadarIzadAudioProcessor b;
    b.setCurrentProgramStateInformation (program.getData(), static_cast<int> (program.getSize()));
    EXPECT_EQ (b.getParameter (7), 0.125f);
}

// A load is the host's own request: a notice from it would reach VST2 and VST3 hosts as automation
// and be written into the project. The Mode element re-applies DelayTime, which outside a load does
// tell the host.
TEST (SavedState, LoadingTellsTheHostNothingAndLeavesNotificationOnAfterwards)
{
    VovadarIzadAudioProcessor p;
    HostRecorder host;
    p.addListener (&host);

    load (p, envelope (fixtureText ("custom-1.1.xml")));
    expectCustomValues (p);
    EXPECT_TRUE (host.calls.empty());

    p.setParameter (2, 0.0f);
    ASSERT_EQ (host.calls.size(), 1u);
    EXPECT_EQ (host.calls[0].index, 0);
    p.removeListener (&host);
}
