#include "StateDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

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

bool textIsValidUtf8 (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return true;
    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto count = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt (bytes + 4));
    const auto* text = bytes + 8;
    const auto length = static_cast<int> (std::min<juce::int64> (sizeInBytes - 8, std::max<juce::int64> (count, 0)));

    for (int i = 0; i < length && text[i] != 0;)
    {
        const juce::uint8 lead = text[i];
        int following = 0;
        juce::uint8 low = 0x80, high = 0xbf; // allowed range of the first continuation byte
        if (lead < 0x80)
            following = 0;
        else if (lead >= 0xc2 && lead <= 0xdf)
            following = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            following = 2;
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            following = 3;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false;

        if (i + following >= length)
            return following == 0;
        for (int k = 1; k <= following; ++k)
        {
            const juce::uint8 c = text[i + k];
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xbf))
                return false;
        }
        i += following + 1;
    }
    return true;
}

namespace
{
// Whether every numeric character reference ("&#65;", "&#x41;") is digits and a ';' and names a
// character XML allows. JUCE's reader turns any value into a character, even 0, a surrogate or one
// past U+10FFFF, which makes its strings invalid UTF-8; it then read past their end.
bool numericReferencesAreCharacters (std::string_view text)
{
    for (auto at = text.find ("&#"); at != std::string_view::npos; at = text.find ("&#", at + 2))
    {
        size_t i = at + 2;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        i += hex ? 1 : 0;
        std::uint64_t value = 0;
        size_t digits = 0;
        for (; i < text.size() && text[i] != ';'; ++i, ++digits)
        {
            const char c = text[i];
            const int digit = c >= '0' && c <= '9'             ? c - '0'
                              : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                            : -1;
            if (digit < 0 || digits == 8)
                return false;
            value = value * (hex ? 16 : 10) + static_cast<std::uint64_t> (digit);
        }
        const bool allowed = value == 0x9 || value == 0xa || value == 0xd || (value >= 0x20 && value <= 0xd7ff) ||
                             (value >= 0xe000 && value <= 0xfffd) || (value >= 0x10000 && value <= 0x10ffff);
        if (i == text.size() || digits == 0 || !allowed)
            return false;
    }
    return true;
}
// Whether every '&' starts one of XML's five predefined references or a numeric one, the only
// references a saved state holds. Any other name sends JUCE's reader into its entity and DTD
// handling, where text that is not a document made it read past the end of its strings.
bool referencesArePredefined (std::string_view text)
{
    static constexpr std::string_view names[] = {"amp;", "lt;", "gt;", "quot;", "apos;"};
    for (auto at = text.find ('&'); at != std::string_view::npos; at = text.find ('&', at + 1))
    {
        const auto rest = text.substr (at + 1);
        if (!rest.empty() && rest.front() == '#')
            continue; // numericReferencesAreCharacters checks these
        const bool known = std::any_of (std::begin (names), std::end (names),
                                        [rest] (std::string_view name)
                                        {
                                            return rest.size() >= name.size() &&
                                                   std::equal (name.begin(), name.end(), rest.begin(),
                                                               [] (char a, char b)
                                                               { return a == static_cast<char> (asciiLower (static_cast<unsigned char> (b))); });
                                        });
        if (!known)
            return false;
    }
    return true;
}
} // namespace

juce::MemoryBlock readableBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return data == nullptr ? juce::MemoryBlock() : juce::MemoryBlock (data, static_cast<size_t> (sizeInBytes));
    const auto* bytes = static_cast<const char*> (data);
    const auto count = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (count <= 0)
        return juce::MemoryBlock (data, static_cast<size_t> (sizeInBytes));

    // The text as getXmlFromBinary takes it: the count or the bytes that follow, up to a zero byte.
    const auto available = static_cast<size_t> (std::min (sizeInBytes - 8, count));
    const std::string_view text (bytes + 8, std::find (bytes + 8, bytes + 8 + available, '\0') - (bytes + 8));

    std::string kept;
    kept.reserve (text.size());
    for (size_t i = 0; i < text.size();)
    {
        const auto open = text.find ("<?", i);
        const auto close = open == std::string_view::npos ? open : text.find ("?>", open + 2);
        if (close == std::string_view::npos) // no more instructions, or one never closed: kept
        {
            kept.append (text.substr (i));
            break;
        }
        kept.append (text.substr (i, open - i));
        i = close + 2;
    }

    // Taking one out can join the text around it into another ("<<?a?>?b?>").
    const auto open = kept.find ("<?");
    if (open != std::string::npos && kept.find ("?>", open + 2) != std::string::npos)
        return {};
    if (!referencesArePredefined (kept) || !numericReferencesAreCharacters (kept))
        return {};

    juce::MemoryOutputStream out;
    out.write (bytes, 4);
    out.writeInt (static_cast<int> (kept.size()));
    out.write (kept.data(), kept.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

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

// Only the characters of a decimal number are taken (sign, digits, point, exponent), so "nan",
// "inf", "infinity" and hexadecimal texts have no leading number and give 0. The conversion itself is
// std::from_chars, which ignores the process's locale (a host may have switched to a comma).
float parseReal (const juce::String& text)
{
    auto t = text.getCharPointer();
    while (isCSpace (*t))
        ++t;

    // Long runs of digits are cut to what a double can use; they change nothing past ~800 digits,
    // except through the exponent, which is kept as the count of integer digits dropped.
    constexpr int maxDigits = 768;
    char buffer[maxDigits + 48];
    int length = 0;
    int droppedIntegerDigits = 0;

    bool negative = false;
    if (*t == '+' || *t == '-')
        negative = t.getAndAdvance() == '-';

    int digits = 0;
    for (; *t >= '0' && *t <= '9'; ++t, ++digits)
    {
        if (length < maxDigits)
            buffer[length++] = static_cast<char> (*t);
        else
            ++droppedIntegerDigits;
    }
    if (*t == '.')
    {
        ++t;
        if (length < maxDigits)
            buffer[length++] = '.';
        for (; *t >= '0' && *t <= '9'; ++t, ++digits)
            if (length < maxDigits)
                buffer[length++] = static_cast<char> (*t);
    }
    if (digits == 0)
        return 0.0f;

    // An exponent counts only when at least one digit follows its letter and optional sign.
    long long exponent = droppedIntegerDigits;
    if (*t == 'e' || *t == 'E')
    {
        auto e = t + 1;
        bool negativeExponent = false;
        if (*e == '+' || *e == '-')
            negativeExponent = e.getAndAdvance() == '-';
        if (*e >= '0' && *e <= '9')
        {
            long long value = 0;
            for (; *e >= '0' && *e <= '9'; ++e)
                value = std::min (value * 10 + (*e - '0'), 1000000000LL);
            exponent += negativeExponent ? -value : value;
        }
    }
    if (exponent != 0)
        length += std::snprintf (buffer + length, sizeof (buffer) - static_cast<size_t> (length), "e%lld", exponent);

    double magnitude = 0.0;
    const auto result = std::from_chars (buffer, buffer + length, magnitude);
    if (result.ec == std::errc::result_out_of_range)
    {
        // Too small for a double is 0; too large is beyond every float. Which one: the position of
        // the first significant digit relative to the point.
        long long firstDigit = exponent;
        int pointAt = length;
        for (int i = 0; i < length; ++i)
            if (buffer[i] == '.' || buffer[i] == 'e')
            {
                pointAt = i;
                break;
            }
        int i = 0;
        for (; i < length && (buffer[i] == '0' || buffer[i] == '.'); ++i) {}
        firstDigit += i < pointAt ? pointAt - i : pointAt - i + 1;
        magnitude = firstDigit > 0 ? std::numeric_limits<double>::max() : 0.0;
    }

    // Beyond the largest float the value saturates there: a state never sets an infinite value.
    constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
    const auto narrowed = static_cast<float> (std::min (magnitude, largest));
    return negative ? -narrowed : narrowed;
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
