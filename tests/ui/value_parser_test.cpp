// What a typed value turns into: the texts the read-outs show (and plain numbers in the read-out's
// unit) give the parameter value of the parameter's law; anything else is refused. Expected values
// are worked out by hand from the laws (time (t - low) / (high - low), division index / 24,
// feedback % / 110, % / 100, gain (dB + 90) / 100, low cut Hz / 500); the high cut is checked by
// putting the result back through the filter's law.

#include "Parameters.h"
#include "ValueParser.h"

#include <gtest/gtest.h>

#include <cmath>

namespace P = quillon::parameters;
using quillon::valueentry::Context;
using quillon::valueentry::parse;
using quillon::valueentry::unitOf;

namespace
{
Context mode (int delayMode, float low, float high, const char* unit)
{
    Context c;
    c.delayMode = delayMode;
    c.timeRangeLow = low;
    c.timeRangeHigh = high;
    c.readoutUnit = unit;
    return c;
}

const Context shortMode = mode (P::shortMode, 0.005f, 0.1f, "ms");
const Context mediumMode = mode (P::mediumMode, 0.1f, 1.0f, "s");
const Context longMode = mode (P::longMode, 1.0f, 3.0f, "s");
const Context syncMode = mode (P::syncMode, 1.0f, 3.0f, "");

Context unit (const char* u)
{
    return mode (P::mediumMode, 0.1f, 1.0f, u);
}

struct Accepted
{
    int parameter;
    const char* text;
    Context context;
    double expected;
};

struct Refused
{
    int parameter;
    const char* text;
    Context context;
};
} // namespace

TEST (ValueParser, ReadOutTextsAndPlainNumbersGiveTheLawsValue)
{
    const Accepted cases[] = {
        // Free modes: seconds or milliseconds, anywhere in the mode's range, ends included.
        {P::delayTime, "350 ms", mediumMode, 0.25 / 0.9},
        {P::delayTime, "0.35 s", mediumMode, 0.25 / 0.9},
        {P::delayTime, "0.35", mediumMode, 0.25 / 0.9}, // the read-out shows seconds
        {P::delayTime, "350ms", mediumMode, 0.25 / 0.9},
        {P::delayTime, "0,35 s", mediumMode, 0.25 / 0.9},
        {P::delayTime, "0.1 s", mediumMode, 0.0},
        {P::delayTime, "1 s", mediumMode, 1.0},
        {P::delayTime, "52.5", shortMode, 0.5}, // (0.0525 - 0.005) / 0.095; the read-out shows ms
        {P::delayTime, "5 ms", shortMode, 0.0},
        {P::delayTime, "0.1 s", shortMode, 1.0},
        {P::delayTime, "2", longMode, 0.5},
        {P::delayTime, "2500 ms", longMode, 0.75},
        // Sync: the division names, any letter case.
        {P::delayTime, "1/8", syncMode, 12.0 / 24.0},
        {P::delayTime, "1/128", syncMode, 0.0},
        {P::delayTime, "2/1", syncMode, 1.0},
        {P::delayTime, " 1/8D ", syncMode, 13.0 / 24.0},
        {P::delayTime, "1/4t", syncMode, 14.0 / 24.0},
        // Percent controls.
        {P::delayFeedback, "55 %", unit ("%"), 0.5},
        {P::delayFeedback, "110", unit ("%"), 1.0},
        {P::delayFeedback, "0%", unit ("%"), 0.0},
        {P::balance, "75 %", unit ("%"), 0.75},
        {P::pingPong, "50", unit ("%"), 0.5},
        {P::dryWet, "100 %", unit ("%"), 1.0},
        // Gain in dB.
        {P::gain, "-6 dB", unit ("db"), 0.84},
        {P::gain, "0 dB", unit ("db"), 0.9},
        {P::gain, "+10 dB", unit ("db"), 1.0},
        {P::gain, "-90dB", unit ("db"), 0.0},
        {P::gain, "-6", unit ("db"), 0.84},
        {P::gain, "-6 DB", unit ("db"), 0.84},
        // Low cut: the read-out's 0 to 500 Hz.
        {P::lowCut, "250 Hz", unit ("hz"), 0.5},
        {P::lowCut, "0.5 kHz", unit ("hz"), 1.0},
        {P::lowCut, "100", unit ("hz"), 0.2},
        {P::lowCut, "0 Hz", unit ("hz"), 0.0},
        // High cut ends: 20 kHz at 0, 500 Hz at 1.
        {P::highCut, "20 kHz", unit ("khz"), 0.0},
        {P::highCut, "20000 Hz", unit ("khz"), 0.0},
        {P::highCut, "500 Hz", unit ("khz"), 1.0},
        {P::highCut, "500", unit ("hz"), 1.0},
        // Mode by name.
        {P::mode, "Short", unit (""), 0.0},
        {P::mode, "medium", unit (""), 0.33},
        {P::mode, "Mid", unit (""), 0.33},
        {P::mode, "LONG", unit (""), 0.66},
        {P::mode, "sync", unit (""), 1.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (P::names[c.parameter]) + " \"" + c.text + "\"");
        const auto v = parse (c.parameter, c.text, c.context);
        ASSERT_TRUE (v.has_value());
        EXPECT_NEAR (*v, c.expected, 2.0e-6);
    }
}

// The high cut's value goes back through the filter's law, (11^(1 - v) - 1) x 1950 + 500, to the
// frequency typed.
TEST (ValueParser, HighCutFrequenciesComeBackThroughTheFiltersLaw)
{
    const struct
    {
        const char* text;
        const char* readoutUnit;
        double hertz;
    } cases[] = {
        {"2.5 kHz", "khz", 2500.0}, {"1,5 kHz", "khz", 1500.0}, {"5", "khz", 5000.0},
        {"998 Hz", "hz", 998.0},    {"750", "hz", 750.0},       {"12.3 khz", "hz", 12300.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto v = parse (P::highCut, c.text, unit (c.readoutUnit));
        ASSERT_TRUE (v.has_value());
        EXPECT_NEAR ((std::pow (11.0, 1.0 - static_cast<double> (*v)) - 1.0) * 1950.0 + 500.0, c.hertz,
                     c.hertz * 1.0e-5);
    }
}

TEST (ValueParser, AnythingElseIsRefused)
{
    const Refused cases[] = {
        // Not a value of this control in this mode.
        {P::delayTime, "1/8", mediumMode},    // a division outside Sync
        {P::delayTime, "50 ms", mediumMode},  // below the mode's range
        {P::delayTime, "1.5 s", mediumMode},  // above it
        {P::delayTime, "0.35 s", shortMode},  // the Medium time in Short
        {P::delayTime, "350 Hz", mediumMode}, // another control's unit
        {P::delayTime, "350 ms", syncMode},   // a time in Sync
        {P::delayTime, "0.5", syncMode},
        {P::delayTime, "12", syncMode},
        {P::delayTime, "1/3", syncMode},                  // not a division
        {P::delayTime, "1/8", mode (7, 0.1f, 1.0f, "s")}, // no mode at all
        {P::delayFeedback, "111 %", unit ("%")},
        {P::delayFeedback, "-1 %", unit ("%")},
        {P::delayFeedback, "55 dB", unit ("%")},
        {P::balance, "101", unit ("%")},
        {P::gain, "11 dB", unit ("db")},
        {P::gain, "-91 dB", unit ("db")},
        {P::gain, "-6 %", unit ("db")},
        {P::highCut, "400 Hz", unit ("khz")},
        {P::highCut, "21 kHz", unit ("khz")},
        {P::highCut, "800", unit ("khz")}, // 800 kHz: a plain number is in the read-out's unit
        {P::highCut, "2.5 ms", unit ("khz")},
        {P::lowCut, "600 Hz", unit ("hz")},
        {P::lowCut, "-5 Hz", unit ("hz")},
        {P::mode, "fast", unit ("")},
        {P::mode, "0.5", unit ("")},
        // Not a number.
        {P::dryWet, "", unit ("%")},
        {P::dryWet, "   ", unit ("%")},
        {P::dryWet, "abc", unit ("%")},
        {P::dryWet, "50 % more", unit ("%")},
        {P::dryWet, "--5 %", unit ("%")},
        {P::dryWet, "5..5 %", unit ("%")},
        {P::dryWet, ". %", unit ("%")},
        {P::dryWet, "nan", unit ("%")},
        {P::dryWet, "inf", unit ("%")},
        {P::dryWet, "5e1 %", unit ("%")},
        // Not a parameter.
        {9, "50 %", unit ("%")},
        {-1, "50 %", unit ("%")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameter) + " \"" + c.text + "\"");
        EXPECT_FALSE (parse (c.parameter, c.text, c.context).has_value());
    }
}

TEST (ValueParser, UnitOfAReadOut)
{
    EXPECT_EQ (unitOf ("52 ms"), "ms");
    EXPECT_EQ (unitOf ("0.55 s"), "s");
    EXPECT_EQ (unitOf ("20.0 kHz"), "khz");
    EXPECT_EQ (unitOf ("-90 dB"), "db");
    EXPECT_EQ (unitOf ("55 %"), "%");
    EXPECT_EQ (unitOf ("1/8"), "");
    EXPECT_EQ (unitOf ("Medium"), "");
}
