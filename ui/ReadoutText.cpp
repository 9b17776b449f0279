#include "ReadoutText.h"

#include "StateDocument.h"

#include <cmath>

namespace quillon::readout
{
namespace
{
// Far above the few float steps of a round trip through a normalised value, far below any
// difference a read-out is meant to show.
constexpr double roundTripAllowance = 1.0e-3;
} // namespace

juce::String integerText (float value)
{
    const float nearest = std::round (value);
    if (std::abs (static_cast<double> (value) - static_cast<double> (nearest)) <= roundTripAllowance)
        return juce::String (quillon::state::truncateToInt (nearest));
    return juce::String (quillon::state::truncateToInt (value));
}

juce::String fixedDecimalText (double value, int decimals)
{
    juce::int64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    constexpr double largest = 1.0e17;
    double magnitude = std::abs (value) * static_cast<double> (scale) + 0.5 + roundTripAllowance;
    if (!(magnitude < largest))
        magnitude = std::isnan (magnitude) ? 0.0 : largest;
    const auto digits = static_cast<juce::int64> (magnitude);

    juce::String text (value < 0.0 ? "-" : "");
    text << juce::String (digits / scale);
    if (decimals > 0)
        text << "." << juce::String (digits % scale).paddedLeft ('0', decimals);
    return text;
}
} // namespace quillon::readout
