// The factory presets: the table's own promises (names, values, what it covers), and each preset as a
// listener meets it, rendered by the built quillon-render from the example phrase and measured: it
// peaks below full scale, its echoes die away within 30 s of the phrase's end, and they are heard
// (the wet part at least -30 dB against the phrase).

#include "FactoryPresets.h"
#include "StateDocument.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

// The child processes started below are handed this environment unchanged.
extern char** environ;

namespace
{
namespace params = quillon::parameters;
namespace presets = quillon::presets;

struct RunResult
{
    // Stays -1 when the program could not be started or was ended by a signal, so a test for
    // status 0 fails in both cases.
    int status = -1;
    std::string out, err;
};

// Runs a program with stdout and stderr captured in files of the folder.
RunResult runProgram (const std::vector<std::string>& arguments, const juce::File& folder)
{
    const auto outFile = folder.getChildFile ("stdout.txt"), errFile = folder.getChildFile ("stderr.txt");
    const std::string outPath = outFile.getFullPathName().toStdString();
    const std::string errPath = errFile.getFullPathName().toStdString();
    // posix_spawn takes pointers to writable characters, so argv points into this copy. The copy
    // must neither change nor go away before the spawn.
    std::vector<std::string> all = arguments;
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Descriptors 1 and 2 are opened in the child only. O_TRUNC drops what an earlier run left,
    // since all runs in a folder share these two files and so cannot overlap.
    posix_spawn_file_actions_addopen (&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    RunResult result;
    if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        // The output files are complete only once the child has ended, so the wait comes before
        // they are read.
        waitpid (pid, &status, 0);
        result.status = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }
    posix_spawn_file_actions_destroy (&actions);
    result.out = outFile.loadFileAsString().toStdString();
    result.err = errFile.loadFileAsString().toStdString();
    return result;
}

// Returns an empty buffer, and leaves rate as it was, when the file cannot be opened as WAV;
// callers notice by the channel or frame count. The stream is given away: the reader owns it, or
// the format deletes it if opening fails.
juce::AudioBuffer<float> readWav (const juce::File& file, double& rate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    rate = reader->sampleRate;
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels),
                                     static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

// The folder and the phrase are made once for the whole suite and not for each test. Tests
// therefore share the folder: a name written twice, such as preset.wav, holds the latest render.
class PresetRenders : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("quillon-preset-test", "", false);
        ASSERT_TRUE (folder.createDirectory());
        // The phrase the main job renders its examples from (tools/render/examples.sh).
        const auto made = runProgram ({QUILLON_EXAMPLE_PHRASE_BINARY, path ("phrase.wav"), "--seconds", "8"}, folder);
        ASSERT_EQ (made.status, 0) << made.err;
    }

    static void TearDownTestSuite() { folder.deleteRecursively(); }

    static std::string path (const std::string& name)
    {
        return folder.getChildFile (juce::String (name)).getFullPathName().toStdString();
    }

    // Puts the binary and --quiet in front of the caller's arguments; the vector is taken by value
    // because it is changed here.
    static RunResult render (std::vector<std::string> arguments)
    {
        arguments.insert (arguments.begin(), {QUILLON_RENDER_BINARY, "--quiet"});
        return runProgram (arguments, folder);
    }

    static inline juce::File folder;
};

// Writes the value as text, reads it back and compares exactly. A value whose text lost digits
// would come back as another float, and a saved preset would no longer equal the table's.
bool isFullLengthDecimal (float value)
{
    return quillon::state::parseReal (params::valueText (value)) == value;
}
} // namespace

//==============================================================================
TEST (FactoryPresets, TableHoldsSixteenToTwentyFourNamedPresetsWithValuesThatSurviveTheirText)
{
    ASSERT_GE (presets::count(), 16u);
    ASSERT_LE (presets::count(), 24u);

    const std::set<juce::String> knownCategories{"Slap", "Echo", "Dub", "Ping-pong", "Rhythmic", "Ambient", "Creative"};
    std::set<juce::String> names;
    for (const auto* p = presets::begin(); p != presets::end(); ++p)
    {
        const juce::String name (p->name);
        SCOPED_TRACE (name);
        // Compared in lower case, because the lookup ignores letter case: two names that differ
        // only in capitals could not be told apart.
        EXPECT_TRUE (names.insert (name.toLowerCase()).second) << "two presets share a name";
        // The name is the preset files' name on every system.
        EXPECT_TRUE (name.isNotEmpty() && name.trim() == name);
        EXPECT_FALSE (name.containsAnyOf ("/\\:*?\"<>|")) << "a character that a file name cannot hold";
        // The name field of the FXP layout is 28 bytes, one of them for the closing zero.
        EXPECT_LE (name.length(), 27) << "longer than a VST2 program name holds";
        EXPECT_EQ (knownCategories.count (p->category), 1u) << p->category;
        EXPECT_TRUE (juce::String (p->purpose).isNotEmpty());
        EXPECT_EQ (presets::find (name.toUpperCase()), p);

        for (int i = 0; i < params::count; ++i)
        {
            const float v = p->values[static_cast<size_t> (i)];
            EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << params::names[i] << " " << v;
            EXPECT_TRUE (isFullLengthDecimal (v)) << params::names[i] << " " << v << " changes when saved as text";
        }

        // Mode as the editor's buttons send it; in Sync, DelayTime chooses a division k / 24.
        const float mode = p->values[params::mode];
        // Compared exactly, so a mode typed as 0.333 fails: the table has to hold the same
        // literals the buttons send.
        EXPECT_TRUE (mode == 0.0f || mode == 0.33f || mode == 0.66f || mode == 1.0f) << mode;
        if (mode == 1.0f)
        {
            // 0.25 gives k = 6 and passes; 0.26 gives 6.24, which lies 0.24 from the nearest whole
            // number. The tolerance only absorbs float rounding, as of 1 / 24.
            const double k = static_cast<double> (p->values[params::delayTime]) * 24.0;
            EXPECT_NEAR (k, std::round (k), 1.0e-4) << "not a division";
        }
    }
    EXPECT_EQ (presets::find ("no such preset"), nullptr);
    EXPECT_EQ (presets::categories().size(), static_cast<int> (knownCategories.size()));
}

TEST (FactoryPresets, CoverEveryModeTheFiltersPingPongBalanceAndGain)
{
    std::set<float> modes;
    bool highCut = false, lowCut = false, pingPong = false, balance = false, gain = false;
    for (const auto* p = presets::begin(); p != presets::end(); ++p)
    {
        modes.insert (p->values[params::mode]);
        // Each flag is gathered over the whole table, so one preset per feature is enough. A cut
        // counts from 0.5 up, ping-pong only at full, balance when off centre, and gain when below
        // 0.9.
        highCut |= p->values[params::highCut] >= 0.5f;
        lowCut |= p->values[params::lowCut] >= 0.5f;
        pingPong |= p->values[params::pingPong] == 1.0f;
        balance |= p->values[params::balance] != 0.5f;
        gain |= p->values[params::gain] < 0.9f;
    }
    EXPECT_EQ (modes, (std::set<float>{0.0f, 0.33f, 0.66f, 1.0f}));
    EXPECT_TRUE (highCut && lowCut && pingPong && balance && gain);
}

// Each category's presets sit together, so the menu's groups follow the table.
TEST (FactoryPresets, CategoriesAreContiguous)
{
    // Categories the walk has already left. For A, A, B, A the step to B closes A, and the last A
    // is then found here and fails.
    std::set<juce::String> closed;
    juce::String current;
    for (const auto* p = presets::begin(); p != presets::end(); ++p)
    {
        if (current != p->category)
        {
            EXPECT_EQ (closed.count (p->category), 0u) << p->category << " appears in two places";
            closed.insert (current);
            current = p->category;
        }
    }
}

//==============================================================================
TEST_F (PresetRenders, TheRendererListsEveryPreset)
{
    const auto listed = render ({"--list-presets"});
    ASSERT_EQ (listed.status, 0) << listed.err;
    // Built in table order with tabs between the fields and compared whole, so a missing, extra or
    // moved line fails.
    std::string expected;
    for (const auto* p = presets::begin(); p != presets::end(); ++p)
        expected += std::string (p->category) + "\t" + p->name + "\t" + p->purpose + "\n";
    EXPECT_EQ (listed.out, expected);
}

TEST_F (PresetRenders, UnknownPresetIsAWrongCommandLine)
{
    // The phrase exists, so the preset's name is the only thing wrong; status 2 stands for the
    // command line, and the output must not have been created.
    const auto result = render ({"--preset", "Nonesuch", path ("phrase.wav"), path ("never.wav")});
    EXPECT_EQ (result.status, 2);
    EXPECT_EQ (result.err, "quillon-render: unknown preset (see --list-presets): Nonesuch\n");
    EXPECT_FALSE (folder.getChildFile ("never.wav").exists());
}

// The preset sets the nine values (any letter case in its name), --set after it still wins, and the
// MIDI bindings and channel of a loaded state stay as they were.
TEST_F (PresetRenders, PresetComesBetweenStateAndSettings)
{
    const auto& preset = presets::at (0);
    // Feedback 0.99 is there to lose against the preset; the channel, the binding and idxGUI are
    // there to survive it.
    const juce::String document = "<Root><idxMidiChannel>5</idxMidiChannel><midiMapDryWet>7</midiMapDryWet>"
                                  "<idxGUI>1</idxGUI><DelayFeedback>0.99</DelayFeedback></Root>";
    ASSERT_TRUE (folder.getChildFile ("bound.state").replaceWithText (document));

    // No audio files are named: the state is put together and saved without a render.
    const auto result =
        render ({"--state", path ("bound.state"), "--preset", juce::String (preset.name).toUpperCase().toStdString(),
                 "--set", "Gain=0.5", "--save-state", path ("after.state")});
    ASSERT_EQ (result.status, 0) << result.err;

    juce::MemoryBlock saved;
    ASSERT_TRUE (folder.getChildFile ("after.state").loadFileAsData (saved));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildElementAllSubText ("idxMidiChannel", {}), "5");
    EXPECT_EQ (xml->getChildElementAllSubText ("midiMapDryWet", {}), "7");
    EXPECT_EQ (xml->getChildElementAllSubText ("idxGUI", {}), "1");
    EXPECT_EQ (xml->getChildElementAllSubText ("Gain", {}), "0.5");
    // The document names a cut by the filter that makes it, so LowPass goes with highCut and
    // HighPass with lowCut. Gain is left out because --set replaced the preset's value; it is
    // checked above.
    const std::pair<const char*, int> keys[] = {
        {"DelayTime", params::delayTime}, {"DelayFeedback", params::delayFeedback},
        {"Mode", params::mode},           {"Balance", params::balance},
        {"PingPong", params::pingPong},   {"LowPass", params::highCut},
        {"HighPass", params::lowCut},     {"DryWet", params::dryWet}};
    for (const auto& [key, index] : keys)
        EXPECT_EQ (xml->getChildElementAllSubText (key, {}),
                   params::valueText (preset.values[static_cast<size_t> (index)]))
            << key;
}

// Every preset through the renderer on the example phrase (mono, 48 kHz, 8 s, peaks at -6 dBFS).
TEST_F (PresetRenders, EachPresetPeaksBelowFullScaleDiesAwayAndIsHeard)
{
    double rate = 0.0;
    const auto phrase = readWav (folder.getChildFile ("phrase.wav"), rate);
    // One channel is required because the phrase's energy is summed from channel 0 alone.
    ASSERT_EQ (phrase.getNumChannels(), 1);
    ASSERT_GT (rate, 0.0);
    const int phraseFrames = phrase.getNumSamples();
    double dryEnergy = 0.0;
    for (int i = 0; i < phraseFrames; ++i)
    {
        const auto x = static_cast<double> (phrase.getSample (0, i));
        dryEnergy += x * x;
    }
    ASSERT_GT (dryEnergy, 0.0);

    constexpr float silence = 1.5848932e-5f; // -96 dB: what the renderer's own tail takes for gone
    const int allowedTail = static_cast<int> (30.0 * rate);

    for (const auto* p = presets::begin(); p != presets::end(); ++p)
    {
        SCOPED_TRACE (p->name);
        // A fixed tail longer than the allowed one, so an echo that outlives it shows.
        const auto full = render ({"--preset", p->name, "--tail", "31", path ("phrase.wav"), path ("preset.wav")});
        ASSERT_EQ (full.status, 0) << full.err;
        // The same settings with the wet part switched off, scaled as the preset's mix scales the dry
        // signal: 1 up to DryWet 0.5, then 2 x (1 - DryWet).
        const auto dry =
            render ({"--preset", p->name, "--set", "DryWet=0", "--tail", "31", path ("phrase.wav"), path ("dry.wav")});
        ASSERT_EQ (dry.status, 0) << dry.err;

        double outRate = 0.0;
        const auto out = readWav (folder.getChildFile ("preset.wav"), outRate);
        const auto dryOut = readWav (folder.getChildFile ("dry.wav"), outRate);
        ASSERT_EQ (out.getNumChannels(), 2);
        ASSERT_EQ (out.getNumSamples(), phraseFrames + static_cast<int> (31.0 * rate));
        ASSERT_EQ (dryOut.getNumSamples(), out.getNumSamples());

        const float mix = p->values[params::dryWet];
        // A mix of 0.75 gives 0.5; a mix of 1 gives 0, and then the whole output counts as wet.
        const float dryGain = mix <= 0.5f ? 1.0f : 2.0f * (1.0f - mix);
        float peak = 0.0f;
        // Stays -1 if nothing reaches the level; the tail length below then comes out negative.
        int lastLoud = -1;
        double wetEnergy = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
            {
                const float s = out.getSample (ch, i);
                peak = std::max (peak, std::abs (s));
                if (std::abs (s) >= silence)
                    lastLoud = std::max (lastLoud, i);
                // Taking the scaled dry render away from the full one leaves the echoes, with no
                // need for a wet-only output.
                const double wet = static_cast<double> (s - dryGain * dryOut.getSample (ch, i));
                // Two channels that each carried the phrase's own energy E would add E/2 + E/2 =
                // E, which is 0 dB; the limit of -30 dB is a thousandth of E.
                wetEnergy += wet * wet / 2.0; // per channel, against the one channel of the phrase
            }

        const double peakDb = 20.0 * std::log10 (static_cast<double> (peak));
        // lastLoud is an index, so one more makes it a count of frames: at 48 kHz, 384000 phrase
        // frames and a last loud frame of 527999 give 144000 frames, or 3 s.
        const double tailSeconds = (lastLoud + 1 - phraseFrames) / rate;
        const double wetDb = 10.0 * std::log10 (wetEnergy / dryEnergy);
        EXPECT_LT (peak, 1.0f) << "peak " << peakDb << " dBFS";
        EXPECT_LT (lastLoud + 1 - phraseFrames, allowedTail) << "echo still above -96 dB " << tailSeconds << " s after";
        EXPECT_GE (wetDb, -30.0) << "wet part " << wetDb << " dB";
        std::printf ("%-18s peak %6.2f dBFS, tail %5.2f s, wet %6.2f dB\n", p->name, peakDb, tailSeconds, wetDb);
    }
}
