#include "Parameters.h"

namespace quillon::parameters
{
juce::String valueText (float value)
{
    // JUCE's float-to-text conversion without a number of decimals streams the value with the
    // stream's default precision of six significant digits (printf's %g) in the classic locale, so
    // a host that changed the C locale still gets "0.5", never "0,5".
    return juce::String (value);
}
} // namespace quillon::parameters
