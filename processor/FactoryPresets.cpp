/*
 * Holds the preset table and the code that looks presets up and writes them to a processor. The
 * lookups return pointers or references into that one constant table, so nothing is copied and the
 * caller frees nothing. A typical path is a name given to find, whose result, once checked for
 * null, goes to apply or applyAsGestures. Those two write the same values in the same order and
 * differ in whether the host is told.
 */
#include "FactoryPresets.h"

#include "VovadarIzadAudioProcessor.h"

namespace quillon::presets
{
namespace
{
// Mode values as the editor's mode buttons send them.
constexpr float shortMode = parameters::modeButtonValues[parameters::shortMode],
                mediumMode = parameters::modeButtonValues[parameters::mediumMode],
                longMode = parameters::modeButtonValues[parameters::longMode],
                syncMode = parameters::modeButtonValues[parameters::syncMode];

// In Sync, DelayTime selects division round (value x 24): the values below are k / 24 to six digits.
constexpr float sixteenth = 0.375f;        // 9, "1/16"
// Times 24 this gives 10.999992, just under 11, so it reaches division 11 only by rounding to the
// nearest step; truncating would give 10. The dotted values err the other way: 0.541667 x 24 is
// 13.000008.
constexpr float eighthTriplet = 0.458333f; // 11, "1/8t"
constexpr float eighth = 0.5f;             // 12, "1/8"
constexpr float dottedEighth = 0.541667f;  // 13, "1/8d"
constexpr float quarter = 0.625f;          // 15, "1/4"
constexpr float dottedQuarter = 0.666667f; // 16, "1/4d"
constexpr float half = 0.75f;              // 18, "1/2"

// Columns: DelayTime, DelayFeedback, Mode, Balance, PingPong, HighCut, LowCut, DryWet, Gain.
// Free delays: Short 0.005 + 0.095 x t s, Medium 0.1 + 0.9 x t s, Long 1 + 2 x t s. Feedback gain
// 1.1 x f. HighCut (11^(1 - h) - 1) x 1950 + 500 Hz, LowCut 20 + 480 x l Hz. Gain 100 x g - 90 dB.
// With a mono source, the ping-pong presets lean the input to one side so the repeats can cross.
const FactoryPreset table[] = {
    {"Rockabilly Slap",
     "Slap",
     "one quick, bright repeat (81 ms) behind a guitar or a voice, as on 1950s records",
     {0.8f, 0.3f, shortMode, 0.5f, 0.0f, 0.2f, 0.15f, 0.4f, 0.9f}},
    {"Vocal Slap",
     "Slap",
     "a short, soft repeat (57 ms) that thickens a voice without being heard as an echo",
     {0.55f, 0.2f, shortMode, 0.5f, 0.0f, 0.45f, 0.35f, 0.35f, 0.9f}},
    {"Wide Double",
     "Slap",
     "a 19 ms repeat on the other side: a mono part made wide",
     {0.15f, 0.3f, shortMode, 0.2f, 1.0f, 0.3f, 0.2f, 0.45f, 0.88f}},

    {"Quarter Echo",
     "Echo",
     "repeats on every beat at the song's tempo, fading quickly",
     {quarter, 0.35f, syncMode, 0.5f, 0.0f, 0.3f, 0.15f, 0.35f, 0.9f}},
    {"Tape Echo",
     "Echo",
     "a few warm repeats (0.37 s) that darken as they fade, like a tape machine",
     {0.3f, 0.5f, mediumMode, 0.5f, 0.0f, 0.55f, 0.2f, 0.4f, 0.88f}},
    {"Clean Echo",
     "Echo",
     "distinct, bright repeats half a second apart for leads and solos",
     {0.45f, 0.3f, mediumMode, 0.5f, 0.0f, 0.1f, 0.1f, 0.35f, 0.9f}},

    {"Dub Echo",
     "Dub",
     "long, dark and thin repeats (0.46 s) that wash on under the mix",
     {0.4f, 0.75f, mediumMode, 0.5f, 0.0f, 0.75f, 0.5f, 0.5f, 0.86f}},
    {"Dub Skank",
     "Dub",
     "dotted quarters for off-beat chords, drifting across and thinning as they go",
     {dottedQuarter, 0.7f, syncMode, 0.35f, 0.35f, 0.7f, 0.45f, 0.5f, 0.86f}},
    {"Dark Tape",
     "Dub",
     "murky repeats (0.6 s) that sink below the part they repeat",
     {0.55f, 0.65f, mediumMode, 0.5f, 0.0f, 0.85f, 0.3f, 0.45f, 0.87f}},

    {"Dotted Ping-Pong",
     "Ping-pong",
     "dotted eighths at the song's tempo, bouncing between left and right",
     {dottedEighth, 0.55f, syncMode, 0.15f, 1.0f, 0.3f, 0.1f, 0.45f, 0.88f}},
    {"Wide Ping-Pong",
     "Ping-pong",
     "quick repeats (0.33 s) crossing from side to side",
     {0.25f, 0.5f, mediumMode, 0.1f, 1.0f, 0.2f, 0.2f, 0.4f, 0.88f}},
    {"Slow Bounce",
     "Ping-pong",
     "one-second repeats that answer from the other side",
     {0.0f, 0.45f, longMode, 0.2f, 1.0f, 0.5f, 0.25f, 0.4f, 0.88f}},

    {"Eighth Notes",
     "Rhythmic",
     "straight eighths at the song's tempo, to double a rhythm part",
     {eighth, 0.4f, syncMode, 0.5f, 0.0f, 0.25f, 0.2f, 0.35f, 0.9f}},
    {"Triplet Groove",
     "Rhythmic",
     "eighth-note triplets against the beat, spread a little across the sides",
     {eighthTriplet, 0.45f, syncMode, 0.3f, 0.5f, 0.35f, 0.2f, 0.4f, 0.88f}},
    {"Sixteenth Stutter",
     "Rhythmic",
     "fast sixteenths that turn single notes into rolls",
     {sixteenth, 0.5f, syncMode, 0.5f, 0.0f, 0.6f, 0.3f, 0.35f, 0.88f}},

    {"Long Wash",
     "Ambient",
     "two-second repeats, soft and wide, for pads and slow melodies",
     {0.5f, 0.55f, longMode, 0.35f, 0.5f, 0.65f, 0.35f, 0.5f, 0.87f}},
    {"Half-Note Haze",
     "Ambient",
     "half notes at the song's tempo that blur into a soft haze",
     {half, 0.6f, syncMode, 0.4f, 0.6f, 0.6f, 0.3f, 0.45f, 0.87f}},
    {"Distant Hall",
     "Ambient",
     "three-second repeats, far away and dark, like a call across a valley",
     {1.0f, 0.4f, longMode, 0.5f, 0.0f, 0.7f, 0.4f, 0.45f, 0.88f}},

    {"Metal Comb",
     "Creative",
     "a 10 ms delay fed back hard: a metallic ring tuned to about 100 Hz",
     {0.05f, 0.85f, shortMode, 0.5f, 0.0f, 0.15f, 0.2f, 0.4f, 0.85f}},
    {"Lo-Fi Radio",
     "Creative",
     "thin, band-limited repeats, as from a small loudspeaker",
     {0.15f, 0.5f, mediumMode, 0.5f, 0.0f, 0.9f, 0.8f, 0.5f, 0.9f}},
    {"Runaway",
     "Creative",
     "feedback near its edge: repeats that linger and smear into a drone",
     {0.35f, 0.92f, mediumMode, 0.5f, 0.0f, 0.8f, 0.6f, 0.5f, 0.84f}},
};
} // namespace

// With end() this forms a half-open range of contiguous entries. The table lives as long as the
// program or module that contains it, so pointers to its entries can be kept that long.
const FactoryPreset* begin() noexcept
{
    return std::begin (table);
}

// One past the last entry: a bound to compare against, not to dereference.
const FactoryPreset* end() noexcept
{
    return std::end (table);
}

std::size_t count() noexcept
{
    return std::size (table);
}

// The index is not checked: it must be below count(), and a larger one reads past the table.
const FactoryPreset& at (std::size_t index) noexcept
{
    return table[index];
}

// A linear search over whole names, so "dub echo" finds "Dub Echo" but "Dub" alone finds nothing.
// If two names differed only in letter case, the earlier row would win and the later could not be
// reached by name.
const FactoryPreset* find (const juce::String& name) noexcept
{
    for (const auto& preset : table)
        if (name.equalsIgnoreCase (preset.name))
            return &preset;
    return nullptr;
}

// The text is built from the rows themselves, so a new category in the table needs no change here.
juce::StringArray categories()
{
    juce::StringArray result;
    // The comparison is case-sensitive: a row marked "dub" would open a second group beside "Dub".
    // Each category takes its place from its first row.
    for (const auto& preset : table)
        result.addIfNotAlreadyThere (preset.category);
    return result;
}

void apply (const FactoryPreset& preset, VovadarIzadAudioProcessor& processor)
{
    // The loop variable is a parameter index, not a position in applyOrder, and it selects both
    // the parameter and its value. For "Quarter Echo" the first pass has index 2 and sends
    // values[2] = 1.0, Sync; the second has index 0 and sends values[0] = 0.625.
    for (const int index : applyOrder)
        processor.setParameter (index, preset.values[static_cast<size_t> (index)]);
}

void applyAsGestures (const FactoryPreset& preset, VovadarIzadAudioProcessor& processor)
{
    // Through the parameter objects, which are what JUCE's format wrappers listen to for gestures.
    const auto& hostParameters = processor.getParameters();
    // The same order as in apply. One index serves the parameter list, setParameterNotifyingHost
    // and the preset's values, so the processor's parameters must stay in the numbering of
    // parameters::Index.
    for (const int index : applyOrder)
    {
        auto* parameter = hostParameters[index];
        // JUCE's array gives nullptr for an index outside it. Skipping before the gesture begins
        // leaves none open, and that parameter's value is not sent either.
        if (parameter == nullptr)
            continue;
        // Begin and end must stay paired around the value, so that a host recording automation
        // sees a complete touch. Each gesture closes before the next parameter's opens.
        parameter->beginChangeGesture();
        processor.setParameterNotifyingHost (index, preset.values[static_cast<size_t> (index)]);
        parameter->endChangeGesture();
    }
}
} // namespace quillon::presets
