#pragma once

#include <juce_core/juce_core.h>

// The number texts of the editor's read-outs.
namespace quillon::readout
{
// A value truncated toward zero and written in decimal with a leading "-" when negative. A whole
// number set on a control comes back from its normalised value (and from a saved state's six
// digits) a few float steps off, on either side; within a thousandth of a whole number the value
// is that number. NaN reads 0 and values beyond the int range saturate.
juce::String integerText (float value);

// Fixed decimals, rounded half up on the magnitude: |value| x 10^decimals + 0.5, truncated (with the
// same allowance for the float round trip), then split into whole and fraction digits.
juce::String fixedDecimalText (double value, int decimals);
} // namespace quillon::readout
