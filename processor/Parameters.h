#pragma once

#include <juce_core/juce_core.h>

// The nine parameters: the one numbering used by the host interface, MIDI learn, the saved state and
// the editor, with the names and defaults hosts see. Values cross every interface as normalised
// floats; the laws that turn them into engine quantities live in the processor's setParameter.
namespace quillon::parameters
{
constexpr int count = 9;

enum Index : int
{
    delayTime = 0,
    delayFeedback = 1,
    mode = 2,
    balance = 3,
    pingPong = 4,
    highCut = 5,
    lowCut = 6,
    dryWet = 7,
    gain = 8
};

inline constexpr const char* names[count] = {"DelayTime", "DelayFeedback", "Mode",   "Balance", "PingPong",
                                             "HighCut",   "LowCut",        "DryWet", "Gain"};

inline constexpr float defaults[count] = {0.0f, 0.5f, 0.33f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 0.9f};

constexpr bool isValidIndex (int index) noexcept
{
    return index >= 0 && index < count;
}

// Delay modes chosen by the Mode parameter.
enum DelayMode : int
{
    shortMode = 0,
    mediumMode = 1,
    longMode = 2,
    syncMode = 3
};

// The Mode value each mode's button sends, by DelayMode.
inline constexpr float modeButtonValues[] = {0.0f, 0.33f, 0.66f, 1.0f};

// The text of a normalised value: general notation with at most six significant digits, trailing
// zeros removed ("0.33", "0.5", "0", "1", "0.123457"). Saved states write real values the same way.
juce::String valueText (float value);
} // namespace quillon::parameters

namespace quillon
{
// Turns a scaled normalised value into a step index: floor (x + 0.5) from 0 up, ceil (x - 0.5) below.
inline float roundHalfAwayFromZero (float x) noexcept
{
    return x >= 0.0f ? std::floor (x + 0.5f) : std::ceil (x - 0.5f);
}
} // namespace quillon
