#include "Parameters.h"

#include <charconv>

namespace quillon::parameters
{
juce::String valueText (float value)
{
    // printf's %g with six significant digits, but from std::to_chars, which ignores every locale:
    // juce::String (float) streams through the process's global C++ locale, so a host that switched
    // to a comma-decimal locale would get "0,5" (and a state that loads back as 0).
    char text[32];
    const auto result = std::to_chars (text, text + sizeof (text), static_cast<double> (value),
                                       std::chars_format::general, 6);
    return juce::String (text, static_cast<size_t> (result.ptr - text));
}
} // namespace quillon::parameters
