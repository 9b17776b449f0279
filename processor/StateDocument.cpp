#include "StateDocument.h"

#include <cmath>
#include <limits>

namespace quillon::state
{
namespace
{
juce::juce_wchar asciiLower (juce::juce_wchar c) noexcept
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// Only ASCII letters fold: no other character may turn into one of the keys' letters (the Kelvin
// sign or a dotless i would under full Unicode case folding).
bool equalsAsciiIgnoringCase (const juce::String& text, const char* key) noexcept
{
    auto t = text.getCharPointer();
    for (; *key != 0; ++key)
    {
        const juce::juce_wchar c = t.getAndAdvance();
        if (c == 0 || asciiLower (c) != asciiLower (static_cast<juce::juce_wchar> (static_cast<unsigned char> (*key))))
            return false;
    }
    return t.isEmpty();
}

bool isCSpace (juce::juce_wchar c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

const Row* findRow (const juce::String& tag)
{
    for (const auto& row : rows)
        if (equalsAsciiIgnoringCase (tag, row.tag))
            return &row;
    return nullptr;
}

void writeEnvelope (const juce::XmlElement& document, juce::MemoryBlock& destData)
{
    destData.reset();
    {
        juce::MemoryOutputStream out (destData, false);
        out.writeInt (static_cast<int> (envelopeTag));
        out.writeInt (0);
        document.writeTo (out, juce::XmlElement::TextFormat().singleLine().withoutHeader());
        out.writeByte (0);
    }
    // The count of text bytes, little-endian, excluding the header and the final zero byte.
    const auto count = static_cast<juce::uint32> (destData.getSize() - 9);
    auto* header = static_cast<juce::uint8*> (destData.getData());
    for (int i = 0; i < 4; ++i)
        header[4 + i] = static_cast<juce::uint8> ((count >> (8 * i)) & 0xffu);
}

float parseReal (const juce::String& text)
{
    const double d = text.getDoubleValue();
    // Beyond the largest float plus half its spacing, round-to-nearest gives infinity; the cast
    // itself would be undefined there.
    constexpr double overflow = 3.4028235677973366e38;
    if (std::fabs (d) >= overflow)
        return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float> (d);
}

int parseInteger (const juce::String& text)
{
    auto t = text.getCharPointer();
    while (isCSpace (*t))
        ++t;
    bool negative = false;
    if (*t == '+' || *t == '-')
        negative = t.getAndAdvance() == '-';

    constexpr juce::int64 limit = juce::int64{std::numeric_limits<int>::max()} + 1;
    juce::int64 magnitude = 0;
    for (juce::juce_wchar c = *t; c >= '0' && c <= '9'; c = *++t)
        magnitude = std::min (limit, magnitude * 10 + (c - '0'));

    const juce::int64 value = negative ? -magnitude : std::min (magnitude, limit - 1);
    return static_cast<int> (value);
}

int truncateToInt (float value)
{
    if (std::isnan (value))
        return 0;
    if (value >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (value < -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int> (value);
}
} // namespace quillon::state
