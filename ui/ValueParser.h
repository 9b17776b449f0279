#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Reads a value the user types for a control, in the units its read-out shows ("350 ms", "0.35 s",
// "1/8", "55 %", "-6 dB", "2.5 kHz", a mode's name), and turns it into the parameter's normalised
// value by the parameter's own law. Plain data in, plain data out: no editor, no processor.
namespace quillon::valueentry
{
struct Context
{
    int delayMode = 1;         // the processor's delay mode: 0 Short, 1 Medium, 2 Long, 3 Sync
    float timeRangeLow = 0.1f; // seconds, the free modes' range
    float timeRangeHigh = 1.0f;
    juce::String readoutUnit; // the unit the control's read-out shows now ("ms", "kHz", ...), for plain numbers
};

// The normalised value (0..1) for `parameter`, or nothing when the text is not a value of that
// control in the current mode: an unknown unit, a unit of another control, a value outside the
// control's travel, a division outside Sync, a time in Sync.
std::optional<float> parse (int parameter, const juce::String& text, const Context& context);

// The unit at the end of a read-out's text ("52 ms" gives "ms", "1/8" gives ""), for Context.
juce::String unitOf (const juce::String& readoutText);
} // namespace quillon::valueentry
