#include "ValueParser.h"

#include "Parameters.h"
#include "SyncDivisions.h"

#include <algorithm>
#include <cmath>

namespace params = quillon::parameters;

namespace quillon::valueentry
{
namespace
{
// Typed ends of a travel ("0.1 s", "20 kHz") must not fail on the float the range is stored in.
constexpr double endAllowance = 1.0e-6;

struct Number
{
    double value = 0.0;
    juce::String unit; // lower case, spaces removed; empty for a plain number
};

// A decimal number (sign, digits, one '.' or ',' as the decimal mark; no exponent, so no infinity
// or NaN can be typed) followed by an optional unit.
std::optional<Number> readNumber (const juce::String& text)
{
    const auto t = text.trim();
    int i = 0;
    const int n = t.length();
    juce::String digits;
    if (i < n && (t[i] == '-' || t[i] == '+'))
        digits << (t[i++] == '-' ? "-" : "");
    bool anyDigit = false, point = false;
    for (; i < n; ++i)
    {
        const auto c = t[i];
        if (c >= '0' && c <= '9')
        {
            digits << juce::String::charToString (c);
            anyDigit = true;
        }
        else if ((c == '.' || c == ',') && !point)
        {
            digits << ".";
            point = true;
        }
        else
            break;
    }
    if (!anyDigit)
        return std::nullopt;
    return Number{digits.getDoubleValue(), t.substring (i).removeCharacters (" \t").toLowerCase()};
}

bool within (double v, double low, double high)
{
    const double slack = endAllowance * std::max (1.0, std::max (std::abs (low), std::abs (high)));
    return v >= low - slack && v <= high + slack;
}

float unitValue (double v)
{
    return static_cast<float> (std::clamp (v, 0.0, 1.0));
}

// A value of `scale` units per read-out unit, from a number whose unit must be one of `units` (or
// the read-out's own unit when none is typed).
std::optional<double> inUnits (const Number& number, const juce::String& readoutUnit,
                               std::initializer_list<std::pair<const char*, double>> units)
{
    const auto unit = number.unit.isEmpty() ? readoutUnit.toLowerCase() : number.unit;
    for (const auto& [name, scale] : units)
        if (unit == name)
            return number.value * scale;
    return std::nullopt;
}

std::optional<float> percent (const Number& number, const Context& context, double top)
{
    const auto v = inUnits (number, context.readoutUnit, {{"%", 1.0}});
    if (!v || !within (*v, 0.0, top))
        return std::nullopt;
    return unitValue (*v / top);
}

std::optional<float> delayTime (const juce::String& text, const Context& context)
{
    const auto trimmed = text.trim();
    if (context.delayMode == params::syncMode)
    {
        for (int i = 0; i < numSyncDivisions; ++i)
            if (trimmed.equalsIgnoreCase (SyncDivisionNames[i]))
                return static_cast<float> (i) / static_cast<float> (numSyncDivisions - 1);
        return std::nullopt; // times and anything else: Sync takes divisions only
    }
    if (context.delayMode < params::shortMode || context.delayMode > params::longMode)
        return std::nullopt;

    const auto number = readNumber (trimmed);
    if (!number)
        return std::nullopt;
    const auto seconds = inUnits (*number, context.readoutUnit, {{"s", 1.0}, {"ms", 0.001}});
    const double low = static_cast<double> (context.timeRangeLow);
    const double high = static_cast<double> (context.timeRangeHigh);
    if (!seconds || !(high > low) || !within (*seconds, low, high))
        return std::nullopt;
    return unitValue ((*seconds - low) / (high - low));
}

std::optional<float> modeValue (const juce::String& text)
{
    const struct
    {
        const char* name;
        float value;
    } modes[] = {{"short", params::modeButtonValues[params::shortMode]},
                 {"medium", params::modeButtonValues[params::mediumMode]},
                 {"mid", params::modeButtonValues[params::mediumMode]},
                 {"long", params::modeButtonValues[params::longMode]},
                 {"sync", params::modeButtonValues[params::syncMode]}};
    for (const auto& m : modes)
        if (text.trim().equalsIgnoreCase (m.name))
            return m.value;
    return std::nullopt;
}
} // namespace

juce::String unitOf (const juce::String& readoutText)
{
    const auto number = readNumber (readoutText);
    if (!number || !number->unit.containsOnly ("abcdefghijklmnopqrstuvwxyz%"))
        return {};
    return number->unit;
}

std::optional<float> parse (int parameter, const juce::String& text, const Context& context)
{
    if (parameter == params::delayTime)
        return delayTime (text, context);
    if (parameter == params::mode)
        return modeValue (text);

    const auto number = readNumber (text);
    if (!number)
        return std::nullopt;

    switch (parameter)
    {
    case params::delayFeedback:
        return percent (*number, context, 110.0);
    case params::balance:
    case params::pingPong:
    case params::dryWet:
        return percent (*number, context, 100.0);
    case params::gain:
    {
        const auto db = inUnits (*number, context.readoutUnit, {{"db", 1.0}});
        if (!db || !within (*db, -90.0, 10.0))
            return std::nullopt;
        return unitValue ((*db + 90.0) / 100.0);
    }
    case params::lowCut:
    {
        // The read-out's own scale: 0 to 500 Hz over the travel.
        const auto hz = inUnits (*number, context.readoutUnit, {{"hz", 1.0}, {"khz", 1000.0}});
        if (!hz || !within (*hz, 0.0, 500.0))
            return std::nullopt;
        return unitValue (*hz / 500.0);
    }
    case params::highCut:
    {
        // The inverse of the filter's law (11^(1 - v) - 1) x 1950 + 500, 20 kHz to 500 Hz.
        const auto hz = inUnits (*number, context.readoutUnit, {{"hz", 1.0}, {"khz", 1000.0}});
        if (!hz || !within (*hz, 500.0, 20000.0))
            return std::nullopt;
        const double ratio = std::max (0.0, *hz - 500.0) / 1950.0 + 1.0;
        return unitValue (1.0 - std::log (ratio) / std::log (11.0));
    }
    default:
        return std::nullopt;
    }
}
} // namespace quillon::valueentry
